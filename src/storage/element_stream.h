#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/calendar/date.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/storage/storage_file.h>
#include <vorn/text/printf.h>

#include "resources/own_texts.h"
#include "storage/directory.h"
#include "storage/host_files.h"

// The byte stream of one element, and the sharing rules between the streams of an element in this process and in
// others.

namespace vorn::storage {

/// Sharing-state bits, as in an open mode: 8 someone reads, 16 someone writes, 0x100 nobody denies reading, 0x200
/// nobody denies writing.
inline bool sharing_refused(uint32_t request, uint32_t state) noexcept {
  return !(request & (kOpenRead | kOpenWrite)) || ((request & kOpenRead) && !(state & kShareRead)) ||
         ((request & kOpenWrite) && !(state & kShareWrite)) || (!(request & kShareRead) && (state & kOpenRead)) ||
         (!(request & kShareWrite) && (state & kOpenWrite));
}

/// Bit of a lock mask: take a byte of the presence group.
inline constexpr uint32_t kTakePresence = 0x1000;
/// A lock mask that asks for nothing.
inline constexpr uint32_t kTakeNothing = kShareRead | kShareWrite;

/// Counts a stream in; gives the groups whose byte this process doesn't hold yet, or nothing for a conflict.
inline std::optional<uint32_t> register_stream(OpenElement& element, bool fresh, uint32_t mode) {
  if (!fresh) {
    uint32_t state = 0;
    if (element.readers > 0) state |= kOpenRead;
    if (element.writers > 0) state |= kOpenWrite;
    if (element.nonSharingReaders == 0) state |= kShareRead;
    if (element.nonSharingWriters == 0) state |= kShareWrite;
    if (sharing_refused(mode, state)) return std::nullopt;
  }
  uint32_t mask = fresh ? (mode | kTakePresence) : kTakeNothing;
  const auto count = [&](bool applies, uint32_t& counter, uint32_t bit, bool adds) {
    if (!applies) return;
    if (counter++ == 0 && !fresh) mask = adds ? mask | bit : mask & ~bit;
  };
  count(mode & kOpenRead, element.readers, kOpenRead, true);
  count(mode & kOpenWrite, element.writers, kOpenWrite, true);
  count(!(mode & kShareRead), element.nonSharingReaders, kShareRead, false);
  count(!(mode & kShareWrite), element.nonSharingWriters, kShareWrite, false);
  return mask;
}

/// An open mode as the names of its bits and its number, for messages: "kOpenRead | kOpenNew (0x4008)".
inline WString open_mode_text(uint32_t mode) {
  static constexpr std::pair<uint32_t, std::u16string_view> kBits[] = {
      {kOpenRead, u"kOpenRead"},
      {kOpenWrite, u"kOpenWrite"},
      {kOpenKeep, u"kOpenKeep"},
      {kOpenTruncate, u"kOpenTruncate"},
      {kShareRead, u"kShareRead"},
      {kShareWrite, u"kShareWrite"},
      {kOpenMapped, u"kOpenMapped"},
      {kOpenTemporary, u"kOpenTemporary"},
      {kOpenRandomAccess, u"kOpenRandomAccess"},
      {kOpenRegularOnly, u"kOpenRegularOnly"},
      {kOpenNew, u"kOpenNew"},
      {kStorageUnbuffered, u"kStorageUnbuffered"},
  };
  WString text;
  for (const auto& [bit, name] : kBits) {
    if (!(mode & bit)) continue;
    if (!text.empty()) text += u" | ";
    text += name;
  }
  if (text.empty()) return WString(u"0");
  string_printf(text, u" (0x%X)", mode);
  return text;
}

/// The time of a change: local wall-clock time in whole seconds.
inline Date change_time() {
  const uint64_t ticks = Date::getCurrentDate().getTicks();
  return Date(ticks - ticks % 10000);
}

template <class F>
class ElementStream final : public Implements<ElementStream<F>, IFileEx, IChangeScope> {
 public:
  using Storage = StorageInstance<F>;
  using ChainType = Chain<F>;
  using Guard = typename Storage::UpdateGuard;

  /// `owner`, the scheme that opens the stream, is held as long as the stream lives; it may be null.
  explicit ElementStream(SharedPtr<Storage> storage, InterfacePtr<IUnknown> owner = nullptr)
      : storage_(std::move(storage)), owner_(std::move(owner)) {}

  ~ElementStream() {
    if (!registered_) return;
    try {
      const std::lock_guard lock(storage_->mutex());
      release();
    } catch (const Exception& e) {
      write_exception_to_techlog(e);
    }
  }

