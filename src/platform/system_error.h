#pragma once

#include <cstdint>
#include <string>

// The system's errors under their Windows numbers, which are the ones that the module shows, stores and compares.

namespace vorn::platform {

inline constexpr uint32_t kErrorFileNotFound = 2;
inline constexpr uint32_t kErrorPathNotFound = 3;
inline constexpr uint32_t kErrorAccessDenied = 5;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotEnoughMemory = 8;
inline constexpr uint32_t kErrorNotSameDevice = 17;
inline constexpr uint32_t kErrorSharingViolation = 32;
inline constexpr uint32_t kErrorLockViolation = 33;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorFileExists = 80;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorDiskFull = 112;
inline constexpr uint32_t kErrorInvalidName = 123;
inline constexpr uint32_t kErrorModuleNotFound = 126;
inline constexpr uint32_t kErrorNegativeSeek = 131;
inline constexpr uint32_t kErrorDirectoryNotEmpty = 145;
inline constexpr uint32_t kErrorLockFailed = 167;
inline constexpr uint32_t kErrorAlreadyExists = 183;
inline constexpr uint32_t kErrorNotAFile = 222;
inline constexpr uint32_t kErrorStoppedOnLink = 681;
inline constexpr uint32_t kErrorInputOutput = 1117;

/// The number for an `errno` value; 0 for 0. A value without a counterpart keeps its identity and its message in the
/// range that is left to applications.
uint32_t system_error_from_errno(int error) noexcept;

/// The `errno` value that system_error_from_errno() turns back into `code`. A number without an `errno` of its own
/// gets a value above all of the system's.
int errno_from_system_error(uint32_t code) noexcept;

/// The number for the calling thread's `errno`. Ask right after the call that failed.
uint32_t last_error() noexcept;

/// The message for an error number or an HRESULT, in UTF-8 and without a line end; empty if there is none.
std::string system_error_message(uint32_t code);

}  // namespace vorn::platform
