#include <algorithm>
#include <iterator>
#include <numeric>

#include <boost/unordered/unordered_flat_map.hpp>

#include <vorn/files/file_contents.h>
#include <vorn/locale/collator.h>
#include <vorn/scom/compatibility.h>
#include <vorn/tables/line_queries.h>
#include <vorn/tables/value_table_vorn.h>
#include <vorn/values/binary_data.h>
#include <vorn/values/primitives.h>
#include <vorn/values/type_domain.h>

#include "tables/page_walks.h"
#include "values/key_hash.h"

namespace vorn {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
// From this version on, BinaryData values sort by their contents.
constexpr int32_t kFirstBinaryContentVersion = 3;

int32_t code_of(IValue* value) { return static_cast<int32_t>(value->getIType()->getTypeCode()); }

bool is_text_code(int32_t code) {
  switch (static_cast<TypeCode>(code)) {
    case TypeCode::Undefined:
    case TypeCode::Null:
    case TypeCode::Boolean:
    case TypeCode::Number:
    case TypeCode::Date:
      return false;
    default:
      return true;
  }
}

// The text by which a value sorts: its string form without trailing spaces.
WString sort_text(IValue* value) {
  WString text;
  value->getString(text);
  std::u16string_view view = text;
  while (!view.empty() && view.back() == u' ') view.remove_suffix(1);
  return WString(view);
}

int32_t sign(int value) { return (value > 0) - (value < 0); }

const Value& cell_at(ValueTableLine& line, uint32_t pos) {
  static const Value undefined;
  return pos == kNone ? undefined : line.getAtPos(pos);
}

// Sorts `order` by `less` with a merge that never leaves its range, whatever `less` answers. If `less` throws,
// `order` still holds every index once.
template <class Less>
void merge_sort(halvo::Vector<uint32_t>& order, Less& less) {
  const size_t n = order.size();
  halvo::Vector<uint32_t> spare(n);
  halvo::Vector<uint32_t>* from = &order;
  halvo::Vector<uint32_t>* to = &spare;
  try {
    for (size_t width = 1; width < n; width *= 2) {
      for (size_t start = 0; start < n; start += 2 * width) {
        const size_t middle = std::min(start + width, n);
        const size_t end = std::min(start + 2 * width, n);
        size_t left = start;
        size_t right = middle;
        size_t out = start;
        while (left < middle && right < end) {
          (*to)[out++] = less((*from)[right], (*from)[left]) ? (*from)[right++] : (*from)[left++];
        }
        while (left < middle) (*to)[out++] = (*from)[left++];
        while (right < end) (*to)[out++] = (*from)[right++];
      }
      std::swap(from, to);
    }
  } catch (...) {
    if (from != &order) order.swap(spare);
    throw;
  }
  if (from != &order) order.swap(spare);
}

// What the built-in order compares of one cell, made once for each line and key.
struct SortCell {
  int32_t code;
  /// A Number of at most one limb before the point and one after it, in units of the last: most numbers in a table
  /// compare by these alone, without reaching their payloads.
  bool scaled;
  int64_t units;
  IValue* value;
  IBinaryDataValue* binary;
  CString key;
  /// A Number's own payload, compared without copying it.
  const Numeric* number;
};

void scale(SortCell& cell) {
  const std::span<const Numeric::Limb> limbs = cell.number->limbs();
  const auto fraction = static_cast<size_t>(cell.number->fractionLimbCount());
  if (fraction > 1 || limbs.size() > fraction + 1) return;
  const int64_t whole = limbs.size() > fraction ? limbs.back() : 0;
  const int64_t part = fraction == 1 ? limbs.front() : 0;
  cell.units = cell.number->sign() * (whole * Numeric::kLimbBase + part);
  cell.scaled = true;
}

class BuiltInOrder {
 public:
  BuiltInOrder(std::span<const std::pair<uint32_t, uint32_t>> keys, ICompareValues* comparer)
      : keys_(keys),
        comparer_(comparer),
        collator_(Locale()),
        binaryByContent_(compatibility_version() >= kFirstBinaryContentVersion) {}

  void load(std::span<SharedPtr<ValueTableLine>> lines) {
    cells_.clear();
    cells_.reserve(lines.size() * keys_.size());
    for (const auto& line : lines) {
      for (const auto& [pos, direction] : keys_) cells_.push_back(cellOf(line->getAtPos(pos)));
    }
  }

