/*
 * Converts colours between packed COLORREF values, floating RGB, HSV and HSL, and computes blends,
 * contrast and readable text colours on top of that. Functions here take a packed colour, change
 * one component in HSV or HSL and pack the result again through RGB_Color. HSV hue counts sixths
 * of a turn, up to 6, while HSL hue is in degrees. Contrast is measured on packed bytes, so the
 * rounding of to_byte() is part of what the searches see.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <vorn/presentation/color_models.h>

// Built with -ffp-contract=off: a fused multiply-add would change the bytes of the colours drawn.

namespace vorn {

namespace {

constexpr float kThird = 1.0f / 3.0f;
constexpr float kSixth = 1.0f / 6.0f;
constexpr float kTwoThirds = 2.0f / 3.0f;
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kGridLightnessStep = 0.3f;
constexpr double kContrastTolerance = 0.01;

// Rounds half up and then wraps instead of clamping: 1.0 gives 255, but 1.01 gives 258, whose low
// byte is 2. Callers that may leave 0..1 have to limit the channel themselves.
uint8_t to_byte(float channel) noexcept {
  const double rounded = std::floor(static_cast<double>(channel * 255.0f) + 0.5);
  // Past 2^63 (or NaN) the low eight bits of the number are all 0.
  if (!(std::fabs(rounded) < 9.2e18)) return 0;
  return static_cast<uint8_t>(static_cast<int64_t>(rounded) & 0xFF);
}

constexpr uint8_t red_of(COLORREF c) noexcept { return static_cast<uint8_t>(c); }
constexpr uint8_t green_of(COLORREF c) noexcept { return static_cast<uint8_t>(c >> 8); }
constexpr uint8_t blue_of(COLORREF c) noexcept { return static_cast<uint8_t>(c >> 16); }
// The masks keep a channel above 255 from spilling into its neighbour.
constexpr COLORREF pack(uint32_t red, uint32_t green, uint32_t blue) noexcept {
  return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}

HSV_Color hsv(COLORREF c) noexcept { return HSV_Color(RGB_Color(c)); }
HSL_Color hsl(COLORREF c) noexcept { return HSL_Color(RGB_Color(c)); }
COLORREF rgb(const HSV_Color& c) noexcept { return RGB_Color(c); }
COLORREF rgb(const HSL_Color& c) noexcept { return RGB_Color(c); }

// Expects channels and alpha in 0..255, as the unsigned differences from 255 would wrap beyond
// that. Alpha matters to BlendAlpha alone, and BlendInvert ignores b.
uint32_t blend_channel(BlendingType type, uint32_t a, uint32_t b, uint32_t alpha) noexcept {
  switch (type) {
    case BlendInvert:
      return 255 - a;
    case BlendAdd:
      return std::min(a + b, 255U);
    case BlendSubtract:
      return a > b ? a - b : 0;
    case BlendDifference:
      return a > b ? a - b : b - a;
    case BlendAlpha:
      // The two products are divided separately, so both remainders are dropped: a = b = 1 with
      // alpha 128 gives 0 + 0 = 0.
      return (a * (255 - alpha) / 255 + b * alpha / 255) & 0xFF;
    case BlendMultiply:
      return a * b / 255;
    case BlendDivide:
      // The + 1 keeps the divisor above zero: a = 100, b = 127 gives 25600 / 128 = 200, and b = 0
      // gives 255 for any a but 0.
      return std::min(a * 256 / (b + 1), 255U);
    case BlendScreen:
      return 255 - (255 - a) * (255 - b) / 255;
    // For a = 100, b = 200 the screen is 222 and the product 78, so the result is (155 * 222 + 100
    // * 78) / 255 = 165.
    case BlendOverlay:
      // The weights stand this way round in the colours drawn.
      return ((255 - a) * blend_channel(BlendScreen, a, b, 255) + a * blend_channel(BlendMultiply, a, b, 255)) / 255;
    case BlendDarken:
      return std::min(a, b);
    default:
      return std::max(a, b);
  }
}

// Starts from a and takes over components of b; BlendColor takes both hue and saturation and keeps
// the value of a.
COLORREF blend_hsv(BlendingType type, COLORREF a, COLORREF b) noexcept {
  HSV_Color result = hsv(a);
  const HSV_Color other = hsv(b);
  if (type == BlendHue || type == BlendColor) result.hue = other.hue;
  if (type == BlendSaturation || type == BlendColor) result.saturation = other.saturation;
  if (type == BlendValue) result.value = other.value;
  return rgb(result);
}

// Undoes the sRGB transfer curve. Byte 10 (0.0392) still falls on the straight part, byte 11 on
// the power curve.
double linear(uint8_t byte) noexcept {
  const double c = byte / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black has luminance 0 and white 1.
double luminance(COLORREF c) noexcept {
  return 0.2126 * linear(red_of(c)) + 0.7152 * linear(green_of(c)) + 0.0722 * linear(blue_of(c));
}

/// `color` with another lightness.
COLORREF with_lightness(HSL_Color color, float lightness) noexcept {
  color.lightness = lightness;
  return rgb(color);
}

}  // namespace

RGB_Color::RGB_Color(uint8_t red, uint8_t green, uint8_t blue) noexcept
    : red(red / 255.0f), green(green / 255.0f), blue(blue / 255.0f) {}

RGB_Color::RGB_Color(COLORREF color) noexcept : RGB_Color(red_of(color), green_of(color), blue_of(color)) {}

RGB_Color::operator COLORREF() const noexcept { return pack(to_byte(red), to_byte(green), to_byte(blue)); }

// RGBTRIPLE stores blue first, hence the reversed order.
RGB_Color::operator RGBTRIPLE() const noexcept { return {to_byte(blue), to_byte(green), to_byte(red)}; }

RGB_Color RGB_Color::toWeb() const noexcept {
  // Rounds to the nearest multiple of 51: 25 goes to 0, 26 to 51, 100 to 102. The cast to uint8_t
  // selects the constructor that divides by 255.
  const auto snap = [](float channel) { return static_cast<uint8_t>((to_byte(channel) + 25) / 51 * 51); };
  return {snap(red), snap(green), snap(blue)};
}

HSV_Color::HSV_Color(uint16_t degrees, uint8_t saturation, uint8_t value) noexcept
    : hue(degrees / 60.0f), saturation(saturation / 255.0f), value(value / 255.0f) {}

// Finds the hue from the smallest channel. Grey returns early with hue 0, which also keeps both
// divisions below from dividing by zero.
HSV_Color::HSV_Color(const RGB_Color& c) noexcept {
  const float mn = std::min({c.red, c.green, c.blue});
  const float mx = std::max({c.red, c.green, c.blue});
  value = mx;
  if (mn == mx) {
    hue = 0;
    saturation = 0;
    return;
  }
  // These starting values serve the case where blue is the smallest. Pure green has red smallest,
  // so its hue is 3 - 1 = 2; pure red has green smallest, f = -1 and i = 5, so its hue is 6 and
  // not 0.
  float f = c.red - c.green;
  float i = 1;
  if (c.red == mn) {
    f = c.green - c.blue;
    i = 3;
  } else if (c.green == mn) {
    f = c.blue - c.red;
    i = 5;
  }
  hue = i - f / (mx - mn);
  saturation = (mx - mn) / mx;
}

HSV_Color::operator RGB_Color() const noexcept {
  // Hue 0 means grey here, whatever the saturation says; red arrives as 6 and has its own case
  // below.
  if (hue == 0) return {value, value, value};
  const float sector = std::floor(hue);
  // Written as a negation so that NaN is rejected too, before the conversion to int.
  if (!(sector >= 0 && sector <= 6)) return {0.0f, 0.0f, 0.0f};
  const int i = static_cast<int>(sector);
  float f = hue - sector;
  // In even sectors the middle channel rises and in odd ones it falls; turning f round lets one
  // formula for n serve both.
  if (i % 2 == 0) f = 1 - f;
  const float m = (1 - saturation) * value;
  const float n = (1 - saturation * f) * value;
  switch (i) {
    case 0:
    case 6:
      return {value, n, m};
    case 1:
      return {n, value, m};
    case 2:
      return {m, value, n};
    case 3:
      return {m, n, value};
    case 4:
      return {n, m, value};
    default:
      return {value, m, n};
  }
}

HSL_Color::HSL_Color(const RGB_Color& c) noexcept {
  const float mn = std::min({c.red, c.green, c.blue});
  const float mx = std::max({c.red, c.green, c.blue});
  const float d = mx - mn;
  if (d == 0) {
    hue = 0;
  } else if (mx == c.red) {
    hue = 60.0f * (c.green - c.blue) / d;
    // A red with more blue than green comes out negative: (255, 0, 51) gives -12, which becomes
    // 348.
    if (c.green < c.blue) hue += 360.0f;
  } else if (mx == c.green) {
    hue = 60.0f * (c.blue - c.red) / d + 120.0f;
  } else {
    hue = 60.0f * (c.red - c.green) / d + 240.0f;
  }
  lightness = (mx + mn) * 0.5f;
  // White has lightness 1 but d = 0, so it leaves here before 2 - (mx + mn) could be a zero
  // divisor.
  if (lightness == 0 || d == 0) {
    saturation = 0;
  } else {
    saturation = lightness <= 0.5f ? d / (mx + mn) : d / (2.0f - (mx + mn));
  }
}

HSL_Color::operator RGB_Color() const noexcept {
  // q is the highest channel and p the lowest, with the lightness halfway between them. At
  // saturation 0 they coincide and the result is grey.
  const float q = lightness < 0.5f ? (saturation + 1) * lightness : lightness + saturation - lightness * saturation;
  const float p = 2 * lightness - q;
  const float h = hue / 360.0f;
  return {calcRGBComp(q, p, h + kThird), calcRGBComp(q, p, h), calcRGBComp(q, p, h - kThird)};
}

// Gives one channel at t, a fraction of a turn: it climbs from p to q in the first sixth, stays at
// q up to a half, falls back by two thirds and then rests at p. One wrap is enough because the
// caller shifts the hue by a third at most.
float HSL_Color::calcRGBComp(float q, float p, float t) noexcept {
  if (t < 0) {
    t += 1;
  } else if (t > 1) {
    t -= 1;
  }
  if (t < kSixth) return p + (q - p) * 6 * t;
  if (t < 0.5f) return q;
  if (t < kTwoThirds) return p + (q - p) * (kTwoThirds - t) * 6;
  return p;
}

// Keeps the hue of the second colour and averages saturation and value.
COLORREF getDisableColor(COLORREF first, COLORREF second) noexcept {
  const HSV_Color a = hsv(first);
  const HSV_Color b = hsv(second);
  return rgb(HSV_Color(b.hue, (a.saturation + b.saturation) * 0.5f, (a.value + b.value) * 0.5f));
}

COLORREF getHalfValueColor(COLORREF color) noexcept {
  HSV_Color c = hsv(color);
  c.value = c.value * 0.5f;
  return rgb(c);
}

COLORREF blendColors(BlendingType type, COLORREF a, COLORREF b, uint32_t alpha) noexcept {
  // The order of the enumerators decides the path: beyond BlendColor the result is black, and from
  // BlendHue on blend_hsv() works without alpha.
  if (type > BlendColor) return 0;
  if (type >= BlendHue) return blend_hsv(type, a, b);
  return pack(blend_channel(type, red_of(a), red_of(b), alpha), blend_channel(type, green_of(a), green_of(b), alpha),
              blend_channel(type, blue_of(a), blue_of(b), alpha));
}

// Symmetric in its arguments, from 1 for equal luminance to 1.05 / 0.05 = 21 for black on white.
// The 0.05 also keeps the divisor above zero.
double compute_contrast(COLORREF a, COLORREF b) noexcept {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tries the least change first: the colour as it is, then its mirrored lightness, then a search
// for a lightness. Hue and saturation stay the same throughout.
COLORREF adjust_fore_color(COLORREF back, COLORREF fore, double minContrast) noexcept {
  if (compute_contrast(back, fore) >= minContrast) return fore;
  const HSL_Color color = hsl(fore);
  const COLORREF inverted = with_lightness(color, 1 - color.lightness);
  if (compute_contrast(back, inverted) >= minContrast) return inverted;
  COLORREF out = 0;
  // The result can be ignored because out is set even when the contrast can't be reached.
  adjust_color_lightness(back, fore, minContrast, out);
  return out;
}

// Keeps the text at least a step of HSL lightness from the background, staying on its own side if
// there is room. With back 0.2, text at 0.1 would need -0.1, so it goes to 0.5 instead.
COLORREF adjust_fore_color_grid(COLORREF back, COLORREF fore) noexcept {
  const float lb = hsl(back).lightness;
  const HSL_Color color = hsl(fore);
  const float d = lb - color.lightness;
  if (std::fabs(d) >= kGridLightnessStep) return fore;
  float lightness = 0;
  if (d > 0) {
    lightness = lb - kGridLightnessStep >= 0 ? lb - kGridLightnessStep : std::min(lb + kGridLightnessStep, 1.0f);
  } else {
    lightness = lb + kGridLightnessStep <= 1 ? lb + kGridLightnessStep : std::max(lb - kGridLightnessStep, 0.0f);
  }
  return with_lightness(color, lightness);
}

// A positive k moves the value that fraction of the way to 1, a negative one scales it down: k =
// -0.5 takes value 0.5 to 0.25.
COLORREF adjust_color_lightness(COLORREF color, float k) noexcept {
  HSV_Color c = hsv(color);
  // A nearly white colour has no room to get lighter, so it is darkened: k = 0.2 becomes -0.24.
  if (k > 0 && c.value > 0.9f && c.saturation < 0.1f) k = (1 - k) * -0.3f;
  const float chroma = c.value * c.saturation;
  if (k > 0) {
    c.saturation = chroma / (k / (1 - k) + c.value);
    c.value = (1 - c.value) * k + c.value;
  } else {
    // For black with k = 0 this is 0 / 0, but hue 0 converts back without reading the saturation.
    c.saturation = chroma / (c.value - k);
    c.value = c.value * k + c.value;
  }
  return rgb(c);
}

// Shifts the three channels by one amount, away from the nearer end of the lightness range: 20
// percent is 51, so grey 200 becomes 149 and grey 50 becomes 101. A negative percent reverses the
// direction.
COLORREF adjust_color_lightness2(COLORREF color, int32_t percent) noexcept {
  const int64_t delta = int64_t{percent} * 255 / 100;
  const int64_t step = hsl(color).lightness > 0.5f ? -delta : delta;
  const auto move = [&](uint8_t byte) {
    return static_cast<uint32_t>(std::clamp(byte + step, int64_t{0}, int64_t{255}));
  };
  return pack(move(red_of(color)), move(green_of(color)), move(blue_of(color)));
}

// Bisects the lightness of fore until its contrast with back is close to target. Returns whether
// black or white exceeds the target; out is written either way.
bool adjust_color_lightness(COLORREF back, COLORREF fore, double target, COLORREF& out) noexcept {
  const HSL_Color color = hsl(fore);
  const auto contrast_at = [&](float lightness) { return compute_contrast(back, with_lightness(color, lightness)); };
  const double black = contrast_at(0);
  const double white = contrast_at(1);
  const bool reachable = black > target || white > target;
  float lo = 0;
  float hi = 1;
  double clo = black;
  double chi = white;
  float lightness = 0;
  while (clo > target || chi > target) {
    const float mid = (lo + hi) * 0.5f;
    lightness = mid;
    // Contrast moves in steps because channels are bytes, so the tolerance may never be met; the
    // width of the interval ends the search then.
    if (std::fabs(mid - hi) < kFloatEpsilon || std::fabs(mid - lo) < kFloatEpsilon) break;
    const double cm = contrast_at(mid);
    if (target - kContrastTolerance < cm && cm < target + kContrastTolerance) break;
    // Keeps the crossing between lo and hi, whichever end has more contrast. On black with a grey
    // text and target 4.5, lightness 0.5 gives about 5.3, so hi moves down to 0.5; 0.25 gives
    // about 2.0, so lo moves up.
    if ((cm < target) == (chi > clo)) {
      lo = mid;
      clo = cm;
    } else {
      hi = mid;
      chi = cm;
    }
  }
  if (reachable) {
    out = with_lightness(color, lightness);
  } else {
    // Neither end exceeds the target, so the end with the closer contrast is taken, and black on a
    // tie.
    out = std::fabs(black - target) > std::fabs(white - target) ? with_lightness(color, 1) : with_lightness(color, 0);
  }
  return reachable;
}

}  // namespace vorn
