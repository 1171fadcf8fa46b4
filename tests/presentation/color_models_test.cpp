/*
 * Checks colour conversions between RGB, HSV and HSL, blending of two colours, and the contrast
 * and lightness adjustments built on them. Colours are COLORREF values with red in the lowest byte
 * and blue in the third, so 0x0000FF is red. Grays are used widely because their three channels
 * are equal and the expected result is a single number.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <vorn/presentation/color_models.h>

namespace vorn {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

// The level must not exceed 255, or it would spill into the next channel.
COLORREF gray(uint32_t level) { return level | level << 8 | level << 16; }

TEST(ColorModelsTest, HsvAndHslRoundTrips) {
  const HSV_Color red{RGB_Color(kRed)};
  // As a float, the HSV hue counts sixths of the circle, and red sits at the top end, 6, not at 0.
  // The integer constructor takes degrees: 360 gives red, while 0 gives white even at full
  // saturation.
  EXPECT_EQ(red.hue, 6.0f);
  EXPECT_EQ(red.saturation, 1.0f);
  EXPECT_EQ(COLORREF(RGB_Color(red)), kRed);
  EXPECT_EQ(COLORREF(RGB_Color(HSV_Color(uint16_t{0}, uint8_t{255}, uint8_t{255}))), kWhite);
  EXPECT_EQ(COLORREF(RGB_Color(HSV_Color(uint16_t{360}, uint8_t{255}, uint8_t{255}))), kRed);
  // The HSL hue, in contrast, is in degrees.
  EXPECT_EQ(HSL_Color(RGB_Color(kBlue)).hue, 240.0f);
  EXPECT_EQ(COLORREF(RGB_Color(HSL_Color(RGB_Color(kBlue)))), kBlue);
  // The step moves the three channels at different rates, sampling 254 colours that have to come
  // back exactly.
  for (COLORREF c = 0; c < 0x1000000; c += 0x010307) {
    EXPECT_EQ(COLORREF(RGB_Color(HSV_Color(RGB_Color(c)))), c);
    EXPECT_EQ(COLORREF(RGB_Color(HSL_Color(RGB_Color(c)))), c);
  }
}

TEST(ColorModelsTest, HuesOutOfRangeGiveBlack) {
  for (const float hue : {-0.5f, 7.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f}) {
    EXPECT_EQ(COLORREF(RGB_Color(HSV_Color(hue, 1.0f, 1.0f))), 0U);
  }
  // Float channels are not clamped but keep their low byte: 2.0 gives 510, or 0xFE, and -1/255
  // gives 0xFF. Infinity gives 0.
  EXPECT_EQ(COLORREF(RGB_Color(2.0f, -1.0f / 255, std::numeric_limits<float>::infinity())), 0x00FFFEU);
}

TEST(ColorModelsTest, RoundsToTheWebPalette) {
  // Channels go to the nearest multiple of 51: 25 to 0, 26 to 51 and 230 to 255.
  EXPECT_EQ(COLORREF(RGB_Color(uint8_t{25}, uint8_t{26}, uint8_t{230}).toWeb()), 0xFF3300U);
  const RGBTRIPLE triple = RGB_Color(0x030201);
  EXPECT_EQ(triple.rgbtRed, 1);
  EXPECT_EQ(triple.rgbtBlue, 3);
}

TEST(ColorModelsTest, Blends) {
  const COLORREF a = gray(100);
  const COLORREF b = gray(200);
  const struct {
    BlendingType type;
    uint32_t channel;
  } cases[] = {
      {BlendInvert, 155}, {BlendAdd, 255},    {BlendSubtract, 0},  {BlendDifference, 100}, {BlendMultiply, 78},
      {BlendDivide, 127}, {BlendScreen, 222}, {BlendOverlay, 165}, {BlendDarken, 100},     {BlendLighten, 200},
  };
  for (const auto& c : cases) EXPECT_EQ(blendColors(c.type, a, b, 0), gray(c.channel)) << c.type;
  // The last argument weighs the second colour: 80 + 40 = 120.
  EXPECT_EQ(blendColors(BlendAlpha, a, b, 51), gray(100 * 204 / 255 + 200 * 51 / 255));
  // Division by a zero channel gives full brightness.
  EXPECT_EQ(blendColors(BlendDivide, gray(3), 0, 0), gray(255));
  // An unknown blending type gives black.
  EXPECT_EQ(blendColors(static_cast<BlendingType>(15), a, b, 0), 0U);
  // Hue comes from the second colour and brightness from the first, so a half-bright red turns
  // into a half-bright green.
  EXPECT_EQ(blendColors(BlendHue, 0x000080, 0x00FF00, 0), 0x008000U);
  EXPECT_EQ(blendColors(BlendValue, kRed, gray(128), 0), 0x000080U);
  EXPECT_EQ(blendColors(BlendColor, gray(255), kBlue, 0), kBlue);
}

TEST(ColorModelsTest, Contrast) {
  EXPECT_DOUBLE_EQ(compute_contrast(0, kWhite), 21.0);
  EXPECT_DOUBLE_EQ(compute_contrast(kWhite, 0), 21.0);
  EXPECT_DOUBLE_EQ(compute_contrast(0x336699, 0x336699), 1.0);
  // The background comes first. Gray 16 on black is too faint and becomes 239, which is 255 - 16,
  // while black on white is returned unchanged.
  EXPECT_EQ(adjust_fore_color(0, gray(16), 4.5), gray(239));
  EXPECT_EQ(adjust_fore_color(kWhite, 0, 4.5), 0U);
  const COLORREF readable = adjust_fore_color(gray(128), gray(130), 3.0);
  EXPECT_NEAR(compute_contrast(gray(128), readable), 3.0, 0.2);

  COLORREF out = 1;
  // Contrast cannot exceed 21, so 30 is out of reach. The call returns false and still sets the
  // output to white on a dark background or black on a light one.
  EXPECT_FALSE(adjust_color_lightness(gray(60), kRed, 30, out));
  EXPECT_EQ(out, kWhite);
  EXPECT_FALSE(adjust_color_lightness(gray(250), kRed, 30, out));
  EXPECT_EQ(out, 0U);
  EXPECT_TRUE(adjust_color_lightness(kWhite, kBlue, 7, out));
  // The tolerance is needed because channels are whole numbers and rarely hit the ratio exactly.
  EXPECT_NEAR(compute_contrast(kWhite, out), 7, 0.3);
}

TEST(ColorModelsTest, LightnessAdjustments) {
  // Lightness 0.2 against 0.25 moves to 0.5.
  EXPECT_EQ(adjust_fore_color_grid(gray(51), gray(64)), gray(128));
  EXPECT_EQ(adjust_fore_color_grid(0, kWhite), kWhite);
  // The move is 0.3 away from the background: 230 / 255 - 0.3 is about 0.602, or 154.
  EXPECT_EQ(adjust_fore_color_grid(gray(230), gray(240)), gray(154));
  // Ten percent is about 25 levels, taken off a light colour and added to a dark one. A huge
  // amount must stop at white without overflowing.
  EXPECT_EQ(adjust_color_lightness2(gray(200), 10), gray(175));
  EXPECT_EQ(adjust_color_lightness2(gray(10), 10), gray(35));
  EXPECT_EQ(adjust_color_lightness2(gray(10), INT32_MAX), gray(255));
  // Half of the way to white: 100 + 155 / 2, rounded to 178. White has no room left, so it is
  // darkened instead.
  EXPECT_EQ(adjust_color_lightness(gray(100), 0.5f), gray(178));
  EXPECT_EQ(adjust_color_lightness(kWhite, 0.5f), gray(217));
  EXPECT_EQ(adjust_color_lightness(gray(200), -0.5f), gray(100));
  EXPECT_EQ(getHalfValueColor(kRed), 0x000080U);
  // Each channel is the mean of the two colours: red stays 255, the others become 128.
  EXPECT_EQ(getDisableColor(gray(255), kRed), 0x8080FFU);
}

}  // namespace
}  // namespace vorn
