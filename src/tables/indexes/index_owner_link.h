#pragma once

#include <cstdint>

#include <vorn/base/com/implements.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/tables/indexes.h>
#include <vorn/tables/value_table_base.h>

#include "tables/indexes/index_journal.h"

namespace vorn {

class CollectionIndexes;

/// The link through which an index reaches its collection and table. The collection cuts it when it lets its indexes
/// go, so that those handed out before no longer count as attached.
class IndexOwnerLink final : public Implements<IndexOwnerLink, IVTIndexOwner> {
 public:
  explicit IndexOwnerLink(CollectionIndexes& indexes) noexcept : indexes_(&indexes) {}

  bool attached() override { return table() != nullptr; }
  WString columnName(const int32_t& columnID, int32_t language) override;
  InterfacePtr<IVTRowRO> makeRow(const LineIterator& line) override;
  void fill(IVTIndex* index) override;
  void columnReleased(IVTIndex* index, const int32_t& columnID) override;

  void cut() noexcept { indexes_ = nullptr; }

  /// Null once cut.
  const IndexJournal* journal() const noexcept;
  /// Null once cut, or when the collection has no table.
  ValueTableBase* table() const noexcept;

 private:
  CollectionIndexes* indexes_;
};

}  // namespace vorn
