#include "presentation/service/style_resolution.h"

#include <algorithm>

#include <vorn/presentation/constants.h>

namespace vorn {
namespace {

/// The style item that an automatic font stands for when no style knows the item asked for.
constexpr CompositeID kAutoFontFallbackItem{-20};
constexpr COLORREF kUnknownItemColor = 0xFF00FF;

/// Walks the chains for one value until `lookUp`, asked style by style, answers true. The walk begins with the start
/// style's chain and goes on with the current style's and then the standard style's, leaving out one it has passed.
class ChainWalk : StylePath {
 public:
  explicit ChainWalk(const StyleChains& styles) noexcept : styles_(styles) {}

  template <class LookUp>
  bool run(LookUp&& lookUp) {
    return walk(styles_.start, lookUp, true);
  }

 private:
  template <class LookUp>
  bool walk(IOxStyle* style, LookUp& lookUp, bool goesOn) {
    const size_t base = path_.size();
    bool seenCurrent = false;
    bool seenStandard = false;
    while (style) {
      if (!contains(style)) {
        path_.push_back(style);
        seenCurrent = seenCurrent || style == styles_.current;
        seenStandard = seenStandard || style == styles_.standard;
        if (lookUp(*style)) break;
        if (IOxStyle* inner = inner_style(*style); inner && walk(inner, lookUp, false)) break;
        style = style->getParentStyle();
        if (style) continue;
      }
      // The end of a chain, or a style that the walk has passed already.
      style = nullptr;
      if (goesOn && !(seenCurrent && seenStandard)) {
        style = seenCurrent ? styles_.standard : styles_.current;
        path_.resize(base);
      }
    }
    path_.resize(base);
    return style != nullptr;
  }

  const StyleChains& styles_;
};

/// Lays the attributes that the referring font `from` fixes over the found font `to`.
void apply_referrer(const Font& from, Font& to) noexcept {
  const LOGFONTW& source = from.logFont;
  LOGFONTW& target = to.logFont;
  if (from.mask & kFontFaceName) to.logFont.setFaceName(source.lfFaceName);
  if (from.mask & kFontHeight) target.lfHeight = source.lfHeight;
  if (from.mask & kFontWeight) target.lfWeight = source.lfWeight;
  if (from.mask & kFontItalic) target.lfItalic = source.lfItalic;
  if (from.mask & kFontUnderline) target.lfUnderline = source.lfUnderline;
  if (from.mask & kFontStrikeOut) target.lfStrikeOut = source.lfStrikeOut;
  if (from.mask & kFontCharSet) {
    target.lfCharSet = source.lfCharSet;
    to.flag = from.flag;
  }
  if (from.mask & kFontAngle) {
    target.lfEscapement = source.lfEscapement;
    target.lfOrientation = source.lfOrientation;
  }
  // Stored scales may be anything: the product wraps.
  to.scale = static_cast<int32_t>(static_cast<uint32_t>(to.scale) * static_cast<uint32_t>(from.scale)) / 100;
  to.mask |= kFontScale;
  if (to.kind != Font::Absolute) to.mask |= from.mask;
}

bool look_up_font(IOxStyle& style, const CompositeID& id, Font& font) {
  Font found;
  if (!style.getFont(id, found)) return false;
  apply_referrer(font, found);
  font = found;
  return true;
}

/// Borders and lines take the referrer's masked type and width, and always its class.
template <class Value>
bool look_up_frame(IOxStyle& style, Value& value) {
  Value found;
  const CompositeID id = value.id;
  if constexpr (std::is_same_v<Value, OxBorder>) {
    if (!style.getBorder(id, found)) return false;
    if (value.mask & kBorderWidth) found.descr.width = value.descr.width;
  } else {
    if (!style.getLine(id, found)) return false;
    if (value.mask & kBorderWidth) found.descr.thickness = value.descr.thickness;
  }
  if (value.mask & kBorderType) found.descr.type = value.descr.type;
  found.descr.classID = value.descr.classID;
  value = found;
  return true;
}

template <class Value>
void resolve_frame(const StyleChains& styles, Value& value) {
  if (value.kind != kBorderStyleItem) return;
  const bool found = ChainWalk(styles).run(
      [&](IOxStyle& style) { return look_up_frame(style, value) && value.kind != kBorderStyleItem; });
  if (!found) value = Value();
}

}  // namespace

const CompositeID& auto_item_or_none(const CompositeID* autoItem) noexcept {
  return autoItem ? *autoItem : kInvalidOxStyleEntryId;
}

IOxStyle* StylePath::inner_style(IOxStyle& style) {
  const auto nested = query<IOxNestedStyle>(&style);
  return nested ? nested->getInnerStyle() : nullptr;
}

bool StylePath::contains(IOxStyle* style) const noexcept { return std::ranges::find(path_, style) != path_.end(); }

void resolve_font(const StyleChains& styles, Font& font, const CompositeID& autoItem, bool autoOnly) {
  if (font.kind == Font::AutoFont) {
    const bool found = autoItem != kInvalidOxStyleEntryId && ChainWalk(styles).run([&](IOxStyle& style) {
      return look_up_font(style, autoItem, font) && font.kind != Font::AutoFont;
    });
    if (!found) {
      Font item(kAutoFontFallbackItem);
      apply_referrer(font, item);
      font = item;
    }
  }
  if (autoOnly || font.kind != Font::StyleItem) return;
  const bool found = ChainWalk(styles).run([&](IOxStyle& style) {
    const CompositeID id = font.id;
    return look_up_font(style, id, font) && font.kind != Font::StyleItem;
  });
  if (!found) font = Font();
}

void resolve_color(const StyleChains& styles, Color& color, const CompositeID& autoItem, bool autoOnly) {
  if (color.kind == Color::AutoColor) {
    const bool found = autoItem != kInvalidOxStyleEntryId && ChainWalk(styles).run([&](IOxStyle& style) {
      return style.getColor(autoItem, color) && color.kind != Color::AutoColor;
    });
    if (!found) color = autoItem == kInvalidOxStyleEntryId ? Color() : Color(autoItem);
  }
  if (autoOnly || color.kind != Color::StyleItem) return;
  const bool found = ChainWalk(styles).run([&](IOxStyle& style) {
    const CompositeID id = color.id;
    return style.getColor(id, color) && color.kind != Color::StyleItem;
  });
  if (!found) color = absolute_color(kUnknownItemColor);
}

void resolve_border(const StyleChains& styles, OxBorder& border) { resolve_frame(styles, border); }

void resolve_line(const StyleChains& styles, OxLine& line) { resolve_frame(styles, line); }

}  // namespace vorn
