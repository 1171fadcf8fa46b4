/*
 * Implements styles that store fonts, colours, borders and lines by id, wrappers that add an inner
 * style, and descriptions that list entries in the order they were added. The typed getters and
 * setters of a style go through two templates, which compare the stored entry's kind before they
 * cast it. A wrapper without a description of its own passes the question to its inner style, and
 * a path kept per thread ends circular nesting. A free function builds a description from a
 * parent's entries followed by a list of items.
 */
#include <utility>

#include <vorn/base/scope_exit.h>
#include <vorn/presentation/style.h>
#include <vorn/scom/class_map.h>

namespace vorn {
namespace {

class Style final : public ImplementsAggregatable<Style, BaseStyle> {};
class StyleWrapper final : public ImplementsAggregatable<StyleWrapper, BaseStyleWrapper> {};
class StyleDescription final : public ImplementsAggregatable<StyleDescription, BaseStyleDescription> {};

const ClassEntry<Style> kStyleClass{kStyleClsid};
const ClassEntry<StyleWrapper> kStyleWrapperClass{kStyleWrapperClsid};
const ClassEntry<StyleDescription> kStyleDescriptionClass{kStyleDescriptionClsid};

/// The wrappers whose descriptions this thread is asking their inner styles for, innermost first.
struct DescriptionQuery {
  const BaseStyleWrapper* style;
  const DescriptionQuery* outer;
};
// Head of a list whose nodes live in the stack frames of the getDescription() calls now running on
// this thread; null when there are none. Being per thread it needs no lock, and two threads that
// ask the same wrapper do not cut each other short.
constinit thread_local const DescriptionQuery* descriptionPath = nullptr;

}  // namespace

BaseStyle::BaseStyle() = default;
BaseStyle::BaseStyle(const BaseStyle& other) = default;
// The exchange leaves the source with an empty map; a plain move would promise only a valid but
// unspecified one.
BaseStyle::BaseStyle(BaseStyle&& other) noexcept
    : entries_(std::exchange(other.entries_, {})),
      description_(std::move(other.description_)),
      parent_(std::move(other.parent_)) {}
BaseStyle& BaseStyle::operator=(const BaseStyle& other) = default;
BaseStyle& BaseStyle::operator=(BaseStyle&& other) noexcept {
  if (this != &other) {
    entries_ = std::exchange(other.entries_, {});
    description_ = std::move(other.description_);
    parent_ = std::move(other.parent_);
  }
  return *this;
}
BaseStyle::~BaseStyle() = default;

IOxStyle* BaseStyle::getParentStyle() { return parent_.get(); }
IOxStyleDescription* BaseStyle::getDescription() { return description_.get(); }

// The first value set under an id fixes the entry's kind. After setColor(id, c), a setFont(id, f)
// changes nothing and reports nothing, until removeEntry(id) or removeAll() frees the id.
template <class Entry, class T>
void BaseStyle::set(const CompositeID& id, const T& value) {
  const auto [at, added] = entries_.try_emplace(id);
  if (added) {
    try {
      at->second = SharedPtr<StyleEntryBase>(new Entry(value));
    } catch (...) {
      // try_emplace() has already put an empty pointer under the id. Left there after a failed
      // allocation, it would be dereferenced by the next set() or get() for that id.
      entries_.erase(at);
      throw;
    }
  } else if (at->second->kind() == Entry::kKind) {
    T& stored = static_cast<Entry&>(*at->second).value;
    // The caller may pass a reference to the stored value itself, which then needs no assignment.
    if (&stored != &value) stored = value;
  }
}

// False means that the id is unknown, and `value` is untouched. An entry of another kind still
// answers true but gives a default value, so a caller that searches several styles stops here.
template <class Entry, class T>
bool BaseStyle::get(const CompositeID& id, T& value) const {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return false;
  if (found->second->kind() == Entry::kKind) {
    value = static_cast<const Entry&>(*found->second).value;
  } else {
    value = T();
  }
  return true;
}

bool BaseStyle::getFont(const CompositeID& id, Font& font) { return get<FontStyleEntry>(id, font); }
bool BaseStyle::getColor(const CompositeID& id, Color& color) { return get<ColorStyleEntry>(id, color); }
bool BaseStyle::getBorder(const CompositeID& id, OxBorder& border) { return get<BorderStyleEntry>(id, border); }
bool BaseStyle::getLine(const CompositeID& id, OxLine& line) { return get<LineStyleEntry>(id, line); }

void BaseStyle::setStyleDescription(IOxStyleDescription* description) { description_.reset(description); }
void BaseStyle::setParentStyle(IOxStyle* parent) { parent_.reset(parent); }
void BaseStyle::setColor(const CompositeID& id, const Color& color) { set<ColorStyleEntry>(id, color); }
void BaseStyle::setFont(const CompositeID& id, const Font& font) { set<FontStyleEntry>(id, font); }
void BaseStyle::setBorder(const CompositeID& id, const OxBorder& border) { set<BorderStyleEntry>(id, border); }
void BaseStyle::setLine(const CompositeID& id, const OxLine& line) { set<LineStyleEntry>(id, line); }
void BaseStyle::readFromDescription() {}
void BaseStyle::removeAll() { entries_.clear(); }
bool BaseStyle::removeEntry(const CompositeID& id) { return entries_.erase(id) != 0; }

BaseStyleWrapper::BaseStyleWrapper() = default;
BaseStyleWrapper::BaseStyleWrapper(const BaseStyleWrapper& other) = default;
// The base constructor takes only the BaseStyle part of `other`, so `inner_` is still intact when
// it is moved next.
BaseStyleWrapper::BaseStyleWrapper(BaseStyleWrapper&& other) noexcept
    : BaseStyle(std::move(other)), inner_(std::move(other.inner_)) {}
BaseStyleWrapper& BaseStyleWrapper::operator=(const BaseStyleWrapper& other) = default;
BaseStyleWrapper& BaseStyleWrapper::operator=(BaseStyleWrapper&& other) noexcept {
  if (this != &other) {
    inner_ = std::move(other.inner_);
    BaseStyle::operator=(std::move(other));
  }
  return *this;
}
BaseStyleWrapper::~BaseStyleWrapper() = default;

// The wrapper's own description wins over the inner style's. If A wraps B and B wraps A, and
// neither has one, A asks B, B asks A, and A finds itself on the path; the null then travels back
// through both.
IOxStyleDescription* BaseStyleWrapper::getDescription() {
  if (IOxStyleDescription* own = BaseStyle::getDescription()) return own;
  if (!inner_) return nullptr;
  // Styles nested in a circle would ask each other for ever: the second question to this one ends the chain.
  for (const DescriptionQuery* query = descriptionPath; query; query = query->outer) {
    if (query->style == this) return nullptr;
  }
  const DescriptionQuery query{this, descriptionPath};
  descriptionPath = &query;
  // The node lies in this frame, so the path must drop it however the call ends, by an exception
  // too; otherwise later calls would read a dead frame.
  const ScopeExit leave([&] { descriptionPath = query.outer; });
  return inner_->getDescription();
}

void BaseStyleWrapper::setInnerStyle(IOxStyle* inner) { inner_.reset(inner); }
IOxStyle* BaseStyleWrapper::getInnerStyle() { return inner_.get(); }

BaseStyleDescription::BaseStyleDescription() = default;
BaseStyleDescription::BaseStyleDescription(const BaseStyleDescription& other) = default;
// Both containers are emptied together, because `entries_` and `order_` must hold the same ids.
BaseStyleDescription::BaseStyleDescription(BaseStyleDescription&& other) noexcept
    : entries_(std::exchange(other.entries_, {})), order_(std::exchange(other.order_, {})) {}
BaseStyleDescription& BaseStyleDescription::operator=(const BaseStyleDescription& other) = default;
BaseStyleDescription& BaseStyleDescription::operator=(BaseStyleDescription&& other) noexcept {
  if (this != &other) {
    entries_ = std::exchange(other.entries_, {});
    order_ = std::exchange(other.order_, {});
  }
  return *this;
}
BaseStyleDescription::~BaseStyleDescription() = default;

uint32_t BaseStyleDescription::entriesCount() { return static_cast<uint32_t>(order_.size()); }

// An index past the end gives the invalid id instead of failing. The reference points into
// `order_`, so a later addEntry() may leave it dangling.
const CompositeID& BaseStyleDescription::getEntryIdAt(uint32_t index) {
  return index < order_.size() ? order_[index] : kInvalidOxStyleEntryId;
}

bool BaseStyleDescription::getEntryInfo(const CompositeID& id, OxStyleEntryInfo& info) {
  const auto found = entries_.find(id);
  if (found == entries_.end()) return false;
  info = found->second;
  return true;
}

bool BaseStyleDescription::existEntry(const CompositeID& id) { return entries_.contains(id); }

bool BaseStyleDescription::addEntry(const CompositeID& id, const OxStyleEntryInfo& info) {
  // Room is made before the map changes, so that push_back() needs no allocation afterwards and
  // cannot fail for want of memory with the id in the map but not in the order.
  order_.reserve(order_.size() + 1);
  const bool added = entries_.try_emplace(id, info).second;
  if (added) order_.push_back(id);
  return added;
}

// The parent's entries are added first and addEntry() refuses duplicates, so the parent's record
// wins. A parent with A and B and items B and C give A, B, C, with B as the parent has it.
InterfacePtr<IOxStyleDescription> create_ox_style_description(std::span<const OxStyleItem> items,
                                                              IOxStyleDescription* parent) {
  InterfacePtr<StyleDescription> description = make<StyleDescription>();
  if (parent) {
    const uint32_t count = parent->entriesCount();
    for (uint32_t index = 0; index < count; ++index) {
      const CompositeID id = parent->getEntryIdAt(index);
      OxStyleEntryInfo info;
      parent->getEntryInfo(id, info);
      description->addEntry(id, info);
    }
  }
  for (const auto& [id, info] : items) description->addEntry(id, info);
  return description;
}

}  // namespace vorn
