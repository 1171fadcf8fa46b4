#pragma once

#include <atomic>
#include <cstdint>

#include <halvo/map.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/files/file_contents.h>
#include <vorn/storage/storage_scheme.h>
#include <vorn/text/characters.h>
#include <vorn/text/number_text.h>
#include <vorn/url/scheme_base.h>

#include "storage/file_stat.h"
#include "storage/storage_file.h"

// The URL scheme of a storage format: the grammar of its URLs, and the table of mounted storages.

namespace vorn::storage {

/// Root URLs are "<scheme>://c:/<number>/"; an element URL adds a name up to the first reserved symbol. The "c:" is
/// syntax and names no drive.
class StorageGrammar : public SchemeBase {
 public:
  using SchemeBase::SchemeBase;

 protected:
  static constexpr std::u16string_view kReserved = u"\\/:*?\"<>|#";

  std::u16string_view pathSeparator() const override { return u"/\\"; }
  std::u16string_view reservedSymbols(bool) const override { return kReserved; }

  /// There is no authority.
  bool parseAuthority(URLScan& scan) const override {
    scan.markThrough(URL::Port);
    return scan.more();
  }

  /// One character and ':'.
  void parseVolume(URLScan& scan) const override {
    if (scan.rest().size() >= 2 && scan.rest()[1] == u':') scan.advance(2);
  }

  /// A separator, the decimal mount number, a separator, then the name. A malformed mount number leaves the rest of
  /// the text unplaced, so that the URL is broken.
  bool parsePath(URLScan& scan, size_t) const override {
    scan.markThrough(URL::Directory);
    if (!scan.atAnyOf(pathSeparator())) return false;
    scan.advance();
    const size_t digits = scan.position;
    while (scan.more() && is_digit(scan.text[scan.position])) scan.advance();
    if (scan.position == digits || !scan.atAnyOf(pathSeparator())) return false;
    scan.advance();
    scan.markThrough(URL::File);
    const size_t name = scan.position;
    getNextPathSegment(scan);
    if (const size_t dot = scan.text.substr(name, scan.position - name).rfind(u'.'); dot != std::u16string_view::npos) {
      scan.markThrough(URL::ExtensionMark, name + dot);
      scan.markThrough(URL::Extension, name + dot + 1);
    }
    scan.markThrough(URL::Extension);
    return scan.more();
  }
};

/// `Kind` names the scheme and its format.
template <class Kind>
class StorageScheme final : public ImplementsKind<StorageScheme<Kind>, Kind, SchemeImpl<IStorageScheme>> {
 public:
  using F = typename Kind::Format;
  using Storage = StorageInstance<F>;
  using Guard = typename Storage::UpdateGuard;
  using Base = ImplementsKind<StorageScheme<Kind>, Kind, SchemeImpl<IStorageScheme>>;

  StorageScheme() : Base(Kind::kScheme), grammar_(Kind::kScheme) {}

  URL parseURL(const WString& text, bool possiblyFragment) override {
    return grammar_.IScheme_parseURL(text, possiblyFragment);
  }
  /// Keeps the separator after the mount number, which the generic form would drop from a root. The drive is written
  /// in lower case and the separators as '/'; the name keeps its case.
  URL normalizeURL(const URL& url) override {
    if (url.empty() || url.broken()) return url;
    WString text(Kind::kScheme);
    text.append(u"://");
    for (const char16_t unit : url.view(URL::Volume)) text.push_back(to_lower(unit));
    for (const char16_t unit : url.view(URL::Directory)) text.push_back(unit == u'\\' ? u'/' : unit);
    text.append(url.span(URL::File, URL::Fragment));
    return URL(std::move(text), url.possiblyFragment());
  }
  bool equal(const URL& a, const URL& b, bool base) override { return grammar_.IScheme_equal(a, b, base); }
  WString escape(const WString& text, bool possiblyFragment) override {
    return grammar_.IScheme_escape(text, possiblyFragment);
  }
  void reservedSymbols(halvo::Vector<char16_t>& out, bool possiblyFragment) override {
    grammar_.IScheme_reservedSymbols(out, possiblyFragment);
  }