  bool operator()(uint32_t a, uint32_t b) {
    for (size_t k = 0; k < keys_.size(); ++k) {
      const int32_t c = compare(cells_[a * keys_.size() + k], cells_[b * keys_.size() + k]);
      if (c != 0) return keys_[k].second == 0 ? c < 0 : c > 0;
    }
    return false;
  }

 private:
  SortCell cellOf(const Value& cell) {
    IValue* value = cell._getIValue();
    SortCell sorted{code_of(value), false, 0, value, nullptr, {}, nullptr};
    if (sorted.code == static_cast<int32_t>(TypeCode::Number)) {
      sorted.number = payload_of<Numeric>(*value);
      if (sorted.number) scale(sorted);
    }
    if (comparer_ || !is_text_code(sorted.code)) return sorted;
    if (sorted.code == static_cast<int32_t>(TypeCode::Object) && binaryByContent_) {
      binaries_.push_back(query_binary_data_value(value));
      sorted.binary = binaries_.back().get();
    }
    // A BinaryData value needs its text too: beside another kind of object it sorts by its string form.
    sorted.key = collator_.transformNocase(sort_text(value));
    return sorted;
  }

  int32_t compare(const SortCell& a, const SortCell& b) {
    if (comparer_) return comparer_->compare(a.value, b.value);
    if (a.code != b.code) return a.code < b.code ? -1 : 1;
    if (a.scaled && b.scaled) return (a.units > b.units) - (a.units < b.units);
    if (a.number && b.number) return sign(a.number->compare(*b.number));
    if (!is_text_code(a.code)) return compare_cell_values(a.code, a.value, b.value);
    if (a.binary && b.binary) {
      return sign(compare_exfiles_ex(a.binary->openStreamForRead().get(), b.binary->openStreamForRead().get()));
    }
    return sign(std::u8string_view(reinterpret_cast<const char8_t*>(a.key.data()), a.key.size())
                    .compare(std::u8string_view(reinterpret_cast<const char8_t*>(b.key.data()), b.key.size())));
  }

  std::span<const std::pair<uint32_t, uint32_t>> keys_;
  ICompareValues* comparer_;
  Collator collator_;
  bool binaryByContent_;
  halvo::Vector<SortCell> cells_;
  halvo::Vector<InterfacePtr<IBinaryDataValue>> binaries_;
};

}  // namespace

int32_t compare_cell_values(int32_t code, IValue* a, IValue* b) {
  switch (static_cast<TypeCode>(code)) {
    case TypeCode::Undefined:
    case TypeCode::Null:
      return 0;
    case TypeCode::Boolean: {
      bool x = false;
      bool y = false;
      a->getBoolean(x);
      b->getBoolean(y);
      return x == y ? 0 : (x ? 1 : -1);
    }
    case TypeCode::Number: {
      Numeric x;
      Numeric y;
      a->getNumeric(x);
      b->getNumeric(y);
      return sign(x.compare(y));
    }
    case TypeCode::Date: {
      Date x;
      Date y;
      a->getDate(x);
      b->getDate(y);
      return x < y ? -1 : (y < x ? 1 : 0);
    }
    default:
      return sign(Collator(Locale()).compareNocase(sort_text(a), sort_text(b)));
  }
}

template <class Less>
void ValueTablePage::sortList(std::span<LinePtr> lines, Less&& less) {
  const halvo::Vector<ValueTablePage*> leafList = leaves();
  halvo::Vector<uint32_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0u);
  halvo::Vector<LinePtr> sorted(lines.size());
  auto apply = [&] {
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = lines[order[i]];
    writeBack(leafList, sorted);
  };
  try {
    merge_sort(order, less);
  } catch (...) {
    apply();
    throw;
  }
  apply();
}

void ValueTablePage::sort(std::span<const VTSortParam> keys, bool recursive, ICompareValues* comparer) {
  ColumnOrder* order = keys.empty() ? nullptr : columnOrder();
  if (!order) return;
  halvo::Vector<std::pair<uint32_t, uint32_t>> usable;
  for (const VTSortParam& key : keys) {
    if (const uint32_t index = order->indexOf(key.column); index != kNone) {
      usable.emplace_back(order->positionAt(index), key.direction);
    }
  }
  if (usable.empty()) return;
  InterfacePtr<ICompareValues> held(comparer);
  BuiltInOrder less(usable, comparer);
  for (ValueTablePage* list : listsBelow(recursive)) {
    halvo::Vector<LinePtr> lines = list->lineRefs();
    less.load(lines);
    list->sortList(lines, less);
  }
}

