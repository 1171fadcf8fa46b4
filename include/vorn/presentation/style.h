#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>

#include <halvo/unordered_map.h>
#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/presentation/border.h>
#include <vorn/presentation/color.h>
#include <vorn/presentation/font.h>
#include <vorn/resources/texts.h>
#include <vorn/values/composite_id.h>

// A style holds colours, fonts, borders and lines under the ids of its items. A value of kind StyleItem names such an
// item, and the presentation service looks it up in the current style, the style nested in it and their parents.
//
//     #include <vorn/presentation/constants.h>
//
//     InterfacePtr<IStyleEdit> style = ...;  // made through kStyleClsid
//     style->setColor(CompositeID(-1), absolute_color(0x112233));

namespace vorn {

/// The automatic style, as style reference values name it.
inline constexpr CompositeID kAutoOxStyleId{0};
/// No style.
inline constexpr CompositeID kInvalidOxStyleId{-1};
/// No style item: what a description answers past its end, and the automatic item where there is none.
inline constexpr CompositeID kInvalidOxStyleEntryId{INT32_MIN};

/// What an item holds; the numbers are stored by other modules.
enum StyleEntryKind : int32_t { kColorStyleEntry = 0, kFontStyleEntry = 1, kBorderStyleEntry = 2, kLineStyleEntry = 3 };

/// An item that a style offers.
struct OxStyleEntryInfo {
  WString englishName;
  WString russianName;
  ResourceText description{.literal = true};
  /// A StyleEntryKind.
  int32_t kind = kColorStyleEntry;
  /// The border or line class of a border or line item; null for the others.
  GUID classID;
  /// 1 for the items of the standard style. Other modules give it a meaning; this one only carries it.
  uint8_t flag = 0;
};

/// The items of a style in a fixed order. Complete once published and never changed, so any thread may read it.
struct VORN_API IOxStyleDescription : IUnknown {
  static constexpr GUID kIid = "528f6615-7cd5-4694-90d7-117f216702b9"_guid;

  virtual uint32_t entriesCount() = 0;
  /// Valid as long as the description; kInvalidOxStyleEntryId at or past `entriesCount`.
  virtual const CompositeID& getEntryIdAt(uint32_t index) = 0;
  /// Leaves `info` as it was for an id that is not listed.
  virtual bool getEntryInfo(const CompositeID& id, OxStyleEntryInfo& info) = 0;
  virtual bool existEntry(const CompositeID& id) = 0;
};

/// The values of a style. The getters read the style's own values only: neither its parent nor a nested style.
/// A value of another kind than the one asked for reads as true with the default of the type asked for; an id that
/// holds nothing reads as false and leaves the out value as it was.
struct VORN_API IOxStyle : IUnknown {
  static constexpr GUID kIid = "31657e84-1363-4b5a-add2-0a76772d4fe8"_guid;

  /// Borrowed; null when there is none.
  virtual IOxStyle* getParentStyle() = 0;
  virtual bool getFont(const CompositeID& id, Font& font) = 0;
  virtual bool getColor(const CompositeID& id, Color& color) = 0;
  virtual bool getBorder(const CompositeID& id, OxBorder& border) = 0;
  virtual bool getLine(const CompositeID& id, OxLine& line) = 0;
  /// Borrowed; may be null.
  virtual IOxStyleDescription* getDescription() = 0;
};

/// Fills a style. A style has no lock: its owner serialises changes with each other and with reads.
struct VORN_API IStyleEdit : IUnknown {
  static constexpr GUID kIid = "75fb0a60-cdd1-4c18-8670-274f9ed333d3"_guid;

  /// Null clears it.
  virtual void setStyleDescription(IOxStyleDescription* description) = 0;
  /// Null clears it.
  virtual void setParentStyle(IOxStyle* parent) = 0;
  /// A setter leaves an id that already holds a value of another kind alone. Styles that share the entry of an id
  /// (copies of one another) all see the value set.
  virtual void setColor(const CompositeID& id, const Color& color) = 0;
  virtual void setFont(const CompositeID& id, const Font& font) = 0;
  virtual void setBorder(const CompositeID& id, const OxBorder& border) = 0;
  virtual void setLine(const CompositeID& id, const OxLine& line) = 0;
  /// Does nothing: the values are never taken from the description.
  virtual void readFromDescription() = 0;
  /// Drops every value; the description and the parent stay.
  virtual void removeAll() = 0;
  /// Whether the id held a value.
  virtual bool removeEntry(const CompositeID& id) = 0;
};

/// A style that carries another one inside it, looked up before its parent.
struct VORN_API IOxNestedStyle : IUnknown {
  static constexpr GUID kIid = "b74e911e-590c-433c-866b-a5404ecddc39"_guid;

  /// Null clears it.
  virtual void setInnerStyle(IOxStyle* inner) = 0;
  /// Borrowed; may be null.
  virtual IOxStyle* getInnerStyle() = 0;
};

/// A style: IOxStyle and IStyleEdit.
inline constexpr GUID kStyleClsid = "9af9f81e-7d2c-4224-971d-71a20d4e0d29"_guid;
/// A style with a nested one: IOxStyle, IStyleEdit and IOxNestedStyle.
inline constexpr GUID kStyleWrapperClsid = "f6c8a4b0-41cf-4c0f-a221-25b0662076e7"_guid;
/// An empty description.
inline constexpr GUID kStyleDescriptionClsid = "5deb0d7d-cafa-4261-91fe-42cb00b9b52d"_guid;

/// The value of one id of a style, shared by the styles copied from one another. Its count starts at 0, in a copy
/// too; assignment takes the kind only.
class VORN_API StyleEntryBase : public Refcountable<StyleEntryBase> {
 public:
  explicit StyleEntryBase(StyleEntryKind kind) noexcept : kind_(kind) {}
  StyleEntryBase(const StyleEntryBase&) = default;
  StyleEntryBase& operator=(const StyleEntryBase&) = default;
  virtual ~StyleEntryBase() = default;