  InterfacePtr<IFile> openURL(const URL& url, int32_t mode) override {
    const auto storage = storageOf(url);
    if (!storage) throw FileException(FileError::BadPath, url);
    auto stream = make<ElementStream<F>>(storage, InterfacePtr<IUnknown>(this->asUnknown()));
    stream->open(url, static_cast<uint32_t>(mode));
    if (mode & kShareReadWrite || !storage->bufferElementFiles()) return stream;
    return buffered_element_file(stream.get(), static_cast<uint32_t>(mode));
  }

  InterfacePtr<IFileStat> findFile(const URL& url, const char16_t* mask) override {
    if (url.broken()) return nullptr;
    const auto storage = storageOf(url);
    if (!storage) return nullptr;
    auto search = make<StorageFileStat<F>>(storage, InterfacePtr<IUnknown>(this->asUnknown()));
    if (!search->first(url, mask)) return nullptr;
    return search;
  }

  void remove(const URL& url, const char16_t* maskText) override {
    const auto storage = storageOf(url);
    if (!storage) throw FileException(FileError::BadPath, url);
    FileException refusal;
    storage_edge(storage->fileURL(), [&] {
      Guard guard(*storage);
      Directory<F> directory(*storage);
      const std::u16string_view mask = maskText ? maskText : u"";
      if (has_wildcards(mask)) {
        directory.removeMatching(maskText, guard.changed, refusal);
      } else {
        directory.removeOne(mask.empty() ? element_name_of(url.content()) : mask, guard.changed, refusal);
      }
    });
    if (refusal.reason() != FileError::None) throw refusal;
  }

  void copy(const URL& from, const URL& to) override { copyThroughService(from, to, kOpenRead | kShareRead); }

  void move(const URL& from, const URL& to) override {
    const auto source = storageOf(from);
    if (!source) throw FileException(FileError::BadPath, from);
    const auto target = storageOf(to);
    if (!target) throw FileException(FileError::BadPath, to);
    if (source.get() != target.get()) {
      copyThroughService(from, to, kOpenRead);
      current_file_system_service()->remove(from);
      return;
    }
    const WString name(element_name_of(to.content()));
    if (!is_element_name(name)) throw FileException(FileError::BadPath, to);
    storage_edge(source->fileURL(), [&] { rename(*source, from, to, name); });
  }

  URL mountFile(IFileEx* host, uint64_t blockSize, bool cached) override {
    if (!host) throw_illegal_argument(u"no host file");
    const InterfacePtr<IUnknown> key = query<IUnknown>(host);
    {
      const ExclusiveLock lock(mutex_);
      if (const auto it = files_.find(key.get()); it != files_.end()) return share(it->second);
    }
    const URL url = host->url();
    const InterfacePtr<IFileEx> working = cached ? caching_host_file(host) : InterfacePtr<IFileEx>(host);
    auto storage =
        make_storage<Kind>(host, working.get(), url, newRoot(), blockSize, true, true, prefix_of<Kind>(*this));
    open_or_create(*storage, url, true, true);
    return enter(std::move(storage), key.get(), false);
  }

  URL mountURL(const WString& text, uint32_t mode, uint64_t blockSize) override {
    const bool sortedCheck = !has_no_sorted_check(text);
    const URL url(WString(sortedCheck ? std::u16string_view(text) : without_query(text)));
    {
      const ExclusiveLock lock(mutex_);
      if (const auto it = hosts_.find(url.normalize().content()); it != hosts_.end()) return share(it->second);
    }
    const auto host = open_host(url, mode);
    const InterfacePtr<IFileEx> working = mode & (kShareReadWrite | kOpenMapped) ? host : caching_host_file(host.get());
    auto storage = make_storage<Kind>(host.get(), working.get(), url, newRoot(), blockSize, !(mode & kOpenMapped), true,
                                      prefix_of<Kind>(*this));
    open_or_create(*storage, url, sortedCheck, mode & kOpenWrite);
    return enter(std::move(storage), query<IUnknown>(host).get(), true);
  }

  void unmount(const URL& root) override {
    SharedPtr<Storage> last;
    {
      const ExclusiveLock lock(mutex_);
      const auto it = roots_.find(root.normalize().content());
      if (it == roots_.end() || --it->second->mountCount() > 0) return;
      last = std::move(it->second);
      roots_.erase(it);
      const auto drop = [&](auto& table) {
        std::erase_if(table, [&](const auto& entry) { return entry.second.get() == last.get(); });
      };
      drop(hosts_);
      drop(files_);
    }
    // A 32-bit storage that no stream or find result holds any more is flushed at once, and what that meets raised.
    if constexpr (Kind::kCloseReports) {
      if (last->refcount() == 1) last->flushFiles();
    }
  }

