/*
 * Keeps a list of lines as a tree of pages, where a leaf holds lines and an inner page holds
 * sub-pages. Pages count the lines below them, so an index is found by walking down past whole
 * sub-pages, and a line's index by summing sizes on the way up. Adding and erasing update the size
 * and `shape_` of the pages up to the top, and `shape_` guards the leaf remembered from the last
 * lookup. A line's children form a separate list joined through `parentLine_`; questions about
 * columns climb through both kinds of link to the table at the top.
 */
#include <algorithm>
#include <atomic>
#include <utility>

#include <vorn/tables/value_table_page.h>
#include <vorn/tables/value_table_vorn.h>

#include "tables/page_walks.h"

namespace vorn {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// Advances whenever a page may have lost the engine above it: a line with children was detached, or a children page
// lost its parent. Until then a page's remembered engine stays right, which spares deep trees a walk to the top.
std::atomic<uint64_t> detach_epoch{1};

void note_detached() noexcept { detach_epoch.fetch_add(1, std::memory_order_relaxed); }

// The page above, through an owner or a parent line.
ValueTablePage* up_from(ValueTablePage* page) {
  if (page->pageOwner()) return page->pageOwner();
  ValueTableLine* parent = page->parentLine();
  return parent ? parent->owner() : nullptr;
}

}  // namespace

// Pages under the line may remember an engine reached through it, so the epoch moves on when there
// are children.
void ValueTablePage::detach(ValueTableLine& line) noexcept {
  line.owner_ = nullptr;
  if (line.children_) note_detached();
}

// Lines and sub-pages are counted and may outlive this page, so their raw back pointers are
// cleared.
ValueTablePage::~ValueTablePage() {
  for (const PagePtr& page : pages_) page->owner_ = nullptr;
  for (const LinePtr& line : lines_) detach(*line);
}

// Follows owners but not parent lines, so a list of child lines uses the default size, whatever
// the table above was given.
uint32_t ValueTablePage::maxPageSize() { return owner_ ? owner_->maxPageSize() : ValueTableVorn::kDefaultPageSize; }

uint64_t ValueTablePage::stamp() { return owner_ ? owner_->stamp() : 0; }

void ValueTablePage::change() {
  if (owner_) owner_->change();
}

// Climbs to the first engine page, or to a page whose memory dates from the current epoch, then
// leaves the answer in the pages it passed so that the next call from them stops at once.
ValueTablePage* ValueTablePage::engineAbove() {
  const uint64_t epoch = detach_epoch.load(std::memory_order_relaxed);
  ValueTablePage* engine = nullptr;
  for (ValueTablePage* page = this; page; page = up_from(page)) {
    if (page->engine_ || page->engineEpoch_ == epoch) {
      engine = page->engine_ ? page : page->engineCache_;
      break;
    }
  }
  for (ValueTablePage* page = this; page && !page->engine_ && page->engineEpoch_ != epoch; page = up_from(page)) {
    page->engineCache_ = engine;
    page->engineEpoch_ = epoch;
  }
  return engine;
}

int32_t ValueTablePage::createLineID() {
  ValueTablePage* engine = engineAbove();
  return engine ? engine->createLineID() : -1;
}

ColumnOrder* ValueTablePage::columnOrder() {
  ValueTablePage* engine = engineAbove();
  return engine ? engine->columnOrder() : nullptr;
}

uint32_t ValueTablePage::columnCount() {
  ColumnOrder* order = columnOrder();
  return order ? order->count() : 0;
}

ValueTablePage* ValueTablePage::lineRoot() {
  ValueTablePage* page = this;
  while (page->owner_) page = page->owner_;
  return page;
}

// ----- placing lines

ValueTablePage::PagePtr ValueTablePage::newSubPage() { return PagePtr(new ValueTablePage(this)); }

// Called once the line is in this leaf's `lines_`: the counts up to the top of the list rise by
// one, and the new `shape_` makes remembered lookups void.
void ValueTablePage::place(ValueTableLine* line) {
  line->owner_ = this;
  for (ValueTablePage* page = this; page; page = page->owner_) {
    ++page->size_;
    ++page->shape_;
  }
}

