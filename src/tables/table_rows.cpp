#include <vorn/collections/value_collection.h>
#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/threads/leaks.h>

#include "tables/table_objects.h"

namespace vorn {
namespace {

constexpr Term kIndexTerm{u"Index", u"Индекс"};
constexpr Parameter kIndex = required(kIndexTerm, kNumberTypeId);
constexpr uint32_t kEnded = 0xFFFFFFFF;

/// What a row of no table reads.
const Value kEmptyCell;

/// One row of a table. An unbound row, made by its type, belongs to no table: it has no properties, declines every
/// call and reads as empty.
class ValueTableRow final
    : public ScriptObject<ValueTableRow, IVTRow, IVTRowIterator, IWritableValueCollection, IEnumValueSource> {
 public:
  static const TypeTable kType;

  ValueTableRow() = default;
  ValueTableRow(ValueTableBase& table, const LineIterator& line)
      : table_(&table), owner_(table.tableInterface()), line_(line) {}

  int32_t id() override { return line_.line() ? line_.line()->id() : -1; }

  uint32_t index() override { return row_is_deleted(line_) ? kEnded : line_.line()->index(); }

  uint32_t columnCount() override { return table_ ? table_->table().getColumnCount() : 0; }

  const Value& getValue(const int32_t& columnID) override {
    return table_ ? table_->baseGetValue(line_, columnID) : kEmptyCell;
  }

  const Value& getValueAt(uint32_t position) override {
    return table_ ? table_->baseGetValueAt(line_, position) : kEmptyCell;
  }

  InterfacePtr<IOxBookmark> bookmark() override { return owner_ ? owner_->rowBookmarkAt(index()) : nullptr; }
  InterfacePtr<IValueTableBaseRO> owner() override { return owner_; }

  bool setValue(const int32_t& columnID, const GenericValue& value) override {
    return table_ && table_->baseSetValue(line_, columnID, value);
  }

  bool setValueAt(uint32_t position, const GenericValue& value) override {
    return table_ && table_->baseSetValueAt(line_, position, value);
  }

  void copyValues(IVTRowRO* other) override {
    for (uint32_t i = 0; i < other->columnCount() && i < columnCount(); ++i) setValueAt(i, other->getValueAt(i));
  }

  const LineIterator* lineIterator() override { return &line_; }

  uint64_t count() override { return columnCount(); }

  Value get(uint64_t index) override {
    if (row_is_deleted(line_) || index >= columnCount()) return {};
    return getValueAt(static_cast<uint32_t>(index));
  }

  void set(uint64_t index, const GenericValue& value) override {
    if (!row_is_deleted(line_) && index < columnCount()) setValueAt(static_cast<uint32_t>(index), value);
  }

  void createEnumerator(IEnumValue** out) override { *out = enumerate_table(owner_.get(), line_, -1).detach(); }

  bool isEqual(IValue* other) override {
    if (other == this) return true;
    const auto row = query<IVTRowIterator>(other);
    if (!row || !table_) return false;
    const LineIterator* line = row->lineIterator();
    return line && line->line() == line_.line() && line->page() == line_.page();
  }

  int32_t hashCode() override { return line_.line() ? line_.line()->id() : 0; }

  // The properties are the named columns of the table.
  IContextDef* getIContextDef() override { return nullptr; }
  int32_t getNProps() override { return table_ ? static_cast<int32_t>(table_->namedColumnsCount()) : 0; }
  const char16_t* getPropName(int32_t prop, int32_t alias) override {
    return table_ ? table_->namedColumnCode(prop, alias) : nullptr;
  }
  bool isPropReadable(int32_t /*prop*/) override { return true; }
  bool isPropWritable(int32_t /*prop*/) override { return true; }
  int32_t findProp(std::u16string_view name) override { return table_ ? table_->namedColumnPos(name) : -1; }

  bool getPropVal(int32_t prop, GenericValue& out) override {
    const int32_t columnID = propertyColumn(prop);
    if (columnID == -1) return false;
    out.assign(getValue(columnID));
    return true;
  }

  bool setPropVal(int32_t prop, const GenericValue& value) override {
    const int32_t columnID = propertyColumn(prop);
    return columnID != -1 && setValue(columnID, value);
  }

  bool call(int32_t method, GenericValue* result, Arguments& args) override {
    if (!table_) return false;
    checkPresent();
    return ScriptObject::call(method, result, args);
  }

 private:
  void checkPresent() const {
    if (row_is_deleted(line_)) throw_deleted_row();
  }

  int32_t propertyColumn(int32_t prop) {
    if (!table_) return -1;
    checkPresent();
    return table_->namedColumnID(prop);
  }

  uint32_t cellIndex(const Arguments& args) {
    Numeric number;
    if (!args[0]->getNumeric(number)) parameter_type_mismatch(0);
    uint32_t index = 0;
    if (!exact_index(number, columnCount(), index)) throw_bad_index();
    return index;
  }

  Value cell(Arguments& args) { return getValueAt(cellIndex(args)); }
  void setCell(Arguments& args) { set(cellIndex(args), *args[1]); }
  InterfacePtr<IValueTableBaseRO> ownerValue() { return owner_; }

  ValueTableBase* table_ = nullptr;
  InterfacePtr<IValueTableBaseRO> owner_;
  LineIterator line_;
  [[no_unique_address]] LeaksCounter leaks_{u"ValueTableRow", u"СтрокаТаблицыЗначений"};
};

constinit const TypeTable ValueTableRow::kType{
    .name = {u"ValueTableRow", u"СтрокаТаблицыЗначений"},
    .id = kValueTableRowTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VTROW",
    .methods = {{{u"Get", u"Получить"}, function<&ValueTableRow::cell>, {kIndex}},
                {{u"Set", u"Установить"},
                 procedure<&ValueTableRow::setCell>,
                 {kIndex, required({u"Value", u"Значение"})}},
                {{u"Owner", u"Владелец"}, function<&ValueTableRow::ownerValue>, {}}},
};

const ScriptClass<ValueTableRow> kValueTableRowClass;

/// Walks the rows of a table, the cells of a row or the cells of a column.
class TableEnumerator final : public ImplementsAggregatable<TableEnumerator, IVTEnumAttach, IEnumValue> {
 public:
  void attach(IValueTableBaseRO* table, const LineIterator& line, const int32_t& columnID) override {
    table_ = table;
    line_ = line;
    columnID_ = columnID;
    position_ = 0;
  }

