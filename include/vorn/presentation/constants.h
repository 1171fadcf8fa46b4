#pragma once

#include <cstdint>

#include <vorn/presentation/color.h>
#include <vorn/presentation/font.h>
#include <vorn/presentation/records.h>

// The colours, fonts and sizes of the current look of forms, menus, borders, tooltips and mobile views, for modules
// that draw their controls alike. All of them are constants, ready before any code runs.

namespace vorn {

constexpr Color absolute_color(COLORREF number) noexcept {
  return Color(Color::Absolute, CompositeID(static_cast<int32_t>(number)));
}

inline constexpr Color k83FormBackColor = absolute_color(0xFFFFFF);
inline constexpr Color k83MenuBackColor = k83FormBackColor;
inline constexpr Color k83NormalBorderColor = absolute_color(0xA0A0A0);
inline constexpr Color k83TabsBorderColor = absolute_color(0xB3B3B3);
inline constexpr Color k83NormalBorderCornerLightColor = absolute_color(0xB2B2B2);
inline constexpr Color k83NormalBorderCornerLightestColor = absolute_color(0xE1E1E1);
inline constexpr Color k83FocusBorderCornerLightColor = absolute_color(0xB2B2B2);
inline constexpr Color k83FocusBorderCornerLightestColor = absolute_color(0xE1E1E1);
inline constexpr Color k83DisabledBorderColor = absolute_color(0xD7D7D7);
inline constexpr Color k83DisabledBorderCornerLightColor = absolute_color(0xE0E0E0);
inline constexpr Color k83DisabledBorderCornerLightestColor = absolute_color(0xDFDFDF);
inline constexpr Color k83ReadOnlyBorderColor = absolute_color(0xD7D7D7);
inline constexpr Color k83ReadOnlyBorderCornerLightColor = absolute_color(0xE0E0E0);
inline constexpr Color k83ReadOnlyBorderCornerLightestColor = absolute_color(0xDFDFDF);
inline constexpr Color k83HotBorderColor = absolute_color(0x666666);
inline constexpr Color k83HotBorderCornerLightColor = absolute_color(0x8C8C8C);
inline constexpr Color k83HotBorderCornerLightestColor = absolute_color(0xCFCFCF);
inline constexpr Color k83TitleColor = absolute_color(0x4D4D4D);
inline constexpr Color kSeparatePanelBorderColor = absolute_color(0x4D4D4D);
inline constexpr Color k83SeparatePanelBorderColor = absolute_color(0x4D4D4D);
inline constexpr Color k83MainFormTitleColor = absolute_color(0x000000);
inline constexpr Color k83FormTitleColor = absolute_color(0x969696);
inline constexpr Color k83TextColor = absolute_color(0x333333);
inline constexpr Color k83TumblerTextColor = absolute_color(0x74B040);
inline constexpr Color k83ButtonNormalBorderColor = absolute_color(0xA0A0A0);
inline constexpr Color k83DefButtonNormalBorderColor = absolute_color(0x2896AA);
inline constexpr Color k83EditButtonNormalBorderColor = absolute_color(0xE6E6E6);
inline constexpr Color k83EditButtonHoverBorderColor = absolute_color(0xB3B3B3);
inline constexpr Color k83GridHeaderBackColor = absolute_color(0xF2F2F2);
inline constexpr Color k83GridFooterBackColor = absolute_color(0xF2F2F2);
inline constexpr Color k83MenuTextColor = absolute_color(0x4D4D4D);
inline constexpr Color k83MenuShorCutTextColor = absolute_color(0x999999);
inline constexpr Color k83InactiveTabBackColor = absolute_color(0xEBEBEB);
inline constexpr Color k83ToolsPanelBackColor = absolute_color(0xE6E6E6);
inline constexpr Color k83SplitterColor = absolute_color(0xB2B2B2);
inline constexpr Color k83SplitterBackColor = absolute_color(0x000000);
inline constexpr Color k83FuncMenuBorderColor = absolute_color(0xA0A0A0);
inline constexpr Color k83LogoColor = absolute_color(0x2019D7);
inline constexpr Color kHyperlinkLightColor = absolute_color(0xBB8251);
inline constexpr Color kSCValueTextColor = absolute_color(0x555555);
inline constexpr Color kSCTitleTextColor = absolute_color(0x728D98);
inline constexpr Color kSCButtonBackColor = absolute_color(0xCEFBFF);
inline constexpr Color kMobileBtnGreenColor = absolute_color(0x429600);
inline constexpr Color kMobileBkmksBackColor = absolute_color(0xF7F7F7);
inline constexpr Color kMobileBkmksLineColor = absolute_color(0xAFAFAF);
inline constexpr Color kMobileBkmksInactiveTextColor = absolute_color(0x929292);
inline constexpr Color kFormNavigationPanelActiveTextColor = absolute_color(0x333333);
inline constexpr Color kFormNavigationPanelDefaultTextColor = absolute_color(0xAE551C);
inline constexpr Color kMobileBtnGrayColor = absolute_color(0xCCCCCC);
inline constexpr Color kFormNavigationPanelActiveBackColor = absolute_color(0xF2F2F2);
inline constexpr Color kMobileFormBackColor = absolute_color(0xF2F2F2);
inline constexpr Color kMobileFormRowBackColor = absolute_color(0xF2F2F2);
inline constexpr Color kMobileUniversalBarBackColor = absolute_color(0x51E7FC);
inline constexpr Color kMobileTitleColor = absolute_color(0x999999);
inline constexpr Color kStandardSelectedAreaColor = absolute_color(0xFF0000);
inline constexpr Color kExtTooltipColor = absolute_color(0x597A80);
inline constexpr Color k83ExtTooltipColor = absolute_color(0x597A80);
inline constexpr Color kPelqaExtTooltipBack82Color = absolute_color(0xFFF0CE);
inline constexpr Color kPelqaExtTooltipBackZorvColor = absolute_color(0xE9FFFF);
inline constexpr Color kPelqaExtTooltipBorder82Color = absolute_color(0xF0D49F);
inline constexpr Color kPelqaExtTooltipBorderZorvColor = absolute_color(0xB1C1C9);
inline constexpr Color kPelqaExtTooltipShadowZorvColor = absolute_color(0x4D4D4D);
// Colours that name items of the standard style.
inline constexpr Color k83FocusWindowColor{CompositeID(-44)};
inline constexpr Color k83GroupTitleColor{CompositeID(-46)};
inline constexpr Color k83DefButtonNormalColor{CompositeID(-47)};
inline constexpr Color k83MenuSelectBackColor{CompositeID(-44)};
inline constexpr Color k83ProgressBarColor{CompositeID(-44)};
inline constexpr Color k83CommandsPanelBackColor{CompositeID(-43)};
inline constexpr Color k83FunctionMenuBackColor{CompositeID(-1)};

inline constexpr OxLogFont k83StandardLogFont{LOGFONTW{100, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x22, u"Arial"}};
/// The font of ordinary text in the standard style.
inline constexpr Font k83StandardFont{k83StandardLogFont, true, 100};

// The absolute colours above as numbers.
inline constexpr COLORREF k83FormBackCOLORREF = k83FormBackColor.id.id();
inline constexpr COLORREF k83MenuBackCOLORREF = k83MenuBackColor.id.id();
inline constexpr COLORREF k83NormalBorderCOLORREF = k83NormalBorderColor.id.id();
inline constexpr COLORREF k83TabsBorderCOLORREF = k83TabsBorderColor.id.id();
inline constexpr COLORREF k83NormalBorderCornerLightCOLORREF = k83NormalBorderCornerLightColor.id.id();
inline constexpr COLORREF k83NormalBorderCornerLightestCOLORREF = k83NormalBorderCornerLightestColor.id.id();
inline constexpr COLORREF k83FocusBorderCornerLightCOLORREF = k83FocusBorderCornerLightColor.id.id();
inline constexpr COLORREF k83FocusBorderCornerLightestCOLORREF = k83FocusBorderCornerLightestColor.id.id();
inline constexpr COLORREF k83DisabledBorderCOLORREF = k83DisabledBorderColor.id.id();
inline constexpr COLORREF k83DisabledBorderCornerLightCOLORREF = k83DisabledBorderCornerLightColor.id.id();
inline constexpr COLORREF k83DisabledBorderCornerLightestCOLORREF = k83DisabledBorderCornerLightestColor.id.id();
inline constexpr COLORREF k83ReadOnlyBorderCOLORREF = k83ReadOnlyBorderColor.id.id();
inline constexpr COLORREF k83ReadOnlyBorderCornerLightCOLORREF = k83ReadOnlyBorderCornerLightColor.id.id();
inline constexpr COLORREF k83ReadOnlyBorderCornerLightestCOLORREF = k83ReadOnlyBorderCornerLightestColor.id.id();
inline constexpr COLORREF k83HotBorderCOLORREF = k83HotBorderColor.id.id();
inline constexpr COLORREF k83HotBorderCornerLightCOLORREF = k83HotBorderCornerLightColor.id.id();
inline constexpr COLORREF k83HotBorderCornerLightestCOLORREF = k83HotBorderCornerLightestColor.id.id();
inline constexpr COLORREF k83TitleCOLORREF = k83TitleColor.id.id();
inline constexpr COLORREF kSeparatePanelBorderCOLORREF = kSeparatePanelBorderColor.id.id();
inline constexpr COLORREF k83SeparatePanelBorderCOLORREF = k83SeparatePanelBorderColor.id.id();
inline constexpr COLORREF k83MainFormTitleCOLORREF = k83MainFormTitleColor.id.id();
inline constexpr COLORREF k83FormTitleCOLORREF = k83FormTitleColor.id.id();
inline constexpr COLORREF k83TextCOLORREF = k83TextColor.id.id();
inline constexpr COLORREF k83TumblerTextCOLORREF = k83TumblerTextColor.id.id();
inline constexpr COLORREF k83ButtonNormalBorderCOLORREF = k83ButtonNormalBorderColor.id.id();
inline constexpr COLORREF k83DefButtonNormalBorderCOLORREF = k83DefButtonNormalBorderColor.id.id();
inline constexpr COLORREF k83EditButtonNormalBorderCOLORREF = k83EditButtonNormalBorderColor.id.id();
inline constexpr COLORREF k83EditButtonHoverBorderCOLORREF = k83EditButtonHoverBorderColor.id.id();
inline constexpr COLORREF k83GridHeaderBackCOLORREF = k83GridHeaderBackColor.id.id();
inline constexpr COLORREF k83GridFooterBackCOLORREF = k83GridFooterBackColor.id.id();
inline constexpr COLORREF k83MenuTextCOLORREF = k83MenuTextColor.id.id();
inline constexpr COLORREF k83MenuShortCutTextCOLORREF = k83MenuShorCutTextColor.id.id();
inline constexpr COLORREF k83InactiveTabBackCOLORREF = k83InactiveTabBackColor.id.id();
inline constexpr COLORREF k83ToolsPanelBackCOLORREF = k83ToolsPanelBackColor.id.id();
inline constexpr COLORREF k83SplitterCOLORREF = k83SplitterColor.id.id();
inline constexpr COLORREF k83SplitterBackCOLORREF = k83SplitterBackColor.id.id();
inline constexpr COLORREF k83FuncMenuBorderCOLORREF = k83FuncMenuBorderColor.id.id();
inline constexpr COLORREF k83LogoColorCOLORREF = k83LogoColor.id.id();
inline constexpr COLORREF kHyperlinkLightCOLORREF = kHyperlinkLightColor.id.id();
inline constexpr COLORREF kSCValueTextCOLORREF = kSCValueTextColor.id.id();
inline constexpr COLORREF kSCTitleTextCOLORREF = kSCTitleTextColor.id.id();
inline constexpr COLORREF kSCButtonBackCOLORREF = kSCButtonBackColor.id.id();
inline constexpr COLORREF kMobileBtnGreenCOLORREF = kMobileBtnGreenColor.id.id();
inline constexpr COLORREF kMobileBkmksBackCOLORREF = kMobileBkmksBackColor.id.id();
inline constexpr COLORREF kMobileBkmksLineCOLORREF = kMobileBkmksLineColor.id.id();
inline constexpr COLORREF kMobileBkmksInactiveTextCOLORREF = kMobileBkmksInactiveTextColor.id.id();
inline constexpr COLORREF kFormNavigationPanelActiveTextCOLORREF = kFormNavigationPanelActiveTextColor.id.id();
inline constexpr COLORREF kFormNavigationPanelDefaultTextCOLORREF = kFormNavigationPanelDefaultTextColor.id.id();
inline constexpr COLORREF kMobileBtnGrayCOLORREF = kMobileBtnGrayColor.id.id();
inline constexpr COLORREF kFormNavigationPanelActiveBackCOLORREF = kFormNavigationPanelActiveBackColor.id.id();
inline constexpr COLORREF kMobileFormBackCOLORREF = kMobileFormBackColor.id.id();
inline constexpr COLORREF kMobileFormRowBackCOLORREF = kMobileFormRowBackColor.id.id();
inline constexpr COLORREF kMobileUniversalBarBackCOLORREF = kMobileUniversalBarBackColor.id.id();
inline constexpr COLORREF kMobileTitleCOLORREF = kMobileTitleColor.id.id();
inline constexpr COLORREF kStandardSelectedAreaCOLORREF = kStandardSelectedAreaColor.id.id();
inline constexpr COLORREF kExtTooltipCOLORREF = kExtTooltipColor.id.id();
inline constexpr COLORREF k83ExtTooltipCOLORREF = k83ExtTooltipColor.id.id();
inline constexpr COLORREF kPelqaExtTooltipBack82COLORREF = kPelqaExtTooltipBack82Color.id.id();
inline constexpr COLORREF kPelqaExtTooltipBackZorvCOLORREF = kPelqaExtTooltipBackZorvColor.id.id();
inline constexpr COLORREF kPelqaExtTooltipBorder82COLORREF = kPelqaExtTooltipBorder82Color.id.id();
inline constexpr COLORREF kPelqaExtTooltipBorderZorvCOLORREF = kPelqaExtTooltipBorderZorvColor.id.id();
inline constexpr COLORREF kPelqaExtTooltipShadowZorvCOLORREF = kPelqaExtTooltipShadowZorvColor.id.id();
inline constexpr COLORREF k83CommandsPanelBorderCOLORREF = 0x17A4BC;
inline constexpr COLORREF k83TopSystemsPanelBorderCOLORREF = 0x17A4BC;
inline constexpr COLORREF k83PopupPanelBorderCOLORREF = 0x666666;
/// The defaults of the standard style items ImportantColor, AccentColor, ActivityColor, NavigationColor and
/// AuxiliaryNavigationColor.
inline constexpr COLORREF kImportantCOLORREF = 0x00E1FF;
inline constexpr COLORREF kAccentCOLORREF = 0x469600;
inline constexpr COLORREF kActivityCOLORREF = 0x1FCCFA;
inline constexpr COLORREF kNavigationCOLORREF = 0x9EEDFB;
inline constexpr COLORREF kAuxiliaryNavigationCOLORREF = 0xD9FFFF;
inline constexpr COLORREF kDefaultImageForeCOLORREF = 0x6E6E6E;
inline constexpr COLORREF kDefaultThinImageForeCOLORREF = 0x4D4D4D;
inline constexpr COLORREF kHoveredImageForeCOLORREF = 0x252525;
inline constexpr COLORREF kHoveredThinImageForeCOLORREF = 0x000000;
inline constexpr COLORREF kBadgeBackColor = 0x2424FF;
inline constexpr COLORREF kBadgeBorderColor = 0xFFFFFF;
inline constexpr COLORREF kBadgeTextColor = 0xFFFFFF;
// Sizes in pixels.
inline constexpr int32_t k83CheckSizeWidth = 15;
inline constexpr int32_t k83CheckSizeHeight = 15;
inline constexpr int32_t k83RadioSizeWidth = 15;
inline constexpr int32_t k83RadioSizeHeight = 15;
inline constexpr int32_t k83CheckSizeWidthL = 17;
inline constexpr int32_t k83CheckSizeHeightL = 17;
inline constexpr int32_t k83RadioSizeWidthL = 17;
inline constexpr int32_t k83RadioSizeHeightL = 17;
inline constexpr int32_t k83FocusBorderMargin = 2;
inline constexpr int32_t k83FocusBorderThickness = 1;
inline constexpr int32_t k83EditFocusBorderMargin = 1;
inline constexpr int32_t k83EditFocusBorderThickness = 2;
inline constexpr int32_t k83ContainedEditFocusBorderMargin = -1;
inline constexpr int32_t k83ContainedEditFocusBorderThickness = 1;
inline constexpr int32_t kPelqaPopUpBorderWidth = 1;
inline constexpr int32_t kPelqaExtTooltipBorderWidth82 = 1;
inline constexpr int32_t kPelqaExtTooltipBorderWidthZorv = 1;
inline constexpr int32_t kBadgeDiameter = 16;
inline constexpr uint8_t kPelqaExtTooltipShadowZorvColorAlpha = 64;
inline constexpr uint8_t kStandardSelectedAreaColorAlpha = 64;

}  // namespace vorn
