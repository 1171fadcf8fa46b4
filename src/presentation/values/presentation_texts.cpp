#include <vorn/presentation/script_values.h>
#include <vorn/presentation/style.h>
#include <vorn/resources/texts.h>
#include <vorn/text/number_text.h>

#include "presentation/values/ox_value.h"

namespace vorn {
namespace {

constexpr std::u16string_view kSeparator = u", ";
constexpr Color kMissingItemColor{Color::Absolute, CompositeID(0xFF00FF)};
constexpr int32_t kNormalWeight = 400;
constexpr int32_t kWholeScale = 100;

void append_word(WString& out, const char* key) {
  out.append(kSeparator);
  out.append(load_vorn_wstring(key));
}

void append_scale(WString& out, int32_t scale) {
  out.append(kSeparator);
  string_ito(scale, out);
  out.push_back(u'%');
}

// The attributes that the font's mask fixes, each after a separator.
void append_fixed_attributes(WString& out, const Font& font) {
  const OxLogFont& log = font.logFont;
  if (font.mask & kFontFaceName) {
    out.append(kSeparator);
    out.append(log.faceName());
  }
  if (font.mask & kFontHeight) {
    out.append(kSeparator);
    string_uito(font_points(log.lfHeight), out);
  }
  if ((font.mask & kFontWeight) && log.lfWeight > kNormalWeight) append_word(out, "IDS_FONT_BOLD");
  if ((font.mask & kFontItalic) && log.lfItalic) append_word(out, "IDS_FONT_ITALIC");
  if ((font.mask & kFontUnderline) && log.lfUnderline) append_word(out, "IDS_FONT_UNDERLINE");
  if ((font.mask & kFontStrikeOut) && log.lfStrikeOut) append_word(out, "IDS_FONT_STRIKEOUT");
  if (font.scale != kWholeScale) append_scale(out, font.scale);
}

WString absolute_font_presentation(const Font& font) {
  const OxLogFont& log = font.logFont;
  WString out(log.faceName());
  out.append(kSeparator);
  string_uito(font_points(log.lfHeight), out);
  if (log.lfWeight > kNormalWeight) append_word(out, "IDS_FONT_BOLD");
  if (log.lfItalic) append_word(out, "IDS_FONT_ITALIC");
  if (log.lfUnderline) append_word(out, "IDS_FONT_UNDERLINE");
  if (log.lfStrikeOut) append_word(out, "IDS_FONT_STRIKEOUT");
  if (font.scale != kWholeScale) append_scale(out, font.scale);
  return out;
}

}  // namespace

WString color_presentation(InterfacePtr<IOxStyle> style, const Color& color) {
  ISystemPresentation& service = current_system_presentation();
  if (!style) style = service.getStyle(false);
  if (color.kind == Color::AutoColor) return load_vorn_wstring("IDS_PROPVAL_VIEW_AUTO");
  Color shown = color;
  if (!service.isColorAvailable(shown, style.get())) shown = kMissingItemColor;
  ColorDescription description;
  service.describeColor(shown, description, style.get());
  WString out = shown.kind == Color::StyleItem ? load_vorn_wstring("IDS_STYLEEDITS_REF_STRING") : WString();
  out.append(description.presentation);
  return out;
}

WString font_presentation(const InterfacePtr<IOxStyle>& /*style*/, const Font& font, uint32_t differenceMask) {
  if (differenceMask != 0) return {};
  ISystemPresentation& service = current_system_presentation();
  WString out;
  switch (font.kind) {
    case Font::Absolute:
      return absolute_font_presentation(font);
    case Font::WindowsFont:
      out = service.getWindowsFontPresentation(font.id.id());
      break;
    case Font::StyleItem:
      if (OxStyleEntryInfo info; service.getStyleItemInfo(font.id, info, nullptr)) {
        out = load_vorn_wstring("IDS_STYLEEDITS_REF_STRING");
        out.append(resolve_resource_text(info.description));
      }
      break;
    case Font::AutoFont:
      out = load_vorn_wstring("IDS_PROPVAL_VIEW_AUTO");
      break;
    default:
      return {};
  }
  append_fixed_attributes(out, font);
  return out;
}

}  // namespace vorn
