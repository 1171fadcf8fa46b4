#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/file_system.h>
#include <vorn/storage/storage_file.h>

#include "storage/element_stream.h"
#include "storage/host_files.h"
#include "storage/kinds.h"
#include "storage/url_parameters.h"

// The handle through which a storage is used without mounting it.

namespace vorn::storage {

/// The file that a URL names, opened through the file-system service.
inline InterfacePtr<IFileEx> open_host(const URL& url, uint32_t mode) {
  IFileSystem* const files = current_file_system_service();
  if (!files) throw_illegal_state(u"no file-system service");
  auto host = query<IFileEx>(files->openURL(url, static_cast<int32_t>(mode)));
  if (!host) throw_illegal_argument(u"the file has no random access");
  return host;
}

/// Reads the storage in its file, or makes an empty file an empty storage when `mayCreate`. Any other file that holds
/// no storage raises StorageException BadFormat with `url` and is left as it was.
template <class Storage>
void open_or_create(Storage& storage, const URL& url, bool sortedCheck, bool mayCreate) {
  storage_edge(url, [&] {
    if (mayCreate && storage.createIfEmpty()) return;
    if (!storage.open(sortedCheck)) throw StorageException(StorageError::BadFormat, url);
  });
}

template <class Kind>
class StorageFile final : public ImplementsKind<StorageFile<Kind>, Kind, IStorageFile> {
 public:
  using F = typename Kind::Format;
  using Storage = StorageInstance<F>;
  using ChainType = Chain<F>;
  using Guard = typename Storage::UpdateGuard;
  static constexpr uint64_t kEntry = Entry<F>::kSize;
  static constexpr size_t kCopyPiece = 10000;
  static constexpr uint64_t kPreallocationStep = 0x1000000;

  void open(const WString& text, uint32_t mode) override {
    const bool sortedCheck = !has_no_sorted_check(text);
    const URL url(WString(sortedCheck ? std::u16string_view(text) : without_query(text)));
    const auto host = open_host(url, mode);
    openOn(host.get(), mode & Kind::kDirectModes ? 0u : uint32_t{kStorageCached}, !(mode & kOpenMapped), sortedCheck,
           url);
  }

  void open(IFileEx* host, uint32_t flags) override {
    if (!host) throw_illegal_argument(u"no host file");
    useLocks_ = !(Kind::kLockSwitch && (flags & kStorageNoLocks));
    openOn(host, flags, true, true, host->url());
  }

  void create(const URL& url, uint32_t mode, uint32_t flags, uint64_t blockSize) override {
    const auto host = open_host(url, mode);
    create(host.get(), mode & Kind::kDirectModes ? flags & ~kStorageCached : flags | kStorageCached, blockSize);
  }

  /// Without kStorageCreate a storage is read, and only an empty file becomes a new one: a file that holds anything
  /// else is refused and left as it was, since it may be some other file of the user's. Another handle may make the
  /// same empty file a storage meanwhile; then this one opens it.
  void create(IFileEx* host, uint32_t flags, uint64_t blockSize) override {
    if (!host) throw_illegal_argument(u"no host file");
    useLocks_ = !(Kind::kLockSwitch && (flags & kStorageNoLocks));
    const URL url = host->url();
    const bool discard = flags & kStorageCreate;
    SharedPtr<Storage> existing;
    if (!discard) {
      existing = storageOn(host, flags, true);
      if (existing->ioFile()->seek(0, SeekOrigin::End) != 0) return adopt(std::move(existing), true, url);
    }
    InterfacePtr<IFileEx> working(host);
    if (Kind::kPreallocates && (flags & kStorageCached) && (flags & kStoragePreallocate)) {
      working = caching_host_file(preallocating_host_file(host, kPreallocationStep).get());
    } else {
      working = workingFile(host, flags);
    }
    auto made = make_storage<Kind>(host, working.get(), url, URL(), blockSize, true, useLocks_, prefix_of<Kind>(*this));
    if (discard) {
      // A storage half made is no storage: the handle takes it once it is whole.
      storage_edge(url, [&] { made->create(); });
      storage_ = std::move(made);
      return;
    }
    // Unless the file becomes this new storage, the handle keeps what it held, as after a failed open.
    if (storage_edge(url, [&] { return made->createIfEmpty(); })) {
      storage_ = std::move(made);
      return;
    }
    adopt(std::move(existing), true, url);
  }

