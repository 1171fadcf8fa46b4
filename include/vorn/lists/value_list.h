#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/presentation/picture.h>
#include <vorn/tables/data_source_sinks.h>
#include <vorn/values/term.h>
#include <vorn/values/type_domain_pattern.h>
#include <vorn/values/type_ids.h>
#include <vorn/values/value.h>

// The script types ValueList and ValueListItem, as native code sees them. A list owns its items, gives each an ID that
// stays with it for the list's lifetime, and may restrict their values to a type description and to the values of
// another list:
//
//     const InterfacePtr<IValueList> list = create_value_list();
//     list->add(value_list_item(Value(5), u"five", kNotChecked, {}, -1, false, {}).get());
//
// A list, its items and its bookmarks belong to one thread at a time. Operations out of range do nothing and throw
// nothing; only the script methods refuse their arguments.

namespace vorn {

inline constexpr GUID kValueListClsid = "649e95ca-e319-4550-9bef-ee49b4740822"_guid;
inline constexpr GUID kValueListItemTypeId = "c27d99e0-2f53-11d5-a3be-0050bae0a776"_guid;
inline constexpr GUID kValueListItemClsid = "1e512aab-1b41-4ef6-9375-f0137be9dd91"_guid;

inline constexpr Term kValueListItemValue{u"Value", u"Значение"};
inline constexpr Term kValueListItemDeletionMark{u"DeletionMark", u"ПометкаУдаления"};
inline constexpr Term kValueListItemWarning{u"Warning", u"Предупреждение"};
inline constexpr Term kValueListItemAdditionalData{u"AdditionalData", u"ДополнительныеДанные"};
inline constexpr Term kValueListItemTypeString{u"ValueListItem", u"ЭлементСпискаЗначений"};
inline constexpr Term kValueListTypeString{u"ValueList", u"СписокЗначений"};

/// The items of the script enumeration SortDirection.
enum class SortDirection : int32_t { Asc = 0, Desc = 1 };

/// An item keeps it in one byte, and keeps any other number as it is.
enum CheckState : int32_t { kNotChecked = 0, kChecked = 1 };

/// The columns of a list as a data source.
enum ValueListColumn : int32_t { kValueColumn = 0, kPresentationColumn = 1, kCheckColumn = 2, kPictureColumn = 3 };

class Numeric;
struct IValueList;

/// One entry of a list. Detached (no owner), it is a plain holder; attached, every value that enters it is first
/// converted into the list's value type and checked against the list's available values, and every change is
/// reported to the list.
struct VORN_API IValueListItem : IUnknown {
  static constexpr GUID kIid = "bdaeb1e2-f4d5-41f0-8ab3-3c1ef364f241"_guid;

  virtual void setValue(const GenericValue& value) = 0;
  /// Borrowed.
  virtual Value& getValue() = 0;
  virtual void setPresentation(const WString& text) = 0;
  virtual const WString& getPresentation() = 0;
  virtual void setFormatted(bool formatted) = 0;
  virtual bool isFormatted() = 0;
  /// The mark-up of a formatted presentation.
  virtual void setFormattedText(const WString& markup) = 0;
  virtual const WString& getFormattedText() = 0;
  virtual void setCheckState(CheckState state) = 0;
  virtual CheckState getCheckState() = 0;
  /// An empty picture leaves the item without one.
  virtual void setPicture(const OxPicture& picture) = 0;
  virtual void getPicture(OxPicture& out) = 0;
  virtual void setID(int32_t id) = 0;
  virtual int32_t getID() = 0;
  /// Sets the owner, then the ID while the owner is still that one; nothing is reported.
  virtual void attach(IValueList* owner, int32_t id) = 0;
  /// The owner is not counted: it detaches its items before it goes.
  virtual void setOwner(IValueList* owner) = 0;
  /// The text that shows the item: its own, that of the available value equal to its value, or the value's. With
  /// `useStructureValue`, a Structure shows its Value field. `shown`, if given, receives the value whose text is used.
  virtual WString& presentationText(WString& out, bool useStructureValue, GenericValue* shown) = 0;
  /// The same as a value: a FormattedString for a formatted presentation, a String otherwise.
  virtual void presentationValue(GenericValue& out, bool useStructureValue, GenericValue* shown) = 0;
  /// A new detached item with the same value object, texts and check state, and a picture of its own.
  virtual InterfacePtr<IValueListItem> copy() = 0;
};

/// The dialog that a user-interface module registers under this interface's GUID as category. It works on the list
/// given to setList(), and answers whether the user confirmed; with a callback it calls that when it closes.
struct VORN_API IValueListDialogs : IUnknown {
  static constexpr GUID kIid = "d5411143-0a5a-40d9-9f80-2ce5642c604f"_guid;

  virtual void setList(IValueList* list) = 0;
  virtual void finish() = 0;
  /// `item` holds the item to preselect, or null; on success it receives the chosen one.
  virtual bool chooseItem(IValueListItem** item, const WString& title, int32_t reserved, GenericValue* callback) = 0;
  virtual bool checkItems(const WString& title, int32_t reserved1, int32_t reserved2, GenericValue* callback) = 0;
  /// The operations that only the dialog's module uses.
  virtual void reserved1() {}
  virtual void reserved2() {}
  virtual bool isCallbackValid(GenericValue* callback) = 0;
  virtual void beginModal() = 0;
};

/// Indexes are unsigned 64 bits and IDs signed 32 bits.
struct VORN_API IValueList : IUnknown {
  static constexpr GUID kIid = "1a440940-2aad-4f75-a15b-cad156ccbc42"_guid;

