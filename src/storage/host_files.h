#pragma once

#include <cstdint>
#include <optional>

#include <vorn/base/io/file.h>

// Files that stand between a storage and its host file, or in front of an element. Each offers the interfaces of the
// file that it wraps, and passes locks through. One thread at a time uses one, under the storage's mutex or as the
// element's only user.

namespace vorn::storage {

/// Offered by a file whose every write is a change of a storage of its own, as an element is, and passed on by the
/// files in front of one. A storage on such a file holds one change of it for the whole of each change of its own, so
/// that the writes of that change, however many, cost the storage below one change of its own, and a change at any
/// depth of nesting costs each level one. Calls nest, and come in pairs on one thread.
struct IChangeScope : IUnknown {
  static constexpr GUID kIid = "136b67d6-9c62-43cd-b99f-81e462fb13a8"_guid;

  /// Raises what beginning a change of the storage below raises, FileException Lock when its header lock can't be had.
  virtual void beginChange() = 0;
  virtual void endChange() noexcept = 0;
  /// How often the content has been written through this file, when nothing else may write it while it is open; a
  /// storage on it that finds the count where its own last change left it holds what the file holds. Nothing when
  /// others may write.
  virtual std::optional<uint64_t> ownWrites() = 0;
};

/// One change of a file that offers IChangeScope, or nothing for one that doesn't.
class HeldChange {
 public:
  explicit HeldChange(IChangeScope* scope) : scope_(scope) {
    if (scope_) scope_->beginChange();
  }
  ~HeldChange() {
    if (scope_) scope_->endChange();
  }
  HeldChange(const HeldChange&) = delete;
  HeldChange& operator=(const HeldChange&) = delete;

 private:
  IChangeScope* scope_;
};

/// Where a seek of the element files leads: unsigned arithmetic that wraps, with no bound; an unknown origin stays.
constexpr uint64_t wrapping_seek(int64_t offset, SeekOrigin origin, uint64_t position, uint64_t length) noexcept {
  const auto step = static_cast<uint64_t>(offset);
  switch (origin) {
    case SeekOrigin::Begin:
      return step;
    case SeekOrigin::Current:
      return position + step;
    case SeekOrigin::End:
      return length + step;
  }
  return position;
}

/// Serves reads of up to 512 bytes from memory, and writes everything through at once. Nobody else may write the
/// wrapped file meanwhile.
InterfacePtr<IFileEx> caching_host_file(IFileEx* file);

/// One buffer in front of an element. Its last release writes back what is pending, and reports a failure to the tech
/// log: flush first. While a storage on it holds a change, the buffer stands aside. `mode` is the element's open mode:
/// the reads of an element opened without kOpenRead, and the writes of one without kOpenWrite, go straight to the
/// element, which refuses them at once.
InterfacePtr<IFileEx> buffered_element_file(IFileEx* file, uint32_t mode);

/// Grows the wrapped file in steps of `granularity` bytes, and cuts it back to its real length at the end.
InterfacePtr<IFileEx> preallocating_host_file(IFileEx* file, uint64_t granularity);

}  // namespace vorn::storage
