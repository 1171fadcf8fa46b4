#pragma once

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include <vorn/collections/array.h>
#include <vorn/collections/structure.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_table_base.h>
#include <vorn/tables/value_tree.h>

#include "tables/table_arguments.h"

// The fourteen script methods of a collection of rows, Count to Get, written once for a table and for each level of a
// tree.

namespace vorn {

/// What sets the rows of a tree's level apart from a table's rows in the methods below; in all else they agree.
struct RowRules {
  /// The types that the descriptions give the rows and the columns.
  GUID rowType;
  GUID columnType;
  /// Only a tree's rows count as rows: IndexOf refuses any other object, and Delete and Move read it as an index.
  bool treeRowsOnly;
  /// Find, FindRows, Total and Sort take one more argument, IncludeSubordinates, which takes in every row below the
  /// level's own.
  bool includesSubordinates;
  /// The names in Find's column list and the pieces of a sort text lose the white space at their ends. Otherwise
  /// they stand as written. Either way only U+0020 parts the words of a sort key, so a tab is part of a word.
  bool trimsNames;
  /// Move and Sort read all their arguments before they check the position or parse the keys. Otherwise each
  /// argument is checked before the next one is read.
  bool readsArgumentsFirst;
  /// Move's target is the exact sum of position and offset. Otherwise it is the sum of their integer parts.
  bool exactOffsets;
};

inline constexpr RowRules kTableRowRules{.rowType = kValueTableRowTypeId,
                                         .columnType = kValueTableColumnTypeId,
                                         .treeRowsOnly = false,
                                         .includesSubordinates = false,
                                         .trimsNames = true,
                                         .readsArgumentsFirst = true,
                                         .exactOffsets = true};

inline constexpr RowRules kTreeLevelRowRules{.rowType = kValueTreeRowTypeId,
                                             .columnType = kValueTreeColumnTypeId,
                                             .treeRowsOnly = true,
                                             .includesSubordinates = true,
                                             .trimsNames = false,
                                             .readsArgumentsFirst = false,
                                             .exactOffsets = false};

/// The rows of one level, under `parent` (the top level for an empty iterator), of a table or tree's data source, as
/// the script methods reach them. Argument errors are raised before anything changes.
class RowCollection {
 public:
  RowCollection(ValueTableBase& engine, const LineIterator& parent, const RowRules& rules) noexcept
      : engine_(engine), parent_(parent), rules_(rules) {}

  uint32_t count();
  int64_t indexOf(Arguments& args);
  InterfacePtr<IVTRowRO> add();
  /// Any index outside the rows, however far, appends.
  InterfacePtr<IVTRowRO> insert(Arguments& args);
  void erase(Arguments& args);
  void clear();
  void move(Arguments& args);
  InterfacePtr<IVTRowRO> find(Arguments& args);
  InterfacePtr<IValueArray> findRows(Arguments& args);
  Value total(Arguments& args);
  void sort(Arguments& args);
  void loadColumn(Arguments& args);
  InterfacePtr<IValueArray> unloadColumn(Arguments& args);
  InterfacePtr<IVTRowRO> get(Arguments& args);

 private:
  /// Argument 0 as a row, as these rules take rows, or else as a number.
  ItemOrPosition<IVTRow> rowOrNumber(const Arguments& args) const;
  /// Whether a row is one of this level's.
  bool holds(IVTRow& row) const;
  /// The position of the row of this level, or the number, in argument 0.
  Numeric rowOrPosition(const Arguments& args) const;
  /// The IncludeSubordinates argument at `index`, where the rules take one.
  bool subordinates(const Arguments& args, size_t index) const;
  ColumnIDs columnList(std::u16string_view text) const;
  halvo::Vector<VTSortParam> sortKeys(std::u16string_view text) const;

