#pragma once

#include <cstdint>

#include <vorn/base/io/file.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/io/url.h>
#include <vorn/base/strings.h>
#include <vorn/scom/instances.h>
#include <vorn/url/scheme.h>

// The URL schemes of compound storage files. A client makes a scheme object by its class ID and registers it with the
// file-system service; mounting a host file gives a root URL such as oxstg64://c:/1/, and the elements are then files
// under it, opened, found, removed, copied and moved through the service:
//
//     void store_hello(const URL& host) {
//       IFileSystem* const files = current_file_system_service();
//       const auto scheme = create_instance<IStorageScheme>(kStorage64SchemeClsid);
//       files->registerScheme(scheme);
//       const URL root = scheme->mountURL(host.content(), kOpenReadWrite | kOpenKeep, 512);
//       const auto element = files->openURL(URL(root.content() + u"a"), kOpenWrite);
//       element->write("hello", 5);
//       element->flush();
//       scheme->unmount(root);
//     }
//
// A storage is flat: every element URL is the text of its root followed by a name. The "c:" of a root names no drive.
// Element streams behave as those of IStorageFile::openElement.

namespace vorn {

struct IStorageScheme : ISchemeEx {
  using Base = ISchemeEx;
  static constexpr GUID kIid = "3159e0e8-70a6-4bbe-babe-a5d46c52ef7b"_guid;

  /// Mounts the storage in a file that the caller holds; an empty file becomes an empty storage with `blockSize`.
  /// Mounting the same file object again gives the same root.
  virtual URL mountFile(IFileEx* host, uint64_t blockSize, bool cached) = 0;
  /// Opens the host through the file-system service with `mode`. An empty host becomes a storage only with
  /// kOpenWrite. Mounting the same host URL again gives the same root; the parameter "NoSortedCheck" after a '?' or
  /// ';' skips the check of the directory's order.
  virtual URL mountURL(const WString& host, uint32_t mode, uint64_t blockSize) = 0;
  /// Ends one mount; the storage goes once no mount, element or search holds it.
  virtual void unmount(const URL& root) = 0;
  /// The host of a mounted root; empty for any other URL.
  virtual URL hostURL(const URL& root) = 0;
};

/// Set on the schemes and handles of storages that follow a fixed prefix.
struct IStoragePrefix : IUnknown {
  static constexpr GUID kIid = "4da25ab0-d7a8-4620-a251-e171a022a8a0"_guid;

  /// The file whose whole content every host begins with. Raises IllegalArgumentException for an empty or broken URL.
  virtual void setPrefixURL(const URL& prefix) = 0;
};

/// The scheme "oxstg" of 32-bit storages.
inline constexpr GUID kStorage32SchemeClsid = "0dcc1c1a-1003-40f2-a280-662e2c672ffd"_guid;
/// The scheme "oxstg64".
inline constexpr GUID kStorage64SchemeClsid = "187949c3-2399-4672-8ef8-22f05922c12d"_guid;
/// The scheme "oxstg32-64": an "oxstg64" storage behind a prefix; it answers IStoragePrefix.
inline constexpr GUID kStorage3264SchemeClsid = "9a854e45-b753-4f6b-984c-558bc4c21ca3"_guid;

}  // namespace vorn
