#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/presentation/records.h>

// Colour models and the colour arithmetic of drawing. Everything is computed in float, in a fixed order, so that the
// colours drawn are the same to the byte wherever they are computed.

namespace vorn {

/// Channels from 0 to 1. A channel x becomes the byte floor(x * 255 + 0.5) modulo 256.
struct VORN_API RGB_Color {
  RGB_Color() noexcept = default;
  RGB_Color(const float& red, const float& green, const float& blue) noexcept : red(red), green(green), blue(blue) {}
  RGB_Color(uint8_t red, uint8_t green, uint8_t blue) noexcept;
  explicit RGB_Color(COLORREF color) noexcept;

  /// The rounded channels.
  operator COLORREF() const noexcept;
  operator RGBTRIPLE() const noexcept;
  /// The nearest colour of the 216-colour web palette.
  RGB_Color toWeb() const noexcept;

  float red = 0;
  float green = 0;
  float blue = 0;
};

/// The hue in sixths of the circle, from 0 to 6, where 0 marks a grey and pure red is 6.
struct VORN_API HSV_Color {
  /// Pure red.
  HSV_Color() noexcept = default;
  HSV_Color(const float& hue, const float& saturation, const float& value) noexcept
      : hue(hue), saturation(saturation), value(value) {}
  /// 0 degrees gives a grey, 360 red.
  HSV_Color(uint16_t degrees, uint8_t saturation, uint8_t value) noexcept;
  explicit HSV_Color(const RGB_Color& color) noexcept;

  /// A hue below 0, from 7 on, or NaN gives black.
  operator RGB_Color() const noexcept;

  float hue = 6;
  float saturation = 1;
  float value = 1;
};

/// The hue in degrees, from 0 to 360.
struct VORN_API HSL_Color {
  HSL_Color() noexcept = default;
  HSL_Color(const float& hue, const float& saturation, const float& lightness) noexcept
      : hue(hue), saturation(saturation), lightness(lightness) {}
  explicit HSL_Color(const RGB_Color& color) noexcept;

  operator RGB_Color() const noexcept;
  static float calcRGBComp(float q, float p, float t) noexcept;

  float hue = 0;
  float saturation = 0;
  float lightness = 0;
};

enum BlendingType : uint32_t {
  BlendInvert,
  BlendAdd,
  BlendSubtract,
  BlendDifference,
  BlendAlpha,
  BlendMultiply,
  BlendDivide,
  BlendScreen,
  BlendOverlay,
  BlendDarken,
  BlendLighten,
  BlendHue,
  BlendSaturation,
  BlendValue,
  BlendColor,
};

/// The hue of `second`, the means of the saturations and values.
VORN_API COLORREF getDisableColor(COLORREF first, COLORREF second) noexcept;
VORN_API COLORREF getHalfValueColor(COLORREF color) noexcept;
/// Mixes channel by channel, or in HSV from BlendHue on; `alpha` (0 to 255) weighs `b` in BlendAlpha. An unknown type
/// gives 0.
VORN_API COLORREF blendColors(BlendingType type, COLORREF a, COLORREF b, uint32_t alpha) noexcept;
/// The contrast ratio of two colours, from 1 to 21.
VORN_API double compute_contrast(COLORREF a, COLORREF b) noexcept;
/// `fore`, or a foreground of its hue whose contrast on `back` comes as near `minContrast` as it can.
VORN_API COLORREF adjust_fore_color(COLORREF back, COLORREF fore, double minContrast) noexcept;
/// A foreground whose lightness differs from that of `back` by at least 0.3.
VORN_API COLORREF adjust_fore_color_grid(COLORREF back, COLORREF fore) noexcept;
/// Lighter when `k` is positive, darker otherwise; a near-white colour to be lightened is darkened instead.
VORN_API COLORREF adjust_color_lightness(COLORREF color, float k) noexcept;
/// Each channel moved by `percent` of 255, darker for a light colour and lighter for a dark one.
VORN_API COLORREF adjust_color_lightness2(COLORREF color, int32_t percent) noexcept;
/// Searches the lightness of `fore` whose contrast on `back` is nearest `target`. False when neither black nor white
/// exceeds the target; `out` is then whichever of them comes nearer.
VORN_API bool adjust_color_lightness(COLORREF back, COLORREF fore, double target, COLORREF& out) noexcept;

}  // namespace vorn
