#include "editor/label_index.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>

namespace vorn {

bool LabelIndex::ByName::before(const Entry& a, const Entry& b) noexcept {
  if (a.type != b.type) return a.type < b.type;
  for (size_t i = 0; i < LabelData::kTextSize; ++i) {
    const auto x = static_cast<signed char>(a.text[i]);
    const auto y = static_cast<signed char>(b.text[i]);
    if (x != y) return x < y;
    if (x == 0) break;
  }
  return false;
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
  Entry* const label = owned.get();
  const auto name = byName_.insert(label).first;
  std::optional<PlaceIndex::iterator> place;
  std::optional<ColumnIndex::iterator> column;
  std::optional<LoggedIndex::iterator> logged;
  try {
    place = byPlace_.insert(label);
    column = columnsOf(*label).insert(label).first;
    // Undo and redo enter the labels of an action in the order of their records.
    if (label->offset != kUnlogged) logged = logged_.emplace_hint(logged_.end(), label->offset, label);
    Slot& slot = entries_.try_emplace(label).first->second;
    slot = {std::move(owned), name, *place, *column, logged.value_or(LoggedIndex::iterator{})};
  } catch (...) {
    if (logged) logged_.erase(*logged);
    if (column) columnsOf(*label).erase(*column);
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