  URL hostURL(const URL& root) override {
    const SharedLock lock(mutex_);
    const auto it = roots_.find(root.normalize().content());
    return it == roots_.end() ? URL() : it->second->fileURL();
  }

 private:
  URL newRoot() {
    const uint32_t number = counter_.fetch_add(1, std::memory_order_relaxed) + 1;
    return URL(WString(this->IScheme_schemeName()) + u"://c:/" + string_ulto(number) + u"/");
  }

  URL share(SharedPtr<Storage>& storage) {
    ++storage->mountCount();
    return storage->rootURL();
  }

  /// A mount of the same host that was entered meanwhile wins. A file's URL names a mount only when it has one that
  /// no other mount holds.
  URL enter(SharedPtr<Storage> storage, IUnknown* file, bool byURL) {
    const ExclusiveLock lock(mutex_);
    const WString host = storage->fileURL().normalize().content();
    if (const auto it = files_.find(file); it != files_.end()) return share(it->second);
    if (const auto it = hosts_.find(host); byURL && it != hosts_.end()) return share(it->second);
    roots_.emplace(storage->rootURL().normalize().content(), storage);
    if (!host.empty()) hosts_.try_emplace(host, storage);
    files_.emplace(file, storage);
    return storage->rootURL();
  }

  /// The root of an element URL is its text up to the last separator, as the element's name is the text after it.
  SharedPtr<Storage> storageOf(const URL& url) {
    const std::u16string_view text = url.content();
    const size_t last = text.find_last_of(u"/\\");
    if (last == std::u16string_view::npos) throw FileException(FileError::BadPath, url);
    const WString root(text.substr(0, last + 1));
    const URL parsed(root);
    if (parsed.broken()) return nullptr;
    const WString key = parsed.normalize().content();
    const SharedLock lock(mutex_);
    const auto it = roots_.find(key);
    return it == roots_.end() ? nullptr : it->second;
  }

  /// A move within one storage: the element takes the new name, and replaces an element that has it.
  void rename(Storage& storage, const URL& from, const URL& to, const WString& name) {
    Guard guard(storage);
    Directory<F> directory(storage);
    const std::u16string_view sourceName = element_name_of(from.content());
    const Found<F> source = directory.find(sourceName);
    if (!source.found(storage)) throw StorageException(StorageError::FileNotFound, URL::unparsed(WString(sourceName)));
    if (storage.busy(source.record.name, source.entry.header)) throw FileException(FileError::Access, from);
    const Found<F> target = directory.find(name);
    const bool replaces = target.found(storage) && target.position != source.position;
    if (replaces && storage.busy(target.record.name, target.entry.header)) throw FileException(FileError::Access, to);
    // The replaced element's chains are read first: a malformed one then leaves both names as they were.
    auto replaced = replaces ? directory.loadChains(target.entry) : typename Directory<F>::ElementChains{};
    const Entry<F> entry = directory.rename(source, name);
    guard.changed = true;
    if (target.found(storage) && !replaces) return;
    if (!replaces) return directory.move(source.position, target.insertion);
    directory.writeEntry(target.position, entry);
    directory.remove(source.position);
    directory.release(replaced, target.entry.header);
  }

  /// Copies the bytes, then the times and attributes; the copy is flushed before the source may go.
  static void copyThroughService(const URL& from, const URL& to, int32_t sourceMode) {
    IFileSystem* const files = current_file_system_service();
    if (!files) throw_illegal_state(u"no file-system service");
    {
      const auto source = files->openURL(from, sourceMode);
      const auto target = files->openURL(to, kOpenWrite | kOpenTruncate);
      copy_file(target.get(), source.get());
      target->flush();
    }
    const auto source = files->findFile(from);
    const auto target = files->findFile(to);
    if (!source || !target) return;
    target->setAttributes(source->attributes());
    target->setCreationTime(source->creationTime());
    target->setModificationTime(source->modificationTime());
  }

  StorageGrammar grammar_;
  RWMutex mutex_;
  template <class Key>
  using Open = halvo::Map<Key, SharedPtr<Storage>>;

  Open<WString> roots_;
  Open<WString> hosts_;
  Open<IUnknown*> files_;
  std::atomic<uint32_t> counter_ = 0;
};

}  // namespace vorn::storage