void ValueTablePage::sort(VTSortPredicatBase* predicate, bool recursive) {
  for (ValueTablePage* list : listsBelow(recursive)) {
    halvo::Vector<LinePtr> lines = list->lineRefs();
    auto less = [&](uint32_t a, uint32_t b) { return (*predicate)(lines[a].get(), lines[b].get()); };
    list->sortList(lines, less);
  }
}

namespace {

// Walks a list depth first: a line, then its descendants, then the next line. `visit(line, list)` answers whether
// to stop.
template <class Visit>
void walk_depth_first(ValueTablePage* top, bool recursive, Visit&& visit) {
  halvo::Vector<std::pair<ValueTablePage*, uint32_t>> stack{{top, 0}};
  while (!stack.empty()) {
    auto [list, next] = stack.back();
    if (next >= list->size()) {
      stack.pop_back();
      continue;
    }
    ++stack.back().second;
    ValueTableLine* line = list->lineAt(next);
    if (visit(*line, *list)) return;
    if (recursive && line->hasChild()) stack.emplace_back(line->children(), 0);
  }
}

// Whether a typed column can hold a value of this type code: its holder keeps it as such.
bool can_hold(ColumnOrder& order, uint32_t index, const Value& value, int32_t code) {
  TypedValue* holder = order.typedValue(index);
  if (!holder) return true;
  holder->assign(value);
  return code_of(holder->_getIValue()) == code;
}

}  // namespace

LineIterator ValueTablePage::find(const GenericValue& value, std::span<const int32_t> columns, bool recursive) {
  ColumnOrder* order = empty() ? nullptr : columnOrder();
  if (!order) return end();
  const Value wanted(value);
  const int32_t code = code_of(wanted._getIValue());
  halvo::Vector<uint32_t> indexes;
  if (columns.empty()) {
    indexes.resize(order->count());
    std::iota(indexes.begin(), indexes.end(), 0u);
  }
  for (const int32_t& id : columns) {
    indexes.push_back(order->indexOf(id));
    if (indexes.back() == kNone) return {};
  }
  halvo::Vector<uint32_t> positions;
  for (const uint32_t index : indexes) {
    if (can_hold(*order, index, wanted, code)) positions.push_back(order->positionAt(index));
  }
  if (positions.empty()) return end();
  LineIterator found = end();
  walk_depth_first(this, recursive, [&](ValueTableLine& line, ValueTablePage& list) {
    for (const uint32_t pos : positions) {
      if (cell_at(line, pos)._getIValue()->isEqual(wanted._getIValue())) {
        found = LineIterator(&line, list.lineRoot());
        return true;
      }
    }
    return false;
  });
  return found;
}

halvo::Vector<LineIterator> ValueTablePage::find(std::span<const VTFindParam> conditions, bool recursive) {
  halvo::Vector<LineIterator> found;
  ColumnOrder* order = conditions.empty() || empty() ? nullptr : columnOrder();
  if (!order) return found;
  halvo::Vector<uint32_t> positions;
  for (const VTFindParam& condition : conditions) {
    const uint32_t index = order->indexOf(condition.column);
    if (index != kNone && !can_hold(*order, index, condition.value, code_of(condition.value._getIValue()))) return {};
    positions.push_back(order->positionAt(index));
  }
  walk_depth_first(this, recursive, [&](ValueTableLine& line, ValueTablePage& list) {
    bool matches = true;
    for (size_t k = 0; k < conditions.size() && matches; ++k) {
      matches = conditions[k].value._getIValue()->isEqual(cell_at(line, positions[k])._getIValue());
    }
    if (matches) found.push_back(LineIterator(&line, list.lineRoot()));
    return false;
  });
  return found;
}

Value ValueTablePage::total(const int32_t& columnID, bool recursive) {
  ColumnOrder* order = empty() ? nullptr : columnOrder();
  const uint32_t index = order ? order->indexOf(columnID) : kNone;
  if (index == kNone) return Value(0);
  bool checked = true;
  if (TypedValue* holder = order->typedValue(index)) {
    const TypeDomain domain = holder->typeDomain();
    checked = domain.size() != 1;
    if (checked && !domain.contains(kNumberTypeId)) return Value();
  }
  const uint32_t pos = order->positionAt(index);
  Numeric sum;
  halvo::Vector<ValueTablePage*> lists{this};
  while (!lists.empty()) {
    ValueTablePage* list = lists.back();
    lists.pop_back();
    for (const LinePtr& line : list->lineRefs()) {
      const Value& cell = cell_at(*line, pos);
      const bool number = code_of(cell._getIValue()) == static_cast<int32_t>(TypeCode::Number);
      if (checked && !number) continue;
      Numeric value;
      if (cell.getNumeric(value)) sum += value;
      if (recursive && line->hasChild()) lists.push_back(line->children());
    }
  }
  return Value(sum);
}

