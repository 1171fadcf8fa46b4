#include "editor/label_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

#include <vorn/editor/text_manager.h>

namespace vorn {

int LabelIndex::ByName::compare(const Entry& a, const Entry& b) noexcept {
  if (a.type != b.type) return a.type < b.type ? -1 : 1;
  for (size_t i = 0; i < LabelData::kTextSize; ++i) {
    const auto x = static_cast<signed char>(a.text[i]);
    const auto y = static_cast<signed char>(b.text[i]);
    if (x == y) {
      if (x == 0) break;
      continue;
    }
    // A text that ends first comes first, before a longer one whatever its next byte: the end is no byte to compare.
    if (x == 0 || y == 0) return x == 0 ? -1 : 1;
    return x < y ? -1 : 1;
  }
  return 0;
}

uint64_t LabelIndex::Number::next() noexcept {
  constinit static std::atomic<uint64_t> numbers{0};
  return ++numbers;
}

LabelIndex::Entry LabelIndex::probe(int32_t type, const char* text, int64_t line) noexcept {
  Entry entry;
  entry.type = type;
  if (text) std::memcpy(entry.text.data(), text, label_text_length(text, LabelData::kTextSize));
  entry.line = line;
  return entry;
}

// Each end by a search of its own: the standard library walks from one end to the other of a range found by a key of
// another type.
LabelIndex::NameRange LabelIndex::named(int32_t type, const char* text) const {
  const Entry key = probe(type, text);
  return {byName_.lower_bound(ByName::Name{&key}), byName_.upper_bound(ByName::Name{&key})};
}

LabelIndex::NameRange LabelIndex::named(int32_t type, const char* text, Storage storage) const {
  const Entry key = probe(type, text);
  const ByName::Stored name{&key, storage};
  return {byName_.lower_bound(name), byName_.upper_bound(name)};
}

LabelIndex::Entry* LabelIndex::firstNamed(int32_t type, const char* text, Storage storage) const {
  const Entry key = probe(type, text);
  const ByName::Stored name{&key, storage};
  const auto found = byName_.lower_bound(name);
  return found == byName_.end() || byName_.key_comp()(name, *found) ? nullptr : *found;
}

LabelIndex::NameRange LabelIndex::ofKind(int32_t type) const {
  // Not by the name of no text: a text that starts with a byte above 127 comes before it.
  return {byName_.lower_bound(ByName::Kind{type}), byName_.upper_bound(ByName::Kind{type})};
}

LabelIndex::Entry* LabelIndex::insert(const Entry& entry, uint64_t serial) {
  ++changes_;
  auto owned = std::make_unique<Entry>(entry);
  owned->serial = serial;
  const uint32_t flags = TextManager::getLabelDirection(static_cast<MarkType>(entry.type));
  owned->forward = (flags & TextManager::kMovesBackward) == 0 && (flags & TextManager::kMovesForward) != 0;
  Entry* const label = owned.get();
  const auto name = byName_.insert(label).first;
  std::optional<PlaceIndex::iterator> place;
  std::optional<NamedPlaceIndex::iterator> namedPlace;
  std::optional<ColumnIndex::iterator> column;
  std::optional<LoggedIndex::iterator> logged;
  try {
    place = byPlace_.insert(label);
    namedPlace = byNamedPlace_.insert(label).first;
    column = columnsOf(*label).insert(label).first;
    // Undo and redo enter the labels of an action in the order of their records.
    if (label->offset != kUnlogged) logged = logged_.emplace_hint(logged_.end(), label->offset, label);
    Slot& slot = entries_.try_emplace(label).first->second;
    slot = {std::move(owned), name, *place, *namedPlace, *column, logged.value_or(LoggedIndex::iterator{})};
  } catch (...) {
    if (logged) logged_.erase(*logged);
    if (column) columnsOf(*label).erase(*column);
    if (namedPlace) byNamedPlace_.erase(*namedPlace);
    if (place) byPlace_.erase(*place);
    byName_.erase(name);
    throw;
  }
  byLine_.insert(label);
  return label;
}

std::unique_ptr<LabelIndex::Entry> LabelIndex::remove(Entry* entry) noexcept {
  const auto found = entries_.find(entry);
  if (found == entries_.end()) return nullptr;
  ++changes_;
  Slot& slot = found->second;
  byName_.erase(slot.name);
  byPlace_.erase(slot.place);
  byNamedPlace_.erase(slot.namedPlace);
  columnsOf(*entry).erase(slot.column);
  byLine_.extract(entry);
  if (entry->offset != kUnlogged) logged_.erase(slot.logged);
  auto owned = std::move(slot.entry);
  entries_.erase(found);
  return owned;
}

void LabelIndex::setLine(Entry& entry, int64_t line) noexcept {
  if (entry.line == line) return;
  ++changes_;
  Slot& slot = slotOf(entry);
  auto node = byLine_.extract(&entry);
  Placed placed = unplace(slot);
  entry.line = line;
  byLine_.insert(std::move(node));
  replace(slot, std::move(placed));
}

void LabelIndex::setColumn(Entry& entry, int32_t column) noexcept {
  if (column == entry.column) return;
  ++changes_;
  Slot& slot = slotOf(entry);
  Placed placed = unplace(slot);
  if ((column < 0) == (entry.column < 0)) {
    entry.column = column;
  } else {
    auto name = byName_.extract(slot.name);
    entry.column = column;
    slot.name = byName_.insert(std::move(name)).position;
  }
  replace(slot, std::move(placed));
}

size_t LabelIndex::shiftLines(std::array<bool, 2> moving, int64_t from, int64_t delta, halvo::Vector<Entry*> staying) {
  const halvo::Vector<Entry*> beside = byLine_.beside(moving, staying);
  staying.insert(staying.end(), beside.begin(), beside.end());
  ++changes_;
  // The labels that stay may change places with those that move onto their lines; the others keep their order in
  // the indexes of places as they move.
  halvo::Vector<Placed> places;
  places.reserve(staying.size());
  for (Entry* entry : staying) places.push_back(unplace(slotOf(*entry)));
  const size_t counted = byLine_.shift(moving, from, delta, std::move(staying));
  for (Placed& placed : places) {
    Slot& slot = slotOf(*placed.place.value());
    replace(slot, std::move(placed));
  }
  return counted;
}

size_t LabelIndex::moveOver(std::array<bool, 2> moving, int64_t start, int64_t delta,
                            const halvo::Vector<Entry*>& arriving, const halvo::Vector<Entry*>& staying) {
  // Whatever can fail comes first.
  halvo::Vector<Entry*> arrive(arriving), stay(staying);
  const halvo::Vector<Entry*> beside = byLine_.beside(moving, staying);
  stay.insert(stay.end(), beside.begin(), beside.end());
  halvo::Vector<Placed> places;
  places.reserve(arriving.size() + staying.size());
  ++changes_;
  for (const auto* list : {&arriving, &staying})
    for (Entry* entry : *list) places.push_back(unplace(slotOf(*entry)));
  const size_t counted = byLine_.shiftOver(moving, start, delta, std::move(arrive), std::move(stay));
  for (Placed& placed : places) {
    Slot& slot = slotOf(*placed.place.value());
    replace(slot, std::move(placed));
  }
  return counted;
}

LabelIndex::Shifted LabelIndex::shiftOver(std::array<bool, 2> moving, int64_t from, int64_t delta,
                                          const halvo::Vector<Entry*>& kept) {
  Shifted shifted;
  if (delta >= 0) {
    shifted.counted = shiftLines(moving, from, delta, kept);
    return shifted;
  }
  // The labels that arrive may go after those already on their lines rather than those that stay in front of them,
  // unless a side that doesn't move holds labels there too, among which the two ways place them apart.
  bool apart = true;
  for (size_t side = 0; side < 2; ++side) apart = apart && (moving[side] || !byLine_.holds(side, from + delta, from));
  const auto isKept = [&](Entry* entry) { return std::binary_search(kept.begin(), kept.end(), entry); };
  halvo::Vector<Entry*> band, arrivals;
  const auto list = [&](const halvo::Vector<Entry*>& labels) {
    for (const Entry* entry : labels)
      if (entry->inBlock) shifted.listed.push_back(entry->offset);
    std::sort(shifted.listed.begin(), shifted.listed.end());
  };
  // Both lists a few at a time, until one is whole.
  for (size_t limit = 16;; limit *= 4) {
    band.clear();
    arrivals.clear();
    bool bandWhole = true, arrivalsWhole = apart;
    for (size_t side = 0; side < 2; ++side) {
      if (!moving[side]) continue;
      bandWhole = byLine_.collect(side, from + delta, from, isKept, limit, band) && bandWhole;
      if (apart) arrivalsWhole = byLine_.collect(side, from, from - delta, isKept, limit, arrivals) && arrivalsWhole;
    }
    if (arrivalsWhole && (!bandWhole || arrivals.size() < band.size())) {
      list(arrivals);
      shifted.arrivals = true;
      shifted.counted = moveOver(moving, from, delta, arrivals, kept);
      return shifted;
    }
    if (bandWhole) break;
  }
  list(band);
  band.insert(band.end(), kept.begin(), kept.end());
  shifted.counted = shiftLines(moving, from, delta, std::move(band));
  return shifted;
}

void LabelIndex::unshift(std::array<bool, 2> moving, int64_t from, int64_t delta, const halvo::Vector<Entry*>& arrivals,
                         const halvo::Vector<Entry*>& kept) {
  const int64_t low = from + delta;
  // As for shiftOver(): on the lines that the labels leave and those that they go back to.
  bool apart = true;
  for (size_t side = 0; side < 2; ++side) apart = apart && (moving[side] || !byLine_.holds(side, low, from - delta));
  if (apart) {
    // The kept ones on the lines that the shift brought the others down onto stay where they stand among those
    // that stayed.
    halvo::Vector<Entry*> staying;
    for (Entry* entry : kept)
      if (entry->line >= from) staying.push_back(entry);
    moveOver(moving, from, -delta, arrivals, staying);
    return;
  }
  // Those that stayed, found among the rest, stay in front of their lines, as the shift left them.
  halvo::Vector<Entry*> others = arrivals;
  others.insert(others.end(), kept.begin(), kept.end());
  std::sort(others.begin(), others.end());
  const auto isOther = [&](Entry* entry) { return std::binary_search(others.begin(), others.end(), entry); };
  halvo::Vector<Entry*> staying;
  for (size_t side = 0; side < 2; ++side)
    if (moving[side]) byLine_.collect(side, low, from, isOther, std::numeric_limits<size_t>::max(), staying);
  staying.insert(staying.end(), kept.begin(), kept.end());
  shiftLines(moving, low, -delta, std::move(staying));
}

void LabelIndex::relog(Entry& entry, uint64_t offset, uint64_t serial, int64_t line, int32_t column) {
  ++changes_;
  Slot& slot = slotOf(entry);
  const auto logged = logged_.emplace(offset, &entry).first;
  if (entry.offset != kUnlogged) logged_.erase(slot.logged);
  slot.logged = logged;
  entry.offset = offset;
  auto name = byName_.extract(slot.name);
  Placed placed = unplace(slot);
  entry.serial = serial;
  entry.column = column;
  slot.name = byName_.insert(std::move(name)).position;
  auto node = byLine_.extract(&entry);
  entry.line = line;
  entry.inBlock = false;
  byLine_.insert(std::move(node));
  replace(slot, std::move(placed));
}

}  // namespace vorn
