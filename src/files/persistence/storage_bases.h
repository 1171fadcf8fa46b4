#pragma once

#include <vorn/base/io/file_system.h>
#include <vorn/base/io/persistence.h>

#include "streams/list_encodings.h"

// What the storages of all forms have in common.

namespace vorn {

inline constexpr int32_t kStorageReadMode = kOpenRead | kShareRead;
inline constexpr int32_t kStorageWriteMode = kOpenWrite | kOpenTruncate;
inline constexpr size_t kStorageBufferSize = 8192;

/// Opens a URL as its file, in `Mode`. If that fails, the storage stays as it was.
template <int32_t Mode>
class StreamAdapterBase : public IStreamAdapter {
 public:
  using IStreamAdapter::open;

  void open(const URL& url) override { open(file_system().openURL(url, Mode).get()); }
  void close() override { open(static_cast<IFile*>(nullptr)); }
};

/// Closes the storage before it opens a URL, which may therefore name the file that it has been holding.
template <int32_t Mode>
class ReopeningAdapterBase : public StreamAdapterBase<Mode> {
 public:
  using IStreamAdapter::open;

  void open(const URL& url) final {
    this->close();
    StreamAdapterBase<Mode>::open(url);
  }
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
