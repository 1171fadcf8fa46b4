#include "tables/indexes/index_owner_link.h"

#include "tables/indexes/collection_indexes.h"

namespace vorn {

WString IndexOwnerLink::columnName(const int32_t& columnID, int32_t language) {
  return attached() ? table()->IValueTableBaseRO_columnCode(columnID, language) : WString();
}

InterfacePtr<IVTRowRO> IndexOwnerLink::makeRow(const LineIterator& line) {
  return attached() ? table()->createRow(line) : nullptr;
}

void IndexOwnerLink::fill(IVTIndex* index) {
  if (!attached()) return;
  for (LineIterator line = table()->table().begin(); line.line(); ++line) index->addLine(line);
}

void IndexOwnerLink::columnReleased(IVTIndex* index, const int32_t& columnID) {
  if (indexes_) indexes_->columnReleased(index, columnID);
}

const IndexJournal* IndexOwnerLink::journal() const noexcept { return indexes_ ? &indexes_->journal() : nullptr; }

ValueTableBase* IndexOwnerLink::table() const noexcept { return indexes_ ? indexes_->table() : nullptr; }

}  // namespace vorn