  ValueTableBase& engine_;
  LineIterator parent_;
  const RowRules& rules_;
};

/// Calls `Body` on the rows of `level`, which has `RowCollection rows()`.
template <class Level, auto Body>
decltype(auto) on_rows(Level& level, Arguments& args) {
  RowCollection rows = level.rows();
  if constexpr (std::is_invocable_v<decltype(Body), RowCollection&, Arguments&>) {
    return (rows.*Body)(args);
  } else {
    return (rows.*Body)();
  }
}

inline constexpr Term kRowTerm{u"Row", u"Строка"};
inline constexpr Term kIndexTerm{u"Index", u"Индекс"};
inline constexpr Term kValueTerm{u"Value", u"Значение"};
inline constexpr Term kColumnsTerm{u"Columns", u"Колонки"};
inline constexpr Term kColumnTerm{u"Column", u"Колонка"};
inline constexpr Parameter kIndexParameter = required(kIndexTerm, kNumberTypeId);

namespace detail {

// The parameters that differ with IncludeSubordinates.
inline constexpr Parameter kSubordinates =
    optional({u"IncludeSubordinates", u"ВключатьПодчиненные"}, kBooleanTypeId, false);
inline constexpr Parameter kFilterParameter = required({u"FilterParameters", u"ПараметрыОтбора"}, kStructureTypeId);
inline constexpr Parameter kComparison = optional({u"ObjectOfComparison", u"ОбъектСравнения"}, kCompareValuesTypeId);
inline constexpr Parameters kTableFind = {required(kValueTerm), optional(kColumnsTerm, kStringTypeId, u"")};
inline constexpr Parameters kLevelFind = {required(kValueTerm), optional(kColumnsTerm, kStringTypeId, u""),
                                          kSubordinates};
inline constexpr Parameters kTableFindRows = {kFilterParameter};
inline constexpr Parameters kLevelFindRows = {kFilterParameter, kSubordinates};
inline constexpr Parameters kTableTotal = {required(kColumnTerm, kStringTypeId)};
inline constexpr Parameters kLevelTotal = {
    required(kColumnTerm, {kNumberTypeId, kStringTypeId, kValueTreeColumnTypeId}), kSubordinates};
inline constexpr Parameters kTableSort = {required(kColumnsTerm, kStringTypeId), kComparison};
inline constexpr Parameters kLevelSort = {required({u"SortingLine", u"СтрокаСортировки"}, kStringTypeId), kSubordinates,
                                          kComparison};

}  // namespace detail

/// The type-table rows of the fourteen methods, numbered 0 to 13, for `Level` under `kRules`.
template <class Level, const RowRules& kRules>
struct RowMethods {
  template <auto Body>
  static constexpr MethodBody kFunction = function<&on_rows<Level, Body>>;
  template <auto Body>
  static constexpr MethodBody kProcedure = procedure<&on_rows<Level, Body>>;

  static constexpr bool kDeep = kRules.includesSubordinates;
  static constexpr Parameter kRow = required(kRowTerm, kRules.rowType);
  static constexpr Parameter kColumn = required(kColumnTerm, {kNumberTypeId, kStringTypeId, kRules.columnType});

  static constexpr Method kCount{{u"Count", u"Количество"}, kFunction<&RowCollection::count>, {}, kNumberTypeId};
  static constexpr Method kIndexOf{{u"IndexOf", u"Индекс"}, kFunction<&RowCollection::indexOf>, {kRow}, kNumberTypeId};
  static constexpr Method kAdd{{u"Add", u"Добавить"}, kFunction<&RowCollection::add>, {}, kRules.rowType};
  static constexpr Method kInsert{
      {u"Insert", u"Вставить"}, kFunction<&RowCollection::insert>, {kIndexParameter}, kRules.rowType};
  static constexpr Method kDelete{.name = {u"Delete", u"Удалить"},
                                  .body = kProcedure<&RowCollection::erase>,
                                  .params = {kRow},
                                  .variants = {{kRow}, {kIndexParameter}}};
  static constexpr Method kClear{{u"Clear", u"Очистить"}, kProcedure<&RowCollection::clear>};
  static constexpr Method kMove{
      {u"Move", u"Сдвинуть"},
      kProcedure<&RowCollection::move>,
      {required(kRowTerm, {kNumberTypeId, kRules.rowType}), required({u"Offset", u"Смещение"}, kNumberTypeId)}};
  static constexpr Method kFind{{u"Find", u"Найти"},
                                kFunction<&RowCollection::find>,
                                kDeep ? detail::kLevelFind : detail::kTableFind,
                                kRules.rowType};
  static constexpr Method kFindRows{{u"FindRows", u"НайтиСтроки"},
                                    kFunction<&RowCollection::findRows>,
                                    kDeep ? detail::kLevelFindRows : detail::kTableFindRows,
                                    kArrayTypeId};
  static constexpr Method kTotal{{u"Total", u"Итог"},
                                 kFunction<&RowCollection::total>,
                                 kDeep ? detail::kLevelTotal : detail::kTableTotal,
                                 kNumberTypeId};
  static constexpr Method kSort{
      {u"Sort", u"Сортировать"}, kProcedure<&RowCollection::sort>, kDeep ? detail::kLevelSort : detail::kTableSort};
  static constexpr Method kLoadColumn{{u"LoadColumn", u"ЗагрузитьКолонку"},
                                      kProcedure<&RowCollection::loadColumn>,
                                      {required({u"Array", u"Массив"}, kArrayTypeId), kColumn}};
  static constexpr Method kUnloadColumn{
      {u"UnloadColumn", u"ВыгрузитьКолонку"}, kFunction<&RowCollection::unloadColumn>, {kColumn}, kArrayTypeId};
  static constexpr Method kGet{
      {u"Get", u"Получить"}, kFunction<&RowCollection::get>, {kIndexParameter}, kRules.rowType};
};

}  // namespace vorn