  StyleEntryKind kind() const noexcept { return kind_; }

 private:
  StyleEntryKind kind_;
};

template <class T, StyleEntryKind Kind>
class StyleEntry final : public StyleEntryBase {
 public:
  static constexpr StyleEntryKind kKind = Kind;

  explicit StyleEntry(const T& value) : StyleEntryBase(Kind), value(value) {}

  T value;
};

using ColorStyleEntry = StyleEntry<Color, kColorStyleEntry>;
using FontStyleEntry = StyleEntry<Font, kFontStyleEntry>;
using BorderStyleEntry = StyleEntry<OxBorder, kBorderStyleEntry>;
using LineStyleEntry = StyleEntry<OxLine, kLineStyleEntry>;

/// The store behind the style objects, as an entry of their interface lists. It counts no references itself:
///
///     class MyStyle final : public Implements<MyStyle, BaseStyle> {};
///
/// A copy shares the entries, the description and the parent of the original; a moved-from store is empty.
class VORN_API BaseStyle : public IOxStyle, public IStyleEdit {
 public:
  using Interfaces = InterfaceList<IOxStyle, IStyleEdit>;

  BaseStyle();
  BaseStyle(const BaseStyle& other);
  BaseStyle(BaseStyle&& other) noexcept;
  BaseStyle& operator=(const BaseStyle& other);
  BaseStyle& operator=(BaseStyle&& other) noexcept;
  virtual ~BaseStyle();

  IOxStyle* getParentStyle() override;
  bool getFont(const CompositeID& id, Font& font) override;
  bool getColor(const CompositeID& id, Color& color) override;
  bool getBorder(const CompositeID& id, OxBorder& border) override;
  bool getLine(const CompositeID& id, OxLine& line) override;
  IOxStyleDescription* getDescription() override;

  void setStyleDescription(IOxStyleDescription* description) override;
  void setParentStyle(IOxStyle* parent) override;
  void setColor(const CompositeID& id, const Color& color) override;
  void setFont(const CompositeID& id, const Font& font) override;
  void setBorder(const CompositeID& id, const OxBorder& border) override;
  void setLine(const CompositeID& id, const OxLine& line) override;
  void readFromDescription() override;
  void removeAll() override;
  bool removeEntry(const CompositeID& id) override;

 private:
  template <class Entry, class T>
  void set(const CompositeID& id, const T& value);
  template <class Entry, class T>
  bool get(const CompositeID& id, T& value) const;

  using EntryMap = halvo::UnorderedMap<CompositeID, SharedPtr<StyleEntryBase>, std::hash<CompositeID>, std::equal_to<>>;

  // Destroyed from the last: the parent, the description, then the entries.
  EntryMap entries_;
  InterfacePtr<IOxStyleDescription> description_;
  InterfacePtr<IOxStyle> parent_;
};

/// A store that also carries a nested style. Its description is its own or, without one, the nested style's.
class VORN_API BaseStyleWrapper : public BaseStyle, public IOxNestedStyle {
 public:
  using Interfaces = InterfaceList<IOxStyle, IStyleEdit, IOxNestedStyle>;

  BaseStyleWrapper();
  BaseStyleWrapper(const BaseStyleWrapper& other);
  BaseStyleWrapper(BaseStyleWrapper&& other) noexcept;
  BaseStyleWrapper& operator=(const BaseStyleWrapper& other);
  BaseStyleWrapper& operator=(BaseStyleWrapper&& other) noexcept;
  ~BaseStyleWrapper() override;

  IOxStyleDescription* getDescription() override;

  void setInnerStyle(IOxStyle* inner) override;
  IOxStyle* getInnerStyle() override;

 private:
  InterfacePtr<IOxStyle> inner_;
};

using OxStyleItem = std::pair<CompositeID, OxStyleEntryInfo>;

/// The store behind a description, as an entry of an interface list. It counts no references itself.
class VORN_API BaseStyleDescription : public IOxStyleDescription {
 public:
  BaseStyleDescription();
  BaseStyleDescription(const BaseStyleDescription& other);
  BaseStyleDescription(BaseStyleDescription&& other) noexcept;
  BaseStyleDescription& operator=(const BaseStyleDescription& other);
  BaseStyleDescription& operator=(BaseStyleDescription&& other) noexcept;
  virtual ~BaseStyleDescription();

  uint32_t entriesCount() override;
  const CompositeID& getEntryIdAt(uint32_t index) override;
  bool getEntryInfo(const CompositeID& id, OxStyleEntryInfo& info) override;
  bool existEntry(const CompositeID& id) override;

  /// Appends an item unless its id is listed already; the first record of an id stays. Answers whether it was added.
  bool addEntry(const CompositeID& id, const OxStyleEntryInfo& info);

 private:
  halvo::UnorderedMap<CompositeID, OxStyleEntryInfo, std::hash<CompositeID>, std::equal_to<>> entries_;
  halvo::Vector<CompositeID> order_;
};

/// A new description: the items of `parent` (which may be null) in its order, then those of `items` whose ids are not
/// listed yet. A later change of the parent doesn't reach it. Raises the memory manager's exception when memory runs
/// out.
VORN_API InterfacePtr<IOxStyleDescription> create_ox_style_description(std::span<const OxStyleItem> items,
                                                                       IOxStyleDescription* parent);

}  // namespace vorn