// Makes room in a full inner page by adding a level: its sub-pages go under one new page, beside
// an empty one. With A and B below, the result is [[A, B], empty] or [empty, [A, B]]. The lines
// keep their order and number, so `size_` stays.
void ValueTablePage::pushLevelDown(bool newPageFirst) {
  PagePtr moved = newSubPage();
  PagePtr fresh = newSubPage();
  halvo::Vector<PagePtr> list;
  list.reserve(2);
  // Everything that allocates comes before this point, so a failure there leaves the page as it
  // was.
  for (const PagePtr& page : pages_) page->owner_ = moved.get();
  moved->pages_ = std::move(pages_);
  moved->size_ = size_;
  PagePtr& first = newPageFirst ? fresh : moved;
  PagePtr& second = newPageFirst ? moved : fresh;
  list.push_back(std::move(first));
  list.push_back(std::move(second));
  pages_ = std::move(list);
}

// The slots moved from stay behind empty, and the caller must cut them from `lines_`.
void ValueTablePage::takeLines(ValueTablePage& leaf, uint32_t from, uint32_t to) {
  leaf.lines_.assign(std::make_move_iterator(lines_.begin() + from), std::make_move_iterator(lines_.begin() + to));
  for (const LinePtr& line : leaf.lines_) line->owner_ = &leaf;
  leaf.size_ = to - from;
}

// Halves a full leaf and returns the half that should take index `k`, with `k` made relative to
// it. With 4 lines, `k` 3 gives the second half and becomes 1, while `k` 2 stays in the first
// half, where it means the end.
ValueTablePage* ValueTablePage::splitLeaf(uint32_t& k) {
  const auto count = static_cast<uint32_t>(lines_.size());
  const uint32_t half = count / 2;
  const uint32_t m = maxPageSize();
  if (owner_ && owner_->pages_.size() < m) {
    // A leaf under an inner page splits into a sibling, so that inserting at one spot keeps the tree flat.
    ValueTablePage& owner = *owner_;
    const uint32_t at = owner.positionOf(this) + 1;
    PagePtr second(new ValueTablePage(&owner));
    second->lines_.reserve(count - half);
    owner.pages_.insert(owner.pages_.begin() + at, second);
    takeLines(*second, half, count);
    lines_.resize(half);
    size_ = half;
    if (k <= half) return this;
    k -= half;
    return second.get();
  }
  PagePtr first = newSubPage();
  PagePtr second = newSubPage();
  halvo::Vector<PagePtr> list;
  list.reserve(2);
  first->lines_.reserve(half);
  second->lines_.reserve(count - half);
  takeLines(*first, 0, half);
  takeLines(*second, half, count);
  lines_.clear();
  lines_.shrink_to_fit();
  list.push_back(std::move(first));
  list.push_back(std::move(second));
  pages_ = std::move(list);
  if (k <= half) return pages_[0].get();
  k -= half;
  return pages_[1].get();
}

ValueTableLine* ValueTablePage::add(ValueTableLine* line) {
  // Holds the line from the start, so a new one is freed if a page cannot be allocated.
  LinePtr hold(line);
  const uint32_t m = maxPageSize();
  ValueTablePage* page = this;
  for (;;) {
    if (page->pages_.empty() && page->lines_.size() < m) {
      page->lines_.push_back(hold);
      page->place(line);
      return line;
    }
    if (page->pages_.empty()) {
      // A full leaf becomes an inner page over one leaf that holds its lines.
      PagePtr leaf = page->newSubPage();
      halvo::Vector<PagePtr> list;
      list.reserve(1);
      page->takeLines(*leaf, 0, static_cast<uint32_t>(page->lines_.size()));
      page->lines_.clear();
      page->lines_.shrink_to_fit();
      list.push_back(std::move(leaf));
      page->pages_ = std::move(list);
    }
    ValueTablePage* last = page->pages_.back().get();
    if (last->pages_.empty() && last->lines_.size() < m) {
      page = last;
    } else if (page->pages_.size() < m) {
      page->pages_.push_back(page->newSubPage());
      page = page->pages_.back().get();
    } else if (!last->pages_.empty() && last->pages_.size() < m) {
      page = last;
    } else {
      page->pushLevelDown(false);
      page = page->pages_.back().get();
    }
  }
}

