#pragma once

#include <cstdint>
#include <span>

#include <halvo/vector.h>
#include <vorn/base/com/refcount.h>
#include <vorn/tables/line_queries.h>
#include <vorn/tables/value_table_line.h>

namespace vorn {

class ColumnOrder;

/// An ordered list of lines kept in a tree of pages, so that lines are inserted, erased and found by index without
/// moving large arrays. A page is a leaf of up to `maxPageSize()` lines, an inner page of up to that many sub-pages
/// with the size of its subtree, or empty.
///
/// Every list is such a tree: the table engine is the root of the table's rows, and each tree row's children are a
/// page of their own, with no owner, whose parent line is the row. A page decides nothing about IDs, columns or change
/// stamps: it asks the root of its tree through the virtual hooks.
///
/// Line indexes count from the start of this page's list. Walks over the lines of a tree of any depth keep a stack
/// of their own.
class VORN_API ValueTablePage : public Refcountable<ValueTablePage> {
 public:
  ValueTablePage(const ValueTablePage&) = delete;
  ValueTablePage& operator=(const ValueTablePage&) = delete;
  virtual ~ValueTablePage();

  /// The lines per leaf and the sub-pages per inner page; 2000 for a page without an owner.
  virtual uint32_t maxPageSize();
  /// The table's change stamp; 0 for a page without an owner.
  virtual uint64_t stamp();
  /// Tells the table that lines were erased.
  virtual void change();
  /// A children page draws its IDs from the table of its parent line; −1 with neither owner nor parent.
  virtual int32_t createLineID();
  /// The table's columns; null without a table.
  virtual ColumnOrder* columnOrder();

  /// The page record of docs/formats/tables.md: every line under the page, in order. Reading first clears the page;
  /// lines read before an error stay.
  virtual void serialize(IOutPersistenceStorage* storage);
  virtual void deserialize(IInPersistenceStorage* storage);

  uint32_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  uint32_t columnCount();

  /// A new line with a new ID and these cells, appended.
  LineIterator add(std::span<const Value> values = {});
  /// Likewise, before the line at `i`; appended when `i` is not below the size.
  LineIterator insert(uint32_t i, std::span<const Value> values = {});
  /// Moves the line at `i` to `i + offset`; a default iterator when that lies outside 0 to size.
  LineIterator move(uint32_t i, int32_t offset);
  /// `i` must be below the size.
  LineIterator line(uint32_t i);
  ValueTableLine* lineAt(uint32_t i);
  LineIterator begin();
  LineIterator end();

  /// Ignores an index past the end.
  void erase(uint32_t i);
  /// Erases from the end, or appends lines with new IDs and no cells.
  void resize(uint32_t n);
  /// A leaf drops its lines; an inner page is left as it is.
  void clearLines();
  /// Drops every line and sub-page.
  void clear();

  /// Sorts by column keys, skipping unknown columns; with a comparer, by its order of the cells. Equal lines keep no
  /// defined order. With `recursive`, every children list is sorted too. An error of the comparer passes out, with
  /// the lines in a partly sorted order.
  void sort(std::span<const VTSortParam> keys, bool recursive, ICompareValues* comparer = nullptr);
  void sort(VTSortPredicatBase* predicate, bool recursive);

  /// The first line, depth first with `recursive`, whose cell in one of the columns (all when none are given) equals
  /// `value`. The end when none does; an invalid iterator for an unknown column. Searching minds case and type.
  LineIterator find(const GenericValue& value, std::span<const int32_t> columns, bool recursive);
  /// Every line that meets all conditions.
  halvo::Vector<LineIterator> find(std::span<const VTFindParam> conditions, bool recursive);

  /// The sum of a column's numbers: 0 for an unknown column, Undefined for a column whose types exclude Number.
  Value total(const int32_t& columnID, bool recursive);
  /// Folds the lines that agree in the group columns into the first of them, which sums the total columns.
  void groupBy(std::span<const int32_t> groupColumns, std::span<const int32_t> totalColumns);

  /// The index of one of this leaf's lines, counted from the top page; 0xFFFFFFFF if it is not here.
  uint32_t index(const ValueTableLine* line) const;

  /// The page whose owners lead to this one; this page if it has none.
  ValueTablePage* lineRoot();
  ValueTableLine* parentLine() const noexcept { return parentLine_; }
  ValueTablePage* pageOwner() const noexcept { return owner_; }
  /// The sub-pages of an inner page, and the lines of a leaf.
  uint32_t pagesCount() const noexcept { return static_cast<uint32_t>(pages_.size()); }
  uint32_t linesCount() const noexcept { return static_cast<uint32_t>(lines_.size()); }
  ValueTablePage* subPage(uint32_t i) const { return pages_[i].get(); }

 protected:
  using LinePtr = SharedPtr<ValueTableLine>;
  using PagePtr = SharedPtr<ValueTablePage>;