  /// Opens the element named by the text after the URL's last separator; creates it when the mode allows.
  void open(const URL& url, uint32_t mode) {
    url_ = url;
    mode_ = mode;
    name_ = WString(element_name_of(url.content()));
    if (!is_element_name(name_)) throw FileException(FileError::BadPath, url_);
    try {
      Guard guard(*storage_);
      openGuarded(guard);
    } catch (const ChainError& e) {
      // A file that would pass its range says so; any other defect hides the element, which the error names.
      if (e.code == ChainError::Overflow) throw storage_exception(e, storage_->fileURL());
      throw FileException(
          FileError::FileNotFound, url_,
          format_own_wstring("IDS_STORAGE_ELEMENT_DAMAGED", storage_->fileURL().securePresentation().c_str()));
    }
  }

  URL url() override { return url_; }

  size_t read(void* buffer, size_t count) override {
    if (!(mode_ & kOpenRead)) refuse(FileError::Access, storage_->fileURL(), "IDS_STORAGE_MODE_READS_NOT");
    const std::lock_guard lock(storage_->mutex());
    if (position_ >= data_->length() || count == 0) return 0;
    return edge([&] {
      data_->place(position_);
      const size_t done = data_->read(buffer, count);
      position_ += done;
      return done;
    });
  }

  void write(const void* buffer, size_t count) override {
    change(count, [&](Directory<F>&) {
      // Even a write of nothing grows the element to its position.
      data_->seek(position_);
      data_->write(buffer, count);
      position_ += count;
    });
  }

  void flush() override {
    const std::lock_guard lock(storage_->mutex());
    storage_->hostFile()->flush();
  }

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    const std::lock_guard lock(storage_->mutex());
    return position_ = wrapping_seek(offset, origin, position_, data_->length());
  }

  uint64_t setEOF() override {
    change(0, [&](Directory<F>& directory) {
      // As when an open empties the element: its entry lets go of the data first.
      if (position_ == 0) syncDataHead(directory, F::kNone);
      data_->setLength(position_);
    });
    return 0;
  }

  /// A storage in this element holds one change of this one for each of its own: the writes within it are one change
  /// of the storage here, with one new modification time. A stream that shares writing takes the element's blocks
  /// from the directory first, since another stream may have changed them, before the storage in it reads anything.
  void beginChange() override {
    if (changes_ == 0) {
      stamped_.reset();
      reloaded_ = false;
      try {
        edge([&] {
          held_.emplace(*storage_);
          if (mode_ & kShareWrite) reload();
        });
      } catch (...) {
        held_.reset();
        throw;
      }
    }
    ++changes_;
  }

  /// Without kShareWrite the stream keeps every other writer out, here and in other processes; but several storages
  /// may write through it.
  std::optional<uint64_t> ownWrites() override {
    if (mode_ & kShareWrite) return std::nullopt;
    return writes_;
  }

  void endChange() noexcept override {
    if (--changes_ > 0) return;
    held_.reset();
    reloaded_ = false;
  }

 private:
  /// A 64-bit element refuses positions that would fill the disk; a 32-bit one those past the format's range.
  void checkPosition(size_t count) const {
    constexpr uint64_t kLimit = F::kPositionLimit;
    if (position_ < kLimit && count <= kLimit - position_) return;
    if constexpr (F::kPositionLimit == F::kHostLimit) {
      throw StorageException(StorageError::Overflow, storage_->fileURL());
    } else {
      throw FileException(FileError::Failure, url_);
    }
  }

  void openGuarded(typename Storage::UpdateGuard& guard) {
    Storage& s = *storage_;
    Directory<F> directory(s);
    Found<F> found = directory.find(name_);
    if (!found.found(s)) {
      checkCreation();
      const bool first = directory.count() == 0;
      const uint64_t position = first ? 0 : found.insertion;
      if (first) {
        // The first entry takes the first block of the file, right after the header.
        directory.truncate(0);
        directory.writeEntry(0, {});
        found.entry = {createHeader(), F::kNone, F::kNone};
        directory.writeEntry(0, found.entry);
      } else {
        found.entry = {createHeader(), F::kNone, F::kNone};
        directory.insert(position, found.entry);
      }
      guard.changed = true;
      found.position = found.insertion = position;
      found.record = ElementRecord{};
    } else if ((mode_ & kOpenTruncate) && !(mode_ & kOpenWrite)) {
      refuse(FileError::Access, url_, "IDS_STORAGE_MODE_EMPTIES_UNWRITTEN");
    }
    const uint64_t element = found.entry.header;
    entryPosition_ = found.position;
    const auto [slot, fresh] = s.registry().try_emplace(name_);
    const auto mask = register_stream(slot->second, fresh, mode_);
    if (!mask && fresh) s.registry().erase(slot);
    registered_ = mask.has_value();
    if ((found.record.attributes & 1) && (mode_ & kOpenWrite)) {
      refuse(FileError::Access, url_, "IDS_STORAGE_MODE_WRITES_READONLY");
    }
    if (!mask) throw FileException(FileError::Sharing, url_);
    if (s.lockFile() && *mask != kTakeNothing) admit(slot->second, *mask, element);

    header_.emplace(s.chains(), element, 1);
    header_->load();
    loadData(found.entry.data);
    if (mode_ & kOpenTruncate) empty(directory, found, guard.changed);
    if (mode_ & kOpenKeep) position_ = data_->length();
  }

