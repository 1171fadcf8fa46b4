#include "editor/label_store.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include <vorn/editor/text_manager.h>

namespace vorn {
namespace {

bool before(const TextPosition& a, const TextPosition& b) noexcept { return a < b; }

/// Whether the labels reported on a line are those of one line: not so on the smallest and largest line that a
/// position names, where the labels beyond them are reported too.
bool on_own_line(int32_t reportedLine) noexcept {
  return reportedLine != std::numeric_limits<int32_t>::min() && reportedLine != std::numeric_limits<int32_t>::max();
}

/// The most columns that a label's offset holds.
constexpr uint64_t kLargestOffset = std::numeric_limits<uint16_t>::max();

/// The full length of a line, its delimiter included; 0 for a line that the document doesn't hold.
uint64_t line_length(IRichDocument& document, int64_t line) {
  if (line < 0 || static_cast<uint64_t>(line) >= document.getLineCount()) return 0;
  return document.getLineLength(static_cast<uint64_t>(line), nullptr);
}

}  // namespace

int32_t LabelStore::reportedLine(int64_t line) noexcept {
  return static_cast<int32_t>(
      std::clamp<int64_t>(line + 1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

LabelStore::~LabelStore() = default;

void LabelStore::attach(std::unique_ptr<LabelEvents> events, IRichDocument* document, const GUID& key) noexcept {
  events_ = std::move(events);
  document_ = document;
  log_.attach(document, key);
}

bool LabelStore::isLogged(int32_t type) const noexcept {
  return (TextManager::getLabelDirection(static_cast<MarkType>(type)) & TextManager::kSavedInUndo) != 0;
}

TextPosition LabelStore::reported(const Entry& entry) const noexcept {
  return {reportedLine(entry.line), entry.column < 0 ? 1 : entry.column + 1};
}

LabelData LabelStore::view(const Entry& entry) const {
  const auto kind = static_cast<MarkType>(entry.type);
  const int32_t line = reportedLine(entry.line);
  if (entry.column < 0) return {kind, entry.text.data(), line, 0};
  const uint64_t length = line_length(*document_, entry.line);
  const auto column = static_cast<uint64_t>(entry.column);
  // An excess that the offset can't hold stays in the column, so that column and offset still add up to the label's.
  const uint64_t offset = std::min<uint64_t>(column > length ? column - length : 0, kLargestOffset);
  return {kind, entry.text.data(), line, static_cast<int32_t>(column - offset + 1), static_cast<uint16_t>(offset)};
}

void LabelStore::reopenAction() {
  log_.reopen();
  for (size_t slot = 0; slot < log_.pending().size(); ++slot) {
    if (log_.pending()[slot].type < 0) continue;
    if (Entry* const label = index_.loggedAt(log_.pendingOffset(slot))) index_.appended(*label, false);
  }
}

void LabelStore::addLabel(MarkType kind, const char* text, int64_t line, int32_t column) {
  joinAction([&] { addPending(kind, text, line, column); });
}

void LabelStore::addPending(MarkType kind, const char* text, int64_t line, int32_t column) {
  Entry entry = LabelIndex::probe(static_cast<int32_t>(kind), text, line);
  entry.column = column;
  entry.offset = kUnlogged;
  if (!isLogged(entry.type)) {
    index(entry);
    return;
  }
  const size_t slot = log_.takeSlot();
  log_.pendingRecord(slot) = recordOf(entry);
  entry.offset = log_.pendingOffset(slot);
  try {
    index(entry);
  } catch (...) {
    log_.releaseSlot(slot);
    throw;
  }
}

std::unique_ptr<LabelStore::Entry> LabelStore::eraseLabel(Entry* entry, bool keepRecord) {
  auto owned = index_.remove(entry);
  if (!owned || keepRecord || owned->offset == kUnlogged) return owned;
  if (pending(*owned)) {
    log_.releaseSlot(log_.slotOf(owned->offset));
  } else {
    const Record label = recordOf(*owned);
    log_.addRemoval(owned->offset, false, unsettled_ ? nullptr : &label);
  }
  return owned;
}

void LabelStore::place(Entry& entry, int64_t line, int32_t column) {
  if (pending(entry)) {
    Record& record = log_.pendingRecord(log_.slotOf(entry.offset));
    record.line = line;
    record.column = column;
  }
  index_.setColumn(entry, column);
  index_.setLine(entry, line);
}

void LabelStore::moveLabel(Entry& label, int64_t line, int32_t column) {
  // A line label that becomes a column label, or the other way round, is another label to the owner: undo and redo
  // announce the one going and the other coming, as for a removal and an addition.
  const bool sameStorage = (label.column < 0) == (column < 0);
  if (label.offset == kUnlogged || pending(label)) {
    if (!sameStorage && pending(label)) log_.unpair(log_.slotOf(label.offset));
    place(label, line, column);
    return;
  }
  if (label.line == line && sameStorage && document_->isActionOpen()) {
    if (label.column == column) return;
    log_.rewriteColumn(label.offset, column);
    index_.setColumn(label, column);
    return;
  }
  // The label goes on under the reference of a copy of its record. It keeps its entry, so that a pass of changes
  // that holds the entry follows the label to its new place.
  const Record before = recordOf(label);
  const size_t removal = log_.addRemoval(label.offset, sameStorage, unsettled_ ? nullptr : &before);
  size_t copy = removal;
  try {
    copy = sameStorage ? removal + 1 : log_.takeSlot();
    index_.relog(label, log_.pendingOffset(copy), nextSerial_ + 1, line, column);
  } catch (...) {
    if (copy != removal) log_.releaseSlot(copy);
    log_.releaseSlot(removal);
    throw;
  }
  ++nextSerial_;
  log_.pendingRecord(copy) = recordOf(label);
}

void LabelStore::notify(int32_t kind, bool added, const Entry& label) { notices_.emplace_back(kind, added, label); }

std::unique_ptr<LabelStore::Entry> LabelStore::removeWithNotice(Entry* entry) {
  notify(0, false, *entry);
  return eraseLabel(entry, false);
}

void LabelStore::insertStringLabel(MarkType kind, const char* text, int32_t line, bool unique) {
  joinAction([&] {
    const int64_t target = storedLine(line);
    if (unique) {
      if (Entry* const namesake = index_.firstNamed(static_cast<int32_t>(kind), text, kLineLabel)) {
        moveLabel(*namesake, target, -1);
        return;
      }
    }
    addPending(kind, text, target, -1);
  });
}

void LabelStore::insertColumnLabel(MarkType kind, const char* text, int32_t line, int32_t column) {
  joinAction([&] {
    const int64_t target = storedLine(line);
    const int32_t type = static_cast<int32_t>(kind);
    if ((!text || text[0] != '_') && type >= 10 && type <= 15) {
      if (Entry* const namesake = index_.firstNamed(type, text, kColumnLabel)) {
        moveLabel(*namesake, target, std::max(column, 0) - 1);
        return;
      }
    }
    addPending(kind, text, target, std::max(column, 0) - 1);
  });
}

namespace {

/// The nearest of the labels that `counts` accepts, found two ways at once: through the labels of the kind from
/// `first` to `last`, each weighed, and through those of the kind and storage by place from `start`, in the
/// direction of the search, where the first that `named` and `counts` accept is the nearest. Whichever ends first
/// gives the answer, so a search costs twice the cheaper of the two: few labels of the kind, or one near the bound.
template <class NameIterator, class PlaceIterator, class Named, class Counts, class Place>
std::optional<TextPosition> nearest(NameIterator first, NameIterator last, PlaceIterator start, PlaceIterator stop,
                                    const Named& named, const Counts& counts, const Place& place, bool forward) {
  const auto nearer = [forward](const TextPosition& a, const TextPosition& b) { return forward ? a < b : b < a; };
  std::optional<TextPosition> byName;
  for (;;) {
    if (first == last) return byName;
    if (counts(**first)) {
      const TextPosition position = place(**first);
      if (!byName || nearer(position, *byName)) byName = position;
    }
    ++first;
    if (start == stop) return byName;
    if (named(**start) && counts(**start)) return place(**start);
    ++start;
  }
}

}  // namespace

bool LabelStore::findLabel(MarkType kind, const char* text, TextPosition& result, Storage storage,
                           const TextPosition* bound, bool forward) const {
  const auto type = static_cast<int32_t>(kind);
  const LabelIndex::PlaceIndex& places = index_.byPlace();
  if (!text && bound) {
    if (const auto next = stepOn(type, storage, *bound, forward)) {
      if (*next == places.end()) return false;
      remember(*next);
      result = lastFound_->position;
      return true;
    }
  }
  const std::optional<TextPosition> found = search(type, text, storage, bound, forward);
  if (!found) return false;
  result = *found;
  if (!text && on_own_line(found->line)) {
    const int64_t column = storage == kColumnLabel ? int64_t{found->column} - 1 : -1;
    remember(places.lower_bound(LabelIndex::ByPlace::Place{type, storage, storedLine(found->line), column}));
  }
  return true;
}

std::optional<LabelIndex::PlaceIndex::const_iterator> LabelStore::stepOn(int32_t type, Storage storage,
                                                                         const TextPosition& bound,
                                                                         bool forward) const {
  using ByPlace = LabelIndex::ByPlace;
  if (!lastFound_ || lastFound_->version != index_.version() || lastFound_->place.type != type ||
      lastFound_->place.storage != storage || lastFound_->position != bound)
    return std::nullopt;
  const LabelIndex::PlaceIndex& places = index_.byPlace();
  const ByPlace::Place& here = lastFound_->place;
  // Past the labels at the bound's place, which are reported there.
  const auto there = [&](const ByPlace::Place& place) {
    return !ByPlace::before(place, here) && !ByPlace::before(here, place);
  };
  const auto edge = forward ? std::prev(places.end()) : places.begin();
  auto it = lastFound_->at;
  ByPlace::Place place{};
  do {
    if (it == edge) return places.end();
    place = ByPlace::of(**(forward ? ++it : --it));
  } while (there(place));
  if (place.type != type || place.storage != storage) return places.end();
  if (!on_own_line(reportedLine(place.line))) return std::nullopt;
  return it;
}

void LabelStore::remember(LabelIndex::PlaceIndex::const_iterator at) const {
  lastFound_ = LastFound{index_.version(), at, LabelIndex::ByPlace::of(**at), reported(**at)};
}

// The labels of a name, or of a kind, and storage by place are in the order of reported places but on the largest
// line, where a label that insertions pushed past it is reported too: the labels reported there are weighed on their
// own. A line label is reported at column 1.
template <class Places, class At, class Walk, class Counts>
std::optional<TextPosition> LabelStore::nearestIn(const Places& places, const At& at, const Walk& walk,
                                                  const Counts& counts, Storage storage, const TextPosition* bound,
                                                  bool forward) const {
  constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
  const auto low = places.lower_bound(at(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::min()));
  const auto high = places.upper_bound(at(std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()));
  const auto threshold = [&](const TextPosition& b) -> int64_t {
    if (storage == kColumnLabel) return int64_t{b.column} - 1;
    return forward ? (b.column <= 0 ? -2 : -1) : (b.column > 1 ? 0 : -1);
  };
  std::optional<TextPosition> found;
  if (forward) {
    found = walk(bound ? places.upper_bound(at(storedLine(bound->line), threshold(*bound))) : low, high);
  } else {
    const auto stop =
        bound && bound->line != kLargest ? places.lower_bound(at(storedLine(bound->line), threshold(*bound))) : high;
    found = walk(std::make_reverse_iterator(stop), std::make_reverse_iterator(low));
  }
  if (found && found->line == kLargest) {
    for (auto it = places.lower_bound(at(kLargest - 1, std::numeric_limits<int64_t>::min())); it != high; ++it) {
      if (!counts(**it)) continue;
      const TextPosition position = reported(**it);
      if (forward ? before(position, *found) : before(*found, position)) found = position;
    }
  }
  return found;
}

std::optional<TextPosition> LabelStore::search(int32_t type, const char* text, Storage storage,
                                               const TextPosition* bound, bool forward) const {
  const Entry key = LabelIndex::probe(type, text);
  const auto counts = [&](const Entry& entry) {
    if (entry.storage() != storage) return false;
    if (!bound) return true;
    const TextPosition position = reported(entry);
    return forward ? before(*bound, position) : before(position, *bound);
  };
  const auto within = [&](const auto& places, const auto& at, const auto& walk) {
    return nearestIn(places, at, walk, counts, storage, bound, forward);
  };
  if (text) {
    // Only labels of the name stand there: the first that counts is the nearest.
    const auto first = [&](auto start, auto stop) -> std::optional<TextPosition> {
      for (; start != stop; ++start)
        if (counts(**start)) return reported(**start);
      return std::nullopt;
    };
    const auto at = [&](int64_t line, int64_t column) {
      return LabelIndex::ByNamedPlace::Place{&key, storage, line, column};
    };
    return within(index_.byNamedPlace(), at, first);
  }
  const LabelIndex::NameRange kindLabels = index_.ofKind(type);
  const auto ofKind = [&](const Entry& entry) { return entry.type == type; };
  const auto place = [this](const Entry& entry) { return reported(entry); };
  const auto nearer = [&](auto start, auto stop) {
    return nearest(kindLabels.first, kindLabels.second, start, stop, ofKind, counts, place, forward);
  };
  const auto at = [&](int64_t line, int64_t column) { return LabelIndex::ByPlace::Place{type, storage, line, column}; };
  return within(index_.byPlace(), at, nearer);
}

bool LabelStore::findLabelInLine(MarkType kind, const char* text, int32_t line, TextPosition& result,
                                 Storage storage) const {
  // The first label of the line by place, of the kind or of the name, is the leftmost.
  constexpr int64_t kSmallest = std::numeric_limits<int64_t>::min();
  const auto type = static_cast<int32_t>(kind);
  const int64_t stored = storedLine(line);
  const auto leftmost = [&](const auto& places, const auto& at) {
    const auto found = places.lower_bound(at(stored));
    if (found == places.lower_bound(at(stored + 1))) return false;
    result = reported(**found);
    return true;
  };
  if (!text) {
    return leftmost(index_.byPlace(), [&](int64_t on) {
      return LabelIndex::ByPlace::Place{type, storage, on, kSmallest};
    });
  }
  const Entry key = LabelIndex::probe(type, text);
  return leftmost(index_.byNamedPlace(), [&](int64_t on) {
    return LabelIndex::ByNamedPlace::Place{&key, storage, on, kSmallest};
  });
}

bool LabelStore::getLineLabels(int32_t line, halvo::Deque<LabelData>& labels) const {
  labels.clear();
  const int64_t stored = storedLine(line);
  // The line's column labels by column on each side of the line index, by one search each and without its line
  // labels, put back in the order of the line index.
  halvo::Vector<const Entry*> found;
  for (const size_t side : {LabelIndex::kUnloggedSide, LabelIndex::kLoggedSide}) {
    const auto [first, last] = index_.onLineFrom(side, stored, 0);
    found.insert(found.end(), first, last);
  }
  std::sort(found.begin(), found.end(), LabelIndex::lineOrder);
  for (const Entry* entry : found) labels.push_back(view(*entry));
  return !labels.empty();
}

template <class Kinds>
halvo::Vector<LabelStore::Entry*> LabelStore::placedOnLine(const Kinds& kinds, const char* text, uint32_t storageMask,
                                                           int32_t line, std::optional<int32_t> column) const {
  using Place = LabelIndex::ByPlace::Place;
  using NamedPlace = LabelIndex::ByNamedPlace::Place;
  const int64_t stored = storedLine(line);
  // The stored columns that view() shows at the column: one inside the line, those up to as far past its end as an
  // offset holds at one past it, and one beyond those.
  int64_t low = 0;
  int64_t high = std::numeric_limits<int64_t>::max();
  if (column) {
    const auto length = static_cast<int64_t>(line_length(*document_, stored));
    const int64_t at = int64_t{*column} - 1;
    constexpr auto kHeld = static_cast<int64_t>(kLargestOffset);
    if (at < 0) {
      low = 1;
      high = 0;
    } else if (at < length) {
      low = high = at;
    } else if (at == length) {
      low = length;
      high = length + kHeld;
    } else {
      low = high = at + kHeld;
    }
  }
  halvo::Vector<Entry*> found;
  const auto collect = [&](const auto& places, const auto& first, const auto& last) {
    const auto end = places.upper_bound(last);
    for (auto it = places.lower_bound(first); it != end; ++it) found.push_back(*it);
  };
  const auto take = [&](int32_t type, Storage storage, int64_t first, int64_t last) {
    if (first > last || (static_cast<uint32_t>(storage) & storageMask) == 0) return;
    if (!text) {
      collect(index_.byPlace(), Place{type, storage, stored, first}, Place{type, storage, stored, last});
      return;
    }
    const Entry key = LabelIndex::probe(type, text);
    collect(index_.byNamedPlace(), NamedPlace{&key, storage, stored, first}, NamedPlace{&key, storage, stored, last});
  };
  for (const MarkType kind : kinds) {
    const auto type = static_cast<int32_t>(kind);
    // A line label has no column, so one column takes column labels only.
    if (!column) take(type, kLineLabel, -1, -1);
    take(type, kColumnLabel, low, high);
  }
  std::sort(found.begin(), found.end(), LabelIndex::lineOrder);
  return found;
}

halvo::Vector<LabelData> LabelStore::columnLabelsOf(const halvo::Set<MarkType>& kinds, int32_t line,
                                                    std::optional<int32_t> column) const {
  halvo::Vector<LabelData> labels;
  for (const Entry* entry : placedOnLine(kinds, nullptr, kColumnLabel, line, column)) labels.push_back(view(*entry));
  return labels;
}

void LabelStore::getSelectionLabels(halvo::Vector<LabelData>& lineLabels, halvo::Vector<LabelData>& columnLabels,
                                    const halvo::Set<MarkType>& kinds, const TextPosition& from,
                                    const TextPosition& to) const {
  forEachLabelIn(kinds, from, to, 1, [&](Storage storage, const LabelData& label) {
    (storage == kLineLabel ? lineLabels : columnLabels).push_back(label);
  });
}

void LabelStore::forEachLabelIn(const halvo::Set<MarkType>& kinds, const TextPosition& from, const TextPosition& to,
                                int32_t lineColumn,
                                const std::function<void(Storage, const LabelData&)>& callback) const {
  using Place = LabelIndex::ByPlace::Place;
  constexpr int64_t kSmallest = std::numeric_limits<int64_t>::min();
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  // The stored lines whose labels are reported on lines of their own; those beyond them are reported on the
  // smallest or the largest line, whatever their columns.
  constexpr int64_t kLowest = int64_t{std::numeric_limits<int32_t>::min()} - 1;
  constexpr int64_t kHighest = int64_t{std::numeric_limits<int32_t>::max()} - 1;
  const auto place = [&](const Entry& entry) {
    return TextPosition{reportedLine(entry.line), entry.column < 0 ? lineColumn : entry.column + 1};
  };
  const auto inside = [&](const Entry& entry) {
    const TextPosition at = place(entry);
    return !before(at, from) && before(at, to);
  };
  const LabelIndex::PlaceIndex& places = index_.byPlace();
  halvo::Vector<Entry> found;
  for (const MarkType kind : kinds) {
    const auto type = static_cast<int32_t>(kind);
    found.clear();
    for (const Storage storage : {kLineLabel, kColumnLabel}) {
      const auto at = [&](int64_t line, int64_t column) {
        return places.lower_bound(Place{type, storage, line, column});
      };
      const auto take = [&](auto first, auto last) {
        for (; first != last; ++first)
          if (inside(**first)) found.push_back(**first);
      };
      // The stored place that a reported one stands for: a line label's column is -1.
      const int64_t shift = storage == kLineLabel ? int64_t{lineColumn} : 0;
      const auto stored = [&](const TextPosition& p) {
        return std::pair{storedLine(p.line), int64_t{p.column} - 1 - shift};
      };
      const auto low = std::max(stored(from), std::pair{kLowest, kSmallest});
      const auto high = std::min(stored(to), std::pair{kHighest + 1, kSmallest});
      if (low < high) take(at(low.first, low.second), at(high.first, high.second));
      if (from.line == std::numeric_limits<int32_t>::min()) take(at(kSmallest, kSmallest), at(kLowest, kSmallest));
      if (to.line == std::numeric_limits<int32_t>::max()) take(at(kHighest + 1, kSmallest), at(kLargest, kLargest));
    }
    std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) { return LabelIndex::ByName{}(&a, &b); });
    for (const Entry& entry : found) callback(entry.storage(), view(entry));
  }
}

void LabelStore::forEachLabel(const std::function<void(Storage, const LabelData&)>& callback) const {
  // Collected first: a callback may change the labels.
  const halvo::Vector<Entry> labels = [&] {
    halvo::Vector<Entry> all;
    for (const Entry* entry : index_.byName()) all.push_back(*entry);
    return all;
  }();
  for (const Entry& entry : labels) callback(entry.storage(), view(entry));
}

void LabelStore::forEachLabelOfTypes(const halvo::Vector<MarkType>& kinds,
                                     const std::function<void(Storage, const LabelData&)>& callback) const {
  for (const MarkType kind : kinds) {
    halvo::Vector<Entry> labels;
    const auto [first, last] = index_.ofKind(static_cast<int32_t>(kind));
    for (auto it = first; it != last; ++it) labels.push_back(**it);
    for (const Entry& entry : labels) callback(entry.storage(), view(entry));
  }
}

halvo::Vector<LabelStore::Entry*> LabelStore::gather(const halvo::Vector<MarkType>& kinds, int32_t line,
                                                     uint32_t storageMask, const std::optional<Named>& named) const {
  if (kinds.empty() && named && line > 0)
    return placedOnLine(named->kinds, named->text, storageMask, line, named->column);
  halvo::Vector<Entry*> gathered;
  const int64_t only = storedLine(line);
  // The labels of a name in the storages asked, in the order of the name index, which puts a name's line labels
  // before its column labels.
  const auto ofName = [&](int32_t type) {
    if (storageMask == kLineLabel || storageMask == kColumnLabel)
      return index_.named(type, named->text, static_cast<Storage>(storageMask));
    return index_.named(type, named->text);
  };
  if (kinds.empty() && named && named->text) {
    for (const MarkType kind : named->kinds) {
      const auto [first, last] = ofName(static_cast<int32_t>(kind));
      gathered.insert(gathered.end(), first, last);
    }
    std::sort(gathered.begin(), gathered.end(), LabelIndex::lineOrder);
  } else if (kinds.empty()) {
    if (line > 0) {
      const auto [first, last] = index_.onLine(only);
      gathered.assign(first, last);
    } else {
      gathered.assign(index_.lines().begin(), index_.lines().end());
    }
  } else if (named && named->text) {
    for (const MarkType kind : kinds) {
      const auto [first, last] = ofName(static_cast<int32_t>(kind));
      std::copy_if(first, last, std::back_inserter(gathered),
                   [&](const Entry* entry) { return line <= 0 || entry->line == only; });
    }
  } else if (line <= 0 && (storageMask & 3u) == 3u) {
    for (const MarkType kind : kinds) {
      const auto [first, last] = index_.ofKind(static_cast<int32_t>(kind));
      gathered.insert(gathered.end(), first, last);
    }
  } else {
    gatherPlaced(kinds, line, storageMask, gathered);
  }
  return gathered;
}

// The labels cost what they are, not the kind's labels in other storages or on other lines.
void LabelStore::gatherPlaced(const halvo::Vector<MarkType>& kinds, int32_t line, uint32_t storageMask,
                              halvo::Vector<Entry*>& gathered) const {
  using Place = LabelIndex::ByPlace::Place;
  const LabelIndex::PlaceIndex& places = index_.byPlace();
  const int64_t low = line > 0 ? storedLine(line) : std::numeric_limits<int64_t>::min();
  const int64_t high = line > 0 ? storedLine(line) : std::numeric_limits<int64_t>::max();
  constexpr int64_t kFirstColumn = std::numeric_limits<int64_t>::min();
  constexpr int64_t kLastColumn = std::numeric_limits<int64_t>::max();
  for (const MarkType kind : kinds) {
    const auto type = static_cast<int32_t>(kind);
    const auto start = static_cast<std::ptrdiff_t>(gathered.size());
    for (const Storage storage : {kLineLabel, kColumnLabel}) {
      if ((static_cast<uint32_t>(storage) & storageMask) == 0) continue;
      gathered.insert(gathered.end(), places.lower_bound(Place{type, storage, low, kFirstColumn}),
                      places.upper_bound(Place{type, storage, high, kLastColumn}));
    }
    std::sort(gathered.begin() + start, gathered.end(), LabelIndex::ByName{});
  }
}

bool LabelStore::removeLabels(const halvo::Vector<Predicate>& predicates, uint32_t storageMask,
                              const halvo::Vector<MarkType>& kinds, int32_t line, const RemoveNotifier& notifier,
                              const std::optional<Named>& named) {
  halvo::Vector<Entry*> gathered = gather(kinds, line, storageMask, named);
  // A kind listed twice gathers its labels twice; each is removed once.
  const halvo::Vector<MarkType>& listed = kinds.empty() && named ? named->kinds : kinds;
  halvo::Vector<MarkType> distinct(listed);
  std::sort(distinct.begin(), distinct.end());
  if (std::adjacent_find(distinct.begin(), distinct.end()) != distinct.end()) {
    halvo::Set<const Entry*> seen;
    std::erase_if(gathered, [&](const Entry* entry) { return !seen.insert(entry).second; });
  }

  struct Selected {
    Entry* entry;
    uint64_t serial;
    Entry label;
    LabelData view;
  };
  halvo::Vector<Selected> selected;
  for (Entry* entry : gathered) {
    if ((static_cast<uint32_t>(entry->storage()) & storageMask) == 0) continue;
    const LabelData label = view(*entry);
    if (std::any_of(predicates.begin(), predicates.end(),
                    [&](const Predicate& predicate) { return predicate && predicate(label); }))
      selected.push_back({entry, entry->serial, *entry, label});
  }
  if (selected.empty()) return false;
  joinAction([&] {
    for (const Selected& label : selected) {
      // A notifier may have removed it already.
      if (!index_.contains(label.entry) || label.entry->serial != label.serial) continue;
      eraseLabel(label.entry, false);
      if (notifier) notifier(label.view, label.label.storage());
    }
  });
  return true;
}

void LabelStore::applyChanges(const IRichDocumentSink::Change* changes, uint64_t count, bool replay) {
  LabelEdits edits(index_, log_, *document_, *this, replay);
  try {
    edits.apply(changes, count);
  } catch (...) {
    if (!replay) {
      followed_ += edits.followed();
      unfollowed_ += count - edits.followed();
    }
    unsettled_ = unsettled_ || !replay;
    throw;
  }
  if (!replay) followed_ += count;
}

void LabelStore::flushNotices() {
  // A label that undo, redo or a cancel brings back is reported where the whole step leaves it: the records and
  // line shifts that the step takes back or replays after it may move it on.
  for (Notice& notice : notices_) {
    if (!notice.added || notice.withText || notice.offset == kUnlogged) continue;
    if (const Entry* const label = index_.loggedAt(notice.offset)) notice.take(*label);
  }
  const halvo::Vector<Notice> notices = std::exchange(notices_, {});
  for (const Notice& notice : notices) {
    const int32_t storage = notice.column < 0 ? kLineLabel : kColumnLabel;
    const int32_t column = notice.column < 0 ? 1 : notice.column + 1;
    const auto type = static_cast<MarkType>(notice.type);
    if (notice.withText) {
      events_->labelGoneWithText(type, notice.text.data(), notice.line, column, storage);
    } else {
      events_->labelAddedOrRemoved(notice.added, storage, type, notice.text.data(), notice.line, column);
    }
  }
}

}  // namespace vorn
