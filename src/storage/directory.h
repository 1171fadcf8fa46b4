#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include <halvo/map.h>
#include <halvo/set.h>
#include <vorn/errors/file_exception.h>
#include <vorn/text/characters.h>
#include <vorn/text/compare.h>

#include "storage/storage_instance.h"

// The directory of a storage: entries of three chain heads, in name order when the storage is sorted. Every function
// here runs under an update guard and raises ChainError for a malformed file.

namespace vorn::storage {

/// Where a name is, or would go.
template <class F>
struct Found {
  uint64_t position;   ///< offset of the entry in the directory, or the directory's length when it is absent
  uint64_t insertion;  ///< where an entry of this name belongs
  Entry<F> entry;      ///< the entry found
  ElementRecord record;

  bool found(StorageInstance<F>& storage) const { return position != storage.directory().length(); }
};

/// The text after the last separator.
inline std::u16string_view element_name_of(std::u16string_view path) {
  const size_t separator = path.find_last_of(u"/\\");
  return separator == std::u16string_view::npos ? path : path.substr(separator + 1);
}

/// A name by which an element may be created, opened or renamed: one path component that its record can hold. A
/// stored name with a separator can still be listed, removed and renamed, but never opens another element.
inline bool is_element_name(std::u16string_view name) {
  return !name.empty() && name.size() <= ElementRecord::kMaxName &&
         name.find_first_of(u"/\\") == std::u16string_view::npos;
}

/// One pass from the left without backtracking, ignoring case. A '*' before the name's last '.' stops there, and one
/// mask character beyond the end of the name is forgiven.
inline bool match_mask(std::u16string_view name, const char16_t* maskText) {
  if (!maskText) return false;
  const std::u16string_view mask(maskText);
  const size_t lastDot = name.rfind(u'.');
  size_t i = 0;
  size_t k = 0;
  while (k < mask.size() && i < name.size()) {
    const char16_t m = mask[k];
    if (m == u'*') {
      if (k + 1 < mask.size() && i == lastDot) {
        ++k;
      } else {
        ++i;
      }
    } else if (m == u'.') {
      if (name[i] != u'.') return false;
      ++i, ++k;
    } else if (m == u'?') {
      ++i, ++k;
    } else {
      if (to_upper(m) != to_upper(name[i])) return false;
      ++i, ++k;
    }
  }
  if (i < name.size()) return false;
  if (mask.size() - k <= 1) return true;
  const std::u16string_view rest = mask.substr(k + 1);
  return rest == u".*" || rest == u"*";
}

inline bool starts_with_nocase(std::u16string_view name, std::u16string_view prefix) {
  return name.size() >= prefix.size() && compare_nocase(name.substr(0, prefix.size()), prefix) == 0;
}

inline bool has_wildcards(std::u16string_view mask) { return mask.find_first_of(u"*?") != std::u16string_view::npos; }

template <class F>
class Directory {
 public:
  using Storage = StorageInstance<F>;
  using ChainType = Chain<F>;
  static constexpr uint64_t kEntry = Entry<F>::kSize;

  /// Raises ChainError when the directory in memory can't be brought back to the file after a failed change.
  explicit Directory(Storage& storage) : s_(storage), dir_(storage.directory()) { dir_.recover(); }

  /// Whole entries only: a directory that ends in part of one doesn't count it.
  uint64_t count() const { return dir_.length() / kEntry; }

  Entry<F> entryAt(uint64_t position) const {
    if (position > dir_.length() || dir_.length() - position < kEntry) chain_error(ChainError::Malformed);
    return Entry<F>::parse(dir_.data() + position);
  }

  void writeEntry(uint64_t position, const Entry<F>& entry) { dir_.write(position, entry.bytes().data(), kEntry); }

  /// Writes an element's entry, and each copy of it that an interrupted change left, so that all go on naming the same
  /// chains.
  void writeElement(uint64_t position, const Entry<F>& entry) {
    writeEntry(position, entry);
    for (const uint64_t at : copies(entry.header)) {
      if (at != position) writeEntry(at, entry);
    }
  }

  /// Gives the element that `found` names a new name, and returns its entry. The record goes to a chain of its own,
  /// which the entry and its copies name before the old chain is freed, so that an interruption leaves the element
  /// under its old record or its new one, never under a part of each.
  Entry<F> rename(const Found<F>& found, const WString& name) {
    ChainType old(s_.chains(), found.entry.header, 1);
    old.load();
    ElementRecord record = found.record;
    record.name = name;
    ChainType header(s_.chains(), kNone, 1);
    record.write(header);
    Entry<F> entry = found.entry;
    entry.header = header.head();
    writeEntry(found.position, entry);
    for (const uint64_t at : copies(found.entry.header)) writeEntry(at, entry);
    old.setLength(0);
    return entry;
  }