  halvo::Vector<StorageElementInfo> list(const char16_t* maskText) override {
    Storage& s = require();
    return storage_edge(s.fileURL(), [&] {
      const Guard guard(s);
      Directory<F> directory(s);
      const std::u16string_view mask = maskText ? maskText : u"";
      halvo::Vector<StorageElementInfo> result;
      ChainPass<F> lengths(s.chains());
      const auto add = [&](const ElementRecord& record, const Entry<F>& entry, WString name) {
        result.push_back(
            {record.attributes, record.created, record.modified, lengths.length(entry.data), std::move(name)});
      };
      const size_t wildcard = mask.find_first_of(u"*?");
      if (wildcard == std::u16string_view::npos) {
        const Found<F> found = directory.find(mask);
        if (found.found(s)) add(found.record, found.entry, WString(mask));
        return result;
      }
      const std::u16string_view prefix = mask.substr(0, wildcard);
      directory.walk(prefix, [&](uint64_t, const Entry<F>& entry, const ElementRecord& record) {
        if (match_mask(record.name, maskText)) add(record, entry, record.name);
        return true;
      });
      return result;
    });
  }

  InterfacePtr<IFile> openElement(const WString& name, uint32_t mode) override {
    Storage& s = require();
    if (!is_element_name(name)) throw FileException(FileError::BadPath, URL::unparsed(name));
    auto stream = make<ElementStream<F>>(storage_);
    stream->open(URL::unparsed(name), mode & ~Kind::kUnbufferedBit);
    const bool mappedHost = Kind::kDirectModes & kOpenMapped && !s.bufferElementFiles();
    if (mode & (Kind::kUnbufferedBit | kShareReadWrite) || mappedHost) return stream;
    return buffered_element_file(stream.get(), static_cast<uint32_t>(mode));
  }

  void remove(const char16_t* maskText) override {
    Storage& s = require();
    FileException refusal;
    storage_edge(s.fileURL(), [&] {
      Guard guard(s);
      Directory<F> directory(s);
      const std::u16string_view mask = maskText ? maskText : u"";
      if (has_wildcards(mask)) {
        directory.removeMatching(maskText, guard.changed, refusal);
      } else {
        directory.removeOne(mask, guard.changed, refusal);
      }
    });
    if (refusal.reason() != FileError::None) throw refusal;
  }

  void rename(const WString& from, const WString& to) override {
    Storage& s = require();
    if (!is_element_name(to)) throw FileException(FileError::BadPath, URL::unparsed(to));
    storage_edge(s.fileURL(), [&] {
      Guard guard(s);
      Directory<F> directory(s);
      const Found<F> source = directory.find(from);
      if (!source.found(s)) throw StorageException(StorageError::FileNotFound, URL::unparsed(from));
      const Found<F> target = directory.find(to);
      if (target.found(s)) throw StorageException(StorageError::IsDestination, URL::unparsed(to));
      if (s.busy(from, source.entry.header)) throw FileException(FileError::Access, URL::unparsed(from));
      directory.rename(source, to);
      directory.move(source.position, target.insertion);
      guard.changed = true;
    });
  }

  void copyTo(const URL& url, uint32_t mode, uint64_t blockSize) override {
    // Refused before the file is opened, which could create or empty it.
    if (!(mode & kOpenRead)) refuseUnreadableTarget(url);
    const auto target = open_host(url, mode);
    copyTo(target.get(), blockSize);
  }

