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
  // By position, as the entries fill themselves: a step of an iterator costs the size of its page.
  ValueTableVorn& lines = table()->table();
  for (uint32_t at = 0; at < lines.size(); ++at) index->addLine(lines.line(at));
}

void IndexOwnerLink::columnReleased(IVTIndex* index, const int32_t& columnID) {
  if (indexes_) indexes_->columnReleased(index, columnID);
}

const IndexJournal* IndexOwnerLink::journal() const noexcept { return indexes_ ? &indexes_->journal() : nullptr; }

ValueTableBase* IndexOwnerLink::table() const noexcept { return indexes_ ? indexes_->table() : nullptr; }

}  // namespace vorn
