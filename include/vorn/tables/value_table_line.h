#pragma once

#include <cstdint>
#include <set>
#include <span>

#include <halvo/vector.h>
#include <vorn/base/com/refcount.h>
#include <vorn/values/value.h>

namespace vorn {

class ValueTableLine;
class ValueTablePage;
class TypedValue;
class ColumnOrder;

/// Value positions, walked in ascending order.
using PositionSet = std::set<uint32_t, std::less<>, halvo::Allocator<uint32_t>>;

/// A counted handle to a line together with the top page of the list that it belongs to: the table's root page, or
/// the children page of a parent line.
///
/// It is empty (not valid), at a line, or at the end (valid, no line). Moving it goes by the line's index, so an
/// iterator whose line was erased becomes empty when it moves.
class VORN_API LineIterator {
 public:
  LineIterator() noexcept = default;

  LineIterator& operator++() { return *this + 1; }
  LineIterator operator++(int);
  LineIterator& operator--() { return *this - 1; }
  LineIterator operator--(int);

  /// Moves in place; the target must lie within the list or be its end.
  LineIterator& operator+(uint32_t n);
  /// Moves in place; stepping back from the end reaches the last line, and from the first line the end.
  LineIterator& operator-(uint32_t n);

  bool valid() const;
  /// The iterator must hold a line.
  const Value& operator[](uint32_t index) const;
  int32_t hash() const;

  ValueTableLine* line() const noexcept { return line_.get(); }
  ValueTablePage* page() const noexcept { return page_.get(); }
  bool placed() const noexcept { return placed_; }

  friend bool operator==(const LineIterator& a, const LineIterator& b) noexcept {
    return a.line_ == b.line_ && a.page_ == b.page_ && a.placed_ == b.placed_;
  }

 private:
  friend class ValueTableLine;
  friend class ValueTablePage;

  /// Placed, with a reference to each non-null argument.
  LineIterator(ValueTableLine* line, ValueTablePage* page) noexcept;

  void clear() noexcept;

  SharedPtr<ValueTableLine> line_;
  SharedPtr<ValueTablePage> page_;
  bool placed_ = false;
};

/// One row of a table or tree: its ID, its cells by value position and the page of its child lines.
///
/// Cells that a line does not hold yet are made from their column's default when they are first read or written, so
/// reading changes the line. A line that was taken out of its table reads Undefined and ignores writes.
class VORN_API ValueTableLine final : public Refcountable<ValueTableLine> {
 public:
  ValueTableLine(const ValueTableLine&) = delete;
  ValueTableLine& operator=(const ValueTableLine&) = delete;
  ~ValueTableLine();

  /// The cell at a value position, made if missing.
  const Value& getAtPos(uint32_t pos);
  /// The cell of the column at a column index; Undefined when there is none.
  const Value& getAt(uint32_t index);
  const Value& operator[](uint32_t index) { return getAt(index); }
  /// The cell of a column by its ID; Undefined for an unknown ID or a detached line.
  const Value& get(const int32_t& columnID);

  void set(const int32_t& columnID, const GenericValue& value);
  /// Converts the value into a typed column's description. `value` may be a cell of this line.
  void setAt(uint32_t index, const GenericValue& value);

  /// Made empty when missing.
  ValueTablePage* children();
  bool hasChild() const;
  /// A default iterator for a top-level line.
  LineIterator parent() const;
  uint32_t level() const;

  /// The leaf page that holds the line; null when detached.
  ValueTablePage* owner() const noexcept { return owner_; }
  /// The index in the line's list; 0xFFFFFFFF when detached.
  uint32_t index() const;
  /// The table's column count; 0 when detached.
  uint32_t size() const;

  int32_t id() const noexcept { return id_; }
  uint64_t stamp() const noexcept { return stamp_; }
  /// The number of cells that the line holds, which may be below the column count.
  uint32_t storedCount() const noexcept { return static_cast<uint32_t>(values_.size()); }

  /// The line record of docs/formats/tables.md, with the record of its children. Each line record is a level of
  /// stored nesting; too deep a tree throws ListStreamException.
  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 protected:
  ValueTablePage* root() const;
  bool valid() const;

  void eraseAt(uint32_t pos);
  void eraseAt(const PositionSet& positions);
  void cleanAt(uint32_t pos);
  void cleanAt(const PositionSet& positions);
  void filterValue(uint32_t pos, TypedValue* holder);

 private:
  friend class ValueTablePage;
  friend class LineIterator;
  friend class ValueTableDS;
  friend struct IntrusiveRefcount<ValueTableLine>;

  ValueTableLine(int32_t id, std::span<const Value> values, uint64_t stamp);
  /// The ID, the cells and the stamp; children are the copier's business.
  struct ShallowCopy {};
  ValueTableLine(const ValueTableLine& source, ShallowCopy);

  uint32_t dereferenceAt(uint32_t index) const;
  uint32_t dereference(const int32_t& columnID) const;
  uint32_t dereferencePos(uint32_t pos) const;
  IType* defaultType(uint32_t index) const;
  TypedValue* typedValue(uint32_t index) const;

  /// Makes the cells up to and including `pos`.
  void fill(uint32_t pos);
  // The line's own operations, without carrying them on into the children.
  void eraseOwn(const PositionSet& positions);
  void cleanOwn(const PositionSet& positions, ColumnOrder* order);
  void filterOwn(uint32_t pos, TypedValue* holder);

  int32_t id_;
  uint64_t stamp_;
  ValueTablePage* owner_ = nullptr;
  halvo::Vector<Value> values_;
  SharedPtr<ValueTablePage> children_;
};

}  // namespace vorn