  ElementRecord record(uint64_t header) {
    ChainType chain(s_.chains(), header, 1);
    chain.load();
    return ElementRecord::read(chain).value_or(ElementRecord{});
  }

  /// An entry without a header chain sorts before every name, and no name finds it. A pass over many entries reads
  /// their records through `pass`.
  int compare(std::u16string_view name, const Entry<F>& entry, ElementRecord& record, ChainPass<F>* pass = nullptr) {
    if (!entry.isElement()) return 1;
    record = pass ? pass->record(entry.header) : this->record(entry.header);
    return compare_nocase(name, record.name);
  }

  /// A binary search in a sorted directory, else a scan. The search narrows to [low, high] and keeps the middle in
  /// the range, so that a directory out of order is probed as it always was. Never extends a chain.
  Found<F> find(std::u16string_view name) {
    Found<F> result{dir_.length(), dir_.length(), {}, {}};
    const uint64_t entries = count();
    if (s_.sorted() && entries > 0) {
      uint64_t low = 0;
      uint64_t high = entries - 1;
      for (;;) {
        const uint64_t middle = low + (high - low) / 2;
        const Entry<F> entry = entryAt(middle * kEntry);
        const int order = compare(name, entry, result.record);
        if (order == 0) return {middle * kEntry, middle * kEntry, entry, std::move(result.record)};
        if (order < 0 && high > middle) {
          high = middle;
        } else if (order > 0 && low < middle) {
          low = middle;
        } else if (order > 0 && high == middle + 1) {
          low = middle + 1;
        } else {
          result.insertion = (order < 0 ? middle : middle + 1) * kEntry;
          return result;
        }
      }
    }
    ChainPass<F> pass(s_.chains());
    for (uint64_t i = 0; i < entries; ++i) {
      const Entry<F> entry = entryAt(i * kEntry);
      if (compare(name, entry, result.record, &pass) == 0) {
        return {i * kEntry, i * kEntry, entry, std::move(result.record)};
      }
    }
    result.insertion = entries * kEntry;
    return result;
  }

  /// Where a walk goes on after every element of this name, or where the name belongs when none has it.
  uint64_t behind(std::u16string_view name) {
    const Found<F> found = find(name);
    if (!found.found(s_)) return found.insertion;
    uint64_t at = found.position + kEntry;
    ElementRecord record;
    ChainPass<F> pass(s_.chains());
    for (const uint64_t end = count() * kEntry; at < end; at += kEntry) {
      if (compare(name, entryAt(at), record, &pass) != 0) break;
    }
    return at;
  }

  /// Insertion, removal and moves write only the entries that move: the bytes from the change to the end of the
  /// directory, or between the two places of a moved entry.
  void insert(uint64_t position, const Entry<F>& entry) { dir_.insert(position, entry.bytes().data(), kEntry); }

  /// The last entry's removal leaves the bare header: nothing else in the file belongs to an element then.
  void remove(uint64_t position) {
    entryAt(position);
    dir_.erase(position, kEntry);
    if (dir_.length() == 0) truncate(0);
  }

  /// Moves an entry to an insertion point as find() gave it before the move.
  void move(uint64_t from, uint64_t to) {
    entryAt(from);
    dir_.move(from, std::min(to, dir_.length()), kEntry);
  }

  /// Cuts the directory to `length` bytes; an empty one cuts the file back to its header. The directory keeps the
  /// size by which it grows.
  void truncate(uint64_t length) {
    dir_.setLength(length);
    if (length > 0) return;
    s_.chains().seekTo(F::kHeaderSize);
    s_.ioFile()->setEOF();
    s_.chains().fileLength = F::kHeaderSize;
    s_.chains().freeHead = F::kNone;
  }

  /// The three chains of an element, read so that a malformed one is found before anything changes.
  using ElementChains = std::array<std::optional<ChainType>, 3>;

  ElementChains loadChains(const Entry<F>& entry, halvo::UnorderedSet<uint64_t>* taken = nullptr) {
    ElementChains chains;
    const std::pair<uint64_t, uint64_t> heads[] = {
        {entry.header, 1}, {entry.third, 1}, {entry.data, s_.defaultBlockSize()}};
    for (size_t i = 0; i < chains.size(); ++i) {
      if (heads[i].first == F::kNone) continue;
      chains[i].emplace(s_.chains(), heads[i].first, heads[i].second);
      chains[i]->load(taken);
    }
    return chains;
  }

  /// Gives the chains to the free list. Their entry goes first, so that an interruption leaves unused blocks rather
  /// than an entry whose chains are free.
  static void free(ElementChains& chains) {
    for (auto& chain : chains) {
      if (chain) chain->setLength(0);
    }
  }

  /// Gives the chains of the element whose header chain is `header` to the free list, unless an entry still names
  /// it: an interrupted change can leave an entry twice, and the chains go with the last of them.
  void release(ElementChains& chains, uint64_t header) {
    if (count() > 0 && copies(header).empty()) free(chains);
  }

