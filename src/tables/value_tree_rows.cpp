#include <algorithm>
#include <cstdint>

#include <halvo/vector.h>
#include <vorn/collections/array.h>
#include <vorn/collections/value_collection.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/threads/leaks.h>

#include "tables/row_collection.h"
#include "tables/row_object.h"
#include "tables/table_arguments.h"
#include "tables/table_objects.h"
#include "tables/tree_objects.h"

namespace vorn {
namespace {

constexpr uint32_t kEnded = 0xFFFFFFFF;
constexpr Term kParentTerm{u"Parent", u"Родитель"};
constexpr Term kRowsTerm{u"Rows", u"Строки"};
/// The row's properties before those of the named columns.
constexpr int32_t kFixedProperties = 2;

/// A row's cells and, below it, its children's, taken before a copy writes anything.
struct RowCopy {
  halvo::Vector<Value> cells;
  halvo::Vector<RowCopy> children;
};

RowCopy copy_of(IVTRowRO& row) {
  RowCopy copy;
  for (uint32_t i = 0; i < row.columnCount(); ++i) copy.cells.push_back(row.getValueAt(i));
  const auto tree = query<IValueTreeRow>(&row);
  if (!tree || !tree->hasChildren()) return copy;
  const InterfacePtr<IValueTreeRowCollection> children = tree->children();
  for (uint32_t i = 0; i < children->getRowCount(); ++i) {
    if (const InterfacePtr<IVTRowRO> child = children->row(i)) copy.children.push_back(copy_of(*child));
  }
  return copy;
}

/// One row of a tree. An unbound row, made by its type, belongs to no tree: it has no properties, declines every call
/// and reads as empty.
class ValueTreeRow final : public RowObject<ValueTreeRow, IValueTreeRow> {
 public:
  static const TypeTable kType;

  using RowObject::RowObject;

  InterfacePtr<IOxBookmark> bookmark() override {
    return table_ && !row_is_deleted(line_) ? table_->getBookmark(line_) : nullptr;
  }

  /// The source is read whole first, so that a row may copy its own ancestor without copying what it adds.
  void copyValues(IVTRowRO* other) override {
    if (!table_ || !other) return;
    paste(*this, copy_of(*other));
  }

  InterfacePtr<IValueTreeRow> parent() override {
    if (!table_ || !line_.line()) return nullptr;
    const LineIterator parent = line_.line()->parent();
    if (row_is_deleted(parent)) return nullptr;
    return query<IValueTreeRow>(table_->createRow(parent));
  }

  InterfacePtr<IValueTableBaseRO> siblings() override {
    if (const auto above = parent()) return InterfacePtr<IValueTableBaseRO>(above->children().get());
    return owner_;
  }

  bool hasChildren() override { return table_ && !row_is_deleted(line_) && line_.line()->hasChild(); }

  InterfacePtr<IValueTreeRowCollection> children() override {
    return table_ ? make_tree_level(*table_, this) : nullptr;
  }

  uint32_t level() override { return line_.line() ? line_.line()->level() : 0; }

  void createEnumerator(IEnumValue** out) override {
    *out = enumerate_table(table_ ? siblings().get() : nullptr, line_, -1).detach();
  }

  // Parent and Rows come first, then the named columns of the tree.
  int32_t getNProps() override {
    return table_ ? kFixedProperties + static_cast<int32_t>(table_->namedColumnsCount()) : 0;
  }
  const char16_t* getPropName(int32_t prop, int32_t alias) override {
    if (!table_ || prop < 0) return nullptr;
    if (prop < kFixedProperties) return term_string(prop == 0 ? kParentTerm : kRowsTerm, alias);
    return table_->namedColumnCode(prop - kFixedProperties, alias);
  }
  bool isPropReadable(int32_t /*prop*/) override { return true; }
  bool isPropWritable(int32_t prop) override { return prop >= kFixedProperties; }
  int32_t findProp(std::u16string_view name) override {
    if (!table_) return -1;
    for (int32_t prop = 0; prop < kFixedProperties; ++prop) {
      if (compare_term(name, prop == 0 ? kParentTerm : kRowsTerm)) return prop;
    }
    const int32_t column = table_->namedColumnPos(name);
    return column == -1 ? -1 : column + kFixedProperties;
  }

  bool getPropVal(int32_t prop, GenericValue& out) override {
    if (!table_) return false;
    checkPresent();
    if (prop < kFixedProperties) return ScriptObject::getPropVal(prop, out);
    const int32_t columnID = table_->namedColumnID(prop - kFixedProperties);
    if (columnID == -1) return false;
    out.assign(getValue(columnID));
    return true;
  }

  bool setPropVal(int32_t prop, const GenericValue& value) override {
    if (!table_) return false;
    checkPresent();
    if (prop < kFixedProperties) return false;
    const int32_t columnID = table_->namedColumnID(prop - kFixedProperties);
    return columnID != -1 && setValue(columnID, value);
  }

