#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>

namespace vorn {

/// The temporary names that derive from one lock file: `ox_1A2B_1.tmp`, `ox_1A2B_2.tmp`, ... from `oxl1A2B.TMP`.
/// Whoever holds the lock file open is the family's living host. Operations on files raise FileException.
class NameFamily {
 public:
  /// `folder` ends with a separator; `id` is the number in the lock file's name, as it is written there.
  NameFamily(WString folder, WString id) : folder_(std::move(folder)), id_(std::move(id)) {}

  /// Founds a new family in the existing `folder`, and gives its open lock file to `lock`.
  static NameFamily found(const WString& folder, InterfacePtr<IFile>& lock);

  /// Deletes the families in `folder` whose lock files nobody holds, as far as that can be done, and until `cancelled`
  /// is set.
  static void removeStale(const WString& folder, const std::atomic<bool>& cancelled);

  const WString& folder() const { return folder_; }

  /// `extension` is empty or begins with its point.
  WString path(uint32_t number, std::u16string_view extension) const { return folder_ + name(number, extension); }

  void removeFile(uint32_t number, std::u16string_view extension) const { removeMatching(name(number, extension)); }

  /// Deletes every file of the family, then closes the lock file and deletes it. After a failure the lock file stays,
  /// so that a later host tries again.
  void removeAll(InterfacePtr<IFile> lock) const;

 private:
  WString namePrefix() const;
  WString name(uint32_t number, std::u16string_view extension) const;
  URL lockURL() const;

  /// Reserves the lock file's name; false if it is taken.
  bool createLockFile() const;
  InterfacePtr<IFile> openNewLockFile() const;
  void removeMatching(const WString& mask) const;

  WString folder_;
  WString id_;
};

}  // namespace vorn