  /// New items are of the class that a stored list named, when the process knows it, and else ValueListItems.
  virtual void setCount(uint64_t count) = 0;
  virtual uint64_t count() = 0;
  /// The new item inherits the ID of the one it replaces.
  virtual void replace(uint64_t index, IValueListItem* item) = 0;
  /// Null past the end.
  virtual InterfacePtr<IValueListItem> get(uint64_t index) = 0;
  /// A new list with the same value type, copies of the available values, and new items like those of the range.
  virtual InterfacePtr<IValueList> copyRange(uint64_t start, uint64_t count) = 0;
  virtual void insertCopies(IValueList* other, uint64_t index) = 0;
  /// The item gets a new ID unless it has one; with unique set, an item with an equal value goes first; past the
  /// maximum count, the item at the other end goes.
  virtual void insert(IValueListItem* item, uint64_t index) = 0;
  virtual void appendCopies(IValueList* other) = 0;
  virtual void add(IValueListItem* item) = 0;
  virtual void remove(uint64_t index) = 0;
  virtual void move(uint64_t index, int64_t offset) = 0;
  /// Null makes the list look for the registered dialog the next time it needs one.
  virtual void setDialogs(IValueListDialogs* dialogs) = 0;
  /// Whether `matcher` equals some item's value.
  virtual bool containsValue(const Value& matcher) = 0;
  /// -1 when absent.
  virtual int32_t indexOfValue(const GenericValue& value) = 0;
  virtual InterfacePtr<IValueListItem> findByID(int32_t id) = 0;
  virtual int32_t indexOfID(int32_t id) = 0;
  virtual int32_t indexOfItem(IValueListItem* item) = 0;
  /// The value of the first item whose plain presentation is `text`, letter case counting; Undefined if none.
  virtual Value valueByPresentation(const WString& text) = 0;
  virtual void setValueByPresentation(const WString& text, const GenericValue& value) = 0;
  virtual void sortByValue(bool descending) = 0;
  virtual void sortByPresentation(bool descending) = 0;
  virtual void sortByCheck(bool descending) = 0;
  virtual void setUnique(bool unique) = 0;
  virtual bool isUnique() = 0;
  /// 0 for no limit.
  virtual void setMaxCount(uint64_t count) = 0;
  virtual uint64_t maxCount() = 0;
  virtual TypeDomainPattern valueType() = 0;
  /// Converts every item's value into the new type.
  virtual void setValueType(const TypeDomainPattern& type) = 0;
  /// Borrowed.
  virtual IValueList* availableValues() = 0;
  /// Keeps `list` itself, and blanks every value that it doesn't hold.
  virtual void setAvailableValues(IValueList* list) = 0;
  virtual void setLastID(int32_t id) = 0;
  virtual int32_t lastID() = 0;
};

struct IValueListBookmarks;

/// A line of a list, for the user interface: it stands for one item ID and doesn't keep the item alive.
struct VORN_API IValueListBookmark : IUnknown {
  static constexpr GUID kIid = "5177aaa5-1dd9-482d-ad5b-ee0ee85bcc02"_guid;

  /// -1 once the line is gone or the list has died.
  virtual int64_t index() = 0;
  virtual int32_t id() = 0;
  /// Null once detached.
  virtual InterfacePtr<IValueListBookmarks> source() = 0;
};

/// How a list hands out its bookmarks: one object for each ID while anyone holds it.
struct VORN_API IValueListBookmarks : IUnknown {
  static constexpr GUID kIid = "f4b97679-43e0-4789-9b63-8313b6077ced"_guid;

  /// Null past the end.
  virtual InterfacePtr<IValueListBookmark> bookmarkAt(int32_t index) = 0;
  /// False for a bookmark of another list, or of no line.
  virtual bool indexOf(IOxBookmark* bookmark, int64_t& index) = 0;
  virtual InterfacePtr<IValueListBookmark> bookmarkByID(int32_t id) = 0;
  virtual InterfacePtr<IValueListBookmark> bookmarkOfItem(IValueListItem* item) = 0;
  virtual InterfacePtr<IValueListItem> itemAt(IOxBookmark* bookmark) = 0;
};

/// A new empty list from the current process; null without one.
VORN_API InterfacePtr<IValueList> create_value_list();

/// A new detached item made through the current process, with those fields; null without a process.
VORN_API InterfacePtr<IValueListItem> value_list_item(const Value& value, const WString& presentation,
                                                      CheckState checkState, const OxPicture& picture, int32_t id,
                                                      bool formatted, const WString& formattedText);

/// An item whose value is a Structure of `value` under the key Value (in `language`, 0 English or 1 Russian), and,
/// when given, DeletionMark True and Warning. Null for another language.
VORN_API InterfacePtr<IValueListItem> value_list_item_structure(int32_t language, const Value& value,
                                                                const WString& presentation, bool deletionMark,
                                                                const WString& warning, const OxPicture& picture,
                                                                bool formatted, const WString& formattedText);

/// The Value field of an item whose value is a Structure, and otherwise its value. False for a null item.
VORN_API bool get_list_item_value(IValueListItem* item, GenericValue& out);
/// True only for a Structure whose DeletionMark has a Boolean view.
VORN_API bool get_list_item_deletionMark(IValueListItem* item, bool& out);
/// True only for a Structure with a Warning that has a text.
VORN_API bool get_list_item_warning(IValueListItem* item, WString& out);
/// True only for a Structure with that key.
VORN_API bool get_list_item_named(IValueListItem* item, const Term& name, GenericValue& out);

/// Whether the number is below zero; the index checks of collections use it.
VORN_API bool numeric_is_negative(const Numeric& number);

InterfacePtr<IValueList> query_value_list(const auto& object) { return query<IValueList>(object); }
InterfacePtr<IValueListItem> query_value_list_item(const auto& object) { return query<IValueListItem>(object); }

}  // namespace vorn