ValueTableLine* ValueTablePage::insert(uint32_t i, ValueTableLine* line) {
  LinePtr hold(line);
  const uint32_t m = maxPageSize();
  ValueTablePage* page = this;
  uint32_t k = i;
  for (;;) {
    // At or past the end of the page, which includes an empty one, inserting is the same as
    // appending to that page.
    if (k >= page->size_ || (page->pages_.empty() && page->lines_.empty())) return page->add(line);
    if (page->pages_.empty()) {
      if (page->lines_.size() < m) {
        page->lines_.insert(page->lines_.begin() + k, hold);
        page->place(line);
        return line;
      }
      page = page->splitLeaf(k);
      continue;
    }
    // Tells index 0 of this page from index 0 of a later sub-page, which `k` also reaches by
    // subtraction.
    const uint32_t entered = k;
    size_t at = 0;
    while (page->pages_[at]->size_ <= k) k -= page->pages_[at++]->size_;
    ValueTablePage* sub = page->pages_[at].get();
    if (entered == 0 && (sub->lines_.size() == m || sub->pages_.size() == m)) {
      // In front of a full first page: a new page before it.
      if (page->pages_.size() < m) {
        // Repeated inserts at the front then fill this new page instead of splitting full leaves.
        page->pages_.insert(page->pages_.begin() + static_cast<ptrdiff_t>(at), page->newSubPage());
      } else {
        page->pushLevelDown(true);
        at = 0;
      }
      sub = page->pages_[at].get();
      k = 0;
    }
    page = sub;
  }
}

LineIterator ValueTablePage::add(const int32_t& id, std::span<const Value> values) {
  ValueTableLine* line = add(new ValueTableLine(id, values, stamp()));
  // The iterator gets the top page, as the indexes it steps by count from the start of the whole
  // list.
  return LineIterator(line, lineRoot());
}

LineIterator ValueTablePage::insert(uint32_t i, const int32_t& id, std::span<const Value> values) {
  ValueTableLine* line = insert(i, new ValueTableLine(id, values, stamp()));
  return LineIterator(line, lineRoot());
}

LineIterator ValueTablePage::add(std::span<const Value> values) { return add(createLineID(), values); }

LineIterator ValueTablePage::insert(uint32_t i, std::span<const Value> values) {
  return insert(i, createLineID(), values);
}

// ----- finding lines

uint32_t ValueTablePage::positionOf(const ValueTablePage* child) const {
  for (size_t at = pages_.size(); at-- > 0;) {
    if (pages_[at].get() == child) return static_cast<uint32_t>(at);
  }
  return kNone;
}

// Finds the leaf that holds line `i` and the offset within it. If the remembered leaf starts at 40
// and holds 10 lines, index 47 is answered with offset 7 without a walk.
ValueTablePage* ValueTablePage::lineRef(uint32_t i, uint32_t& offset) {
  if (i >= size_) return nullptr;
  if (pages_.empty()) {
    offset = i;
    return this;
  }
  // Lines are mostly looked up near the last one, in the same leaf.
  if (hintShape_ == shape_ && i >= hintStart_ && i - hintStart_ < hintLeaf_->size_) {
    offset = i - hintStart_;
    return hintLeaf_;
  }
  const uint32_t wanted = i;
  ValueTablePage* page = this;
  while (!page->pages_.empty()) {
    size_t at = 0;
    while (page->pages_[at]->size_ <= i) i -= page->pages_[at++]->size_;
    page = page->pages_[at].get();
  }
  hintLeaf_ = page;
  hintStart_ = wanted - i;
  // Adding or erasing lines below raises `shape_`, after which the remembered leaf, possibly freed
  // by then, is not looked at.
  hintShape_ = shape_;
  offset = i;
  return page;
}

