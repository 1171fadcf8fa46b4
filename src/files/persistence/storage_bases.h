#pragma once

#include <vorn/base/file_system.h>
#include <vorn/base/persistence.h>

#include "streams/list_encodings.h"

// What the storages of all forms have in common.

namespace vorn {

inline constexpr int32_t kStorageReadMode = kOpenRead | kShareRead;
inline constexpr int32_t kStorageWriteMode = kOpenWrite | kOpenTruncate;
inline constexpr size_t kStorageBufferSize = 8192;

/// Opens a URL as its file, in `Mode`. The storage is closed first, since it may be holding that very file.
template <int32_t Mode>
class StreamAdapterBase : public IStreamAdapter {
 public:
  using IStreamAdapter::open;

  void open(const URL& url) final {
    close();
    open(file_system().openURL(url, Mode).get());
  }

  void close() final { open(static_cast<IFile*>(nullptr)); }
};

/// Keeps the flag of an output storage with the interface `I`.
template <class I = IOutPersistenceStorage>
class OutStorageBase : public I {
 public:
  void setFlag(bool flag) final { flag_ = flag; }
  bool flag() final { return flag_; }

 private:
  bool flag_ = false;
};

}  // namespace vorn
