/*
 * Stores the cells of one table line and steps iterators over a list of lines. Cells lie by
 * position, a slot that stays put when columns are reordered; the column order, found through the
 * owning page, turns a column ID into an index and an index into a position. Cells are made late:
 * a read or write first fills the line up to the wanted position with column defaults. Values for
 * a typed column pass through that column's shared typed value, which converts them. A line may
 * also own a page of child lines that follow the same columns.
 */
#include <optional>

#include <vorn/scom/compatibility.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/tables/value_table_page.h>
#include <vorn/tables/value_table_vorn.h>
#include <vorn/values/typed_value.h>

namespace vorn {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
// From this version on, a missing cell of a typed column is filled through the column's description.
constexpr int32_t kLastUnconvertedFillVersion = 80214;

const Value& undefined_cell() {
  static const Value undefined;
  return undefined;
}

}  // namespace

// ----- LineIterator

LineIterator::LineIterator(ValueTableLine* line, ValueTablePage* page) noexcept
    : line_(line), page_(page), placed_(true) {}

// Leaves an iterator that refers to nothing, unlike the end position, which also has no line but
// keeps `placed_` set.
void LineIterator::clear() noexcept {
  placed_ = false;
  line_.reset();
}

LineIterator LineIterator::operator++(int) {
  LineIterator before = *this;
  *this + 1;
  return before;
}

LineIterator LineIterator::operator--(int) {
  LineIterator before = *this;
  *this - 1;
  return before;
}

LineIterator& LineIterator::operator+(uint32_t n) {
  if (!placed_ && !line_) return *this;
  const uint32_t k = line_ ? line_->index() : kNone;
  // A step forward from the end, or from a line no longer in its page, has no index to count from,
  // so the iterator is cleared.
  if (!line_ || !page_ || k == kNone) {
    clear();
    return *this;
  }
  if (k + n == page_->size()) {
    line_.reset();
  } else {
    // For an index past the end `lineAt` returns null, which also reads as the end position.
    line_ = SharedPtr<ValueTableLine>(page_->lineAt(k + n));
  }
  return *this;
}

LineIterator& LineIterator::operator-(uint32_t n) {
  if (!placed_ && !line_) return *this;
  if (!page_) {
    clear();
    return *this;
  }
  const uint32_t k = line_ ? line_->index() : page_->size();
  if (k == kNone) {
    clear();
    return *this;
  }
  // Read as signed, a step before the first line is negative: 1 - 3 gives -2, and the iterator
  // lands on the end position.
  const auto target = static_cast<int32_t>(k - n);
  if (target >= 0 && static_cast<uint32_t>(target) < page_->size()) {
    line_ = SharedPtr<ValueTableLine>(page_->lineAt(static_cast<uint32_t>(target)));
  } else {
    line_.reset();
  }
  return *this;
}

bool LineIterator::valid() const {
  if (!page_ || !placed_) return false;
  return !line_ || line_->valid();
}

const Value& LineIterator::operator[](uint32_t index) const { return line_->getAt(index); }

int32_t LineIterator::hash() const { return line_->id(); }

// ----- ValueTableLine

ValueTableLine::ValueTableLine(int32_t id, std::span<const Value> values, uint64_t stamp)
    : id_(id), stamp_(stamp), values_(values.begin(), values.end()) {}

// Copies ID, stamp and cells but neither owner nor children; `ValueTablePage::copyFrom` places the
// copy and rebuilds its children.
ValueTableLine::ValueTableLine(const ValueTableLine& source, ShallowCopy)
    : id_(source.id_), stamp_(source.stamp_), values_(source.values_) {}

ValueTableLine::~ValueTableLine() {
  if (!children_) return;
  children_->resetParent();
  // The children page is destroyed by the outermost line destructor in turn, not nested in this one.
  thread_local ValueTablePage::PagePtr doomed;
  thread_local bool draining = false;
  children_->nextDoomed_ = std::move(doomed);
  doomed = std::move(children_);
  // A destructor nested in the loop below has put its page on the `doomed` chain and can return,
  // so a deep tree does not use up the stack.
  if (draining) return;
  draining = true;
  while (doomed) {
    // Unlinked before `page` dies at the end of the pass, as its lines may push further pages onto
    // the chain.
    ValueTablePage::PagePtr page = std::move(doomed);
    doomed = std::move(page->nextDoomed_);
  }
  draining = false;
}

uint32_t ValueTableLine::size() const {
  ColumnOrder* order = owner_ ? owner_->columnOrder() : nullptr;
  return order ? order->count() : 0;
}

uint32_t ValueTableLine::dereferenceAt(uint32_t index) const {
  ColumnOrder* order = owner_ ? owner_->columnOrder() : nullptr;
  return order ? order->positionAt(index) : kNone;
}

uint32_t ValueTableLine::dereference(const int32_t& columnID) const {
  ColumnOrder* order = owner_ ? owner_->columnOrder() : nullptr;
  return order ? order->indexOf(columnID) : kNone;
}

uint32_t ValueTableLine::dereferencePos(uint32_t pos) const {
  ColumnOrder* order = owner_ ? owner_->columnOrder() : nullptr;
  return order ? order->indexAtPosition(pos) : kNone;
}

IType* ValueTableLine::defaultType(uint32_t index) const {
  ColumnOrder* order = owner_ ? owner_->columnOrder() : nullptr;
  return order ? order->defaultType(index) : nullptr;
}

TypedValue* ValueTableLine::typedValue(uint32_t index) const {
  ColumnOrder* order = owner_ ? owner_->columnOrder() : nullptr;
  return order ? order->typedValue(index) : nullptr;
}

