#include <algorithm>
#include <cstdint>

#include <halvo/vector.h>
#include <vorn/collections/array.h>
#include <vorn/collections/structure.h>
#include <vorn/collections/value_collection.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/text/compare.h>
#include <vorn/text/split.h>
#include <vorn/threads/leaks.h>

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

constexpr Term kIndexTerm{u"Index", u"Индекс"};
constexpr Term kValueTerm{u"Value", u"Значение"};
constexpr Parameter kIndex = required(kIndexTerm, kNumberTypeId);

constinit const TypeTable ValueTreeRow::kType{
    .name = {u"ValueTreeRow", u"СтрокаДереваЗначений"},
    .id = kValueTreeRowTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VALUETREEROW",
    .properties = {{kParentTerm, kValueTreeRowTypeId, getter<&ValueTreeRow::parentValue>},
                   {kRowsTerm, kValueTreeRowCollectionTypeId, getter<&ValueTreeRow::rowsValue>}},
    .methods = {{{u"Get", u"Получить"}, function<&ValueTreeRow::cell>, {kIndex}},
                {{u"Set", u"Установить"},
                 procedure<&ValueTreeRow::setCell>,
                 {kIndex, optional(kValueTerm).shownRequired()}},
                {{u"Level", u"Уровень"}, function<&ValueTreeRow::levelValue>, {}, kNumberTypeId},
                {{u"Owner", u"Владелец"}, function<&ValueTreeRow::ownerValue>, {}}},
};

const ScriptClass<ValueTreeRow> kValueTreeRowClass;

/// The keys of a sort text such as "Name Desc, Qty": each piece one column and perhaps a direction.
halvo::Vector<VTSortParam> sort_keys(ValueTableBase& tree, std::u16string_view text) {
  halvo::Vector<VTSortParam> keys;
  for (const WString& piece : string_split(text, u",")) {
    if (piece.empty()) continue;
    halvo::Vector<WString> words;
    for (WString& word : string_split(piece, u" ")) {
      if (!word.empty()) words.push_back(std::move(word));
    }
    if (words.empty() || words.size() > 2) parameter_value_mismatch(0);
    const int32_t id = named_column(tree, words[0]);
    const bool descending = words.size() == 2 && (equal_nocase(words[1], u"Desc") || equal_nocase(words[1], u"Убыв"));
    keys.push_back({id, descending ? 1U : 0U});
  }
  if (keys.empty()) parameter_value_mismatch(0);
  return keys;
}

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

  /// Whether a row of this tree is one of this level's.
  bool holds(IValueTreeRow& row) {
    if (row.owner().get() != owner_.get()) return false;
    const auto held = query<IVTRowIterator>(&row);
    const LineIterator* line = held ? held->lineIterator() : nullptr;
    return line && line->line() && line->line()->parent().line() == parentLine_.line();
  }

  /// The position of the row or index in argument 0, as Delete and Move take it.
  uint32_t rowPosition(const ItemOrPosition<IValueTreeRow>& row) {
    uint32_t position = kEnded;
    if (row.item) {
      if (!holds(*row.item)) throw_unknown_row(0);
      position = row.item->index();
    } else if (!exact_index(row.position, getRowCount(), position)) {
      throw_bad_index();
    }
    if (position >= getRowCount()) throw_bad_index();
    return position;
  }

  uint32_t rowCount() { return getRowCount(); }

  int64_t indexOf(const Object<IValueTreeRow>& row) { return holds(*row) ? int64_t{row->index()} : -1; }

  InterfacePtr<IVTRowRO> add() { return addRow(); }

  InterfacePtr<IVTRowRO> insert(const Converted<Numeric>& number) {
    // Any index outside the rows, however far, appends.
    uint32_t index = kEnded;
    if (!exact_index(number, getRowCount(), index)) index = getRowCount();
    return insertRow(index);
  }

  void erase(const ItemOrPosition<IValueTreeRow>& row) { deleteRow(rowPosition(row)); }

  void clear() { deleteRows(); }

  // The row is sought before the offset is read, and so are the columns of Find, FindRows, Total and Sort before
  // what follows them.
  void move(Arguments& args) {
    const uint32_t position = rowPosition(read_argument<ItemOrPosition<IValueTreeRow>>(args, 0));
    const Numeric offset = read_argument<Converted<Numeric>>(args, 1);
    const Numeric target = Numeric(position) + integer_part(offset);
    if (target.sign() < 0 || target.compare(Numeric(getRowCount())) >= 0) throw_bad_offset();
    moveRow(position, static_cast<int32_t>(integer_part(offset)));
  }

  Value find(Arguments& args) {
    const WString text = read_argument<Converted<WString>>(args, 1);
    // The names in the list stand as they are, untrimmed.
    const ColumnIDs ids = named_columns(*tree_, string_tokenize(text, u","));
    const bool deep = read_argument<Converted<bool>>(args, 2);
    const InterfacePtr<IVTRowRO> found = findValue(*args[0], ids, deep);
    return found ? Value(found) : Value();
  }

  InterfacePtr<IValueArray> findRowsOf(Arguments& args) {
    const auto filter = read_argument<Object<IStructureValue>>(args, 0);
    const Conditions conditions = filter_conditions(*tree_, *filter, 0);
    return findRows(conditions, read_argument<Converted<bool>>(args, 1));
  }

  Value total(Arguments& args) {
    const int32_t id = column_argument(*tree_, read_argument<ColumnArgument>(args, 0));
    return columnTotal(id, read_argument<Converted<bool>>(args, 1));
  }

  void sort(Arguments& args) {
    const halvo::Vector<VTSortParam> keys = sort_keys(*tree_, read_argument<Converted<WString>>(args, 0).value);
    const bool deep = read_argument<Converted<bool>>(args, 1);
    const auto compare = read_argument<std::optional<Object<ICompareValues>>>(args, 2);
    sortTable(keys, deep, compare ? compare->get() : nullptr);
  }

  void loadColumnOf(const Object<IValueArray>& values, const ColumnArgument& column) {
    tree_->loadColumn(parentLine_, column_argument(*tree_, column), values.get());
  }

  InterfacePtr<IValueArray> unloadColumnOf(const ColumnArgument& column) {
    return tree_->unloadColumn(parentLine_, column_argument(*tree_, column));
  }

  InterfacePtr<IVTRowRO> rowAt(const Converted<Numeric>& number) {
    uint32_t index = 0;
    if (!exact_index(number, getRowCount(), index)) throw_bad_index();
    return row(index);
  }

  Value parentValue() { return parent_ ? Value(parent_) : Value(); }

  ValueTableBase* tree_ = nullptr;
  InterfacePtr<IValueTableBaseRO> owner_;
  InterfacePtr<IValueTreeRow> parent_;
  LineIterator parentLine_;
};