ValueTableLine* ValueTablePage::lineAt(uint32_t i) {
  uint32_t offset = 0;
  ValueTablePage* leaf = lineRef(i, offset);
  return leaf ? leaf->lines_[offset].get() : nullptr;
}

LineIterator ValueTablePage::line(uint32_t i) { return LineIterator(lineAt(i), lineRoot()); }

LineIterator ValueTablePage::begin() { return empty() ? end() : line(0); }

LineIterator ValueTablePage::end() { return LineIterator(nullptr, lineRoot()); }

// Adds the sizes of the sub-pages before `child` to this page's own start: sizes 3, 4, 5 and a
// start of 20 put the third at 27.
uint32_t ValueTablePage::startIndex(const ValueTablePage* child) const {
  const uint32_t at = positionOf(child);
  if (at == kNone) return kNone;
  uint32_t start = 0;
  for (uint32_t k = 0; k < at; ++k) start += pages_[k]->size_;
  if (!owner_) return start;
  const uint32_t above = owner_->startIndex(this);
  return above == kNone ? kNone : above + start;
}

// Searches this page's own lines, so it has to be called on the leaf that holds the line.
uint32_t ValueTablePage::index(const ValueTableLine* line) const {
  const auto found = std::find_if(lines_.begin(), lines_.end(), [&](const LinePtr& held) { return held == line; });
  if (found == lines_.end()) return kNone;
  const auto at = static_cast<uint32_t>(found - lines_.begin());
  if (!owner_) return at;
  const uint32_t start = owner_->startIndex(this);
  return start == kNone ? kNone : start + at;
}

LineIterator ValueTablePage::lineParent(const ValueTableLine* /*line*/) {
  ValueTableLine* parent = lineRoot()->parentLine_;
  if (!parent) return {};
  return LineIterator(parent, parent->owner_ ? parent->owner_->lineRoot() : nullptr);
}

bool ValueTablePage::valid(const ValueTablePage* child) {
  if (child->owner_ != this || pages_.empty()) return false;
  ValueTablePage* page = this;
  while (page->owner_) {
    if (page->owner_->pages_.empty()) return false;
    page = page->owner_;
  }
  return !page->parentLine_ || page->parentLine_->valid();
}

bool ValueTablePage::valid(const ValueTableLine* line) {
  // Up through parent lines in a loop, so that a deep tree is checked without nesting.
  for (ValueTablePage* leaf = this;;) {
    if (leaf->lines_.empty()) return false;
    // An equal stamp settles it; a different one is no failure but leads to the check of the pages
    // and parent lines above.
    if (line->stamp_ == leaf->stamp()) return true;
    ValueTablePage* page = leaf;
    while (page->owner_) {
      if (page->owner_->pages_.empty()) return false;
      page = page->owner_;
    }
    line = page->parentLine_;
    if (!line) return true;
    leaf = line->owner_;
    if (!leaf) return false;
  }
}

// ----- erasing lines

void ValueTablePage::erase(uint32_t i) {
  if (i >= size_) return;
  ValueTablePage* page = this;
  while (!page->pages_.empty()) {
    size_t at = 0;
    while (page->pages_[at]->size_ <= i) i -= page->pages_[at++]->size_;
    page = page->pages_[at].get();
  }
  detach(*page->lines_[i]);
  // Kept until the method returns, so that the line's destructor runs when counts and pages agree
  // again.
  LinePtr erased = std::move(page->lines_[i]);
  page->lines_.erase(page->lines_.begin() + i);
  for (ValueTablePage* up = page; up; up = up->owner_) {
    --up->size_;
    ++up->shape_;
  }
  dropEmptyUpTo(page);
  change();
}