  ValueTablePage() noexcept = default;
  explicit ValueTablePage(ValueTablePage* owner) noexcept : owner_(owner) {}
  /// A children page.
  explicit ValueTablePage(ValueTableLine* parent) noexcept : parentLine_(parent) {}

  bool lines() const noexcept { return !lines_.empty(); }
  bool pages() const noexcept { return !pages_.empty(); }

  ValueTableLine* add(ValueTableLine* line);
  ValueTableLine* insert(uint32_t i, ValueTableLine* line);
  LineIterator add(const int32_t& id, std::span<const Value> values);
  LineIterator insert(uint32_t i, const int32_t& id, std::span<const Value> values);

  /// The leaf and the offset in it of the line at `i`; null past the last line.
  ValueTablePage* lineRef(uint32_t i, uint32_t& offset);

  /// Appends a copy of every line of `source`, with its ID, cells, stamp and children.
  void copyFrom(const ValueTablePage& source);

  void initParent(ValueTableLine* parent);
  void resetParent();

  void eraseValueAt(uint32_t pos);
  void eraseValueAt(const PositionSet& positions);
  void cleanValueAt(uint32_t pos);
  void cleanValueAt(const PositionSet& positions);
  void filterValue(uint32_t pos, TypedValue* holder);
  /// Converts every held cell in one pass, each through the holder of its position; null holders convert nothing.
  void filterValues(std::span<TypedValue* const> holders);

  LineIterator lineParent(const ValueTableLine* line);
  uint32_t startIndex(const ValueTablePage* child) const;
  bool valid(const ValueTablePage* child);
  bool valid(const ValueTableLine* line);

  /// Set by the table engine, which answers the hooks for its whole tree.
  bool engine_ = false;

  /// Calls `visit(line)` for every line under this page, in order, and, when `deep`, for every line under their
  /// children too, one list after another.
  template <class Visit>
  void forEachLine(bool deep, Visit&& visit);
  /// This list and, when `deep`, every children list under it.
  halvo::Vector<ValueTablePage*> listsBelow(bool deep);
  /// The lines of this list in order.
  halvo::Vector<LinePtr> lineRefs();
  /// The leaves of this list in order.
  halvo::Vector<ValueTablePage*> leaves();
  /// Puts the lines back in these leaves, as many in each as it holds, in this order.
  static void writeBack(std::span<ValueTablePage* const> leaves, std::span<LinePtr> lines) noexcept;
  /// Sorts this list by `less(i, j)` over the indexes of `lines`, its lines in order.
  template <class Less>
  void sortList(std::span<LinePtr> lines, Less&& less);
  template <class VisitLeaf>
  void forEachLeaf(VisitLeaf&& visit);

 private:
  friend class ValueTableLine;
  friend class LineIterator;

  /// The first page above this one, through owners and parent lines, that is a table engine.
  ValueTablePage* engineAbove();
  /// Asks the memory for what a walk of `lines` in order reads some lines after `at`: each line, then its cells at
  /// `positions`, then their values, each once the step before has brought what it points to.
  static void fetchAhead(std::span<ValueTableLine* const> lines, uint32_t at,
                         std::span<const uint32_t> positions) noexcept;

  void place(ValueTableLine* line);
  void takeLines(ValueTablePage& leaf, uint32_t from, uint32_t to);
  void adoptPages(halvo::Vector<PagePtr> pages);
  PagePtr newSubPage();
  void pushLevelDown(bool newPageFirst);
  ValueTablePage* splitLeaf(uint32_t& k);
  uint32_t positionOf(const ValueTablePage* child) const;
  void dropLines() noexcept;
  void dropPages() noexcept;
  /// Erases the last `count` lines, leaf by leaf.
  void eraseTail(uint32_t count);
  /// Takes the pages that became empty, from `page` up to this one, out of their owners.
  void dropEmptyUpTo(ValueTablePage* page) noexcept;

  ValueTablePage* owner_ = nullptr;
  ValueTableLine* parentLine_ = nullptr;
  halvo::Vector<PagePtr> pages_;
  halvo::Vector<LinePtr> lines_;
  uint32_t size_ = 0;
  /// Takes a line out of this page's tree.
  static void detach(ValueTableLine& line) noexcept;

  /// The engine that answered last, while no line with children has been detached since.
  ValueTablePage* engineCache_ = nullptr;
  uint64_t engineEpoch_ = 0;
  /// Counts the changes of the lines under the page, so that a lookup by index can start in the leaf that the last
  /// one found while nothing changed.
  uint64_t shape_ = 0;
  uint64_t hintShape_ = ~uint64_t{0};
  ValueTablePage* hintLeaf_ = nullptr;
  uint32_t hintStart_ = 0;
  /// The next of the children pages that wait to be destroyed, so that destroying a deep tree does not nest.
  PagePtr nextDoomed_;
};

}  // namespace vorn
