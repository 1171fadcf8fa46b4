#include <algorithm>
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/tables/value_table_ds.h>

namespace vorn {

namespace {

const Value kUndefined;

}  // namespace

/// Stands for one line. It keeps the line and its table alive; its owner is not counted and lets it go first.
class ValueTableDS::Bookmark final : public Implements<Bookmark, IOxBookmark, IOxBookmarkLine, IOxBookmarkRow> {
 public:
  Bookmark(ValueTableDS& owner, const LineIterator& line) : owner_(&owner), line_(line) {}

  const LineIterator* lineIterator() override { return &line_; }

  InterfacePtr<IVTRowRO> row() override {
    if (!owner_ || !namesLine(line_)) return {};
    return owner_->createRow(line_);
  }

  void finalRelease() noexcept {
    if (!owner_ || !line_.line()) return;
    // The entry of the line's ID may by now be another bookmark's.
    const auto entry = owner_->bookmarks_.find(line_.line()->id());
    if (entry != owner_->bookmarks_.end() && entry->second == this) owner_->bookmarks_.erase(entry);
  }

  void detach() noexcept {
    owner_ = nullptr;
    line_ = LineIterator();
  }

  bool ownedBy(const ValueTableDS* owner) const noexcept { return owner_ == owner; }

 private:
  ValueTableDS* owner_;
  LineIterator line_;
};

bool ValueTableDS::namesLine(const LineIterator& line) {
  return line.placed() && line.page() && line.line() && line.line()->valid();
}

ValueTableDS::ValueTableDS() : table_(new ValueTableVorn(ValueTableVorn::kDefaultPageSize)) {}

ValueTableDS::ValueTableDS(const ValueTableDS& source) : table_(new ValueTableVorn(*source.table_)) {}

ValueTableDS& ValueTableDS::operator=(const ValueTableDS& source) {
  if (this == &source) return *this;
  detachAll();
  lockCount_ = source.lockCount_;
  table_ = source.table_;
  lastBookmark_ = source.lastBookmark_;
  newLines_ = source.newLines_;
  return *this;
}

ValueTableDS::~ValueTableDS() {
  removeBookmarks(LineIterator());
  newLines_.clear();
}

void ValueTableDS::notifyAddLineIfNecessary(const LineIterator* line) {
  if (notifyNecessary()) notifyAddLine(getBookmark(*line).get());
}

void ValueTableDS::notifyDeleteLineIfNecessary(const LineIterator* line) {
  if (notifyNecessary()) notifyDeleteLine(getBookmark(*line).get());
}

void ValueTableDS::notifyChangeLineIfNecessary(const LineIterator* line) {
  if (notifyNecessary()) notifyChangeLine(getBookmark(*line).get());
}

void ValueTableDS::notifyChangeCellIfNecessary(const LineIterator* line, int32_t columnID) {
  if (notifyNecessary()) notifyChangeCell(getBookmark(*line).get(), columnID);
}

InterfacePtr<IOxBookmark> ValueTableDS::getBookmark(const LineIterator& line) {
  const int32_t id = line.line() ? line.line()->id() : -1;
  InterfacePtr<IOxBookmark> bookmark;
  if (const auto found = bookmarks_.find(id); found != bookmarks_.end()) {
    bookmark = found->second;
  } else {
    InterfacePtr<Bookmark> made = make<Bookmark>(*this, line);
    bookmarks_.emplace(id, made.get());
    bookmark = made;
  }
  lastBookmark_ = bookmark;
  return bookmark;
}

bool ValueTableDS::getKey(IOxBookmark* bookmark, LineIterator& line) const {
  const auto key = query<IOxBookmarkLine>(bookmark);
  if (!key) return false;
  const LineIterator& held = *key->lineIterator();
  if (!namesLine(held)) return false;
  const auto found = bookmarks_.find(held.line()->id());
  // Only the object that this data source handed out is its own: another table's lines may have the same IDs.
  if (found == bookmarks_.end() || static_cast<IOxBookmarkLine*>(found->second) != key.get()) return false;
  line = held;
  return true;
}

void ValueTableDS::releaseBookmark(const LineIterator& line) noexcept {
  if (line.line()) bookmarks_.erase(line.line()->id());
}

void ValueTableDS::detachAll() noexcept {
  for (const auto& [id, bookmark] : bookmarks_) bookmark->detach();
  bookmarks_.clear();
}

void ValueTableDS::removeBookmarks(const LineIterator& parent) noexcept {
  lastBookmark_.reset();
  if (!parent.page() && !parent.line()) {
    detachAll();
    return;
  }
  for (auto entry = bookmarks_.begin(); entry != bookmarks_.end();) {
    const LineIterator& line = *entry->second->lineIterator();
    if (line.line() && line.line()->parent() == parent) {
      entry->second->detach();
      entry = bookmarks_.erase(entry);
    } else {
      ++entry;
    }
  }
}

ValueTablePage* ValueTableDS::getPage(const LineIterator& parent) const {
  if (!namesLine(parent)) return table_.get();
  return parent.line()->children();
}

uint32_t ValueTableDS::baseGetRowCount(const LineIterator& parent) { return getPage(parent)->size(); }

InterfacePtr<IVTRowRO> ValueTableDS::baseRow(const LineIterator& parent, uint32_t index) {
  LineIterator line;
  return baseRowLine(parent, index, line) ? createRow(line) : nullptr;
}

bool ValueTableDS::baseRowLine(const LineIterator& parent, uint32_t index, LineIterator& line) {
  ValueTablePage* page = getPage(parent);
  if (index >= page->size()) return false;
  LineIterator found = page->line(index);
  if (!found.line()->valid()) return false;
  line = std::move(found);
  return true;
}

const Value& ValueTableDS::baseGetValue(const LineIterator& parent, uint32_t row, const int32_t& columnID) {
  const uint32_t index = table_->columnIndex(columnID);
  return index == 0xFFFFFFFF ? kUndefined : baseGetValueAt(parent, row, index);
}

const Value& ValueTableDS::baseGetValue(const LineIterator& line, const int32_t& columnID) {
  const uint32_t index = table_->columnIndex(columnID);
  return index == 0xFFFFFFFF ? kUndefined : baseGetValueAt(line, index);
}

const Value& ValueTableDS::baseGetValueAt(const LineIterator& parent, uint32_t row, uint32_t index) {
  ValueTablePage* page = getPage(parent);
  if (index >= table_->getColumnCount() || row >= page->size()) return kUndefined;
  ValueTableLine* line = page->lineAt(row);
  if (!line->valid()) return kUndefined;
  const uint32_t pos = line->dereferenceAt(index);
  return pos == 0xFFFFFFFF ? kUndefined : line->getAtPos(pos);
}

const Value& ValueTableDS::baseGetValueAt(const LineIterator& line, uint32_t index) {
  ValueTableLine* held = line.line();
  if (!held || index >= table_->getColumnCount()) return kUndefined;
  const uint32_t pos = held->dereferenceAt(index);
  return pos == 0xFFFFFFFF ? kUndefined : held->getAtPos(pos);
}

InterfacePtr<IOxBookmark> ValueTableDS::baseRowBookmarkAt(const LineIterator& parent, uint32_t index) {
  ValueTablePage* page = getPage(parent);
  if (index >= page->size()) return {};
  return getBookmark(page->line(index));
}

InterfacePtr<IVTRowRO> ValueTableDS::baseFindValue(const LineIterator& parent, const GenericValue& value,
                                                   std::span<const int32_t> columns, bool includeChildren) {
  const LineIterator found = getPage(parent)->find(value, columns, includeChildren);
  if (!found.line()) return {};
  return createRow(found);
}

InterfacePtr<IValueArray> ValueTableDS::baseFindRows(const LineIterator& parent, std::span<const VTFindParam> filter,
                                                     bool includeChildren) {
  const halvo::Vector<LineIterator> found = getPage(parent)->find(filter, includeChildren);
  InterfacePtr<IValueArray> rows = create_value_array();
  if (!rows) return {};
  rows->resize(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    if (const auto row = query<IValue>(createRow(found[i]))) rows->set(i, Value(row.get()));
  }
  return rows;
}

InterfacePtr<IValueArray> ValueTableDS::unloadColumn(const LineIterator& parent, const int32_t& columnID) {
  const uint32_t index = table_->columnIndex(columnID);
  if (index == 0xFFFFFFFF) return {};
  InterfacePtr<IValueArray> cells = create_value_array();
  if (!cells) return {};
  ValueTablePage* page = getPage(parent);
  cells->resize(page->size());
  uint32_t i = 0;
  for (LineIterator line = page->begin(); line.line(); ++line, ++i) {
    const uint32_t pos = line.line()->dereferenceAt(index);
    if (pos != 0xFFFFFFFF) cells->set(i, line.line()->getAtPos(pos));
  }
  return cells;
}

void ValueTableDS::loadColumn(const LineIterator& parent, const int32_t& columnID, IValueArray* values) {
  const uint32_t index = table_->columnIndex(columnID);
  if (index == 0xFFFFFFFF) return;
  changeWholesale([&] {
    ValueTablePage* page = getPage(parent);
    const uint64_t count = values ? std::min<uint64_t>(values->count(), page->size()) : 0;
    LineIterator line = page->begin();
    for (uint64_t i = 0; i < count; ++i, ++line) line.line()->setAt(index, values->get(i));
  });
}

Value ValueTableDS::baseColumnTotal(const LineIterator& parent, const int32_t& columnID, bool includeChildren) {
  return getPage(parent)->total(columnID, includeChildren);
}

void ValueTableDS::baseSetRowCount(const LineIterator& parent, uint32_t count) {
  if (count == 0) return baseDeleteRows(parent);
  removeBookmarks(parent);
  getPage(parent)->resize(count);
  notifyChangeAll();
}

InterfacePtr<IVTRowRO> ValueTableDS::baseAddRow(const LineIterator& parent) {
  return baseInsertRow(parent, getPage(parent)->size());
}

InterfacePtr<IVTRowRO> ValueTableDS::baseInsertRow(const LineIterator& parent, uint32_t index) {
  return insertTableRow(parent, index);
}

void ValueTableDS::baseDeleteRow(const LineIterator& line) { deleteTableRow(line); }

void ValueTableDS::baseDeleteRowAt(const LineIterator& parent, uint32_t index) {
  ValueTablePage* page = getPage(parent);
  if (index < page->size()) deleteTableRowAt(*page, index, page->line(index));
}

void ValueTableDS::baseDeleteRows(const LineIterator& parent) {
  removeBookmarks(parent);
  getPage(parent)->clear();
  notifyChangeAll();
}

void ValueTableDS::baseMoveRow(const LineIterator& parent, uint32_t index, int32_t offset) {
  ValueTablePage* page = getPage(parent);
  if (index >= page->size() || offset == 0) return;
  page->move(index, offset);
  notifyChangeAll();
}

bool ValueTableDS::baseSetValue(const LineIterator& line, const int32_t& columnID, const GenericValue& value) {
  if (columnID == -1 || !line.line()) return false;
  line.line()->set(columnID, value);
  notifyChangeCellIfNecessary(&line, columnID);
  return true;
}

bool ValueTableDS::baseSetValueAt(const LineIterator& line, uint32_t index, const GenericValue& value) {
  if (index == 0xFFFFFFFF || !line.line()) return false;
  line.line()->setAt(index, value);
  notifyChangeCellIfNecessary(&line, index < table_->getColumnCount() ? table_->columnID(index) : -1);
  return true;
}

void ValueTableDS::baseLoadFrom(const LineIterator& parent, IValueTableBaseRO* source, VTLoadTypes type) {
  if (type != kVTLoadValues || !source) return;
  changeWholesale([&] {
    // Deleting the rows first would empty a source that is this table, or a level of this tree.
    if (readsOwnTable(*source)) return loadCopy(parent, *source);
    baseDeleteRows(parent);
    const uint32_t count = source->getRowCount();
    for (uint32_t i = 0; i < count; ++i) {
      const auto row = query<IVTRow>(baseAddRow(parent));
      const InterfacePtr<IVTRowRO> from = source->row(i);
      if (row && from) row->copyValues(from.get());
    }
  });
}

bool ValueTableDS::readsOwnTable(IValueTableBaseRO& source) const {
  if (source.getRowCount() == 0) return false;
  const auto row = query<IVTRowIterator>(source.row(0));
  const LineIterator* line = row ? row->lineIterator() : nullptr;
  ValueTablePage* leaf = line && line->line() ? line->line()->owner() : nullptr;
  return leaf && leaf->columnOrder() == table_->columnOrder();
}

void ValueTableDS::loadCopy(const LineIterator& parent, IValueTableBaseRO& source) {
  const uint32_t count = source.getRowCount();
  const uint32_t width = source.columnCount();
  halvo::Vector<Value> cells;
  cells.reserve(static_cast<size_t>(count) * width);
  for (uint32_t i = 0; i < count; ++i) {
    for (uint32_t column = 0; column < width; ++column) cells.push_back(source.getValueAt(i, column));
  }
  baseDeleteRows(parent);
  for (uint32_t i = 0; i < count; ++i) {
    const auto row = query<IVTRow>(baseAddRow(parent));
    for (uint32_t column = 0; row && column < width && column < row->columnCount(); ++column) {
      row->setValueAt(column, cells[static_cast<size_t>(i) * width + column]);
    }
  }
}

void ValueTableDS::baseSortTable(const LineIterator& parent, std::span<const VTSortParam> keys, bool includeChildren,
                                 ICompareValues* compare) {
  changeWholesale([&] { getPage(parent)->sort(keys, includeChildren, compare); });
}

InterfacePtr<IVTRowRO> ValueTableDS::insertTableRow(const LineIterator& parent, uint32_t index) {
  ValueTablePage* page = getPage(parent);
  const LineIterator line = page->insert(std::min(index, page->size()));
  if (notifyNecessary()) notifyAddLine(getBookmark(line).get());
  return createRow(line);
}

void ValueTableDS::deleteTableRowAt(ValueTablePage& page, uint32_t index, const LineIterator& line) {
  const int32_t id = line.line()->id();
  newLines_.erase(id);
  const bool hadChildren = line.line()->hasChild();
  page.erase(index);
  if (hadChildren) {
    notifyChangeAll();
  } else {
    notifyDeleteLineIfNecessary(&line);
  }
  if (const auto found = bookmarks_.find(id); found != bookmarks_.end()) {
    found->second->detach();
    bookmarks_.erase(found);
  }
  lastBookmark_.reset();
}

void ValueTableDS::deleteTableRow(const LineIterator& line) {
  if (!namesLine(line)) return;
  const LineIterator parent = line.line()->parent();
  ValueTablePage* page = parent.line() && parent.line()->valid() ? parent.line()->children() : table_.get();
  deleteTableRowAt(*page, line.line()->index(), line);
}

bool ValueTableDS::parentOf(IOxBookmark* parent, LineIterator& line) const {
  const auto key = query<IOxBookmarkLine>(parent);
  if (!key || !namesLine(*key->lineIterator())) return true;
  return getKey(parent, line);
}

bool ValueTableDS::IOxDataSource_getLineInfo(IOxBookmark* line, IOxDataSource::LineInfo& info) {
  LineIterator key;
  if (!getKey(line, key)) return false;
  info.level = key.line()->level();
  info.hasChildren = key.line()->hasChild();
  info.bookmark = line;
  return true;
}

bool ValueTableDS::IOxDataSource_getCellValue(IOxBookmark* line, int32_t columnID, GenericValue& value) {
  LineIterator key;
  const uint32_t index = table_->columnIndex(columnID);
  if (index == 0xFFFFFFFF || !getKey(line, key)) return false;
  value.assign(baseGetValueAt(key, index));
  return true;
}

InterfacePtr<IOxBookmark> ValueTableDS::IOxDataSource_getLinkedBookmark(IOxBookmark* line,
                                                                        IOxDataSource::LinkType link) {
  if (!line) {
    if (table_->empty()) return {};
    if (link == IOxDataSource::kFirstChild) return getBookmark(table_->line(0));
    if (link == IOxDataSource::kLastChild) return getBookmark(table_->line(table_->size() - 1));
    return {};
  }
  LineIterator key;
  if (!getKey(line, key)) return {};
  ValueTableLine* here = key.line();
  ValueTablePage* level = here->owner()->lineRoot();
  const uint32_t index = here->index();
  switch (link) {
    case IOxDataSource::kParent: {
      const LineIterator parent = here->parent();
      if (!parent.line() || !parent.line()->valid()) return {};
      return getBookmark(parent);
    }
    case IOxDataSource::kFirstChild:
    case IOxDataSource::kLastChild: {
      if (!here->hasChild()) return {};
      ValueTablePage* children = here->children();
      return getBookmark(children->line(link == IOxDataSource::kFirstChild ? 0 : children->size() - 1));
    }
    case IOxDataSource::kPrevious:
      if (index == 0) return {};
      return getBookmark(level->line(index - 1));
    case IOxDataSource::kNext:
      if (index + 1 >= level->size()) return {};
      return getBookmark(level->line(index + 1));
    case IOxDataSource::kSame:
      return line;
  }
  return {};
}

InterfacePtr<IOxBookmark> ValueTableDS::IOxDataSourceEdit_addLine(IOxBookmark* near,
                                                                  IOxDataSourceEdit::AddLineModes mode, IOxBookmark*,
                                                                  IOxBookmark* parent) {
  LineIterator parentLine;
  if (!parentOf(parent, parentLine)) return {};
  ValueTablePage* level = getPage(parentLine);
  uint32_t index = level->size();
  if (LineIterator at; getKey(near, at)) index = at.line()->index() + (mode == IOxDataSourceEdit::kAfter ? 1 : 0);
  index = std::min(index, level->size());
  if (!baseInsertRow(parentLine, index)) return {};
  const LineIterator added = level->line(index);
  newLines_.try_emplace(added.line()->id(), added);
  InterfacePtr<IOxBookmark> bookmark = getBookmark(added);
  notifyStartEditLine(bookmark.get());
  return bookmark;
}

bool ValueTableDS::IOxDataSourceEdit_startEditLine(IOxBookmark* line) {
  if (!query<IOxBookmarkLine>(line)) return false;
  notifyStartEditLine(line);
  return true;
}

InterfacePtr<IOxBookmark> ValueTableDS::IOxDataSourceEdit_finishEditLine(IOxBookmark* line) {
  notifyFinishEditLine(line, false);
  LineIterator key;
  if (getKey(line, key)) newLines_.erase(key.line()->id());
  return line;
}

bool ValueTableDS::IOxDataSourceEdit_cancelEditLine(IOxBookmark* line) {
  notifyFinishEditLine(line, true);
  LineIterator key;
  if (!getKey(line, key)) return false;
  if (newLines_.contains(key.line()->id())) baseDeleteRow(key);
  return true;
}

bool ValueTableDS::IOxDataSourceEdit_deleteLine(IOxBookmark* line) {
  LineIterator key;
  if (!getKey(line, key)) return false;
  baseDeleteRow(key);
  return true;
}

bool ValueTableDS::IOxDataSourceEdit_setCellValue(IOxBookmark* line, int32_t columnID, const GenericValue& value) {
  LineIterator key;
  const uint32_t index = table_->columnIndex(columnID);
  if (index == 0xFFFFFFFF || !getKey(line, key)) return false;
  baseSetValueAt(key, index, value);
  return true;
}

int32_t ValueTableDS::IOxScrollInfo_getApproxLinesCnt(IOxBookmark* parent) {
  LineIterator parentLine;
  return parentOf(parent, parentLine) ? static_cast<int32_t>(getPage(parentLine)->size()) : 0;
}

InterfacePtr<IOxBookmark> ValueTableDS::IOxScrollInfo_getLineByScrollPos(double position, IOxBookmark* parent) {
  LineIterator parentLine;
  if (!parentOf(parent, parentLine)) return {};
  ValueTablePage* level = getPage(parentLine);
  const uint32_t n = level->size();
  // Checked before the conversion, which is undefined outside the index range and for NaN.
  if (n == 0 || !(position >= 0.0 && position <= 1.0)) return {};
  const auto index = static_cast<uint32_t>(static_cast<double>(n - 1) * position);
  const LineIterator line = level->line(index);
  if (!line.placed() || !line.line()->valid()) return {};
  return getBookmark(line);
}

double ValueTableDS::IOxScrollInfo_getScrollPos(IOxBookmark* line, IOxBookmark* parent) {
  LineIterator parentLine;
  if (!parentOf(parent, parentLine)) return 0.0;
  const uint32_t n = getPage(parentLine)->size();
  LineIterator at;
  if (n == 0 || !getKey(line, at)) return 0.0;
  const uint32_t i = at.line()->index();
  if (i == 0 || i == 0xFFFFFFFF) return 0.0;
  if (i >= n) return 1.0;
  return static_cast<double>(i) / static_cast<double>(n - 1);
}

bool ValueTableDS::IOxRangeDataSource_getBookmarkRange(IOxBookmark* from, IOxBookmark* to,
                                                       halvo::Vector<InterfacePtr<IOxBookmark>>& range) {
  LineIterator first;
  LineIterator last;
  if (!getKey(from, first) || !getKey(to, last)) return false;
  uint32_t a = first.line()->index();
  uint32_t b = last.line()->index();
  if (a > b) std::swap(a, b);
  range.clear();
  for (uint32_t i = a; i <= b && i < table_->size(); ++i) range.push_back(getBookmark(table_->line(i)));
  return true;
}

int32_t ValueTableDS::IOxDSColumnInfo_getColumnId(uint32_t index) const {
  return index < table_->getColumnCount() ? table_->columnID(index) : -1;
}

bool ValueTableDS::IOxDSColumnInfo_getColumnInfo(int32_t columnID, IOxDSColumnInfo::ColumnInfo& info) {
  if (table_->columnIndex(columnID) == 0xFFFFFFFF) return false;
  VTColumnInfo column;
  tableColumnInfo(columnID, column);
  info.names[0] = std::move(column.names[0]);
  info.names[1] = std::move(column.names[1]);
  info.title = std::move(column.title);
  info.width = column.width;
  info.type = std::move(column.type);
  info.flag = false;
  return true;
}

}  // namespace vorn