void ValueTablePage::eraseTail(uint32_t count) {
  count = std::min(count, size_);
  if (count == 0) return;
  while (count > 0) {
    ValueTablePage* page = this;
    while (!page->pages_.empty()) page = page->pages_.back().get();
    // Takes what the last leaf can give: cutting 5 when it holds 3 removes those, drops the leaf
    // and takes the other 2 from the leaves before. An empty last leaf gives 0 and is just
    // dropped.
    const auto n = std::min(count, static_cast<uint32_t>(page->lines_.size()));
    const auto first = page->lines_.end() - n;
    // Room for the erased lines first: once one is detached, nothing may fail until they have left the page.
    halvo::Vector<LinePtr> erased;
    erased.reserve(n);
    for (auto line = first; line != page->lines_.end(); ++line) detach(**line);
    erased.assign(std::make_move_iterator(first), std::make_move_iterator(page->lines_.end()));
    page->lines_.erase(first, page->lines_.end());
    for (ValueTablePage* up = page; up; up = up->owner_) {
      up->size_ -= n;
      ++up->shape_;
    }
    dropEmptyUpTo(page);
    count -= n;
  }
  change();
}

// Removes `page` and the owners left without lines, stopping below the page the erase was called
// on. That one stays, and becomes an empty leaf if it has no lines.
void ValueTablePage::dropEmptyUpTo(ValueTablePage* page) noexcept {
  while (page != this && page->size_ == 0) {
    ValueTablePage* owner = page->owner_;
    page->lines_.shrink_to_fit();
    page->owner_ = nullptr;
    const uint32_t at = owner->positionOf(page);
    PagePtr gone = std::move(owner->pages_[at]);
    owner->pages_.erase(owner->pages_.begin() + at);
    page = owner;
  }
  if (size_ == 0) dropPages();
}

// Moves the lines out before they are destroyed, so that their destructors meet a page that is
// already empty. `size_` is left to the caller.
void ValueTablePage::dropLines() noexcept {
  for (const LinePtr& line : lines_) detach(*line);
  halvo::Vector<LinePtr> gone = std::move(lines_);
  lines_ = {};
  ++shape_;
}

void ValueTablePage::dropPages() noexcept {
  for (const PagePtr& page : pages_) page->owner_ = nullptr;
  halvo::Vector<PagePtr> gone = std::move(pages_);
  pages_ = {};
  ++shape_;
}

void ValueTablePage::clearLines() {
  if (lines_.empty()) return;
  const auto count = static_cast<uint32_t>(lines_.size());
  dropLines();
  // The pages above count this leaf's lines too; the leaf itself stays in its owner's list, empty.
  for (ValueTablePage* up = this; up; up = up->owner_) {
    up->size_ -= count;
    ++up->shape_;
  }
  change();
}

void ValueTablePage::clear() {
  // Empty sub-pages can remain while `size_` is 0, so the count alone does not show that there is
  // nothing to drop.
  if (size_ == 0 && pages_.empty() && lines_.empty()) return;
  // The sub-pages detach their lines as they go.
  dropLines();
  dropPages();
  size_ = 0;
  change();
}

LineIterator ValueTablePage::move(uint32_t i, int32_t offset) {
  if (i >= size_) return {};
  const int64_t target = int64_t{i} + offset;
  if (target < 0 || target > size_) return {};
  // Keeps the line and its children alive between the erase and the insert.
  LinePtr line(lineAt(i));
  erase(i);
  insert(static_cast<uint32_t>(target), line.get());
  return LineIterator(line.get(), lineRoot());
}

void ValueTablePage::resize(uint32_t n) {
  eraseTail(size_ > n ? size_ - n : 0);
  while (size_ < n) add();
}

// ----- whole trees

halvo::Vector<ValueTablePage*> ValueTablePage::listsBelow(bool deep) {
  halvo::Vector<ValueTablePage*> lists{this};
  // Indexed, not iterated, because `lists` grows while it is walked; child lists queue up behind
  // and are visited without recursion.
  for (size_t next = 0; deep && next < lists.size(); ++next) {
    lists[next]->forEachLeaf([&](ValueTablePage& leaf) {
      for (const LinePtr& line : leaf.lines_) {
        if (line->hasChild()) lists.push_back(line->children_.get());
      }
    });
  }
  return lists;
}

