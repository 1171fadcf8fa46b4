#include <vorn/collections/value_collection.h>
#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/threads/leaks.h>

#include "tables/row_object.h"
#include "tables/table_objects.h"

namespace vorn {
namespace {

constexpr Term kIndexTerm{u"Index", u"Индекс"};
constexpr Parameter kIndex = required(kIndexTerm, kNumberTypeId);
constexpr uint32_t kEnded = 0xFFFFFFFF;

/// One row of a table. An unbound row, made by its type, belongs to no table: it has no properties, declines every
/// call and reads as empty.
class ValueTableRow final : public RowObject<ValueTableRow, IVTRow> {
 public:
  static const TypeTable kType;

  using RowObject::refcount;
  using RowObject::RowObject;

  /// Whether the rows of `table` are made as this one was, so that moveTo() stands for its row().
  bool madeBy(const IValueTableBaseRO* table) const noexcept { return table_ && owner_.get() == table; }

  /// Goes on to the line of the table's row at `index`; false, staying where it is, when there is no such row.
  bool moveTo(uint32_t index) { return table_->baseRowLine({}, index, line_); }

  InterfacePtr<IOxBookmark> bookmark() override { return owner_ ? owner_->rowBookmarkAt(index()) : nullptr; }

  void copyValues(IVTRowRO* other) override {
    for (uint32_t i = 0; i < other->columnCount() && i < columnCount(); ++i) setValueAt(i, other->getValueAt(i));
  }

  void createEnumerator(IEnumValue** out) override { *out = enumerate_table(owner_.get(), line_, -1).detach(); }

  // The properties are the named columns of the table.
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

 private:
  int32_t propertyColumn(int32_t prop) {
    if (!table_) return -1;
    checkPresent();
    return table_->namedColumnID(prop);
  }

  [[no_unique_address]] LeaksCounter leaks_{u"ValueTableRow", u"СтрокаТаблицыЗначений"};
};

constinit const TypeTable ValueTableRow::kType{
    .name = {u"ValueTableRow", u"СтрокаТаблицыЗначений"},
    .id = kValueTableRowTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VTROW",
    .methods = {{{u"Get", u"Получить"}, function<&ValueTableRow::cell>, {kIndex}},
                // A Set without a value stores Undefined.
                {{u"Set", u"Установить"},
                 procedure<&ValueTableRow::setCell>,
                 {kIndex, optional({u"Value", u"Значение"}).shownRequired()}},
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
    last_ = nullptr;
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
        nextRow(out);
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

  /// Hands out the row at the position. The row handed out last moves on to it instead when only this walk and `out`
  /// hold it: nobody can tell it from a new row, and a walk that drops each row before the next one makes no objects.
  /// The leak records note where each row was made, so while they are kept every row is a new one.
  void nextRow(GenericValue& out) {
    if (heldOnlyBy(out) && last_->moveTo(position_)) return;
    const InterfacePtr<IVTRowRO> row = table_->row(position_);
    out.assign(row);
    auto* made = dynamic_cast<ValueTableRow*>(row.get());
    last_ = made && made->madeBy(table_.get()) ? made : nullptr;
  }

  bool heldOnlyBy(const GenericValue& out) const {
    if (!last_ || detail::leaks_are_tracked()) return false;
    const InterfacePtr<IValue> held = out.getIValue();
    // This walk, `out` and `held`.
    constexpr int32_t kOnlyHolders = 3;
    return held.get() == static_cast<IValue*>(last_.get()) && last_->refcount() == kOnlyHolders;
  }

  InterfacePtr<IValueTableBaseRO> table_;
  LineIterator line_;
  int32_t columnID_ = -1;
  uint32_t position_ = 0;
  /// The row handed out last, if it is a row of `table_` that may move on.
  InterfacePtr<ValueTableRow> last_;
};

const ClassEntry<TableEnumerator> kTableEnumeratorClass{kValueTableEnumeratorClassId};

}  // namespace

InterfacePtr<IVTRowRO> make_table_row(ValueTableBase& table, const LineIterator& line, IType*& rowType) {
  return ValueTableRow::madeFor(table, line, rowType);
}

InterfacePtr<IEnumValue> enumerate_table(IValueTableBaseRO* table, const LineIterator& line, int32_t columnID) {
  InterfacePtr<TableEnumerator> enumerator = make<TableEnumerator>();
  enumerator->attach(table, line, columnID);
  return enumerator;
}

const Value& empty_cell() {
  static const Value empty;
  return empty;
}

void throw_deleted_row() { throw ContextException(load_own_wstring("IDS_ERR_DELETED_ROW")); }

bool exact_index(const Numeric& number, uint64_t count, uint32_t& index) {
  if (number.sign() < 0) return false;
  const Numeric whole = number.floor();
  if (whole.compare(Numeric(count)) >= 0) return false;
  index = static_cast<uint32_t>(whole);
  return true;
}

bool whole_index(const Numeric& number, uint64_t count, uint32_t& index) {
  return exact_index(integer_part(number), count, index);
}

}  // namespace vorn
