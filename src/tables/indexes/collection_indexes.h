#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/collections/value_collection.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/indexes.h>
#include <vorn/tables/value_table_base.h>
#include <vorn/tables/value_table_line.h>

#include "tables/indexes/index_journal.h"
#include "tables/indexes/index_list.h"
#include "tables/indexes/index_owner_link.h"
#include "tables/indexes/shared_entries.h"
#include "tables/table_arguments.h"

namespace vorn {

/// The indexes of one value table, which a script reaches as the table's Indexes: a list of indexes and, for each
/// column, the number of key columns of the listed indexes that name it.
///
/// The table keeps its indexes in step through the upkeep operations below, and only for columns that an index uses.
/// Indexes that were read, copied or told to refill are pending: each is filled from the rows at its own first search,
/// the lines that entered since taking their places from the journal, so that reading a table and changing it cost
/// what its body and the changes hold, whatever its index list asks for. Upkeep never fails for want of memory: an
/// index that can't follow a change forgets its entries and is filled again from the rows at its next search, whose
/// failure then passes out. Used on the table's thread.
class CollectionIndexes final : public ScriptObject<CollectionIndexes, IVTIndexManager, IValueCollection,
                                                    IEnumValueSource, ForwardingContextDefExt> {
 public:
  static const TypeTable kType;

  /// A collection of no table, which adds nothing.
  CollectionIndexes();
  /// `table` outlives the collection's link to it, which it cuts with `detach`.
  explicit CollectionIndexes(ValueTableBase& table);
  ~CollectionIndexes();

  InterfacePtr<IVTIndex> add(std::span<const WString> names) override;
  void remove(uint32_t position) override;
  void clear() override;
  InterfacePtr<IVTIndex> findIndex(std::span<const int32_t> columnIDs) override;
  bool isColumnIndexed(const int32_t& columnID) override { return uses_.contains(columnID); }

  uint64_t count() override { return list_.size(); }
  Value get(uint64_t index) override;
  void createEnumerator(IEnumValue** out) override;

  /// Add is not run for a collection of no table.
  bool call(int32_t method, GenericValue* result, Arguments& args) override;

  // Upkeep, which the table runs around its changes.

  bool empty() const noexcept { return list_.empty(); }
  void addLine(const LineIterator& line);
  void removeLine(const LineIterator& line) noexcept;
  /// Every line has gone.
  void clearEntries() noexcept;
  /// Lets every index stand as filled from the rows as they are, which its next search does.
  void rebuild() noexcept;
  /// The same for the indexes that have one of these columns in their key.
  void rebuild(std::span<const int32_t> columnIDs) noexcept;
  /// When the column has gone: takes it out of every key and refills the indexes that had it. Fails only on an index
  /// whose keys disagree (IllegalStateException).
  void columnDeleted(const int32_t& columnID);
  /// Before every column and line goes: the indexes stay, without key columns.
  void dropAllColumns() noexcept;
  /// Appends a pending index over the key columns of each of the source's.
  void copyFrom(CollectionIndexes& source);

  /// The index list of docs/formats/tables.md.
  void write(ListOutStream& out) const;
  /// Replaces the indexes with a stored list of pending ones, their key columns as they were written, those that the
  /// table lacks included. The indexes replaced stay attached, as deleted ones do.
  void read(ListInStream& in);

  /// The table is going: every index leaves the collection, detached, and the collection adds nothing more.
  void detach() noexcept;

  ValueTableBase* table() const noexcept { return table_; }
  const IndexJournal& journal() const noexcept { return journal_; }
  /// Lowers the column's use count, when `index` is in the list.
  void columnReleased(IVTIndex* index, const int32_t& columnID) noexcept;

 private:
  /// The indexes of a read or a copy so far, by their key columns in the given order: alike ones are one object.
  using IndexesByColumns = std::map<ColumnIDs, CollectionIndex*, std::less<>,
                                    halvo::Allocator<std::pair<const ColumnIDs, CollectionIndex*>>>;

  /// Appends an index over these columns with these entries, and counts the columns' uses.
  CollectionIndex& append(ColumnIDs ids, SharedEntries entries);
  /// The same, or another place for an index alike that this read or copy made before.
  void appendShared(ColumnIDs ids, EntriesByColumns& entries, IndexesByColumns& made);
  void raiseUses(std::span<const int32_t> ids);
  void lowerUses(std::span<const int32_t> ids) noexcept;
  /// Runs `step` once for each set of entries that `chosen` picks, on one of the indexes that share it; entries whose
  /// step runs out of memory are filled again at their next search.
  template <class Chosen, class Step>
  void forEntries(Chosen chosen, Step step);
  /// Gives the chosen indexes fresh pending entries, shared by those of the same columns.
  void refill(const std::function<bool(const CollectionIndex&)>& chosen) noexcept;

  // The script's members.
  uint64_t indexCount() { return count(); }
  InterfacePtr<IVTIndex> addOf(const std::optional<Converted<WString>>& columns);
  void erase(const ItemOrPosition<IVTIndex>& index);

  ValueTableBase* table_ = nullptr;
  InterfacePtr<IndexOwnerLink> link_;
  IndexList list_;
  /// The number of the latest pass of forEntries().
  uint64_t passes_ = 0;
  IndexJournal journal_;
  std::map<int32_t, uint32_t, std::less<>, halvo::Allocator<std::pair<const int32_t, uint32_t>>> uses_;
};

}  // namespace vorn