halvo::Vector<ValueTablePage::LinePtr> ValueTablePage::lineRefs() {
  halvo::Vector<LinePtr> lines;
  lines.reserve(size_);
  forEachLeaf([&](ValueTablePage& leaf) { lines.insert(lines.end(), leaf.lines_.begin(), leaf.lines_.end()); });
  return lines;
}

halvo::Vector<ValueTablePage*> ValueTablePage::leaves() {
  halvo::Vector<ValueTablePage*> found;
  forEachLeaf([&](ValueTablePage& leaf) { found.push_back(&leaf); });
  return found;
}

// Puts reordered lines back into the same slots, so `lines` must have an entry for each slot of
// the leaves. Sizes and remembered leaf positions stay right; the owner is set anew because a line
// may land in another leaf.
void ValueTablePage::writeBack(std::span<ValueTablePage* const> leaves, std::span<LinePtr> lines) noexcept {
  size_t next = 0;
  for (ValueTablePage* leaf : leaves) {
    for (LinePtr& slot : leaf->lines_) {
      slot = std::move(lines[next++]);
      slot->owner_ = leaf;
    }
  }
}

// A stack of list pairs replaces recursion into children. Lines are added afresh, so the copy is
// packed by the target's page size and its pages need not match the source's.
void ValueTablePage::copyFrom(const ValueTablePage& source) {
  halvo::Vector<std::pair<ValueTablePage*, ValueTablePage*>> lists{{this, const_cast<ValueTablePage*>(&source)}};
  while (!lists.empty()) {
    auto [target, from] = lists.back();
    lists.pop_back();
    from->forEachLine(false, [&](ValueTableLine& line) {
      ValueTableLine* copy = target->add(new ValueTableLine(line, ValueTableLine::ShallowCopy{}));
      if (line.hasChild()) lists.emplace_back(copy->children(), line.children_.get());
    });
  }
}

// A new parent can lead to another engine, so the epoch moves on before the pages are rewired.
void ValueTablePage::initParent(ValueTableLine* parent) {
  note_detached();
  parentLine_ = parent;
  for (const PagePtr& page : pages_) page->initParent(parent);
  change();
}

void ValueTablePage::resetParent() { initParent(nullptr); }

void ValueTablePage::eraseValueAt(uint32_t pos) { eraseValueAt(PositionSet{pos}); }

// The walk already enters child lists, so a line erases just its own cells here; `eraseAt` would
// cut cells from the children more than once.
void ValueTablePage::eraseValueAt(const PositionSet& positions) {
  forEachLine(true, [&](ValueTableLine& line) { line.eraseOwn(positions); });
}

void ValueTablePage::cleanValueAt(uint32_t pos) { cleanValueAt(PositionSet{pos}); }

void ValueTablePage::cleanValueAt(const PositionSet& positions) {
  ColumnOrder* order = columnOrder();
  forEachLine(true, [&](ValueTableLine& line) { line.cleanOwn(positions, order); });
}

void ValueTablePage::filterValue(uint32_t pos, TypedValue* holder) {
  forEachLine(true, [&](ValueTableLine& line) { line.filterOwn(pos, holder); });
}

// `holders` is indexed by position, with null for columns to leave alone. For a line that stores 2
// cells, positions 0 and 1 are tried and the rest skipped.
void ValueTablePage::filterValues(std::span<TypedValue* const> holders) {
  forEachLine(true, [&](ValueTableLine& line) {
    const auto held = static_cast<uint32_t>(std::min<size_t>(line.storedCount(), holders.size()));
    for (uint32_t pos = 0; pos < held; ++pos) {
      if (holders[pos]) line.filterOwn(pos, holders[pos]);
    }
  });
}

}  // namespace vorn