constexpr Term kRowTerm{u"Row", u"Строка"};
constexpr Term kColumnTerm{u"Column", u"Колонка"};
constexpr Term kDeepTerm{u"IncludeSubordinates", u"ВключатьПодчиненные"};
constexpr Parameter kRow = required(kRowTerm, kValueTreeRowTypeId);
constexpr Parameter kColumnArgument = required(kColumnTerm, {kNumberTypeId, kStringTypeId, kValueTreeColumnTypeId});
constexpr Parameter kDeep = optional(kDeepTerm, kBooleanTypeId, false);

constinit const TypeTable ValueTreeRowCollection::kType{
    .name = {u"ValueTreeRowCollection", u"КоллекцияСтрокДереваЗначений"},
    .id = kValueTreeRowCollectionTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VALUESUBTREE",
    .properties = {{kParentTerm, kValueTreeRowTypeId, getter<&ValueTreeRowCollection::parentValue>}},
    .methods =
        {
            {{u"Count", u"Количество"}, function<&ValueTreeRowCollection::rowCount>, {}, kNumberTypeId},
            {{u"IndexOf", u"Индекс"}, function<&ValueTreeRowCollection::indexOf>, {kRow}, kNumberTypeId},
            {{u"Add", u"Добавить"}, function<&ValueTreeRowCollection::add>, {}, kValueTreeRowTypeId},
            {{u"Insert", u"Вставить"}, function<&ValueTreeRowCollection::insert>, {kIndex}, kValueTreeRowTypeId},
            {.name = {u"Delete", u"Удалить"},
             .body = procedure<&ValueTreeRowCollection::erase>,
             .params = {kRow},
             .variants = {{kRow}, {kIndex}}},
            {{u"Clear", u"Очистить"}, procedure<&ValueTreeRowCollection::clear>},
            {{u"Move", u"Сдвинуть"},
             procedure<&ValueTreeRowCollection::move>,
             {required(kRowTerm, {kNumberTypeId, kValueTreeRowTypeId}),
              required({u"Offset", u"Смещение"}, kNumberTypeId)}},
            {{u"Find", u"Найти"},
             function<&ValueTreeRowCollection::find>,
             {required(kValueTerm), optional({u"Columns", u"Колонки"}, kStringTypeId, u""), kDeep},
             kValueTreeRowTypeId},
            {{u"FindRows", u"НайтиСтроки"},
             function<&ValueTreeRowCollection::findRowsOf>,
             {required({u"FilterParameters", u"ПараметрыОтбора"}, kStructureTypeId), kDeep},
             kArrayTypeId},
            {{u"Total", u"Итог"}, function<&ValueTreeRowCollection::total>, {kColumnArgument, kDeep}, kNumberTypeId},
            {{u"Sort", u"Сортировать"},
             procedure<&ValueTreeRowCollection::sort>,
             {required({u"SortingLine", u"СтрокаСортировки"}, kStringTypeId), kDeep,
              optional({u"ObjectOfComparison", u"ОбъектСравнения"}, kCompareValuesTypeId)}},
            {{u"LoadColumn", u"ЗагрузитьКолонку"},
             procedure<&ValueTreeRowCollection::loadColumnOf>,
             {required({u"Array", u"Массив"}, kArrayTypeId), kColumnArgument}},
            {{u"UnloadColumn", u"ВыгрузитьКолонку"},
             function<&ValueTreeRowCollection::unloadColumnOf>,
             {kColumnArgument},
             kArrayTypeId},
            {{u"Get", u"Получить"}, function<&ValueTreeRowCollection::rowAt>, {kIndex}, kValueTreeRowTypeId},
        },
    .isCollection = true,
    .itemTypes = kValueTreeRowTypeId,
};

const ScriptClass<ValueTreeRowCollection> kValueTreeRowCollectionClass;

}  // namespace

InterfacePtr<IVTRowRO> make_tree_row(ValueTableBase& tree, const LineIterator& line, IType*& rowType) {
  InterfacePtr<ValueTreeRow> row = make<ValueTreeRow>(tree, line);
  // Type objects live as long as their process's classes, so the row may borrow the one that the tree remembers.
  if (rowType) {
    row->borrowIType(rowType);
  } else {
    rowType = row->getIType();
  }
  return row;
}

InterfacePtr<IValueTreeRowCollection> make_tree_level(ValueTableBase& tree, IValueTreeRow* parent) {
  return make<ValueTreeRowCollection>(tree, parent);
}

}  // namespace vorn