  /// The length of a chain's stream.
  uint64_t streamLength(uint64_t head) {
    if (head == F::kNone) return 0;
    ChainType chain(s_.chains(), head, 1);
    chain.load();
    return chain.length();
  }

  /// Visits the elements from where `prefix` would be, while their names begin with it; `visit` gets each entry's
  /// offset and returns false to stop.
  template <class Visit>
  void walk(std::u16string_view prefix, Visit visit, uint64_t from = kNone) {
    uint64_t at = from == kNone ? 0 : from;
    if (from == kNone && !prefix.empty()) {
      const Found<F> found = find(prefix);
      at = found.found(s_) ? found.position : found.insertion;
    }
    ChainPass<F> pass(s_.chains());
    // A copy that an interrupted change left counts once: a walk goes on behind the element before it, and meets each
    // element once.
    halvo::UnorderedSet<uint64_t> met;
    const uint64_t end = count() * kEntry;
    if (dir_.holdsTwice() && at >= kEntry && at <= end) met.insert(entryAt(at - kEntry).header);
    for (; at < end; at += kEntry) {
      const Entry<F> entry = entryAt(at);
      if (!entry.isElement() || (dir_.holdsTwice() && !met.insert(entry.header).second)) continue;
      const ElementRecord& record = pass.record(entry.header);
      if (!starts_with_nocase(record.name, prefix) || !visit(at, entry, record)) return;
    }
  }

  /// Removes one element unless it is open; the first refusal is kept in `refusal`.
  void removeOne(std::u16string_view name, bool& changed, FileException& refusal) {
    const Found<F> found = find(name);
    if (!found.found(s_)) return;
    if (s_.busy(found.record.name, found.entry.header)) return refuse(refusal, found.record.name);
    auto chains = loadChains(found.entry);
    // The copies that an interrupted change left go with it, the last first, so that the others keep their places.
    halvo::Vector<uint64_t> entries = copies(found.entry.header);
    if (entries.empty()) entries.push_back(found.position);
    for (auto at = entries.rbegin(); at != entries.rend(); ++at) remove(*at);
    changed = true;
    // Without entries the file is its bare header: the chains went with the rest.
    if (count() > 0) free(chains);
  }

  /// One compacting pass, after which the dropped elements' chains are freed. An element whose chains are malformed
  /// keeps its entry; the pass ends, and then raises.
  void removeMatching(const char16_t* mask, bool& changed, FileException& refusal) {
    halvo::Map<uint64_t, ElementChains> dropped;
    uint64_t kept = 0;
    bool malformed = false;
    ChainPass<F> pass(s_.chains());
    // The chains to be freed, which no two elements may share.
    halvo::UnorderedSet<uint64_t> freed;
    const uint64_t end = count() * kEntry;
    for (uint64_t at = 0; at < end; at += kEntry) {
      const Entry<F> entry = entryAt(at);
      if (entry.isElement()) {
        try {
          const ElementRecord& found = pass.record(entry.header);
          if (match_mask(found.name, mask)) {
            if (!s_.busy(found.name, entry.header)) {
              if (!dropped.contains(entry.header)) dropped.emplace(entry.header, loadChains(entry, &freed));
              continue;
            }
            refuse(refusal, found.name);
          }
        } catch (const ChainError&) {
          malformed = true;
        }
      }
      if (kept < at) writeEntry(kept, entry);
      kept += kEntry;
    }
    if (!dropped.empty()) {
      truncate(kept);
      changed = true;
    }
    if (count() > 0) {
      halvo::Set<uint64_t> kept;
      for (uint64_t at = 0; dir_.holdsTwice() && at < count() * kEntry; at += kEntry) kept.insert(entryAt(at).header);
      for (auto& [header, chains] : dropped) {
        if (!kept.contains(header)) free(chains);
      }
    }
    if (malformed) chain_error(ChainError::Malformed);
  }

 private:
  static constexpr uint64_t kNone = F::kNone;

  /// Where the entries that name the header chain `header` stand, in order, when an interrupted change has left an
  /// entry twice; nothing otherwise, when each element has one.
  halvo::Vector<uint64_t> copies(uint64_t header) const {
    halvo::Vector<uint64_t> found;
    if (!dir_.holdsTwice()) return found;
    const std::array<char, kEntry> bytes = Entry<F>{header, kNone, kNone}.bytes();
    constexpr size_t kField = sizeof(typename F::Offset);
    for (uint64_t at = 0; at + kEntry <= dir_.length(); at += kEntry) {
      if (std::memcmp(dir_.data() + at, bytes.data(), kField) == 0) found.push_back(at);
    }
    return found;
  }

  void refuse(FileException& refusal, const WString& name) const {
    if (refusal.reason() == FileError::None) refusal = FileException(FileError::Access, s_.elementURL(name));
  }

  Storage& s_;
  DirectoryStream<F>& dir_;
};

}  // namespace vorn::storage
