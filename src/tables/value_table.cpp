#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/collections/array.h>
#include <vorn/collections/structure.h>
#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_table_base.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/text/printf.h>
#include <vorn/threads/leaks.h>

#include "tables/column_list.h"
#include "tables/data_source_of.h"
#include "tables/indexes/collection_indexes.h"
#include "tables/notifying_table.h"
#include "tables/row_collection.h"
#include "tables/table_arguments.h"
#include "tables/table_objects.h"

namespace vorn {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

bool has_repeats(ColumnIDs ids) {
  std::ranges::sort(ids);
  return std::ranges::adjacent_find(ids) != ids.end();
}

/// Sorted, each once.
ColumnIDs sorted_set(ColumnIDs ids) {
  std::ranges::sort(ids);
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

/// A cursor over the top-level lines of a table.
class RowCursor final : public Implements<RowCursor, IVTRowCursor> {
 public:
  RowCursor(IValueTableBaseRO* table, ValueTablePage& lines) : table_(table), lines_(&lines) {}

  bool getValue(const int32_t& columnID, GenericValue& out) override {
    const uint32_t index = table_->columnIndex(columnID);
    if (index == kNone || position_ >= lines_->size()) return false;
    out.assign(table_->getValueAt(position_, index));
    return true;
  }

  bool next() override {
    if (position_ < lines_->size()) ++position_;
    return position_ < lines_->size();
  }

 private:
  InterfacePtr<IValueTableBaseRO> table_;
  ValueTablePage* lines_;
  uint32_t position_ = 0;
};

/// The script's table of values: named, typed columns and rows of cells. It tells its subscribers of every change
/// while notifications are not locked.
class ValueTable final
    : public ScriptObject<ValueTable, ICopyableValue, ValueTableChainOf<ValueTable, IValueTableChain>,
                          DataSourceOf<ValueTable>, IValueCollection, ConnectionPoints<IOxDataSourceSink>,
                          IEnumValueSource, INotificationLock, IVTRowCursorSource, IPersistentObject, IVTIndexAccess>,
      public NotifyingTable<ValueTable> {
 public:
  static const TypeTable kType;

  ValueTable() = default;
  /// The same columns and lines, without subscribers or indexes.
  ValueTable(const ValueTable& source) : ScriptObject(source), NotifyingTable(source) {}
  ValueTable& operator=(const ValueTable&) = delete;
  ~ValueTable() override { indexes_->detach(); }

  /// The same columns, lines and indexes.
  InterfacePtr<IUnknown> copy() override {
    const InterfacePtr<ValueTable> copy = make<ValueTable>(*this);
    copy->indexes_->copyFrom(*indexes_);
    return InterfacePtr<IUnknown>(static_cast<ICopyableValue*>(copy.get()));
  }

  InterfacePtr<IVTIndexManager> indexManager() override { return InterfacePtr<IVTIndexManager>(indexes_.get()); }

  // The indexes follow every change of the lines before the subscribers hear of it, and only for indexed columns.

  /// A column that is gone loads nothing, which no one hears of, even when a key still names it.
  void loadColumn(const LineIterator& parent, const int32_t& columnID, IValueArray* values) override {
    if (!indexes_->isColumnIndexed(columnID)) return ValueTableBase::loadColumn(parent, columnID, values);
    keepIndexes(
        table().columnIndex(columnID) != kNone, [&] { ValueTableBase::loadColumn(parent, columnID, values); },
        [&] { indexes_->rebuild(std::span(&columnID, 1)); });
  }

  void baseSetRowCount(const LineIterator& parent, uint32_t count) override {
    // No rows at all go through baseDeleteRows.
    if (count == 0 || indexes_->empty()) return ValueTableBase::baseSetRowCount(parent, count);
    changeWholesale([&] { ValueTableBase::baseSetRowCount(parent, count); }, [&] { indexes_->rebuild(); });
  }

  InterfacePtr<IVTRowRO> baseInsertRow(const LineIterator& parent, uint32_t index) override {
    if (indexes_->empty()) return ValueTableBase::baseInsertRow(parent, index);
    InterfacePtr<IVTRowRO> row;
    {
      const HeldNotifications held(*this);
      row = insertTableRow(parent, index);
    }
    const LineIterator line = *query<IVTRowIterator>(row)->lineIterator();
    indexes_->addLine(line);
    notifyAddLineIfNecessary(&line);
    return row;
  }

  void baseDeleteRow(const LineIterator& line) override {
    indexes_->removeLine(line);
    ValueTableBase::baseDeleteRow(line);
  }

  void baseDeleteRowAt(const LineIterator& parent, uint32_t index) override {
    ValueTablePage* page = getPage(parent);
    if (index >= page->size()) return;
    indexes_->removeLine(page->line(index));
    ValueTableBase::baseDeleteRowAt(parent, index);
  }

  void baseDeleteRows(const LineIterator& parent) override {
    indexes_->clearEntries();
    ValueTableBase::baseDeleteRows(parent);
  }

  /// The moved line goes to the end of its key's group, even when it stays in its place, which no one hears of.
  void baseMoveRow(const LineIterator& parent, uint32_t index, int32_t offset) override {
    ValueTablePage* page = getPage(parent);
    if (indexes_->empty() || index >= page->size()) return ValueTableBase::baseMoveRow(parent, index, offset);
    const LineIterator line = page->line(index);
    indexes_->removeLine(line);
    if (offset == 0) return indexes_->addLine(line);
    changeWholesale([&] { ValueTableBase::baseMoveRow(parent, index, offset); }, [&] { indexes_->addLine(line); });
  }

  bool baseSetValue(const LineIterator& line, const int32_t& columnID, const GenericValue& value) override {
    return setCell(line, columnID, [&] { return ValueTableBase::baseSetValue(line, columnID, value); });
  }

  bool baseSetValueAt(const LineIterator& line, uint32_t index, const GenericValue& value) override {
    const int32_t columnID = index < table().getColumnCount() ? table().columnID(index) : -1;
    return setCell(line, columnID, [&] { return ValueTableBase::baseSetValueAt(line, index, value); });
  }

  /// The indexes are filled again even after a load that changes nothing, which no one hears of.
  void baseLoadFrom(const LineIterator& parent, IValueTableBaseRO* source, VTLoadTypes type) override {
    if (indexes_->empty()) return ValueTableBase::baseLoadFrom(parent, source, type);
    keepIndexes(
        type == kVTLoadValues && source, [&] { ValueTableBase::baseLoadFrom(parent, source, type); },
        [&] { indexes_->rebuild(); });
  }

  void baseSortTable(const LineIterator& parent, std::span<const VTSortParam> keys, bool includeChildren,
                     ICompareValues* compare) override {
    if (indexes_->empty()) return ValueTableBase::baseSortTable(parent, keys, includeChildren, compare);
    changeWholesale([&] { ValueTableBase::baseSortTable(parent, keys, includeChildren, compare); },
                    [&] { indexes_->rebuild(); });
  }

  // Searches of the lines by exactly the key columns of an index go through it.

  InterfacePtr<IVTRowRO> baseFindValue(const LineIterator& parent, const GenericValue& value,
                                       std::span<const int32_t> columns, bool includeChildren) override {
    if (columns.size() == 1 && getPage(parent) == &table()) {
      if (const auto index = indexes_->findIndex(columns)) return index->findRow(value);
    }
    return ValueTableBase::baseFindValue(parent, value, columns, includeChildren);
  }

  InterfacePtr<IValueArray> baseFindRows(const LineIterator& parent, std::span<const VTFindParam> filter,
                                         bool includeChildren) override {
    if (!indexes_->empty() && getPage(parent) == &table()) {
      ColumnIDs ids;
      for (const VTFindParam& condition : filter) ids.push_back(condition.column);
      if (const auto index = indexes_->findIndex(ids)) return index->findRows(filter);
    }
    return ValueTableBase::baseFindRows(parent, filter, includeChildren);
  }

  // Column changes that the indexes follow.

  // The indexes hear of a column that goes once it has gone, since the table changes nothing when it runs out of
  // memory and the indexes follow without failing.

  /// Columns cut off the end leave the indexes as deleted columns do.
  void IValueTableColumns_setColumnCount(uint32_t count) {
    halvo::Vector<int32_t> gone;
    for (uint32_t index = count; index < columnCount(); ++index) gone.push_back(columnID(index));
    ValueTableBase::IValueTableColumns_setColumnCount(count);
    for (const int32_t id : gone) indexes_->columnDeleted(id);
  }

  InterfacePtr<IVTColumnRO> IValueTableColumns_addColumn(const VTColumnInfo& info, const int32_t& columnID) {
    return IValueTableColumns_insertColumn(columnCount(), info, columnID);
  }

  /// A column that comes under an ID that a key still names gives that key cells where it read Undefined, which a
  /// typed column fills with its default: the indexes on it are filled again before anyone hears of the column.
  InterfacePtr<IVTColumnRO> IValueTableColumns_insertColumn(uint32_t index, const VTColumnInfo& info,
                                                            const int32_t& columnID) {
    if (indexes_->empty()) return ValueTableBase::IValueTableColumns_insertColumn(index, info, columnID);
    InterfacePtr<IVTColumnRO> made;
    {
      const HeldNotifications held(*this);
      made = ValueTableBase::IValueTableColumns_insertColumn(index, info, columnID);
    }
    if (!made) return made;
    const int32_t id = made->id();
    if (indexes_->isColumnIndexed(id)) indexes_->rebuild(std::span(&id, 1));
    notifyAddColumn(id);
    return made;
  }

  void IValueTableColumns_deleteColumn(const int32_t& columnID) {
    ValueTableBase::IValueTableColumns_deleteColumn(columnID);
    indexes_->columnDeleted(columnID);
    // The last column takes every line with it.
    if (columnCount() == 0) indexes_->clearEntries();
  }

  void IValueTableColumns_deleteAllColumns() {
    indexes_->dropAllColumns();
    ValueTableBase::IValueTableColumns_deleteAllColumns();
  }

  /// A new type converts the column's cells, so the indexes on it are filled again before anyone hears of it.
  void IValueTableColumns_setColumnInfo(const int32_t& columnID, const VTColumnInfo& info) {
    VTColumnInfo before;
    if (!indexes_->isColumnIndexed(columnID) || !columnInfo(columnID, before) || info.type == before.type) {
      return ValueTableBase::IValueTableColumns_setColumnInfo(columnID, info);
    }
    const std::span<const int32_t> changed(&columnID, 1);
    {
      const HeldNotifications held(*this);
      try {
        ValueTableBase::IValueTableColumns_setColumnInfo(columnID, info);
      } catch (...) {
        indexes_->rebuild(changed);
        throw;
      }
    }
    indexes_->rebuild(changed);
    VTColumnInfo after;
    // A name that another column has changes nothing.
    if (!columnInfo(columnID, after) || !(after.type == info.type)) return;
    notifyChangeColumn(columnID);
    notifyChangeAll();
  }

  InterfacePtr<IVTRowRO> createRow(const LineIterator& line) override { return make_table_row(*this, line, rowType_); }
  InterfacePtr<IVTColumnRO> createColumn(const int32_t& columnID) override {
    return make_table_column(*this, columnID);
  }
  IValueTableBaseRO* tableInterface() override { return this; }

  void groupBy(std::span<const int32_t> groupColumns, std::span<const int32_t> totalColumns) override {
    for (const int32_t id : groupColumns) {
      if (std::ranges::find(totalColumns, id) != totalColumns.end()) return;
    }
    indexes_->clear();
    table().groupBy(groupColumns, totalColumns);
    ColumnIDs dropped;
    for (uint32_t i = 0; i < table().getColumnCount(); ++i) {
      const int32_t id = table().columnID(i);
      if (std::ranges::find(groupColumns, id) == groupColumns.end() &&
          std::ranges::find(totalColumns, id) == totalColumns.end()) {
        dropped.push_back(id);
      }
    }
    std::ranges::sort(dropped);
    for (const int32_t id : dropped) IValueTableColumns_deleteColumn(id);
    notifyChangeAll();
  }

  uint64_t count() override { return getRowCount(); }
  Value get(uint64_t index) override {
    return index < getRowCount() ? Value(row(static_cast<uint32_t>(index))) : Value();
  }

  void createEnumerator(IEnumValue** out) override { *out = enumerate_table(this, {}, -1).detach(); }

  INotificationLock** lock() override {
    lockNotification(true);
    return new INotificationLock*(this);
  }
  void lockNotification(bool lock) override { ValueTableDS::lockNotification(lock); }

  const GUID& clsid() override { return kValueTableClassId; }

  /// The body of docs/formats/tables.md, version 9.
  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.putVersionedRecord(kBodyVersion, [&] {
      write_column_list(out, *this);
      table().serialize(storage);
      indexes_->write(out);
    });
  }

  /// Reads a body of any version, replacing the columns and lines.
  void read(IInPersistenceStorage* storage) override {
    IValueTableColumns_deleteAllColumns();
    // A table without columns may still have lines, which older bodies would leave in place.
    forgetLines();
    table().clearColumns();
    try {
      readBody(*storage);
    } catch (...) {
      // What was read stays, and the indexes stand as if filled from it.
      indexes_->rebuild();
      throw;
    }
    // Each index is filled at its first search, so that the work stays in proportion to the body.
    indexes_->rebuild();
    notifyChangeColumns();
    notifyChangeAll();
  }

  InterfacePtr<IVTRowCursor> rowCursor() override {
    if (table().empty()) return nullptr;
    return make<RowCursor>(this, table());
  }

  /// The rows that the script's row methods reach.
  RowCollection rows() noexcept { return {*this, {}, kTableRowRules}; }

 private:
  friend class NotifyingTable<ValueTable>;

  static constexpr uint32_t kBodyVersion = 9;
  static constexpr uint32_t kFirstVersionWithoutPrefix = 3;
  static constexpr uint32_t kFirstVersionWithLines = 5;
  static constexpr uint32_t kVersionWithExtraLevel = 5;
  static constexpr uint32_t kFirstVersionWithoutFlag = 7;
  static constexpr uint32_t kFirstVersionWithWidth = 8;
  static constexpr uint32_t kFirstVersionWithIndexes = 9;

  /// Runs `change`, then `upkeep` of the indexes: a change that `changes` lines is told of wholesale once they
  /// follow it, and one that changes nothing is told of to no one.
  template <class Change, class Upkeep>
  void keepIndexes(bool changes, Change&& change, Upkeep&& upkeep) {
    if (changes) return changeWholesale(std::forward<Change>(change), std::forward<Upkeep>(upkeep));
    change();
    upkeep();
  }

  /// Writes a cell through `set`. A line in an index for that column leaves it before and comes back after, and only
  /// then does anyone hear of the change.
  template <class Set>
  bool setCell(const LineIterator& line, const int32_t& columnID, Set&& set) {
    if (row_is_deleted(line) || !indexes_->isColumnIndexed(columnID)) return set();
    indexes_->removeLine(line);
    bool written = false;
    {
      const HeldNotifications held(*this);
      try {
        written = set();
      } catch (...) {
        indexes_->addLine(line);
        throw;
      }
    }
    indexes_->addLine(line);
    if (written) notifyChangeCellIfNecessary(&line, columnID);
    return written;
  }

  /// Everything of a body but the notifications, of any version.
  void readBody(IInPersistenceStorage& storage) {
    ListInStream& in = *storage.listStream();
    in.getRecord([&] {
      const auto version = in.next<uint32_t>();
      if (version < kFirstVersionWithoutPrefix) {
        in.next<int32_t>();
        in.next<int32_t>();
      }
      if (version == 0) return;
      if (version < kFirstVersionWithLines) return readColumns(in, version);
      const auto readColumnsAndLines = [&] {
        const ColumnRecords records =
            read_column_list(in, version < kFirstVersionWithoutFlag, version >= kFirstVersionWithWidth);
        try {
          table().deserialize(&storage);
        } catch (...) {
          // The record may fail after its lines, where the engine keeps what it read: without their descriptions
          // they must go.
          table().clearColumns();
          throw;
        }
        adoptColumnRecords(records);
      };
      if (version == kVersionWithExtraLevel) {
        in.getRecord([&] {
          in.next<uint32_t>();
          readColumnsAndLines();
        });
      } else {
        readColumnsAndLines();
      }
      if (version >= kFirstVersionWithIndexes) indexes_->read(in);
    });
  }

  /// The columns of a body before version 5, which holds no lines. Each column is added as it arrives.
  void readColumns(ListInStream& in, uint32_t version) {
    in.getRecord([&] {
      for (auto count = in.next<uint32_t>(); count > 0; --count) {
        in.getRecord([&] {
          const auto id = in.next<int32_t>();
          if (version < 2) in.next<bool>();
          in.next<bool>();
          VTColumnInfo info;
          in.get(info.names[0]);
          info.names[1] = info.names[0];
          info.type.deserialize(in);
          in.get(info.title);
          if (!IValueTableColumns_addColumn(info, id)) throw_list_stream_exception();
        });
      }
    });
  }

  // The script's members.

  Value columnsValue() { return Value(make_column_collection(*this)); }
  Value indexesValue() { return Value(static_cast<IValue*>(indexes_.get())); }

  /// A column list from an argument that may be Undefined.
  ColumnIDs optionalColumnList(const std::optional<Converted<WString>>& text) {
    return text ? listed_columns(*this, text->value) : ColumnIDs();
  }

  ColumnIDs uniqueColumnList(const std::optional<Converted<WString>>& text) {
    ColumnIDs ids = optionalColumnList(text);
    if (has_repeats(ids)) throw_context_text("IDS_VT_COLUMNS_NOT_UNIQUE");
    return ids;
  }

  /// A new table with these columns, or every column when the list is empty, and no rows.
  InterfacePtr<IValueTableChain> emptyCopy(std::span<const int32_t> ids) {
    InterfacePtr<IValueTableChain> copy = make<ValueTable>();
    const auto addColumn = [&](const int32_t& id) {
      VTColumnInfo info;
      columnInfo(id, info);
      copy->addColumn(info, id);
    };
    if (ids.empty()) {
      for (uint32_t i = 0; i < columnCount(); ++i) addColumn(columnID(i));
    } else {
      std::ranges::for_each(ids, addColumn);
    }
    return copy;
  }

  InterfacePtr<IValueTableChain> copyOf(Arguments& args) {
    // The filter finds its columns before the list of columns is read.
    const auto selection = read_argument<std::optional<RowSelection>>(args, 0);
    const bool allRows = !selection;
    InterfacePtr<IValueArray> rows;
    if (selection)
      rows = selection->filter ? findRows(filter_conditions(*this, *selection->filter, 0), false) : selection->rows;
    const ColumnIDs ids = uniqueColumnList(read_argument<std::optional<Converted<WString>>>(args, 1));
    if (allRows && ids.empty()) return query<IValueTableChain>(copy());

    InterfacePtr<IValueTableChain> result = emptyCopy(ids);
    const auto copyRow = [&](IVTRowRO& source) {
      const InterfacePtr<IVTRowRO> target = result->addRow();
      for (uint32_t i = 0; i < result->columnCount(); ++i) target->setValueAt(i, source.getValue(result->columnID(i)));
    };
    if (allRows) {
      for (uint32_t i = 0; i < getRowCount(); ++i) copyRow(*row(i));
    } else {
      for (uint64_t i = 0; i < rows->count(); ++i) {
        const auto source = query<IVTRowRO>(rows->get(i).getIValue());
        if (!source) parameter_value_mismatch(0);
        copyRow(*source);
      }
    }
    return result;
  }

  InterfacePtr<IValueTableChain> copyColumns(const std::optional<Converted<WString>>& columns) {
    return emptyCopy(uniqueColumnList(columns));
  }

  void groupByOf(Arguments& args) {
    const ColumnIDs groups = sorted_set(listed_columns(*this, read_argument<Converted<WString>>(args, 0).value));
    const ColumnIDs totals = sorted_set(optionalColumnList(read_argument<std::optional<Converted<WString>>>(args, 1)));
    for (const int32_t id : groups) {
      if (!std::ranges::binary_search(totals, id)) continue;
      WString message;
      string_printf(message, load_own_wstring("IDS_VT_GROUPBY_INTERSECT_ERROR").c_str(), columnCode(id, 1).c_str());
      throw ContextException(message);
    }
    groupBy(groups, totals);
  }

  void fillValues(const GenericValue& value, const std::optional<Converted<WString>>& columns) {
    ColumnIDs ids = optionalColumnList(columns);
    if (ids.empty()) {
      for (uint32_t i = 0; i < columnCount(); ++i) ids.push_back(columnID(i));
      std::ranges::sort(ids);
    }
    const auto fill = [&] {
      ValueTablePage& lines = table();
      for (uint32_t i = 0; i < lines.size(); ++i) {
        ValueTableLine& line = *lines.lineAt(i);
        for (const int32_t id : ids) {
          const uint32_t index = table().columnIndex(id);
          if (index != kNone) line.setAt(index, value);
        }
      }
    };
    changeWholesale(fill, [&] { indexes_->rebuild(); });
  }

  Value chooseRow(const std::optional<Converted<WString>>& title, const ItemOrPosition<IVTRow>& initial) {
    return choose_row(*this, title, initial);
  }

  IType* rowType_ = nullptr;
  const InterfacePtr<CollectionIndexes> indexes_ = make<CollectionIndexes>(*this);
  [[no_unique_address]] LeaksCounter leaks_{u"ValueTable", u"ТаблицаЗначений"};
};

constexpr Parameter kOptionalColumns = optional(kColumnsTerm, kStringTypeId);
using TableRows = RowMethods<ValueTable, kTableRowRules>;

constinit const TypeTable ValueTable::kType{
    .name = {u"ValueTable", u"ТаблицаЗначений"},
    .id = kValueTableTypeId,
    .instanceId = kValueTableClassId,
    .presentation = "IDS_TYPE_PRESENTATION_VALUETABLE",
    .registersName = true,
    .constructors = {kDefaultConstructor},
    .properties = {{.name = kColumnsTerm,
                    .types = kValueTableColumnCollectionTypeId,
                    .get = getter<&ValueTable::columnsValue>,
                    .indexAccessDisabled = true},
                   {.name = {u"Indexes", u"Индексы"},
                    .types = kCollectionIndexesTypeId,
                    .get = getter<&ValueTable::indexesValue>,
                    .indexAccessDisabled = true}},
    .methods =
        {
            TableRows::kCount,
            TableRows::kIndexOf,
            TableRows::kAdd,
            TableRows::kInsert,
            TableRows::kDelete,
            TableRows::kClear,
            TableRows::kMove,
            TableRows::kFind,
            TableRows::kFindRows,
            TableRows::kTotal,
            TableRows::kSort,
            TableRows::kLoadColumn,
            TableRows::kUnloadColumn,
            TableRows::kGet,
            {.name = {u"Copy", u"Скопировать"},
             .body = function<&ValueTable::copyOf>,
             .params = {optional({u"Rows", u"Строки"}, kArrayTypeId), kOptionalColumns},
             .result = kValueTableTypeId,
             .variants = {{optional({u"Rows", u"Строки"}, kArrayTypeId), kOptionalColumns},
                          {optional({u"ParametersOfFilter", u"ПараметрыОтбора"}, kStructureTypeId), kOptionalColumns}}},
            {{u"CopyColumns", u"СкопироватьКолонки"},
             function<&ValueTable::copyColumns>,
             {kOptionalColumns},
             kValueTableTypeId},
            {{u"GroupBy", u"Свернуть"},
             procedure<&ValueTable::groupByOf>,
             {required({u"GroupingColumns", u"КолонкиГруппировок"}, kStringTypeId),
              optional({u"TotalingColumns", u"КолонкиСуммирования"}, kStringTypeId)}},
            {{u"FillValues", u"ЗаполнитьЗначения"},
             procedure<&ValueTable::fillValues>,
             {required(kValueTerm), kOptionalColumns}},
            {{u"ChooseRow", u"ВыбратьСтроку"},
             function<&ValueTable::chooseRow>,
             {optional({u"Title", u"Заголовок"}, kStringTypeId),
              optional({u"InitialRow", u"НачальнаяСтрока"}, kValueTableRowTypeId, 0)},
             kValueTableRowTypeId},
        },
    .isCollection = true,
    .itemTypes = kValueTableRowTypeId,
};

const ScriptClass<ValueTable> kValueTableClass;

}  // namespace

InterfacePtr<IValueTableChain> create_value_table() { return create_instance<IValueTableChain>(kValueTableClassId); }

}  // namespace vorn
