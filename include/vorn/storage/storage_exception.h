#pragma once

#include <cstdint>

#include <vorn/base/io/url.h>
#include <vorn/errors/coded_exception.h>

namespace vorn {

enum class StorageError : uint32_t {
  None = 0,
  BadFormat = 1,      ///< the host file is not a storage of the format, or a chain in it is malformed
  IsDestination = 2,  ///< a rename would overwrite an element that exists
  FileNotFound = 3,   ///< a rename or move names an element that doesn't exist
  Overflow = 5,       ///< a host file or a chain would pass the format's address range
};

/// The failure of a compound storage file. File-level failures of its elements (sharing, access, a missing element on
/// open) are FileException instead.
///
/// The description is the reason's text followed by " '", the URL and "'"; a reason without a text leaves only that
/// tail. Its stored record is {root record, reason, URL}.
class VORN_API StorageException : public CodedException<StorageException, StorageError> {
 public:
  static constexpr GUID kClsid = "d01fdb85-3f36-4fbc-a888-0274919cc82b"_guid;

  explicit StorageException(Error reason = Error::None, const URL& url = URL(), IExceptionObject* inner = nullptr);

  const URL& url() const noexcept { return url_; }

  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 private:
  URL url_;
};

}  // namespace vorn
