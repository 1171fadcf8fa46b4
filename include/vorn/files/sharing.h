#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/io/file.h>

namespace vorn {

/// What an open mode (<vorn/base/io/open_mode.h>) says about sharing.
struct DecodedOpenMode {
  /// kOpenRead, kOpenWrite or both.
  int32_t access = 0;
  /// kShareRead, kShareWrite, both or neither.
  int32_t share = 0;

  bool operator==(const DecodedOpenMode&) const = default;
};

/// Throws FileException for a mode that neither reads nor writes.
VORN_API DecodedOpenMode decode_open_mode(int32_t mode);

/// Whether each of two openings lets others do what the other one does.
VORN_API bool open_modes_compatible(const DecodedOpenMode& held, const DecodedOpenMode& wanted) noexcept;

/// Locks byte 0 of `file`, which must be an ILockableFile, trying once a second for as long as somebody else holds it.
/// Any other failure is thrown.
[[nodiscard]] VORN_API InterfacePtr<ILockableFile> lock_first_byte(IFile* file);

/// Undoes lock_first_byte() and lets go of the file.
VORN_API void unlock_first_byte(InterfacePtr<ILockableFile>& file);

}  // namespace vorn