  bool clone(IEnumValue** out) override {
    InterfacePtr<TableEnumerator> copy = make<TableEnumerator>();
    copy->attach(table_.get(), line_, columnID_);
    copy->position_ = position_;
    *out = copy.detach();
    return true;
  }

  bool next(GenericValue& out) override {
    if (!table_ || position_ == kEnded) return false;
    if (position_ >= bound()) {
      position_ = kEnded;
      return false;
    }
    if (!onRow()) {
      if (columnID_ == -1) {
        out.assign(table_->row(position_));
      } else {
        out.assign(table_->getValueAt(position_, table_->columnIndex(columnID_)));
      }
    } else {
      out.assign(table_->getValueAt(line_.line()->index(), position_));
    }
    ++position_;
    return true;
  }

  bool reset() override {
    position_ = 0;
    return true;
  }

  bool skip(uint32_t count) override {
    // An ended walk stays ended, and a skip past the largest position ends it rather than wrapping to the front.
    if (!table_ || position_ == kEnded) return false;
    const uint64_t target = uint64_t{position_} + count;
    if (target >= bound()) {
      position_ = kEnded;
      return false;
    }
    position_ = static_cast<uint32_t>(target);
    return true;
  }

 private:
  /// Whether the walk is over a row's cells; otherwise it is over the rows, or a column's cells.
  bool onRow() const { return line_.page() && line_.placed(); }

  /// A row that has left its table, or a row with a column, has nothing to walk.
  uint32_t bound() {
    if (!onRow()) return table_->getRowCount();
    return columnID_ == -1 && !row_is_deleted(line_) ? table_->columnCount() : 0;
  }

  InterfacePtr<IValueTableBaseRO> table_;
  LineIterator line_;
  int32_t columnID_ = -1;
  uint32_t position_ = 0;
};

const ClassEntry<TableEnumerator> kTableEnumeratorClass{kValueTableEnumeratorClassId};

}  // namespace

InterfacePtr<IVTRowRO> make_table_row(ValueTableBase& table, const LineIterator& line, IType*& rowType) {
  InterfacePtr<ValueTableRow> row = make<ValueTableRow>(table, line);
  // Type objects live as long as their process's classes, so the row may borrow the one that the table remembers.
  if (rowType) {
    row->borrowIType(rowType);
  } else {
    rowType = row->getIType();
  }
  return row;
}

InterfacePtr<IEnumValue> enumerate_table(IValueTableBaseRO* table, const LineIterator& line, int32_t columnID) {
  InterfacePtr<TableEnumerator> enumerator = make<TableEnumerator>();
  enumerator->attach(table, line, columnID);
  return enumerator;
}

void throw_deleted_row() { throw ContextException(load_own_wstring("IDS_ERR_DELETED_ROW")); }

bool exact_index(const Numeric& number, uint64_t count, uint32_t& index) {
  if (number.sign() < 0) return false;
  const Numeric whole = number.floor();
  if (whole.compare(Numeric(count)) >= 0) return false;
  index = static_cast<uint32_t>(whole);
  return true;
}

}  // namespace vorn