// Grows the line so that `pos` is stored. With 2 cells stored, `pos` 4 and 8 columns, room for 8
// is reserved and cells 2, 3 and 4 are made; an untyped column gets an undefined value.
void ValueTableLine::fill(uint32_t pos) {
  const auto old = static_cast<uint32_t>(values_.size());
  if (pos < old) return;
  ColumnOrder* order = owner_ ? owner_->columnOrder() : nullptr;
  const uint32_t columns = order ? order->count() : 0;
  if (columns > pos + 1 && values_.capacity() < columns) values_.reserve(columns);
  values_.resize(size_t{pos} + 1);
  if (!order) return;
  std::optional<bool> convert;
  for (uint32_t k = old; k <= pos; ++k) {
    const uint32_t index = order->indexAtPosition(k);
    IType* type = index == kNone ? nullptr : order->defaultType(index);
    if (!type) continue;
    if (!convert) convert = compatibility_version() > kLastUnconvertedFillVersion;
    Value value(type->createIValue());
    if (TypedValue* holder = *convert ? order->typedValue(index) : nullptr) {
      holder->assign(value);
      value.setIValue(holder->_getIValue());
    }
    values_[k] = std::move(value);
  }
}

// Reading can grow the line and move its cells, so the returned reference holds only until the
// line next grows.
const Value& ValueTableLine::getAtPos(uint32_t pos) {
  if (pos == kNone) return undefined_cell();
  fill(pos);
  return values_[pos];
}

const Value& ValueTableLine::getAt(uint32_t index) {
  const uint32_t pos = dereferenceAt(index);
  return pos == kNone ? undefined_cell() : getAtPos(pos);
}

const Value& ValueTableLine::get(const int32_t& columnID) {
  const uint32_t index = dereference(columnID);
  return index == kNone ? undefined_cell() : getAt(index);
}

void ValueTableLine::set(const int32_t& columnID, const GenericValue& value) {
  const uint32_t index = dereference(columnID);
  if (index != kNone) setAt(index, value);
}

void ValueTableLine::setAt(uint32_t index, const GenericValue& value) {
  ColumnOrder* order = owner_ ? owner_->columnOrder() : nullptr;
  const uint32_t pos = order ? order->positionAt(index) : kNone;
  if (pos == kNone) return;
  // Taken first: `value` may be a cell of this line, which filling would move.
  Value incoming(value);
  fill(pos);
  if (TypedValue* holder = order->typedValue(index)) {
    holder->assign(incoming);
    values_[pos].setIValue(holder->_getIValue());
  } else {
    values_[pos] = std::move(incoming);
  }
}

ValueTablePage* ValueTableLine::children() {
  if (!children_) children_ = SharedPtr<ValueTablePage>(new ValueTablePage(this));
  return children_.get();
}

bool ValueTableLine::hasChild() const { return children_ && !children_->empty(); }

LineIterator ValueTableLine::parent() const { return owner_ ? owner_->lineParent(this) : LineIterator(); }

uint32_t ValueTableLine::level() const {
  uint32_t n = 0;
  for (const ValueTableLine* line = this; line->owner_;) {
    line = line->owner_->lineRoot()->parentLine_;
    if (!line || !line->owner_) break;
    ++n;
  }
  return n;
}

ValueTablePage* ValueTableLine::root() const { return owner_ ? owner_->lineRoot() : nullptr; }

uint32_t ValueTableLine::index() const { return owner_ ? owner_->index(this) : kNone; }

bool ValueTableLine::valid() const {
  if (!owner_ || !owner_->columnOrder()) return false;
  return owner_->valid(this);
}

void ValueTableLine::eraseOwn(const PositionSet& positions) {
  // The cells before the first erased one stay where they are.
  if (positions.empty() || *positions.begin() >= values_.size()) return;
  // Erasing positions 1 and 3 from a, b, c, d, e moves c to 1 and e to 2, then cuts the rest,
  // leaving a, c, e.
  auto kept = values_.begin() + *positions.begin();
  for (auto pos = static_cast<uint32_t>(kept - values_.begin()); pos < values_.size(); ++pos) {
    if (!positions.contains(pos)) *kept++ = std::move(values_[pos]);
  }
  values_.erase(kept, values_.end());
}

void ValueTableLine::cleanOwn(const PositionSet& positions, ColumnOrder* order) {
  for (const uint32_t pos : positions) {
    // Positions come in ascending order, so the first one past the stored cells ends the work;
    // missing cells get their default when the line is filled.
    if (pos >= values_.size()) break;
    const uint32_t index = order ? order->indexAtPosition(pos) : kNone;
    IType* type = index == kNone ? nullptr : order->defaultType(index);
    values_[pos] = type ? Value(type->createIValue()) : Value();
  }
}

// Converts the stored cell in place through the holder. A cell not stored yet is left out, as
// `fill` makes it from the column's type.
void ValueTableLine::filterOwn(uint32_t pos, TypedValue* holder) {
  if (pos >= values_.size()) return;
  holder->assign(values_[pos]);
  values_[pos].setIValue(holder->_getIValue());
}

void ValueTableLine::eraseAt(uint32_t pos) { eraseAt(PositionSet{pos}); }

void ValueTableLine::eraseAt(const PositionSet& positions) {
  eraseOwn(positions);
  // Child lines share the column order, so their cells must close up at the same positions.
  if (children_) children_->eraseValueAt(positions);
}

void ValueTableLine::cleanAt(uint32_t pos) { cleanAt(PositionSet{pos}); }

void ValueTableLine::cleanAt(const PositionSet& positions) {
  cleanOwn(positions, owner_ ? owner_->columnOrder() : nullptr);
  if (children_) children_->cleanValueAt(positions);
}

void ValueTableLine::filterValue(uint32_t pos, TypedValue* holder) {
  filterOwn(pos, holder);
  if (children_) children_->filterValue(pos, holder);
}

}  // namespace vorn
