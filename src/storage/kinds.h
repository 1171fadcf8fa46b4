#pragma once

#include <mutex>
#include <string_view>
#include <type_traits>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/scom/instances.h>
#include <vorn/storage/offset_sub_stream.h>
#include <vorn/storage/storage_scheme.h>

#include "storage/storage_instance.h"

// The kinds of storage file: a format, the name of its scheme, and whether a prefix comes first.

namespace vorn::storage {

/// Besides the format and the scheme name: whether the host follows a prefix; whether a handle may turn the locks
/// off, and whether it may create a storage on a preallocating host; the open modes whose host a handle reads without
/// the cache, and whether a mapped host also hands out its elements unbuffered; the bit of an element's open mode that
/// asks a handle for the bare stream; whether closing a handle reports what its last flushes met.
struct Oxstg64 {
  using Format = Format64;
  static constexpr std::u16string_view kScheme = u"oxstg64";
  static constexpr bool kPrefixed = false;
  static constexpr bool kLockSwitch = true;
  static constexpr bool kPreallocates = true;
  static constexpr uint32_t kDirectModes = kShareReadWrite;
  static constexpr uint32_t kUnbufferedBit = kStorageUnbuffered;
  static constexpr bool kCloseReports = false;
};

struct Oxstg3264 : Oxstg64 {
  static constexpr std::u16string_view kScheme = u"oxstg32-64";
  static constexpr bool kPrefixed = true;
  static constexpr bool kLockSwitch = false;
  static constexpr bool kPreallocates = false;
};

struct Oxstg {
  using Format = Format32;
  static constexpr std::u16string_view kScheme = u"oxstg";
  static constexpr bool kPrefixed = false;
  static constexpr bool kLockSwitch = false;
  static constexpr bool kPreallocates = false;
  static constexpr uint32_t kDirectModes = kShareReadWrite | kOpenMapped;
  static constexpr uint32_t kUnbufferedBit = 0;
  static constexpr bool kCloseReports = true;
};

/// The prefix URL of a scheme or handle whose storages follow a prefix. Any thread may set it.
class PrefixHolder : public IStoragePrefix {
 public:
  void setPrefixURL(const URL& prefix) override {
    if (prefix.empty() || prefix.broken()) throw_illegal_argument(u"the prefix URL");
    const std::lock_guard lock(mutex_);
    prefix_ = prefix;
  }

  URL prefixURL() const {
    const std::lock_guard lock(mutex_);
    return prefix_;
  }

 private:
  mutable std::mutex mutex_;
  URL prefix_;
};

/// The prefix URL of `object`, which is of `Kind`; empty for a kind without a prefix.
template <class Kind, class Object>
URL prefix_of(const Object& object) {
  if constexpr (Kind::kPrefixed) {
    return object.prefixURL();
  } else {
    return URL();
  }
}

/// The base of an object of `Kind` that implements `Interfaces`, and IStoragePrefix for a prefixed kind.
template <class Self, class Kind, class... Interfaces>
using ImplementsKind =
    std::conditional_t<Kind::kPrefixed, Implements<Self, Interfaces..., PrefixHolder>, Implements<Self, Interfaces...>>;

/// A view of `file` after the prefix, which an empty file gets first.
inline InterfacePtr<IOffsetSubStream> prefix_view(IFileEx* file, IFileEx* prefix, uint64_t length) {
  auto view = create_instance<IOffsetSubStream>(kOffsetSubStreamClsid);
  if (!view) throw_illegal_state(u"no OffsetSubStream");
  view->attach(file, prefix, length);
  return view;
}

/// The storage over a host and the file through which it is read and written. A prefixed kind puts views that begin
/// after the prefix in their place, and locks whenever the file can.
template <class Kind>
SharedPtr<StorageInstance<typename Kind::Format>> make_storage(IFileEx* host, IFileEx* io, const URL& fileURL,
                                                               const URL& root, uint64_t blockSize, bool buffer,
                                                               bool useLocks, const URL& prefixURL) {
  using Storage = StorageInstance<typename Kind::Format>;
  if constexpr (!Kind::kPrefixed) {
    return SharedPtr<Storage>::make(host, io, fileURL, root, blockSize, buffer, useLocks);
  } else {
    IFileSystem* const files = current_file_system_service();
    if (!files) throw_illegal_state(u"no file-system service");
    const auto prefix = query<IFileEx>(files->openURL(prefixURL, kOpenRead | kShareRead));
    if (!prefix) throw_illegal_state(u"the prefix file has no random access");
    const uint64_t length = prefix->seek(0, SeekOrigin::End);
    prefix->seek(0, SeekOrigin::Begin);
    const auto hostView = prefix_view(host, prefix.get(), length);
    const auto ioView = io == host ? hostView : prefix_view(io, prefix.get(), length);
    return SharedPtr<Storage>::make(hostView.get(), ioView.get(), fileURL, root, blockSize, buffer,
                                    query<ILockableFile>(io) != nullptr);
  }
}

}  // namespace vorn::storage