namespace {

struct TotalColumn {
  uint32_t index;
  uint32_t pos;
  bool singleTyped;
  /// An untyped column stores each sum as it is, so a group's sum is written once, when it is complete.
  bool untyped;
};

// Lines by the cells of their group columns. Each line's hash is worked out once, before it is looked up, and kept,
// so that a growing table finds the hashes of its lines without reaching their cells again.
struct GroupKeys {
  std::span<ValueTableLine* const> lines;
  std::span<const uint32_t> positions;
  std::span<const uint64_t> hashes;

  uint64_t hashOf(uint32_t i) const {
    if (positions.size() == 1) return key_hash(cell_at(*lines[i], positions[0]));
    KeyHasher hash;
    for (const uint32_t pos : positions) hash.add(cell_at(*lines[i], pos));
    return hash.finish();
  }

  size_t operator()(uint32_t i) const { return hashes[i]; }

  /// Whether the line `sought` belongs with the leader: its cells are asked, for equality may be one-sided.
  bool operator()(uint32_t sought, uint32_t leader) const {
    for (const uint32_t pos : positions) {
      if (!cell_at(*lines[sought], pos)._getIValue()->isEqual(cell_at(*lines[leader], pos)._getIValue())) return false;
    }
    return true;
  }
};

bool is_number(const Value& cell) { return code_of(cell._getIValue()) == static_cast<int32_t>(TypeCode::Number); }

Numeric number_of(const Value& cell) {
  Numeric value;
  cell.getNumeric(value);
  return value;
}

// The columns to sum that the table has; those of a single type are summed without looking at their cells.
halvo::Vector<TotalColumn> total_columns(ColumnOrder& order, std::span<const int32_t> ids) {
  halvo::Vector<TotalColumn> totals;
  for (const int32_t& id : ids) {
    const uint32_t index = order.indexOf(id);
    if (index == kNone) continue;
    TypedValue* holder = order.typedValue(index);
    totals.push_back({index, order.positionAt(index), holder && holder->typeDomain().size() == 1, !holder});
  }
  return totals;
}

// What the groups add up while lines are folded into them. The untyped total columns keep running sums that are
// written into each group's first line once, when the folding ends or fails; the others are summed in the line.
class GroupSums {
 public:
  explicit GroupSums(std::span<const TotalColumn> totals) : totals_(totals) {}

  uint32_t count() const noexcept { return static_cast<uint32_t>(groups_.size()); }

  /// Starts the next group on its first line, whose cells that a total column can't sum become 0.
  void open(ValueTableLine& first) {
    for (const TotalColumn& total : totals_) {
      if (!total.singleTyped && !is_number(cell_at(first, total.pos))) first.setAt(total.index, Value(0));
      sums_.push_back(total.untyped ? number_of(cell_at(first, total.pos)) : Numeric());
    }
    // Last, so that a group is complete once it is counted.
    groups_.push_back({&first, false});
  }

  void fold(uint32_t group, ValueTableLine& line) {
    Group& into = groups_[group];
    Numeric* sum = sums_.data() + size_t{group} * totals_.size();
    into.summed = true;
    for (const TotalColumn& total : totals_) {
      const Value& cell = cell_at(line, total.pos);
      if (total.untyped) {
        if (is_number(cell)) *sum += number_of(cell);
      } else if (total.singleTyped || is_number(cell)) {
        into.first->setAt(total.index, Value(number_of(cell_at(*into.first, total.pos)) + number_of(cell)));
      }
      ++sum;
    }
  }

  /// Gives each group that took lines in the running sums.
  void write() {
    const Numeric* sum = sums_.data();
    for (const Group& group : groups_) {
      for (const TotalColumn& total : totals_) {
        if (group.summed && total.untyped) group.first->setAt(total.index, Value(*sum));
        ++sum;
      }
    }
  }

 private:
  struct Group {
    ValueTableLine* first;
    bool summed;
  };

