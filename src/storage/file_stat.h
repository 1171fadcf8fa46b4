#pragma once

#include <cstdint>
#include <optional>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/file_stat.h>

#include "storage/directory.h"

// The elements of a mounted storage that match a mask, as the file-system service's searches see them.

namespace vorn::storage {

template <class F>
class StorageFileStat final : public Implements<StorageFileStat<F>, IFileStat> {
 public:
  using Storage = StorageInstance<F>;
  using Guard = typename Storage::UpdateGuard;

  StorageFileStat(SharedPtr<Storage> storage, InterfacePtr<IUnknown> owner)
      : storage_(std::move(storage)), owner_(std::move(owner)) {}

  /// Stands on the first match; false when there is none or the directory is malformed.
  bool first(const URL& url, const char16_t* mask) {
    url_ = url;
    mask_ = mask ? mask : u"";
    const size_t wildcard = mask_.view().find_first_of(u"*?");
    wildcards_ = wildcard != WString::npos;
    prefix_ = wildcards_ ? WString(mask_.view().substr(0, wildcard)) : WString();
    try {
      const Guard guard(*storage_);
      Directory<F> directory(*storage_);
      if (!wildcards_) {
        const WString name = mask_.empty() ? WString(element_name_of(url.content())) : mask_;
        const Found<F> found = directory.find(name);
        if (!found.found(*storage_)) return false;
        stand(found.position, found.entry, found.record.name);
        if (!mask_.empty()) url_ = storage_->elementURL(mask_);
        return true;
      }
      return walk(directory, kStart);
    } catch (const ChainError&) {
      return false;
    }
  }

  URL url() override { return url_; }
  Date creationTime() override { return record().created; }
  Date modificationTime() override { return record().modified; }
  uint32_t attributes() override { return record().attributes; }

  /// A malformed data chain is a failure of the working file rather than of a header record.
  uint64_t size() override {
    try {
      const Guard guard(*storage_);
      return Directory<F>(*storage_).streamLength(entry_.data);
    } catch (const ChainError&) {
      throw FileException(FileError::Failure, storage_->ioFile()->url());
    }
  }

  bool setCreationTime(const Date& time) override {
    return change([&](ElementRecord& record) { record.created = time; });
  }
  bool setModificationTime(const Date& time) override {
    return change([&](ElementRecord& record) { record.modified = time; });
  }
  bool setAttributes(uint32_t attributes) override {
    return change([&](ElementRecord& record) { record.attributes = attributes; });
  }

  /// Goes on behind the current element, or behind its name when it has moved since.
  bool next() override {
    if (!wildcards_) return false;
    try {
      const Guard guard(*storage_);
      Directory<F> directory(*storage_);
      uint64_t from = position_ + Entry<F>::kSize;
      if (position_ >= directory.count() * Entry<F>::kSize || directory.entryAt(position_).header != entry_.header) {
        from = directory.behind(name_);
      }
      return walk(directory, from);
    } catch (const ChainError&) {
      return false;
    }
  }

 private:
  static constexpr uint64_t kStart = F::kNone;

  void stand(uint64_t position, const Entry<F>& entry, const WString& name) {
    position_ = position;
    entry_ = entry;
    name_ = name;
  }

  bool walk(Directory<F>& directory, uint64_t from) {
    bool matched = false;
    directory.walk(
        prefix_,
        [&](uint64_t at, const Entry<F>& entry, const ElementRecord& record) {
          if (!match_mask(record.name, mask_.c_str())) return true;
          stand(at, entry, record.name);
          url_ = storage_->elementURL(record.name);
          matched = true;
          return false;
        },
        from);
    return matched;
  }

  ElementRecord record() {
    return storage_edge(storage_->fileURL(), [&] {
      const std::lock_guard lock(storage_->mutex());
      return Directory<F>(*storage_).record(entry_.header);
    });
  }

  /// Finds the element again under the guard, since its blocks may belong to another by now; false when it is gone.
  template <class Change>
  bool change(Change apply) {
    return storage_edge(storage_->fileURL(), [&] {
      Guard guard(*storage_);
      Directory<F> directory(*storage_);
      const Found<F> found = directory.find(name_);
      if (!found.found(*storage_)) return false;
      Chain<F> header(storage_->chains(), found.entry.header, 1);
      header.load();
      ElementRecord record = found.record;
      apply(record);
      record.write(header);
      guard.changed = true;
      return true;
    });
  }

  SharedPtr<Storage> storage_;
  InterfacePtr<IUnknown> owner_;
  URL url_;
  WString mask_;
  WString prefix_;
  bool wildcards_ = false;
  /// The element that the search stands on: where its entry was, the entry and its stored name.
  uint64_t position_ = 0;
  Entry<F> entry_;
  WString name_;
};

}  // namespace vorn::storage
