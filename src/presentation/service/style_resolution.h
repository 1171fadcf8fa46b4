#pragma once

#include <boost/container/small_vector.hpp>

#include <halvo/memory.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/presentation/border.h>
#include <vorn/presentation/color.h>
#include <vorn/presentation/font.h>
#include <vorn/presentation/style.h>

// How values that name style items become absolute: which styles are asked in which order, and how a found item is
// combined with what the referring value fixes itself.

namespace vorn {

/// The styles that a resolution consults. The chosen one is counted, so that another thread may replace it meanwhile;
/// the service keeps every standard style it has had, and the caller's style lives for the call anyway.
struct StyleChains {
  IOxStyle* standard = nullptr;
  /// The provider's style or the one set, if any.
  InterfacePtr<IOxStyle> chosen;
  /// `chosen`, or else the standard style.
  IOxStyle* current = nullptr;
  /// Where the walk begins: the caller's style, or else the current one.
  IOxStyle* start = nullptr;
};

/// Items the auto kinds stand for when the caller names none.
const CompositeID& auto_item_or_none(const CompositeID* autoItem) noexcept;

/// Only style and automatic values change; `autoOnly` resolves an automatic one to the item it stands for and stops.
void resolve_font(const StyleChains& styles, Font& font, const CompositeID& autoItem, bool autoOnly);
void resolve_color(const StyleChains& styles, Color& color, const CompositeID& autoItem, bool autoOnly);
void resolve_border(const StyleChains& styles, OxBorder& border);
void resolve_line(const StyleChains& styles, OxLine& line);

/// The styles of one chain: the style, the chain of its nested style, then its parent's chain. A style already on the
/// path ends the chain, so cycles end.
class StylePath {
 public:
  /// Calls `visit` for each style until it answers true.
  template <class Visit>
  bool visitChain(IOxStyle* style, Visit&& visit) {
    const size_t base = path_.size();
    bool found = false;
    for (; style && !found && !contains(style); style = style->getParentStyle()) {
      path_.push_back(style);
      found = visit(*style);
      if (!found) {
        if (IOxStyle* inner = inner_style(*style)) found = visitChain(inner, visit);
      }
    }
    path_.resize(base);
    return found;
  }

  /// The nested style of `style`, if it has one; it lives as long as `style` holds it.
  static IOxStyle* inner_style(IOxStyle& style);

 protected:
  bool contains(IOxStyle* style) const noexcept;

  boost::container::small_vector<IOxStyle*, 16, halvo::Allocator<IOxStyle*>> path_;
};

}  // namespace vorn