  /// The entry lets go of the data before its blocks go to the free list, so that an interruption leaves blocks that
  /// belong to nothing rather than an element whose blocks are free.
  void empty(Directory<F>& directory, Found<F>& found, bool& changed) {
    if (found.entry.data != F::kNone) {
      found.entry.data = F::kNone;
      directory.writeElement(found.position, found.entry);
      changed = true;
    }
    entryData_ = F::kNone;
    data_->setLength(0);
  }

  /// Whether a missing element may be made, by the first four bits of the mode alone.
  void checkCreation() const {
    switch (mode_ & (kOpenKeep | kOpenTruncate | kOpenReadWrite)) {
      case kOpenRead:
      case kOpenReadWrite:
        refuse(FileError::FileNotFound, url_, "IDS_STORAGE_MODE_OPENS_EXISTING");
      case kOpenWrite:
      case kOpenWrite | kOpenKeep:
      case kOpenWrite | kOpenTruncate:
      case kOpenReadWrite | kOpenKeep:
      case kOpenReadWrite | kOpenTruncate:
        return;
      default:
        refuse(FileError::Failure, url_, "IDS_STORAGE_MODE_CREATES_NOTHING");
    }
  }

  /// Raises what the mode doesn't allow, with a detail that names the mode.
  [[noreturn]] void refuse(FileError error, const URL& url, const char* key,
                           const SourcePlace& place = std::source_location::current()) const {
    throw FileException(error, url, format_own_wstring(key, open_mode_text(mode_).c_str()), place);
  }

  uint64_t createHeader() {
    ChainType header(storage_->chains(), F::kNone, 1);
    const Date now = change_time();
    ElementRecord{now, now, 0, name_}.write(header);
    return header.head();
  }

  /// Checks what other processes hold against the mask, then takes a byte of each group that it asks for.
  void admit(OpenElement& open, uint32_t mask, uint64_t element) {
    Storage& s = *storage_;
    uint32_t others = 0;
    if (s.probe(group_offset<F>(LockGroup::Read, element))) others |= kOpenRead;
    if (s.probe(group_offset<F>(LockGroup::Write, element))) others |= kOpenWrite;
    if (!s.probe(group_offset<F>(LockGroup::DenyRead, element))) others |= kShareRead;
    if (!s.probe(group_offset<F>(LockGroup::DenyWrite, element))) others |= kShareWrite;
    if (sharing_refused(mask, others)) throw FileException(FileError::Sharing, url_);
    const bool wanted[kLockGroups] = {(mask & kOpenRead) != 0, (mask & kOpenWrite) != 0, !(mask & kShareRead),
                                      !(mask & kShareWrite), (mask & kTakePresence) != 0};
    for (unsigned group = 0; group < kLockGroups; ++group) {
      if (wanted[group]) open.lockBytes[group] = s.takeByte(group_offset<F>(static_cast<LockGroup>(group), element));
    }
  }

  /// Counts the stream out, and lets go of the bytes of the groups that no stream of this process needs any more.
  void release() {
    Storage& s = *storage_;
    const auto slot = s.registry().find(name_);
    if (slot == s.registry().end()) return;
    OpenElement& open = slot->second;
    bool ends[kLockGroups] = {};
    const auto count = [&](bool applies, uint32_t& counter, LockGroup group) {
      if (applies && --counter == 0) ends[static_cast<unsigned>(group)] = true;
    };
    count(mode_ & kOpenRead, open.readers, LockGroup::Read);
    count(mode_ & kOpenWrite, open.writers, LockGroup::Write);
    count(!(mode_ & kShareRead), open.nonSharingReaders, LockGroup::DenyRead);
    count(!(mode_ & kShareWrite), open.nonSharingWriters, LockGroup::DenyWrite);
    const bool last =
        open.readers == 0 && open.writers == 0 && open.nonSharingReaders == 0 && open.nonSharingWriters == 0;
    ends[static_cast<unsigned>(LockGroup::Presence)] = last;
    for (unsigned group = 0; group < kLockGroups; ++group) {
      if (ends[group] && open.lockBytes[group] != 0) {
        if (s.lockFile()) s.lockFile()->unlock(open.lockBytes[group], 1);
        open.lockBytes[group] = 0;
      }
    }
    if (last) s.registry().erase(slot);
  }

