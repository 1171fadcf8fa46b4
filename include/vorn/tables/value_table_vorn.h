#pragma once

#include <cstdint>
#include <unordered_map>

#include <halvo/deque.h>
#include <halvo/vector.h>
#include <vorn/tables/value_table_page.h>
#include <vorn/values/type.h>
#include <vorn/values/type_domain_pattern.h>
#include <vorn/values/typed_value.h>

namespace vorn {

class ValueTableVorn;

/// The counted handle through which lines and column holders reach a table's columns. It outlives the table, after
/// which every lookup finds nothing.
class VORN_API ColumnOrder final : public Refcountable<ColumnOrder> {
 public:
  ValueTableVorn* table() const noexcept { return table_; }
  uint32_t count() const;
  /// 0xFFFFFFFF for an unknown ID.
  uint32_t indexOf(const int32_t& columnID) const;
  /// The value position of a column index; 0xFFFFFFFF out of range.
  uint32_t positionAt(uint32_t index) const;
  /// The index of the column stored at a value position; 0xFFFFFFFF when none.
  uint32_t indexAtPosition(uint32_t pos) const;
  /// The type of a cell that a line does not hold; null when none.
  IType* defaultType(uint32_t index) const;
  /// The holder that converts values into a typed column's description; null for an untyped column.
  TypedValue* typedValue(uint32_t index) const;

 private:
  friend class ValueTableVorn;
  friend struct IntrusiveRefcount<ColumnOrder>;
  explicit ColumnOrder(ValueTableVorn* table) noexcept : table_(table) {}

  ValueTableVorn* table_;
};

/// A column of a table, by value: its ID with references to the column handle and the table. An invalid column has
/// neither.
class VORN_API ValueTableColumn {
 public:
  ValueTableColumn() = default;
  explicit ValueTableColumn(int32_t id) noexcept : id_(id) {}
  ValueTableColumn(int32_t id, ColumnOrder* order, ValueTablePage* table) noexcept
      : id_(id), order_(order), table_(table) {}

  const int32_t& id() const noexcept { return id_; }
  bool valid() const noexcept { return order_ && table_; }
  ColumnOrder* order() const noexcept { return order_.get(); }

 private:
  int32_t id_ = -1;
  SharedPtr<ColumnOrder> order_;
  SharedPtr<ValueTablePage> table_;
};

/// The engine of a table or tree: the root page of its lines, its columns, the counters of column and line IDs and
/// a change stamp.
///
/// A column has an ID that never changes, an index in the column order and a value position, its slot in every
/// line's cells. Positions are renumbered only when a column's cells are erased, so moving a column moves no cells.
/// Nothing here notifies anyone, and bad indexes and IDs are ignored or answered with −1, 0xFFFFFFFF or an invalid
/// column.
class VORN_API ValueTableVorn : public ValueTablePage {
 public:
  static constexpr uint32_t kDefaultPageSize = 2000;

  explicit ValueTableVorn(uint32_t maxPageSize = kDefaultPageSize);
  /// The lines with their IDs, the columns (descriptions shared) and the counters.
  ValueTableVorn(const ValueTableVorn& source);
  ~ValueTableVorn() override;

  uint32_t maxPageSize() override { return maxPageSize_; }
  uint64_t stamp() override { return stamp_; }
  void change() override { ++stamp_; }
  int32_t createLineID() override { return ++lastLineID_; }
  ColumnOrder* columnOrder() override { return order_.get(); }
  /// Changes whenever a column comes, goes or moves, to a value that no table has had before: what is worked out from
  /// the column order holds while the stamp stays.
  uint64_t columnsStamp() const noexcept { return columnsStamp_; }
  /// The table record of docs/formats/tables.md: columns without their descriptions, lines and counters. Reading
  /// replaces the columns and lines, leaves every column untyped, and throws ListStreamException for repeated column
  /// or line IDs and for positions that are not 0 to count − 1, leaving the table empty.
  void serialize(IOutPersistenceStorage* storage) override;
  void deserialize(IInPersistenceStorage* storage) override;

  int32_t createColumnID() { return ++lastColumnID_; }
  uint32_t getColumnCount() const noexcept { return static_cast<uint32_t>(entries_.size()); }
  const int32_t& columnID(uint32_t index) const;
  uint32_t columnIndex(const int32_t& id) const;
  ValueTableColumn columnAt(uint32_t index);
  ValueTableColumn column(const int32_t& id) { return columnAt(columnIndex(id)); }

