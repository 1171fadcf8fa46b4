/*
 * Gives tests styles they can wire up by hand: public maps hold the values, and public pointers
 * link a style to its parent, inner style and description. A lookup answers from the object asked
 * and does not walk to a parent or inner style, so that walk is left to the code under test. The
 * links are counted references, so styles linked in a ring stay alive until a test clears a link.
 */
#pragma once

#include <functional>
#include <unordered_map>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/presentation/style.h>
#include <vorn/presentation/system_presentation.h>

// Styles, descriptions and a settings provider with plain maps behind them, independent of the style classes.

namespace vorn::test {

// The number travels as the id of the colour and is not an RGB value; the service has to translate
// it.
constexpr Color web(int32_t id) { return Color(Color::WebColor, CompositeID(id)); }
constexpr Color windows(int32_t index) { return Color(Color::WindowsColor, CompositeID(index)); }

class FakeDescription final : public Implements<FakeDescription, IOxStyleDescription> {
 public:
  explicit FakeDescription(std::vector<OxStyleItem> items) : items_(std::move(items)) {}

  uint32_t entriesCount() override { return static_cast<uint32_t>(items_.size()); }
  // Hands out a reference into items_, which stays valid as long as the description lives because
  // the vector does not change after construction. An index past the end gives the shared invalid
  // id instead.
  const CompositeID& getEntryIdAt(uint32_t index) override {
    return index < items_.size() ? items_[index].first : kInvalidOxStyleEntryId;
  }
  bool getEntryInfo(const CompositeID& id, OxStyleEntryInfo& info) override {
    // The first match wins. With a duplicate id, entriesCount still counts both records. On a
    // miss, info keeps what the caller put there.
    for (const auto& [itemId, itemInfo] : items_) {
      if (itemId == id) {
        info = itemInfo;
        return true;
      }
    }
    return false;
  }
  bool existEntry(const CompositeID& id) override {
    OxStyleEntryInfo ignored;
    return getEntryInfo(id, ignored);
  }

 private:
  std::vector<OxStyleItem> items_;
};

inline OxStyleItem item(const CompositeID& id, const char16_t* english, const char16_t* russian, int32_t kind) {
  OxStyleEntryInfo info;
  info.englishName = english;
  info.russianName = russian;
  info.kind = kind;
  // The English name doubles as the description text; fields not set here keep their defaults.
  info.description = {.literal = true, .text = WString(english)};
  return {id, info};
}

/// A style of maps, which runs `onDestroy` as it goes.
class FakeStyle final : public Implements<FakeStyle, IOxStyle> {
 public:
  IOxStyle* getParentStyle() override { return parent.get(); }
  bool getFont(const CompositeID& id, Font& font) override { return get(fonts, id, font); }
  bool getColor(const CompositeID& id, Color& color) override { return get(colors, id, color); }
  bool getBorder(const CompositeID& id, OxBorder& border) override { return get(borders, id, border); }
  bool getLine(const CompositeID& id, OxLine& line) override { return get(lines, id, line); }
  IOxStyleDescription* getDescription() override { return description.get(); }

  ~FakeStyle() {
    // Runs before the members are destroyed, so the callback can still reach the maps and the
    // parent. The check matters because calling an empty std::function throws, and a throw out of
    // a destructor ends the process.
    if (onDestroy) onDestroy();
  }

  std::unordered_map<CompositeID, Color> colors;
  std::unordered_map<CompositeID, Font> fonts;
  std::unordered_map<CompositeID, OxBorder> borders;
  std::unordered_map<CompositeID, OxLine> lines;
  InterfacePtr<IOxStyle> parent;
  InterfacePtr<IOxStyleDescription> description;
  std::function<void()> onDestroy;

 private:
  template <class T>
  static bool get(const std::unordered_map<CompositeID, T>& values, const CompositeID& id, T& value) {
    // A stored value is copied out as it is: if it refers to another item, the caller receives
    // that reference, unresolved. A miss leaves value alone.
    const auto found = values.find(id);
    if (found == values.end()) return false;
    value = found->second;
    return true;
  }
};

/// A style of maps with a nested style.
class FakeNestedStyle final : public Implements<FakeNestedStyle, IOxStyle, IOxNestedStyle> {
 public:
  IOxStyle* getParentStyle() override { return own.getParentStyle(); }
  bool getFont(const CompositeID& id, Font& font) override { return own.getFont(id, font); }
  bool getColor(const CompositeID& id, Color& color) override { return own.getColor(id, color); }
  bool getBorder(const CompositeID& id, OxBorder& border) override { return own.getBorder(id, border); }
  bool getLine(const CompositeID& id, OxLine& line) override { return own.getLine(id, line); }
  IOxStyleDescription* getDescription() override { return own.getDescription(); }
  void setInnerStyle(IOxStyle* style) override { inner = InterfacePtr<IOxStyle>(style); }
  IOxStyle* getInnerStyle() override { return inner.get(); }

  InterfacePtr<IOxStyle> inner;

 private:
  // Has to be declared before own, which binds to the object it points to; members are initialised
  // in order of declaration. Being const, the pointer cannot be reseated and leave that reference
  // dangling.
  const InterfacePtr<FakeStyle> ownStyle_ = make<FakeStyle>();

 public:
  FakeStyle& own = *ownStyle_;
};

// The integer getters return different numbers, so a mixed-up call shows. A null style means that
// the provider has none to offer.
class FakeProvider final : public Implements<FakeProvider, IPresentationSettingsProvider> {
 public:
  int32_t getStandardStyleVariant() override { return 7; }
  int32_t getIntegerSettingB() override { return 8; }
  int32_t getIntegerSettingA() override { return 9; }
  InterfacePtr<IOxStyle> getStyle() override { return style; }
  WString getTextSetting() override { return u"provided"; }
  bool getFlagSetting() override { return true; }

  InterfacePtr<IOxStyle> style;
};

}  // namespace vorn::test
