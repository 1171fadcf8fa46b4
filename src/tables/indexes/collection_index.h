#pragma once

#include <cstdint>
#include <span>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/collections/value_collection.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/indexes.h>
#include <vorn/tables/value_table_base.h>

#include "tables/indexes/index_entries.h"
#include "tables/indexes/index_owner_link.h"
#include "tables/indexes/shared_entries.h"
#include "tables/table_arguments.h"

namespace vorn {

/// One index of a table: its key columns, and the entries through which it finds lines by the key's hash.
///
/// Indexes whose keys have the same columns and that were filled together share their entries, which the
/// collection keeps in step; an index that is changed by itself takes entries of its own first.
class CollectionIndex final : public ScriptValue<CollectionIndex, IVTIndex, IValueCollection, IEnumValueSource> {
 public:
  static const TypeTable kType;

  /// An index of no collection, without key columns.
  CollectionIndex();
  /// `entries` must be for the columns of this key.
  CollectionIndex(InterfacePtr<IndexOwnerLink> owner, ColumnIDs columns, SharedEntries entries);

  halvo::Vector<int32_t> keyColumns() override { return given_; }
  bool columnDeleted(const int32_t& columnID) override;
  void moveKeyColumn(uint32_t from, uint32_t to) override;
  void dropAllColumns() override;
  /// Entries not yet filled are filled first, so that the line goes after the rows and is refused if it is one.
  void addLine(const LineIterator& line) override;
  void removeLine(const LineIterator& line) noexcept override;
  /// The index stays empty until lines are added, however its entries stood.
  void clearEntries() override { replaceEntries(IndexFill::current); }
  InterfacePtr<IVTRowRO> findRow(const GenericValue& value) override;
  InterfacePtr<IValueArray> findRows(std::span<const VTFindParam> conditions) override;
  void rebuild() override;
  bool matches(std::span<const int32_t> sortedColumns) override {
    return attached() && std::ranges::equal(sortedKey(), sortedColumns);
  }

  uint64_t count() override { return given_.size(); }
  Value get(uint64_t index) override;
  void createEnumerator(IEnumValue** out) override;

  /// The key column names in the given order; empty while detached.
  bool getString(WString& out) override;

  bool attached() { return owner_ && owner_->attached(); }
  /// The table while attached, else null.
  ValueTableBase* table() { return attached() ? owner_->table() : nullptr; }
  /// The lines of the table while attached, else null.
  ValueTableVorn* engine() {
    ValueTableBase* owner = table();
    return owner ? &owner->table() : nullptr;
  }
  /// The key columns, sorted.
  std::span<const int32_t> sortedKey() const noexcept { return key_.empty() ? given_ : key_; }
  bool keyHas(const int32_t& columnID) const { return std::ranges::binary_search(sortedKey(), columnID); }
  /// Takes the column's first place out of the key; false when it is no key column.
  bool dropKeyColumn(const int32_t& columnID);
  /// Leaves the key without columns; the entries are the collection's business.
  void dropKeyColumns() noexcept {
    given_.clear();
    key_.clear();
  }

  /// The same index, for another place of the list; it shares the entries.
  InterfacePtr<CollectionIndex> twin() const;

  const SharedEntries& entries() const noexcept { return entries_; }
  void setEntries(SharedEntries entries) noexcept { entries_ = std::move(entries); }
  /// Fills entries that are left out, for all who share them.
  void refresh();

  /// The collection's last pass over its indexes that marked this one.
  uint64_t lastPass = 0;

 private:
  void replaceEntries(IndexFill fill);
  /// Keeps the sorted key apart only when the given order is another.
  void sortKey();

  InterfacePtr<IndexOwnerLink> owner_;
  ColumnIDs given_;
  /// Empty when `given_` is in order.
  ColumnIDs key_;
  SharedEntries entries_;
};

}  // namespace vorn