  ValueTableColumn addColumn(const int32_t& id, const TypeDomainPattern& pattern = {}) {
    return insertColumn(getColumnCount(), id, pattern);
  }
  /// An ID of −1 takes the next free one. Inserts nothing past the end or for an ID in use. Throws TypeException
  /// when the description's default type is unknown.
  ValueTableColumn insertColumn(uint32_t index, const int32_t& id, const TypeDomainPattern& pattern = {});
  /// Converts the column's cells when the new description is typed.
  void setTypeDomainPatternAt(uint32_t index, const TypeDomainPattern& pattern);
  void setTypeDomainPattern(const int32_t& id, const TypeDomainPattern& pattern) {
    setTypeDomainPatternAt(columnIndex(id), pattern);
  }
  TypeDomain typeDomainAt(uint32_t index) const;
  /// The same for several columns by ID, converting every line once; unknown IDs are skipped. Throws TypeException
  /// for an unknown default type before anything changes.
  void setTypeDomainPatterns(std::span<const std::pair<int32_t, const TypeDomainPattern*>> patterns);

  /// Removing the only column removes every line too.
  void removeColumnAt(uint32_t index);
  void removeColumn(const int32_t& id) { removeColumnAt(columnIndex(id)); }
  void removeColumn(const ValueTableColumn& column);
  /// Removes the columns of these IDs in one pass over the lines, as one removal after another would.
  void removeColumns(std::span<const int32_t> ids);
  void moveColumnAt(uint32_t index, int32_t offset);
  void moveColumn(const int32_t& id, int32_t offset) { moveColumnAt(columnIndex(id), offset); }
  void moveColumn(const ValueTableColumn& column, int32_t offset);
  /// Removes every line and column; the counters keep their values.
  void clearColumns();
  /// Gives the column's cells in every line their default again.
  void cleanColumnAt(uint32_t index);
  void cleanColumn(const int32_t& id) { cleanColumnAt(columnIndex(id)); }
  void cleanColumn(const ValueTableColumn& column);
  void cleanColumns(std::span<const int32_t> ids);
  /// Appends untyped columns, or removes the last ones with their cells.
  void setColumnCount(uint32_t n);

 private:
  friend class ColumnOrder;

  struct ColumnEntry {
    /// The value position plus `positionBase_`.
    uint32_t shiftedPosition;
    int32_t id;
    TypedValue defaultValue;
    InterfacePtr<IType> defaultType;
    bool typed;
  };

  uint32_t indexOfColumn(const ValueTableColumn& column) const;
  /// The largest line ID under the table; throws ListStreamException when one repeats.
  int32_t checkLineIDs();
  /// Remakes both lookups from the entries.
  void rebuildIndex();
  void columnsChanged() noexcept;
  /// Brings both lookups up to date for the entries from `first` to before `last`, which moved.
  void reindexFrom(uint32_t first, uint32_t last);
  /// Erases the columns at these positions with their cells; the other columns' positions close up over them, in
  /// their order. Raises std::bad_alloc, and then changes nothing.
  void eraseColumns(const PositionSet& positions);

  // The lookups hold indexes and the entries hold positions shifted by a base, which moves instead of every one of
  // them when a column comes or goes nearer the front than the back. The arithmetic wraps.
  uint32_t positionOf(const ColumnEntry& entry) const noexcept { return entry.shiftedPosition - positionBase_; }
  uint32_t shiftedPosition(uint32_t position) const noexcept { return position + positionBase_; }
  uint32_t indexOf(uint32_t shiftedIndex) const noexcept { return shiftedIndex - indexBase_; }
  uint32_t shiftedIndex(uint32_t index) const noexcept { return index + indexBase_; }
  /// After a column came (`added`) or went at `index`: the columns on the shorter side of it take their indexes again.
  void reindexAround(uint32_t index, bool added);

  uint32_t maxPageSize_;
  int32_t lastColumnID_ = -1;
  int32_t lastLineID_ = -1;
  /// The shifted index of each column ID.
  std::unordered_map<int32_t, uint32_t, std::hash<int32_t>, std::equal_to<>,
                     halvo::Allocator<std::pair<const int32_t, uint32_t>>>
      index_;
  /// In column order; a column comes or goes at the cost of those on its shorter side.
  halvo::Deque<ColumnEntry> entries_;
  /// The shifted index of the column at each value position.
  halvo::Deque<uint32_t> byPosition_;
  uint32_t indexBase_ = 0;
  uint32_t positionBase_ = 0;
  SharedPtr<ColumnOrder> order_;
  uint64_t stamp_ = 0;
  uint64_t columnsStamp_;
};

}  // namespace vorn
