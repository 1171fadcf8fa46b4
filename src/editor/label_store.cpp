#include "editor/label_store.h"

#include <algorithm>
#include <cstring>

#include <vorn/editor/text_manager.h>

#include "editor/label_log_format.h"

namespace vorn {
namespace {

using label_log::kUntracked;
using label_log::put;

bool before(const TextPosition& a, const TextPosition& b) noexcept { return a < b; }

}  // namespace

uint32_t LabelStore::directionOf(int32_t type) noexcept {
  return TextManager::getLabelDirection(static_cast<MarkType>(type));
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

void LabelStore::attach(std::unique_ptr<LabelEvents> events, IRichDocument* document, const GUID& key) noexcept {
  events_ = std::move(events);
  document_ = document;
  logKey_ = key;
}

bool LabelStore::isLogged(int32_t type) const noexcept { return (directionOf(type) & TextManager::kSavedInUndo) != 0; }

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
  labels_.pending[slot] = recordOf(entry);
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

void LabelStore::moveLabel(Entry& label, uint64_t line, int32_t column) {
  if (label.offset == kUnlogged || pending(label)) {
    place(label, line, column);
    return;
  }
  if (label.line == line && document_->isActionOpen()) {
    if (label.column == column) return;
    std::byte bytes[4];
    put(bytes, column);
    labels_.rewritten.insert(label.offset);
    document_->replaceData(kUntracked, logKey_, label.offset + label_log::kColumnAt, sizeof bytes, bytes, sizeof bytes);
    if (cachedOffset_ == label.offset) cachedRecord_.column = column;
    label.column = column;
    return;
  }
  // The label goes on under the reference of a copy of its record. It keeps its entry, so that a pass of changes
  // that holds the entry follows the label to its new place.
  const size_t removal = takeSlot();
  labels_.pending[removal] = Record::removal(label.offset, true);
  size_t copy = removal;
  try {
    copy = takeSlot();
    labels_.logged.emplace(pendingOffset(copy), &label);
  } catch (...) {
    if (copy != removal) releaseSlot(copy);
    releaseSlot(removal);
    throw;
  }
  labels_.logged.erase(label.offset);
  label.offset = pendingOffset(copy);
  label.serial = ++nextSerial_;
  // Entered again, as a copy would be: after the labels of its name and of its line.
  const auto [nameFirst, nameLast] = labels_.byName.equal_range(&label);
  labels_.byName.insert(labels_.byName.extract(std::find(nameFirst, nameLast, &label)));
  auto node = labels_.byLine.extract(&label);
  label.line = line;
  label.column = column;
  labels_.byLine.insert(std::move(node));
  labels_.pending[copy] = recordOf(label);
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
      moveLabel(**found, target, -1);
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
      moveLabel(**found, target, std::max(column, 0) - 1);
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

halvo::Vector<LabelStore::LineIndex::node_type> LabelStore::extractLines(const halvo::Vector<LineIterator>& labels) {
  halvo::Vector<LineIndex::node_type> nodes;
  nodes.reserve(labels.size());
  for (const LineIterator it : labels) nodes.push_back(labels_.byLine.extract(it));
  return nodes;
}

void LabelStore::flushNotices() {
  const halvo::Vector<Notice> notices = std::exchange(notices_, {});
  for (const Notice& notice : notices) {
    const Entry& label = notice.label;
    const int32_t storage = label.storage();
    const auto line = static_cast<int32_t>(label.line + 1);
    const int32_t column = label.column < 0 ? 1 : label.column + 1;
    if (notice.kind == 0) {
      events_->labelGoneWithText(static_cast<MarkType>(label.type), label.text.data(), line, column, storage);
    } else {
      events_->labelAddedOrRemoved(notice.added, storage, static_cast<MarkType>(label.type), label.text.data(), line,
                                   column);
    }
  }
}

}  // namespace vorn
