#pragma once

#include <cstdint>

#include <halvo/devector.h>
#include <halvo/vector.h>
#include <vorn/base/io/persistence.h>
#include <vorn/collections/array.h>
#include <vorn/collections/value_collection.h>
#include <vorn/errors/exception_object.h>
#include <vorn/lists/value_list.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/script/value_changes.h>
#include <vorn/tables/data_source.h>
#include <vorn/threads/leaks.h>

#include "lists/bookmarks.h"
#include "lists/list_owner.h"

namespace vorn {

using ItemPtr = InterfacePtr<IValueListItem>;
/// Items in list order, with room at both ends, so that a list grows and shrinks at its front as cheaply as at its
/// back.
using Items = halvo::Devector<ItemPtr>;

/// IValueList, whose get() gives an item, where IValueCollection's gives a value.
class ListFace : public IValueList {
 public:
  using Interfaces = InterfaceList<IValueList>;

  ItemPtr get(uint64_t index) final { return itemAt(index); }

 protected:
  virtual ItemPtr itemAt(uint64_t index) = 0;
};

class CollectionFace : public IValueCollection {
 public:
  using Interfaces = InterfaceList<IValueCollection>;

  Value get(uint64_t index) final { return valueAt(index); }

 protected:
  virtual Value valueAt(uint64_t index) = 0;
};

/// The script's list of values. Every change goes to the line-event sinks and then to the change sinks.
class ValueList final : public ScriptObject<ValueList, IPersistentObject, ListFace, IValueListOwner, IOxDataSourceEdit,
                                            IOxRangeDataSource, IOxScrollInfo, IOxDSColumnInfo, IValueListBookmarks,
                                            ConnectionPoints<IOxDataSourceSink, IValueChangeSink>, CollectionFace,
                                            IEnumValueSource, IValueFieldAccess> {
 public:
  static const TypeTable kType;

  ValueList() = default;
  ~ValueList();

  // IValueList
  void setCount(uint64_t count) override;
  uint64_t count() override { return items_.size(); }
  void replace(uint64_t index, IValueListItem* item) override;
  InterfacePtr<IValueList> copyRange(uint64_t start, uint64_t count) override;
  void insertCopies(IValueList* other, uint64_t index) override;
  void insert(IValueListItem* item, uint64_t index) override;
  void appendCopies(IValueList* other) override;
  void add(IValueListItem* item) override { insert(item, items_.size()); }
  void remove(uint64_t index) override;
  void move(uint64_t index, int64_t offset) override;
  void setDialogs(IValueListDialogs* dialogs) override { dialogs_.reset(dialogs); }
  bool containsValue(const Value& matcher) override;
  int32_t indexOfValue(const GenericValue& value) override;
  ItemPtr findByID(int32_t id) override;
  int32_t indexOfID(int32_t id) override;
  int32_t indexOfItem(IValueListItem* item) override;
  Value valueByPresentation(const WString& text) override;
  void setValueByPresentation(const WString& text, const GenericValue& value) override;
  void sortByValue(bool descending) override;
  void sortByPresentation(bool descending) override;
  void sortByCheck(bool descending) override;
  void setUnique(bool unique) override { unique_ = unique; }
  bool isUnique() override { return unique_; }
  void setMaxCount(uint64_t count) override { maxCount_ = count; }
  uint64_t maxCount() override { return maxCount_; }
  TypeDomainPattern valueType() override { return valueType_; }
  void setValueType(const TypeDomainPattern& type) override;
  IValueList* availableValues() override { return availableValues_.get(); }
  void setAvailableValues(IValueList* list) override;
  void setLastID(int32_t id) override { lastID_ = id; }
  int32_t lastID() override { return lastID_; }

  void itemChanged(IValueListItem* item) override;

  // IValue
  bool getString(WString& out) override;

  // IPersistentObject: docs/formats/collections.md.
  const GUID& clsid() override { return kValueListClsid; }
  void write(IOutPersistenceStorage* storage) override;
  void read(IInPersistenceStorage* storage) override;

  // IEnumValueSource
  void createEnumerator(IEnumValue** out) override;

  // The data source.
  SourceType getSourceType() override { return kValueTableSource; }
  bool getLineInfo(IOxBookmark* line, LineInfo& info) override;
  bool getCellValue(IOxBookmark* line, int32_t column, GenericValue& out) override;
  InterfacePtr<IOxBookmark> getLinkedBookmark(IOxBookmark* line, LinkType link) override;
  bool setPageSize(int32_t /*size*/) override { return true; }
  InterfacePtr<IOxBookmark> addLine(IOxBookmark* near, AddLineModes mode, IOxBookmark* unused,
                                    IOxBookmark* parent) override;
  bool startEditLine(IOxBookmark* /*line*/) override { return true; }
  InterfacePtr<IOxBookmark> finishEditLine(IOxBookmark* line) override;
  bool cancelEditLine(IOxBookmark* line) override;
  bool deleteLine(IOxBookmark* line) override;
  bool setCellValue(IOxBookmark* line, int32_t column, const GenericValue& value) override;
  bool getBookmarkRange(IOxBookmark* from, IOxBookmark* to, halvo::Vector<InterfacePtr<IOxBookmark>>& range) override;
  int32_t getApproxLinesCnt(IOxBookmark* /*parent*/) override { return static_cast<int32_t>(items_.size()); }
  InterfacePtr<IOxBookmark> getLineByScrollPos(double position, IOxBookmark* parent) override;
  double getScrollPos(IOxBookmark* line, IOxBookmark* parent) override;
  uint32_t getColumnCount() override { return 4; }
  int32_t getColumnId(uint32_t position) override;
  bool getColumnInfo(int32_t column, ColumnInfo& info) override;

  InterfacePtr<IValueListBookmark> bookmarkAt(int32_t index) override;
  bool indexOf(IOxBookmark* bookmark, int64_t& index) override;
  InterfacePtr<IValueListBookmark> bookmarkByID(int32_t id) override;
  InterfacePtr<IValueListBookmark> bookmarkOfItem(IValueListItem* item) override;
  ItemPtr itemAt(IOxBookmark* bookmark) override;

  void setFieldValue(const ValueFieldRecord& field, const GenericValue& value) override;
  void getFieldValue(const ValueFieldRecord& field, GenericValue& out) override;
  bool hasField(const ValueFieldRecord& field) override;
  bool isFieldReadOnly(const ValueFieldRecord& /*field*/) override { return false; }

 private:
  friend struct ValueListScript;

  ItemPtr itemAt(uint64_t index) override { return index < items_.size() ? items_[index] : nullptr; }
  Value valueAt(uint64_t index) override;

  /// The string form, not cached.
  WString buildString();
  /// Drops the cached text, tells the sinks that everything changed, then the change sinks.
  void refresh();
  void notifyChange();
  void forEachSink(auto action) { connectionPoint<IOxDataSourceSink>().forEachSink<IOxDataSourceSink>(action); }
  /// The item's bookmark; null when the item has no ID here.
  InterfacePtr<IOxBookmark> bookmarkOf(IValueListItem* item);
  /// Detaches every item and empties the list, without telling anyone.
  void dropItems() noexcept;
  /// dropItems(), detaching the items' bookmarks too.
  void forgetItems() noexcept;
  /// Removes every item as remove() does, at once when no sink would hear of it.
  void removeAll();
  /// Replaces the items with new ones of these values, in their order. When no sink would hear of the removals, the
  /// items that only the list holds are renewed for the new values rather than freed.
  void loadValues(IValueArray& values);
  bool hasLineSinks();
  bool hasSinks();
  /// Gives every item its own value again, so that it fits the value type and the available values.
  void readjust();
  /// Puts the items in the order of `order`, a permutation of their positions, then refreshes.
  void reorder(const halvo::Vector<uint32_t>& order);
  ItemPtr newItem();
  void readItems(IInPersistenceStorage* storage, uint32_t version);
  void readAvailableValues(IInPersistenceStorage* storage);

  Items items_;
  BookmarkMap bookmarks_{*this};
  GUID itemClass_ = kValueListItemClsid;
  bool unique_ = false;
  bool stringValid_ = false;
  bool busy_ = false;
  bool copying_ = false;
  uint64_t maxCount_ = 0;
  ItemPtr pendingLine_;  ///< The line added by the user interface and not yet finished.
  InterfacePtr<IValueListDialogs> dialogs_;
  TypeDomainPattern valueType_;
  WString stringCache_;
  InterfacePtr<IValueList> availableValues_;
  int32_t lastID_ = -1;
  [[no_unique_address]] LeaksCounter leaks_{kValueListTypeString.english, kValueListTypeString.russian};
};

}  // namespace vorn