  /// Every chain of the copy is one block. An entry that fails to copy is left out, and its blocks stay unused; the
  /// copy goes on and raises StorageException at its end.
  void copyTo(IFileEx* targetFile, uint64_t blockSize) override {
    Storage& s = require();
    if (!targetFile) throw_illegal_argument(u"no target file");
    try {
      char none = 0;
      targetFile->read(&none, 0);
    } catch (const FileException&) {
      refuseUnreadableTarget(targetFile->url());
    }
    bool failed = false;
    storage_edge(s.fileURL(), [&] {
      const Guard guard(s);
      const auto target =
          make_storage<Kind>(targetFile, targetFile, URL(), URL(), blockSize, true, useLocks_, prefix_of<Kind>(*this));
      Storage& t = *target;
      t.create();
      t.emptyDirectory(std::max<uint64_t>(s.directory().length(), 1));
      Guard targetGuard(t);
      Directory<F> from(s);
      Directory<F> to(t);
      to.writeEntry(0, {});
      uint64_t copied = 0;
      // The source blocks read so far, which no two elements may share, and the elements met: an entry that an
      // interrupted change left twice is copied once.
      halvo::UnorderedSet<uint64_t> taken;
      halvo::UnorderedSet<uint64_t> elements;
      for (uint64_t at = 0, end = from.count() * kEntry; at < end; at += kEntry) {
        const Entry<F> entry = from.entryAt(at);
        if (!entry.isElement() || !elements.insert(entry.header).second) continue;
        try {
          const Entry<F> copy{copyChain(s, entry.header, t, 1, taken), copyChain(s, entry.data, t, blockSize, taken),
                              copyChain(s, entry.third, t, 1, taken)};
          if (s.sorted() || copied == 0) {
            to.writeEntry(copied * kEntry, copy);
          } else {
            to.insert(to.find(to.record(copy.header).name).insertion, copy);
          }
          ++copied;
        } catch (const FileException&) {
          failed = true;
        } catch (const ChainError&) {
          failed = true;
        }
      }
      targetGuard.changed = true;
    });
    if (failed) throw StorageException(StorageError::BadFormat, s.fileURL());
  }

  /// A 32-bit storage reports what the flushes of its files meet when the handle holds its last reference.
  void close() override {
    if constexpr (Kind::kCloseReports) {
      if (storage_ && storage_->refcount() == 1) {
        const SharedPtr<Storage> last = std::move(storage_);
        last->flushFiles();
        return;
      }
    }
    storage_ = nullptr;
  }

  ~StorageFile() {
    try {
      close();
    } catch (const Exception& e) {
      write_exception_to_techlog(e);
    }
  }

 private:
  Storage& require() const {
    if (!storage_) throw_illegal_state(u"the storage file is not open");
    return *storage_;
  }

  /// The copy reads back what it writes: its chains, and the directory that it sorts.
  [[noreturn]] static void refuseUnreadableTarget(const URL& url,
                                                  const SourcePlace& place = std::source_location::current()) {
    throw FileException(FileError::Access, url, load_own_wstring("IDS_STORAGE_COPY_READS_TARGET"), place);
  }

  /// The file through which the storage reads and writes its host.
  static InterfacePtr<IFileEx> workingFile(IFileEx* host, uint32_t flags) {
    if (!(flags & kStorageCached)) return InterfacePtr<IFileEx>(host);
    return caching_host_file(host);
  }

  /// A storage over `host` to be read, through the working file that `flags` ask for.
  SharedPtr<Storage> storageOn(IFileEx* host, uint32_t flags, bool bufferElements) {
    return make_storage<Kind>(host, workingFile(host, flags).get(), host->url(), URL(), 0, bufferElements, useLocks_,
                              prefix_of<Kind>(*this));
  }

  /// Reads the storage and holds it; the handle keeps what it held when that fails.
  void adopt(SharedPtr<Storage> storage, bool sortedCheck, const URL& url) {
    open_or_create(*storage, url, sortedCheck, false);
    storage_ = std::move(storage);
  }

  void openOn(IFileEx* host, uint32_t flags, bool bufferElements, bool sortedCheck, const URL& url) {
    adopt(storageOn(host, flags, bufferElements), sortedCheck, url);
  }

  uint64_t copyChain(Storage& s, uint64_t head, Storage& t, uint64_t minimum, halvo::UnorderedSet<uint64_t>& taken) {
    if (head == F::kNone) return F::kNone;
    ChainType source(s.chains(), head, 1);
    source.load(&taken);
    ChainType copy(t.chains(), F::kNone, minimum);
    std::vector<char> buffer(kCopyPiece);
    while (const size_t piece = source.read(buffer.data(), buffer.size())) copy.write(buffer.data(), piece);
    return copy.head();
  }

  SharedPtr<Storage> storage_;
  bool useLocks_ = true;
};

}  // namespace vorn::storage