  std::span<const TotalColumn> totals_;
  halvo::Vector<Group> groups_;
  halvo::Vector<Numeric> sums_;
};

/// Which lines a grouping keeps and which it folds into a group, by their places in its walk. The lines that it writes
/// back have their room from the start, so that putting them back in their new order cannot fail.
class FoldedLines {
 public:
  explicit FoldedLines(size_t count) {
    kept_.reserve(count);
    folded_.reserve(count);
    order_.reserve(count);
  }

  void keep(uint32_t at) noexcept { kept_.push_back(at); }
  void fold(uint32_t at) noexcept { folded_.push_back(at); }
  uint32_t folded() const noexcept { return static_cast<uint32_t>(folded_.size()); }

  /// The kept lines, those from `next` on that the walk has not reached, then the folded ones.
  std::span<SharedPtr<ValueTableLine>> order(std::span<ValueTableLine* const> lines, uint32_t next) noexcept {
    order_.clear();
    for (const uint32_t at : kept_) order_.emplace_back(lines[at]);
    for (uint32_t at = next; at < lines.size(); ++at) order_.emplace_back(lines[at]);
    for (const uint32_t at : folded_) order_.emplace_back(lines[at]);
    return order_;
  }

 private:
  halvo::Vector<uint32_t> kept_;
  halvo::Vector<uint32_t> folded_;
  halvo::Vector<SharedPtr<ValueTableLine>> order_;
};

}  // namespace

void ValueTablePage::fetchAhead(std::span<ValueTableLine* const> lines, uint32_t at,
                                std::span<const uint32_t> positions) noexcept {
  constexpr uint32_t kAhead = 4;
  if (at + 3 * kAhead < lines.size()) __builtin_prefetch(lines[at + 3 * kAhead]);
  if (at + 2 * kAhead < lines.size()) {
    const halvo::Vector<Value>& cells = lines[at + 2 * kAhead]->values_;
    for (const uint32_t pos : positions) {
      if (pos < cells.size()) __builtin_prefetch(cells.data() + pos);
    }
  }
  if (at + kAhead < lines.size()) {
    const halvo::Vector<Value>& cells = lines[at + kAhead]->values_;
    for (const uint32_t pos : positions) {
      if (pos < cells.size()) __builtin_prefetch(cells[pos]._getIValue());
    }
  }
}

void ValueTablePage::groupBy(std::span<const int32_t> groupColumns, std::span<const int32_t> totalColumns) {
  ColumnOrder* order = columnOrder();
  if (!order || empty()) return;
  halvo::Vector<uint32_t> groupPositions;
  for (const int32_t& id : groupColumns) groupPositions.push_back(order->positionAt(order->indexOf(id)));
  const halvo::Vector<TotalColumn> totals = total_columns(*order, totalColumns);
  // Folded lines leave the list in one pass at the end, also when a conversion fails on the way: the kept lines
  // and those not yet looked at are written back first, the folded ones last, and then erased from the end.
  const halvo::Vector<ValueTablePage*> leafList = leaves();
  // The pages hold the lines until the folded ones are erased, so the walk need not count references to them.
  halvo::Vector<ValueTableLine*> lines;
  lines.reserve(size());
  for (ValueTablePage* leaf : leafList) std::ranges::transform(leaf->lines_, std::back_inserter(lines), &LinePtr::get);
  halvo::Vector<uint64_t> hashes(lines.size());
  const GroupKeys keys{lines, groupPositions, hashes};
  // The first line of each group, with the group's number.
  boost::unordered_flat_map<uint32_t, uint32_t, GroupKeys, GroupKeys,
                            halvo::Allocator<std::pair<const uint32_t, uint32_t>>>
      leaders(0, keys, keys);
  GroupSums sums(totals);
  FoldedLines folding(lines.size());
  uint32_t i = 0;
  // Erasing the folded lines may run out of memory; the lines are then all still there, the leaders with their sums.
  auto compact = [&] {
    sums.write();
    if (folding.folded() == 0) return;
    writeBack(leafList, folding.order(lines, i));
    eraseTail(folding.folded());
  };
  try {
    leaders.reserve(lines.size());
    for (; i < lines.size(); ++i) {
      fetchAhead(lines, i, groupPositions);
      hashes[i] = keys.hashOf(i);
      const auto [leader, fresh] = leaders.try_emplace(i, sums.count());
      if (fresh) {
        sums.open(*lines[i]);
        folding.keep(i);
      } else {
        sums.fold(leader->second, *lines[i]);
        folding.fold(i);
      }
    }
  } catch (...) {
    compact();
    throw;
  }
  compact();
}

}  // namespace vorn
