#include "editor/label_store.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>

#include <vorn/base/io/failures.h>
#include <vorn/editor/text_manager.h>

namespace vorn {
namespace {

using Change = IRichDocumentSink::Change;
using ChangeKind = IRichDocumentSink::ChangeKind;
using Event = IRichDocumentSink::Event;

constexpr uint32_t kUntracked = 1;
constexpr int32_t kFreeSlot = -1;
constexpr int32_t kRemoval = -2;
constexpr int32_t kShift = -3;
constexpr size_t kRecordText = 28;

template <class T>
void put(std::byte* at, T value) noexcept {
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<std::byte>(bits >> (8 * i));
}

template <class T>
T get(const std::byte* at) noexcept {
  std::make_unsigned_t<T> bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::make_unsigned_t<T>>(at[i]) << (8 * i);
  return static_cast<T>(bits);
}

uint32_t flags_of(int32_t type) noexcept { return TextManager::getLabelDirection(static_cast<MarkType>(type)); }

bool before(const TextPosition& a, const TextPosition& b) noexcept { return a < b; }

}  // namespace

LabelStore::Record LabelStore::Record::removal(uint64_t target, bool moved) noexcept {
  return {kRemoval, {}, target, moved ? 1 : 0};
}

bool LabelStore::Record::movedRemoval() const noexcept { return type == kRemoval && (column & 0xFF) != 0; }

void LabelStore::Record::write(std::byte* at) const noexcept {
  std::memset(at, 0, kRecordSize);
  put(at, type);
  std::memcpy(at + 4, text.data(), text.size());
  put(at + 32, line);
  if (type == kRemoval) {
    at[40] = static_cast<std::byte>(column & 0xFF);
  } else {
    put(at + 40, column);
  }
}

LabelStore::Record LabelStore::Record::read(const std::byte* at) noexcept {
  Record record;
  record.type = get<int32_t>(at);
  // A label's text is cut to what a label keeps, so that a damaged block can't overrun it.
  const char* text = reinterpret_cast<const char*>(at + 4);
  std::memcpy(record.text.data(), text, label_text_length(text, kRecordText));
  record.line = get<uint64_t>(at + 32);
  record.column = record.type == kRemoval ? std::to_integer<int32_t>(at[40]) : get<int32_t>(at + 40);
  return record;
}

bool LabelStore::ByName::operator()(const Entry* a, const Entry* b) const noexcept {
  if (a->type != b->type) return a->type < b->type;
  for (size_t i = 0; i < LabelData::kTextSize; ++i) {
    const auto x = static_cast<signed char>(a->text[i]);
    const auto y = static_cast<signed char>(b->text[i]);
    if (x != y) return x < y;
    if (x == 0) break;
  }
  return false;
}

LabelStore::~LabelStore() = default;

void LabelStore::attach(TextManager* owner, IRichDocument* document, const GUID& key) noexcept {
  owner_ = owner;
  document_ = document;
  logKey_ = key;
}

bool LabelStore::isLogged(int32_t type) const noexcept { return (flags_of(type) & TextManager::kSavedInUndo) != 0; }

namespace {

LabelStore::Entry probe(int32_t type, const char* text, uint64_t line = 0) noexcept {
  LabelStore::Entry entry;
  entry.type = type;
  if (text) std::memcpy(entry.text.data(), text, label_text_length(text, LabelData::kTextSize));
  entry.line = line;
  return entry;
}

}  // namespace

std::pair<LabelStore::NameIndex::const_iterator, LabelStore::NameIndex::const_iterator> LabelStore::named(
    int32_t type, const char* text) const {
  Entry key = probe(type, text);
  return labels_.byName.equal_range(&key);
}

std::pair<LabelStore::NameIndex::const_iterator, LabelStore::NameIndex::const_iterator> LabelStore::ofKind(
    int32_t type) const {
  Entry low = probe(type, nullptr);
  const auto first = labels_.byName.lower_bound(&low);
  auto last = first;
  while (last != labels_.byName.end() && (*last)->type == type) ++last;
  return {first, last};
}

TextPosition LabelStore::reported(const Entry& entry) const noexcept {
  return {static_cast<int32_t>(entry.line + 1), entry.column < 0 ? 1 : entry.column + 1};
}

LabelData LabelStore::view(const Entry& entry) const {
  const auto kind = static_cast<MarkType>(entry.type);
  const auto line = static_cast<int32_t>(entry.line + 1);
  if (entry.column < 0) return {kind, entry.text.data(), line, 0};
  const uint64_t length = entry.line < document_->getLineCount() ? document_->getLineLength(entry.line, nullptr) : 0;
  const auto column = static_cast<uint64_t>(entry.column);
  return {kind, entry.text.data(), line, static_cast<int32_t>(std::min(column, length) + 1),
          static_cast<uint16_t>(column > length ? column - length : 0)};
}

LabelStore::Entry* LabelStore::index(const Entry& entry) {
  auto owned = std::make_unique<Entry>(entry);
  owned->serial = ++nextSerial_;
  Entry* const label = owned.get();
  const auto name = labels_.byName.insert(label);
  try {
    labels_.byLine.insert(label);
    try {
      if (label->offset != kUnlogged) labels_.logged.emplace(label->offset, label);
      labels_.entries.emplace(label, std::move(owned));
    } catch (...) {
      labels_.logged.erase(label->offset);
      labels_.byLine.extract(label);
      throw;
    }
  } catch (...) {
    labels_.byName.erase(name);
    throw;
  }
  return label;
}

std::unique_ptr<LabelStore::Entry> LabelStore::unindex(Entry* entry) noexcept {
  const auto found = labels_.entries.find(entry);
  if (found == labels_.entries.end()) return nullptr;
  const auto [nameFirst, nameLast] = labels_.byName.equal_range(entry);
  labels_.byName.erase(std::find(nameFirst, nameLast, entry));
  labels_.byLine.extract(entry);
  if (entry->offset != kUnlogged) labels_.logged.erase(entry->offset);
  auto owned = std::move(found->second);
  labels_.entries.erase(found);
  return owned;
}

void LabelStore::addLabel(MarkType kind, const char* text, uint64_t line, int32_t column) {
  Entry entry = probe(static_cast<int32_t>(kind), text, line);
  entry.column = column;
  entry.offset = kUnlogged;
  if (!isLogged(entry.type)) {
    index(entry);
    return;
  }
  const size_t slot = takeSlot();
  labels_.pending[slot] = Record::of(entry);
  entry.offset = pendingOffset(slot);
  try {
    index(entry);
  } catch (...) {
    releaseSlot(slot);
    throw;
  }
}

std::unique_ptr<LabelStore::Entry> LabelStore::eraseLabel(Entry* entry, bool keepRecord) {
  auto owned = unindex(entry);
  if (!owned || keepRecord || owned->offset == kUnlogged) return owned;
  if (pending(*owned)) {
    releaseSlot((owned->offset - labels_.logEnd) / kRecordSize);
  } else {
    const size_t slot = takeSlot();
    labels_.pending[slot] = Record::removal(owned->offset, false);
  }
  return owned;
}

void LabelStore::place(Entry& entry, uint64_t line, int32_t column) {
  if (pending(entry)) {
    Record& record = labels_.pending[(entry.offset - labels_.logEnd) / kRecordSize];
    record.line = line;
    record.column = column;
  }
  entry.column = column;
  if (entry.line == line) return;
  auto node = labels_.byLine.extract(&entry);
  entry.line = line;
  labels_.byLine.insert(std::move(node));
}

void LabelStore::moveLabel(Entry*& entry, uint64_t line, int32_t column) {
  if (entry->offset == kUnlogged || pending(*entry)) {
    place(*entry, line, column);
    return;
  }
  if (entry->line == line && document_->isActionOpen()) {
    if (entry->column == column) return;
    std::byte bytes[4];
    put(bytes, column);
    labels_.rewritten.insert(entry->offset);
    document_->replaceData(kUntracked, logKey_, entry->offset + 40, sizeof bytes, bytes, sizeof bytes);
    if (cachedOffset_ == entry->offset) cachedRecord_.column = column;
    entry->column = column;
    return;
  }
  const size_t removal = takeSlot();
  labels_.pending[removal] = Record::removal(entry->offset, true);
  size_t copy = removal;
  try {
    copy = takeSlot();
    Entry moved = *entry;
    moved.line = line;
    moved.column = column;
    labels_.pending[copy] = Record::of(moved);
    moved.offset = pendingOffset(copy);
    Entry* const added = index(moved);
    unindex(entry);
    entry = added;
  } catch (...) {
    if (copy != removal) releaseSlot(copy);
    releaseSlot(removal);
    throw;
  }
}

void LabelStore::notify(int32_t kind, bool added, const Entry& label) { notices_.push_back({kind, added, label}); }

std::unique_ptr<LabelStore::Entry> LabelStore::removeWithNotice(Entry* entry) {
  notify(0, false, *entry);
  return eraseLabel(entry, false);
}

void LabelStore::insertStringLabel(MarkType kind, const char* text, int32_t line, bool unique) {
  const uint64_t target = static_cast<uint64_t>(static_cast<int64_t>(line) - 1);
  if (unique) {
    const auto [first, last] = named(static_cast<int32_t>(kind), text);
    const auto found = std::find_if(first, last, [](const Entry* entry) { return entry->column < 0; });
    if (found != last) {
      Entry* entry = *found;
      moveLabel(entry, target, -1);
      return;
    }
  }
  addLabel(kind, text, target, -1);
}

void LabelStore::insertColumnLabel(MarkType kind, const char* text, int32_t line, int32_t column) {
  const uint64_t target = static_cast<uint64_t>(static_cast<int64_t>(line) - 1);
  const int32_t type = static_cast<int32_t>(kind);
  if ((!text || text[0] != '_') && type >= 10 && type <= 15) {
    const auto [first, last] = named(type, text);
    const auto found = std::find_if(first, last, [](const Entry* entry) { return entry->column >= 0; });
    if (found != last) {
      Entry* entry = *found;
      moveLabel(entry, target, std::max(column, 0) - 1);
      return;
    }
  }
  addLabel(kind, text, target, std::max(column, 0) - 1);
}

bool LabelStore::findLabel(MarkType kind, const char* text, TextPosition& result, Storage storage,
                           const TextPosition* bound, bool forward) const {
  const auto [first, last] = text ? named(static_cast<int32_t>(kind), text) : ofKind(static_cast<int32_t>(kind));
  bool found = false;
  TextPosition best;
  for (auto it = first; it != last; ++it) {
    if ((*it)->storage() != storage) continue;
    const TextPosition position = reported(**it);
    if (bound && (forward ? !before(*bound, position) : !before(position, *bound))) continue;
    if (!found || (forward ? before(position, best) : before(best, position))) {
      best = position;
      found = true;
    }
  }
  if (found) result = best;
  return found;
}

bool LabelStore::findLabelInLine(MarkType kind, const char* text, int32_t line, TextPosition& result,
                                 Storage storage) const {
  const auto [first, last] = onLine(static_cast<uint64_t>(static_cast<int64_t>(line) - 1));
  const Entry key = probe(static_cast<int32_t>(kind), text);
  bool found = false;
  TextPosition best;
  for (auto it = first; it != last; ++it) {
    const Entry& entry = **it;
    if (entry.type != key.type || entry.storage() != storage || (text && entry.text != key.text)) continue;
    const TextPosition position = reported(entry);
    if (!found || before(position, best)) {
      best = position;
      found = true;
    }
  }
  if (found) result = best;
  return found;
}

bool LabelStore::getLineLabels(int32_t line, halvo::Deque<LabelData>& labels) const {
  labels.clear();
  const auto [first, last] = onLine(static_cast<uint64_t>(static_cast<int64_t>(line) - 1));
  for (auto it = first; it != last; ++it)
    if ((*it)->column >= 0) labels.push_back(view(**it));
  return !labels.empty();
}

void LabelStore::getSelectionLabels(halvo::Vector<LabelData>& lineLabels, halvo::Vector<LabelData>& columnLabels,
                                    const halvo::Set<MarkType>& kinds, const TextPosition& from,
                                    const TextPosition& to) const {
  for (const MarkType kind : kinds) {
    const auto [first, last] = ofKind(static_cast<int32_t>(kind));
    for (auto it = first; it != last; ++it) {
      const TextPosition position = reported(**it);
      if (before(position, from) || !before(position, to)) continue;
      ((*it)->column < 0 ? lineLabels : columnLabels).push_back(view(**it));
    }
  }
}

void LabelStore::forEachLabel(const std::function<void(Storage, const LabelData&)>& callback) const {
  // Collected first: a callback may change the labels.
  const halvo::Vector<Entry> labels = [&] {
    halvo::Vector<Entry> all;
    for (const Entry* entry : labels_.byName) all.push_back(*entry);
    return all;
  }();
  for (const Entry& entry : labels) callback(entry.storage(), view(entry));
}

void LabelStore::forEachLabelOfTypes(const halvo::Vector<MarkType>& kinds,
                                     const std::function<void(Storage, const LabelData&)>& callback) const {
  for (const MarkType kind : kinds) {
    halvo::Vector<Entry> labels;
    const auto [first, last] = ofKind(static_cast<int32_t>(kind));
    for (auto it = first; it != last; ++it) labels.push_back(**it);
    for (const Entry& entry : labels) callback(entry.storage(), view(entry));
  }
}

bool LabelStore::removeLabels(const halvo::Vector<Predicate>& predicates, uint32_t storageMask,
                              const halvo::Vector<MarkType>& kinds, int32_t line, const RemoveNotifier& notifier) {
  halvo::Vector<Entry*> gathered;
  const uint64_t only = static_cast<uint64_t>(static_cast<int64_t>(line) - 1);
  if (kinds.empty()) {
    if (line > 0) {
      const auto [first, last] = onLine(only);
      gathered.assign(first, last);
    } else {
      gathered.assign(labels_.byLine.begin(), labels_.byLine.end());
    }
  } else {
    for (const MarkType kind : kinds) {
      const auto [first, last] = ofKind(static_cast<int32_t>(kind));
      std::copy_if(first, last, std::back_inserter(gathered),
                   [&](const Entry* entry) { return line <= 0 || entry->line == only; });
    }
  }
  // A kind listed twice gathers its labels twice; each is removed once.
  halvo::Set<const Entry*> seen;
  std::erase_if(gathered, [&](const Entry* entry) { return !seen.insert(entry).second; });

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
  for (const Selected& label : selected) {
    // A notifier may have removed it already.
    if (!labels_.entries.contains(label.entry) || label.entry->serial != label.serial) continue;
    eraseLabel(label.entry, false);
    if (notifier) notifier(label.view, label.label.storage());
  }
  return !selected.empty();
}

void LabelStore::applyChanges(const Change* changes, uint64_t count, bool replay) {
  ChangePass pass;
  pass.replay = replay;
  for (const Change& change : std::span(changes, count)) {
    switch (change.kind) {
      case ChangeKind::LineSplit:
        splitLine(pass, change);
        break;
      case ChangeKind::LinesJoined:
        joinLines(pass, change);
        break;
      case ChangeKind::TextReplaced:
        replaceInLine(pass, change);
        break;
      case ChangeKind::LinesReplaced:
        replaceLines(pass, change);
        break;
    }
  }
  settle(pass);
}

halvo::Vector<LabelStore::Entry*> LabelStore::affected(const ChangePass& pass, uint64_t line,
                                                       int32_t fromColumn) const {
  halvo::Vector<Entry*> labels;
  const auto [first, last] = onLine(line);
  std::copy_if(first, last, std::back_inserter(labels),
               [&](const Entry* entry) { return pass.moves(*entry) && entry->column >= fromColumn; });
  return labels;
}

void LabelStore::splitLine(ChangePass& pass, const Change& change) {
  const auto column = static_cast<int32_t>(change.arg1);
  halvo::Vector<Entry*> labels = affected(pass, change.line, column);
  shiftLines(change.line + 1, 1, pass.replay);
  for (Entry* entry : labels) moveLabel(entry, change.line + 1, entry->column - column);
}

void LabelStore::joinLines(ChangePass& pass, const Change& change) {
  const auto column = static_cast<int32_t>(change.arg1);
  for (Entry* entry : affected(pass, change.line, 0)) moveLabel(entry, change.line, entry->column + column);
  shiftLines(change.line, -1, pass.replay);
}

void LabelStore::replaceInLine(ChangePass& pass, const Change& change) {
  const uint64_t line = change.line;
  const auto start = static_cast<int32_t>(change.arg1);
  const auto end = static_cast<int32_t>(change.arg2);
  const auto newEnd = static_cast<int32_t>(change.arg3);
  for (Entry* entry : affected(pass, line, start)) {
    if (entry->column >= end) {
      moveLabel(entry, line, entry->column + newEnd - end);
      continue;
    }
    std::optional<Backward> back;
    if (start > 0) {
      back = Backward{line, start - 1};
    } else if (line > 0) {
      back = Backward{line - 1, entry->column, true};
    }
    displace(pass, entry, back, line, newEnd);
  }
}

void LabelStore::replaceLines(ChangePass& pass, const Change& change) {
  const uint64_t line = change.line;
  const uint64_t oldEnd = change.arg1;
  const uint64_t newEnd = change.arg2;
  halvo::Vector<Entry*> labels;
  for (auto it = labels_.byLine.from(line); it != labels_.byLine.end() && (*it)->line < oldEnd; ++it)
    if (pass.moves(**it)) labels.push_back(*it);
  shiftLines(oldEnd, static_cast<int64_t>(newEnd) - static_cast<int64_t>(oldEnd), pass.replay);
  for (Entry* entry : labels) {
    const auto back = line > 0 ? std::optional(Backward{line - 1, entry->column, entry->column >= 0}) : std::nullopt;
    displace(pass, entry, back, newEnd, entry->column < 0 ? -1 : 0);
  }
}

void LabelStore::displace(ChangePass& pass, Entry* entry, const std::optional<Backward>& back, uint64_t line,
                          int32_t column) {
  const uint32_t flags = flags_of(entry->type);
  const bool backward = (flags & TextManager::kMovesBackward) != 0;
  const bool forward = !backward && (flags & TextManager::kMovesForward) != 0;
  if (backward && back) {
    moveLabel(entry, back->line, back->column);
    if (back->toLineEnd) pass.endOfLine.push_back(entry);
  } else if (forward) {
    moveLabel(entry, line, column);
    pass.check.push_back(entry);
  } else {
    pass.removed.push_back(removeWithNotice(entry));
  }
}

void LabelStore::settle(ChangePass& pass) {
  if (pass.endOfLine.empty() && pass.check.empty()) return;
  const uint64_t lines = document_->getLineCount();
  const auto ordered = [&](halvo::Vector<Entry*>& set) {
    halvo::Set<const Entry*> seen;
    std::erase_if(set,
                  [&](const Entry* entry) { return !seen.insert(entry).second || !labels_.entries.contains(entry); });
    std::stable_sort(set.begin(), set.end(), [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
  };
  ordered(pass.endOfLine);
  for (Entry* entry : pass.endOfLine) {
    if (!labels_.entries.contains(entry)) continue;
    uint64_t content = 0;
    if (entry->line < lines) document_->getLineLength(entry->line, &content);
    moveLabel(entry, entry->line, static_cast<int32_t>(content));
  }
  ordered(pass.check);
  for (Entry* entry : pass.check) {
    if (!labels_.entries.contains(entry)) continue;
    const bool kept = entry->line < lines && (entry->column < 0 || document_->getLineLength(entry->line, nullptr) >
                                                                       static_cast<uint64_t>(entry->column));
    if (!kept) pass.removed.push_back(removeWithNotice(entry));
  }
}

void LabelStore::shiftLines(uint64_t from, int64_t delta, bool replay) {
  if (delta == 0) return;
  halvo::Vector<uint64_t> stayed;
  if (shiftTail(from, delta, replay, stayed)) {
    labels_.shifts.push_back({labels_.logEnd, from, static_cast<int32_t>(delta), std::move(stayed)});
    clearCache();
  }
}

bool LabelStore::shiftTail(uint64_t from, int64_t delta, bool replay, halvo::Vector<uint64_t>& stayed) {
  // A replay moves only the unlogged labels.
  if (replay && !labels_.byLine.uncountedFrom(labels_.byLine.from(from))) return false;
  // The labels that stay, on the lines that others move onto, go in front of those: the labels on the lines that a
  // deletion brings the later ones down onto, and in a replay the logged labels, which the log puts in place.
  halvo::Vector<LineIterator> stay;
  if (delta < 0) {
    const auto first = labels_.byLine.from(from);
    for (auto it = labels_.byLine.from(from + static_cast<uint64_t>(delta)); it != first; ++it) {
      stay.push_back(it);
      if (!replay && (*it)->offset < labels_.logEnd) stayed.push_back((*it)->offset);
    }
    std::sort(stayed.begin(), stayed.end());
  }
  if (replay) labels_.byLine.gatherCounted(labels_.byLine.from(from), stay);
  halvo::Vector<LineIndex::node_type> staying = extractLines(stay);

  // In a replay no label that moves is logged.
  const size_t pendingMoved = replay ? 0 : shiftPending(from, delta);
  const size_t logged = labels_.byLine.shiftFrom(labels_.byLine.from(from), delta);
  // The last first, each in front of the labels on its line, so that they keep their order.
  for (auto node = staying.rbegin(); node != staying.rend(); ++node) {
    const auto hint = labels_.byLine.from(node->value()->line);
    labels_.byLine.insert(hint, std::move(*node));
  }
  return logged > pendingMoved;
}

halvo::Vector<LabelStore::LineIndex::node_type> LabelStore::extractLines(const halvo::Vector<LineIterator>& labels) {
  halvo::Vector<LineIndex::node_type> nodes;
  nodes.reserve(labels.size());
  for (const LineIterator it : labels) nodes.push_back(labels_.byLine.extract(it));
  return nodes;
}

size_t LabelStore::shiftPending(uint64_t from, int64_t delta) noexcept {
  size_t moved = 0;
  for (size_t slot = 0; slot < labels_.pending.size(); ++slot) {
    Record& record = labels_.pending[slot];
    if (record.type < 0) continue;  // a freed slot
    const auto found = labels_.logged.find(pendingOffset(slot));
    if (found == labels_.logged.end() || found->second->line < from) continue;
    record.line = found->second->line + static_cast<uint64_t>(delta);
    ++moved;
  }
  return moved;
}

void LabelStore::flushNotices() {
  const halvo::Vector<Notice> notices = std::exchange(notices_, {});
  for (const Notice& notice : notices) {
    const Entry& label = notice.label;
    const auto storage = static_cast<TextManager::TypesOfLabelStorage>(label.storage());
    const auto line = static_cast<int32_t>(label.line + 1);
    const int32_t column = label.column < 0 ? 1 : label.column + 1;
    if (notice.kind == 0) {
      owner_->onTextAreaRemoveLabel(static_cast<MarkType>(label.type), label.text.data(), line, column, storage);
    } else {
      owner_->onAddRemoveLabel(notice.added, storage, static_cast<MarkType>(label.type), label.text.data(), line,
                               column);
    }
  }
}

LabelStore::Record LabelStore::readRecord(uint64_t offset) {
  if (offset >= labels_.logEnd) {
    const uint64_t slot = (offset - labels_.logEnd) / kRecordSize;
    if (slot >= labels_.pending.size()) throw std::out_of_range("label log slot");
    const Record& record = labels_.pending[slot];
    if (record.type < 0) throw_illegal_argument(u"The label log names no label there.");
    return record;
  }
  if (cachedOffset_ == offset) return cachedRecord_;
  clearCache();
  std::byte bytes[kRecordSize];
  if (document_->readData(kUntracked, logKey_, bytes, offset, kRecordSize) < kRecordSize)
    throw_illegal_state(u"The label log is cut short.");
  Record record = Record::read(bytes);
  if (record.type < 0) throw_illegal_argument(u"The label log names no label there.");
  const auto later = std::upper_bound(labels_.shifts.begin(), labels_.shifts.end(), offset,
                                      [](uint64_t at, const Shift& shift) { return at < shift.epoch; });
  for (auto it = later; it != labels_.shifts.end(); ++it)
    if (it->first <= record.line) record.line = static_cast<uint64_t>(static_cast<int64_t>(record.line) + it->delta);
  cachedRecord_ = record;
  cachedOffset_ = offset;
  return record;
}

size_t LabelStore::takeSlot() {
  if (!labels_.freeSlots.empty()) {
    const size_t slot = *labels_.freeSlots.begin();
    labels_.freeSlots.erase(labels_.freeSlots.begin());
    labels_.pending[slot] = {};
    return slot;
  }
  labels_.pending.emplace_back();
  return labels_.pending.size() - 1;
}

void LabelStore::releaseSlot(size_t slot) {
  labels_.pending[slot].type = kFreeSlot;
  labels_.freeSlots.insert(slot);
}

void LabelStore::appendShiftRecords() {
  for (size_t i = labels_.loggedShifts; i < labels_.shifts.size(); ++i) {
    const Shift& shift = labels_.shifts[i];
    labels_.pending.push_back({kShift, {}, shift.first, shift.delta});
  }
  labels_.loggedShifts = labels_.shifts.size();
}

LabelStore::Records LabelStore::readRecords(uint64_t from, uint64_t to) {
  Records records;
  if (to <= from) return records;
  halvo::Vector<std::byte> bytes(to - from);
  bytes.resize(document_->readData(kUntracked, logKey_, bytes.data(), from, bytes.size()));
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) records.push_back(Record::read(&bytes[at]));
  return records;
}

void LabelStore::rollBack(const Records& records, uint64_t base) {
  halvo::Vector<Entry*> restored;
  for (size_t i = records.size(); i-- > 0;) {
    const Record& record = records[i];
    if (record.type >= 0) {
      const auto found = labels_.logged.find(base + kRecordSize * i);
      if (found == labels_.logged.end()) continue;
      auto label = eraseLabel(found->second, true);
      if (i == 0 || !records[i - 1].movedRemoval()) notify(1, false, *label);
    } else if (record.type == kRemoval) {
      if (labels_.logged.contains(record.line)) continue;
      Entry* const label = index(readRecord(record.line).entry(record.line));
      restored.push_back(label);
      if (!record.movedRemoval()) notify(1, true, *label);
    }
  }
  // The labels brought back weren't there for every shift taken back: they go where their records now put them.
  std::sort(restored.begin(), restored.end());
  bool shifted = false;
  for (size_t i = records.size(); i-- > 0 && records[i].type == kShift && !labels_.shifts.empty();) {
    applyShift(labels_.shifts.back(), true, restored);
    labels_.shifts.pop_back();
    shifted = true;
  }
  clearCache();
  if (!shifted) return;
  for (Entry* label : restored) place(*label, readRecord(label->offset).line, label->column);
}

void LabelStore::replay(const Records& records, uint64_t base) {
  size_t run = records.size();
  while (run > 0 && records[run - 1].type == kShift) --run;
  for (size_t i = run; i < records.size(); ++i) {
    labels_.shifts.push_back({base, records[i].line, records[i].column});
    applyShift(labels_.shifts.back(), false, {});
  }
  labels_.loggedShifts = labels_.shifts.size();
  clearCache();
  bool suppressed = false;
  for (size_t i = 0; i < run; ++i) {
    const Record& record = records[i];
    const uint64_t offset = base + kRecordSize * i;
    if (record.type >= 0) {
      if (labels_.logged.contains(offset)) continue;
      Entry* const label = index(record.entry(offset));
      if (!std::exchange(suppressed, false)) notify(1, true, *label);
    } else if (record.type == kRemoval) {
      suppressed = record.movedRemoval();
      const auto found = labels_.logged.find(record.line);
      if (found == labels_.logged.end()) continue;
      auto label = eraseLabel(found->second, true);
      if (!suppressed) notify(1, false, *label);
    }
  }
}

void LabelStore::discardPending() {
  appendShiftRecords();
  const Records pending = labels_.pending;  // the rollback reads the slots as well
  rollBack(pending, labels_.logEnd);
  labels_.loggedShifts = labels_.shifts.size();
  labels_.pending.clear();
  labels_.freeSlots.clear();
}

void LabelStore::refreshLogged() {
  clearCache();
  halvo::Vector<Entry*> stale;
  for (const auto& [offset, entry] : labels_.logged)
    if (offset < labels_.logEnd) stale.push_back(entry);
  for (Entry* entry : stale) {
    const Record record = readRecord(entry->offset);
    place(*entry, record.line, record.column);
  }
}

void LabelStore::applyShift(Shift& shift, bool back, const halvo::Vector<Entry*>& skipped) {
  const auto recorded = [&](const Entry& entry) { return entry.offset != kUnlogged && entry.offset < shift.epoch; };
  const int64_t delta = back ? -int64_t{shift.delta} : shift.delta;
  // Taken back, the shift moves the labels from where it put them.
  const uint64_t from = shift.first + static_cast<uint64_t>(back ? int64_t{shift.delta} : 0);
  if (!back && shift.delta < 0) {
    halvo::Vector<uint64_t> stayed;
    for (auto it = labels_.byLine.from(from + static_cast<uint64_t>(delta));
         it != labels_.byLine.end() && (*it)->line < from; ++it)
      if (recorded(**it)) stayed.push_back((*it)->offset);
    std::sort(stayed.begin(), stayed.end());
    shift.stayed = std::move(stayed);
  }
  const bool keepStayers = back && shift.delta < 0;
  const auto moves = [&](Entry* entry) {
    return recorded(*entry) && !std::binary_search(skipped.begin(), skipped.end(), entry) &&
           !(keepStayers && std::binary_search(shift.stayed.begin(), shift.stayed.end(), entry->offset));
  };
  const auto first = labels_.byLine.from(from);
  // Mostly every label from the first line on moves, onto lines that no other holds: then they move in place.
  const bool clear = labels_.byLine.from(from + static_cast<uint64_t>(std::min<int64_t>(delta, 0))) == first;
  // Without exceptions, the labels that move are the logged ones, which the groups count.
  const bool plain = skipped.empty() && !keepStayers && labels_.logged.lower_bound(shift.epoch) == labels_.logged.end();
  if (clear && (plain ? !labels_.byLine.uncountedFrom(first) : std::all_of(first, labels_.byLine.end(), moves))) {
    labels_.byLine.shiftFrom(first, delta);
    clearCache();
    return;
  }
  halvo::Vector<LineIterator> moving;
  labels_.byLine.gatherCounted(first, moving);
  std::erase_if(moving, [&](LineIterator it) { return !moves(*it); });
  // In order, each after the labels already on its line, so that the moved ones keep their order.
  for (LineIndex::node_type& node : extractLines(moving)) {
    Entry& entry = *node.value();
    entry.line = entry.line + static_cast<uint64_t>(delta);
    labels_.byLine.insert(std::move(node));
  }
  clearCache();
}

void LabelStore::refreshColumns() {
  clearCache();
  for (const uint64_t offset : labels_.rewritten) {
    const auto found = labels_.logged.find(offset);
    if (offset >= labels_.logEnd || found == labels_.logged.end()) continue;
    std::byte bytes[sizeof(int32_t)];
    if (document_->readData(kUntracked, logKey_, bytes, offset + 40, sizeof bytes) < sizeof bytes)
      throw_illegal_state(u"The label log is cut short.");
    found->second->column = get<int32_t>(bytes);
  }
}

uint64_t LabelStore::readHeader() {
  std::byte bytes[kHeaderSize];
  if (document_->readData(kUntracked, logKey_, bytes, 0, kHeaderSize) < kHeaderSize)
    throw_illegal_state(u"The label log is cut short.");
  return std::max(get<uint64_t>(bytes), kHeaderSize);
}

void LabelStore::onDocumentEvent(Event event, const Change* changes, uint64_t count) {
  switch (event) {
    case Event::ActionOpened:
      onActionOpened();
      break;
    case Event::Changed:
      notices_.clear();
      applyChanges(changes, count, false);
      flushNotices();
      break;
    case Event::UndoStarting:
      notices_.clear();
      discardPending();
      rollBack(readRecords(labels_.lastActionStart, labels_.logEnd), labels_.lastActionStart);
      labels_.loggedShifts = labels_.shifts.size();
      break;
    case Event::Undone:
      onUndone(changes, count);
      break;
    case Event::Redone:
      onRedone(changes, count);
      break;
    case Event::ActionClosing:
      onActionClosing();
      break;
    case Event::ActionClosed:
      closed_.clear();
      labels_.loggedShifts = labels_.shifts.size();
      snapshot_.reset();
      labels_.pending.clear();
      labels_.freeSlots.clear();
      break;
    case Event::ActionCancelled:
      onActionCancelled(changes, count);
      break;
    default:
      break;
  }
}

void LabelStore::onActionOpened() {
  const uint64_t size = document_->getDataSize(kUntracked, logKey_);
  if (size != 0 && labels_.lastActionStart == labels_.logEnd) return;
  std::byte header[kHeaderSize];
  put(header, labels_.logEnd);
  document_->replaceData(kUntracked, logKey_, 0, size != 0 ? kHeaderSize : 0, header, kHeaderSize);
  labels_.lastActionStart = labels_.logEnd;
}

void LabelStore::onUndone(const Change* changes, uint64_t count) {
  const uint64_t header = labels_.lastActionStart <= kHeaderSize ? kHeaderSize : readHeader();
  labels_.logEnd = labels_.lastActionStart;
  labels_.lastActionStart = header;
  // The block is back as it was, columns rewritten in place included.
  refreshColumns();
  applyChanges(changes, count, true);
  flushNotices();
}

void LabelStore::onRedone(const Change* changes, uint64_t count) {
  notices_.clear();
  discardPending();
  const uint64_t from = labels_.logEnd;
  labels_.lastActionStart = from;
  labels_.logEnd = std::max(document_->getDataSize(kUntracked, logKey_), kHeaderSize);
  clearCache();
  replay(readRecords(from, labels_.logEnd), from);
  refreshColumns();
  applyChanges(changes, count, true);
  flushNotices();
}

void LabelStore::onActionClosing() {
  while (!labels_.pending.empty() && labels_.pending.back().type == kFreeSlot) {
    labels_.freeSlots.erase(labels_.pending.size() - 1);
    labels_.pending.pop_back();
  }
  // Pending labels carry their places already; shifts not yet in the log follow them.
  appendShiftRecords();
  if (labels_.pending.empty()) return;
  halvo::Vector<std::byte> bytes(kRecordSize * labels_.pending.size());
  for (size_t i = 0; i < labels_.pending.size(); ++i) labels_.pending[i].write(&bytes[kRecordSize * i]);
  document_->replaceData(kUntracked, logKey_, labels_.logEnd, 0, bytes.data(), bytes.size());
  // The pending records are in the block now, at the offsets that named them. They are kept until the action is
  // committed: a commit that fails cancels it.
  closedBase_ = labels_.logEnd;
  closed_ = std::move(labels_.pending);
  labels_.logEnd += bytes.size();
  labels_.pending.clear();
  labels_.freeSlots.clear();
  clearCache();
}

void LabelStore::onActionCancelled(const Change* changes, uint64_t count) {
  clearCache();
  notices_.clear();
  if (!closed_.empty()) rollBack(std::exchange(closed_, {}), closedBase_);
  discardPending();
  if (snapshot_) {
    labels_ = std::move(*snapshot_);
    snapshot_.reset();
    // What was pending before the reload belongs to the cancelled action as well.
    discardPending();
  } else {
    labels_.loggedShifts = labels_.shifts.size();
    applyChanges(changes, count, true);
  }
  const uint64_t size = document_->getDataSize(kUntracked, logKey_);
  labels_.logEnd = std::max(size, kHeaderSize);
  labels_.lastActionStart = size != 0 ? readHeader() : kHeaderSize;
  refreshLogged();
  flushNotices();
}

void LabelStore::beginReload() {
  if (!document_->isActionOpen() || snapshot_) return;
  snapshot_ = std::make_unique<Labels>(std::move(labels_));
  labels_ = Labels{};
  labels_.loggedShifts = 0;
  clearCache();
  std::byte header[kHeaderSize];
  put(header, kHeaderSize);
  document_->setData(kUntracked, logKey_, header, kHeaderSize);
}

}  // namespace vorn