  void loadData(uint64_t head) {
    data_.emplace(storage_->chains(), head, storage_->defaultBlockSize());
    data_->load();
    entryData_ = head;
  }

  /// A write of `count` bytes, or a change of length, under the update guard. Streams that share writing take the data
  /// chain as the directory has it now, since another stream may have changed it; within a held change nothing else
  /// changes it, so once is enough. The entry follows the chain's head even when the change fails halfway, and the
  /// element's modification time is renewed.
  template <class Action>
  void change(size_t count, Action action) {
    edge([&] {
      const Guard guard(*storage_);
      if (!(mode_ & kOpenWrite)) refuse(FileError::Access, storage_->fileURL(), "IDS_STORAGE_MODE_WRITES_NOT");
      checkPosition(count);
      ++writes_;
      Directory<F> directory(*storage_);
      if ((mode_ & kShareWrite) && !reloaded_) reload();
      try {
        action(directory);
      } catch (...) {
        try {
          syncDataHead(directory, data_->head());
        } catch (...) {
          // What the action raised says more.
        }
        throw;
      }
      syncDataHead(directory, data_->head());
      renewModificationTime();
    });
  }

  /// Gives the record the time of the change, unless it has it. Within a held change nothing else writes the record,
  /// so it is read once a second at most.
  void renewModificationTime() {
    const Date now = change_time();
    if (changes_ > 0 && stamped_ == now) return;
    if (const auto record = ElementRecord::read(*header_); record && record->modified != now) {
      ElementRecord changed = *record;
      changed.modified = now;
      changed.write(*header_);
    }
    if (changes_ > 0) stamped_ = now;
  }

  /// Takes the data chain as the directory has it now; within a held change once is enough.
  void reload() {
    Directory<F> directory(*storage_);
    if (const auto own = ownEntry(directory)) loadData(own->second.data);
    reloaded_ = held_.has_value();
  }

  /// Gives the directory entry `head` as the head of the data chain when it has another.
  void syncDataHead(Directory<F>& directory, uint64_t head) {
    if (head == entryData_) return;
    const std::optional<std::pair<uint64_t, Entry<F>>> own = ownEntry(directory);
    if (!own) return;
    Entry<F> entry = own->second;
    entry.data = head;
    directory.writeElement(own->first, entry);
    entryData_ = head;
  }

  /// Where the element's entry stands: where it stood at the last look, unless other entries have moved it since.
  std::optional<std::pair<uint64_t, Entry<F>>> ownEntry(Directory<F>& directory) {
    const uint64_t element = header_->head();
    if (entryPosition_ < directory.count() * Entry<F>::kSize) {
      const Entry<F> entry = directory.entryAt(entryPosition_);
      if (entry.header == element) return std::pair(entryPosition_, entry);
    }
    const Found<F> found = directory.find(name_);
    if (!found.found(*storage_) || found.entry.header != element) return std::nullopt;
    entryPosition_ = found.position;
    return std::pair(found.position, found.entry);
  }

  template <class Action>
  auto edge(Action action) -> decltype(action()) {
    return storage_edge(storage_->fileURL(), action);
  }

  SharedPtr<Storage> storage_;
  InterfacePtr<IUnknown> owner_;
  URL url_;
  uint32_t mode_ = 0;
  WString name_;
  std::optional<ChainType> header_;
  std::optional<ChainType> data_;
  /// The head of the data chain as the element's directory entry has it, and where that entry was last seen.
  uint64_t entryData_ = F::kNone;
  uint64_t entryPosition_ = 0;
  uint64_t position_ = 0;
  bool registered_ = false;
  /// The change held for a storage in this element, how often it is held, whether the data chain has been taken from
  /// the directory within it, and the modification time given within it.
  std::optional<Guard> held_;
  uint32_t changes_ = 0;
  bool reloaded_ = false;
  std::optional<Date> stamped_;
  /// The writes and length changes made through this stream.
  uint64_t writes_ = 0;
};

}  // namespace vorn::storage