 private:
  static void paste(IVTRowRO& target, const RowCopy& copy) {
    const auto columns = std::min<size_t>(copy.cells.size(), target.columnCount());
    for (uint32_t i = 0; i < columns; ++i) target.setValueAt(i, copy.cells[i]);
    if (copy.children.empty()) return;
    const auto tree = query<IValueTreeRow>(&target);
    const InterfacePtr<IValueTreeRowCollection> children = tree ? tree->children() : nullptr;
    if (!children) return;
    for (const RowCopy& child : copy.children) {
      if (const InterfacePtr<IVTRowRO> row = children->addRow()) paste(*row, child);
    }
  }

  uint32_t levelValue() { return level(); }
  Value parentValue() {
    const auto row = parent();
    return row ? Value(row) : Value();
  }
  InterfacePtr<IValueTreeRowCollection> rowsValue() { return children(); }

  [[no_unique_address]] LeaksCounter leaks_{u"ValueTreeRow", u"СтрокаДереваЗначений"};
};

constinit const TypeTable ValueTreeRow::kType{
    .name = {u"ValueTreeRow", u"СтрокаДереваЗначений"},
    .id = kValueTreeRowTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VALUETREEROW",
    .properties = {{kParentTerm, kValueTreeRowTypeId, getter<&ValueTreeRow::parentValue>},
                   {kRowsTerm, kValueTreeRowCollectionTypeId, getter<&ValueTreeRow::rowsValue>}},
    .methods = {{{u"Get", u"Получить"}, function<&ValueTreeRow::cell>, {kIndexParameter}},
                {{u"Set", u"Установить"},
                 procedure<&ValueTreeRow::setCell>,
                 {kIndexParameter, optional(kValueTerm).shownRequired()}},
                {{u"Level", u"Уровень"}, function<&ValueTreeRow::levelValue>, {}, kNumberTypeId},
                {{u"Owner", u"Владелец"}, function<&ValueTreeRow::ownerValue>, {}}},
};

const ScriptClass<ValueTreeRow> kValueTreeRowClass;

/// One level of a tree: its top-level rows, or the children of a row. Once the parent row has left the tree, the
/// level is empty to other modules and ignores their changes, and its script methods raise the deleted-row error. An
/// unbound level, made by its type, declines every call.
class ValueTreeRowCollection final
    : public ScriptObject<ValueTreeRowCollection, IValueTreeRowCollection, IValueCollection, IEnumValueSource> {
 public:
  static const TypeTable kType;

  ValueTreeRowCollection() = default;
  ValueTreeRowCollection(ValueTableBase& tree, IValueTreeRow* parent)
      : tree_(&tree), owner_(tree.tableInterface()), parent_(parent) {
    if (const auto held = query<IVTRowIterator>(parent)) parentLine_ = *held->lineIterator();
  }

  // The tree's columns.
  uint32_t columnCount() override { return owner_ ? owner_->columnCount() : 0; }
  InterfacePtr<IVTColumnRO> column(const int32_t& columnID) override {
    return owner_ ? owner_->column(columnID) : nullptr;
  }
  InterfacePtr<IVTColumnRO> columnAt(uint32_t index) override { return owner_ ? owner_->columnAt(index) : nullptr; }
  bool columnInfo(const int32_t& columnID, VTColumnInfo& info) override {
    return owner_ && owner_->columnInfo(columnID, info);
  }
  bool isColumnWritable(const int32_t& columnID) override { return owner_ && owner_->isColumnWritable(columnID); }
  uint32_t columnIndex(const int32_t& columnID) override { return owner_ ? owner_->columnIndex(columnID) : kEnded; }
  int32_t columnID(std::u16string_view name) override { return owner_ ? owner_->columnID(name) : -1; }
  int32_t columnID(uint32_t index) override { return owner_ ? owner_->columnID(index) : -1; }
  WString columnCode(const int32_t& columnID, int32_t language) override {
    return owner_ ? owner_->columnCode(columnID, language) : WString();
  }

  // This level's rows.
  uint32_t getRowCount() override { return present() ? tree_->baseGetRowCount(parentLine_) : 0; }
  InterfacePtr<IVTRowRO> row(uint32_t index) override {
    return present() ? tree_->baseRow(parentLine_, index) : nullptr;
  }
  const Value& getValue(uint32_t row, const int32_t& columnID) override {
    return present() ? tree_->baseGetValue(parentLine_, row, columnID) : empty_cell();
  }
  const Value& getValueAt(uint32_t row, uint32_t index) override {
    return present() ? tree_->baseGetValueAt(parentLine_, row, index) : empty_cell();
  }
  InterfacePtr<IOxBookmark> rowBookmarkAt(uint32_t index) override {
    return present() ? tree_->baseRowBookmarkAt(parentLine_, index) : nullptr;
  }
  InterfacePtr<IVTRowRO> findValue(const GenericValue& value, std::span<const int32_t> columns,
                                   bool includeChildren) override {
    return present() ? tree_->baseFindValue(parentLine_, value, columns, includeChildren) : nullptr;
  }
  InterfacePtr<IValueArray> findRows(std::span<const VTFindParam> filter, bool includeChildren) override {
    if (present()) return tree_->baseFindRows(parentLine_, filter, includeChildren);
    return owner_ ? create_value_array() : nullptr;
  }
  Value columnTotal(const int32_t& columnID, bool includeChildren) override {
    return present() ? tree_->baseColumnTotal(parentLine_, columnID, includeChildren) : Value();
  }

  void setRowCount(uint32_t count) override {
    if (present()) tree_->baseSetRowCount(parentLine_, count);
  }
  InterfacePtr<IVTRowRO> addRow() override { return present() ? tree_->baseAddRow(parentLine_) : nullptr; }
  InterfacePtr<IVTRowRO> insertRow(uint32_t index) override {
    return present() ? tree_->baseInsertRow(parentLine_, index) : nullptr;
  }
  void deleteRow(uint32_t index) override {
    if (present()) tree_->baseDeleteRowAt(parentLine_, index);
  }
  void deleteRows() override {
    if (present()) tree_->baseDeleteRows(parentLine_);
  }
  void moveRow(uint32_t index, int32_t offset) override {
    if (present()) tree_->baseMoveRow(parentLine_, index, offset);
  }
  bool setValue(uint32_t row, const int32_t& columnID, const GenericValue& value) override {
    const LineIterator line = lineAt(row);
    return line.line() && tree_->baseSetValue(line, columnID, value);
  }
  bool setValueAt(uint32_t row, uint32_t index, const GenericValue& value) override {
    const LineIterator line = lineAt(row);
    return line.line() && tree_->baseSetValueAt(line, index, value);
  }
  void loadFrom(IValueTableBaseRO* source, VTLoadTypes type) override {
    if (present()) tree_->baseLoadFrom(parentLine_, source, type);
  }
  void sortTable(std::span<const VTSortParam> keys, bool includeChildren, ICompareValues* compare) override {
    if (present()) tree_->baseSortTable(parentLine_, keys, includeChildren, compare);
  }

  InterfacePtr<IValueTreeRow> parent() override { return parent_; }

  /// The rows that the script's row methods reach, while the level is there.
  RowCollection rows() noexcept { return {*tree_, parentLine_, kTreeLevelRowRules}; }

  uint64_t count() override { return getRowCount(); }
  Value get(uint64_t index) override {
    return index < getRowCount() ? Value(row(static_cast<uint32_t>(index))) : Value();
  }

  void createEnumerator(IEnumValue** out) override { *out = enumerate_table(owner_ ? this : nullptr, {}, -1).detach(); }

  bool getPropVal(int32_t prop, GenericValue& out) override { return tree_ && ScriptObject::getPropVal(prop, out); }

  bool call(int32_t method, GenericValue* result, Arguments& args) override {
    if (!tree_) return false;
    if (!present()) throw_deleted_row();
    return ScriptObject::call(method, result, args);
  }

 private:
  /// Whether the level is there: bound, and at the top or under a row still in the tree.
  bool present() const { return tree_ && (!parent_ || !row_is_deleted(parentLine_)); }

  /// The line of a row of this level; none past the end.
  LineIterator lineAt(uint32_t row) {
    if (!present()) return {};
    ValueTablePage* lines = tree_->getPage(parentLine_);
    return row < lines->size() ? lines->line(row) : LineIterator();
  }

  Value parentValue() { return parent_ ? Value(parent_) : Value(); }

  ValueTableBase* tree_ = nullptr;
  InterfacePtr<IValueTableBaseRO> owner_;
  InterfacePtr<IValueTreeRow> parent_;
  LineIterator parentLine_;
};

using LevelRows = RowMethods<ValueTreeRowCollection, kTreeLevelRowRules>;

constinit const TypeTable ValueTreeRowCollection::kType{
    .name = {u"ValueTreeRowCollection", u"КоллекцияСтрокДереваЗначений"},
    .id = kValueTreeRowCollectionTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VALUESUBTREE",
    .properties = {{kParentTerm, kValueTreeRowTypeId, getter<&ValueTreeRowCollection::parentValue>}},
    .methods =
        {
            LevelRows::kCount,
            LevelRows::kIndexOf,
            LevelRows::kAdd,
            LevelRows::kInsert,
            LevelRows::kDelete,
            LevelRows::kClear,
            LevelRows::kMove,
            LevelRows::kFind,
            LevelRows::kFindRows,
            LevelRows::kTotal,
            LevelRows::kSort,
            LevelRows::kLoadColumn,
            LevelRows::kUnloadColumn,
            LevelRows::kGet,
        },
    .isCollection = true,
    .itemTypes = kValueTreeRowTypeId,
};

const ScriptClass<ValueTreeRowCollection> kValueTreeRowCollectionClass;

}  // namespace

InterfacePtr<IVTRowRO> make_tree_row(ValueTableBase& tree, const LineIterator& line, IType*& rowType) {
  return ValueTreeRow::madeFor(tree, line, rowType);
}

InterfacePtr<IValueTreeRowCollection> make_tree_level(ValueTableBase& tree, IValueTreeRow* parent) {
  return make<ValueTreeRowCollection>(tree, parent);
}

}  // namespace vorn
