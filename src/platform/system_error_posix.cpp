#include <algorithm>
#include <cerrno>
#include <climits>
#include <string_view>
#include <system_error>

#include "platform/system_error.h"

namespace vorn::platform {
namespace {

constexpr uint32_t kCodeMask = 0xFFFF;
constexpr uint32_t kApplicationRange = 0x20000000;
constexpr uint32_t kSystemErrorAsHresult = 0x80070000;

struct Translation {
  int error;
  uint32_t code;
};

constexpr Translation kTranslations[] = {
    {0, 0},
    {ENOENT, kErrorFileNotFound},
    {ENOTDIR, kErrorPathNotFound},
    {EMFILE, 4},
    {ENFILE, 4},
    {EACCES, kErrorAccessDenied},
    {EPERM, kErrorAccessDenied},
    {EISDIR, kErrorAccessDenied},
    {EBADF, kErrorInvalidHandle},
    {ENOMEM, kErrorNotEnoughMemory},
    {EXDEV, kErrorNotSameDevice},
    {EROFS, 19},
    {ETXTBSY, kErrorSharingViolation},
    {ENOTSUP, kErrorNotSupported},
    {ENODEV, 55},
    {ENXIO, 55},
    {ESTALE, 64},
    {EEXIST, kErrorFileExists},
    {EINVAL, kErrorInvalidParameter},
    {ESRCH, kErrorInvalidParameter},
    {EPIPE, 109},
    {ENOSPC, kErrorDiskFull},
    {EDQUOT, kErrorDiskFull},
    {ENOSYS, 120},
    {ERANGE, 122},
    {EILSEQ, kErrorInvalidName},
    {ESPIPE, 132},
    {ENOTEMPTY, kErrorDirectoryNotEmpty},
    {ELOOP, 161},
    {ENOLCK, kErrorLockFailed},
    {EBUSY, 170},
    {ENOEXEC, 193},
    {ENAMETOOLONG, 206},
    {EFBIG, 223},
    {EOVERFLOW, 534},
    {ECANCELED, 995},
    {EFAULT, 998},
    {EIO, kErrorInputOutput},
    {EDEADLK, 1131},
    {EMLINK, 1142},
    {EAGAIN, 1450},
    {ETIMEDOUT, 1460},
    {EINTR, 10004},
    {EINPROGRESS, 10036},
    {EALREADY, 10037},
    {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    {ECONNRESET, 10054},
    {ENOBUFS, 10055},
    {EISCONN, 10056},
    {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},
    {ECONNREFUSED, 10061},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
};

/// Where a number without an errno value of its own travels in errno: above every value that the system uses.
constexpr int kKeptNumberBase = 0x10000;

struct Message {
  uint32_t code;
  std::string_view text;
};

constexpr Message kMessages[] = {
    {0, "Success"},
    {1, "Invalid function"},
    {2, "No such file"},
    {3, "No such path"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {8, "Not enough memory"},
    {12, "Invalid access mode"},
    {13, "Invalid data"},
    {14, "Out of memory"},
    {15, "No such drive"},
    {17, "The file cannot be moved to another device"},
    {18, "No more files"},
    {19, "The medium is write-protected"},
    {21, "The device is not ready"},
    {29, "The device cannot be written"},
    {30, "The device cannot be read"},
    {31, "The device has failed"},
    {32, "The file is in use elsewhere"},
    {33, "A part of the file is locked"},
    {38, "End of file"},
    {39, "No space left on the device"},
    {50, "Operation not supported"},
    {53, "No such network path"},
    {55, "No such device"},
    {64, "The network resource has gone"},
    {65, "Network access denied"},
    {67, "No such network name"},
    {80, "The file exists"},
    {82, "The file or folder cannot be created"},
    {87, "Invalid parameter"},
    {109, "Broken pipe"},
    {111, "The file name is too long"},
    {112, "No space left on the device"},
    {120, "Function not implemented"},
    {122, "The buffer is too small"},
    {123, "Invalid file or folder name"},
    {126, "The library cannot be found"},
    {127, "The library has no such entry point"},
    {131, "Seek before the start of the file"},
    {132, "The file does not support seeking"},
    {145, "The folder is not empty"},
    {158, "The range is not locked"},
    {161, "Invalid path"},
    {167, "The range cannot be locked"},
    {170, "The resource is busy"},
    {183, "The file or folder exists already"},
    {193, "Invalid executable format"},
    {206, "The file name is too long"},
    {222, "Not a regular file"},
    {223, "The file is too large"},
    {267, "Invalid folder name"},
    {534, "The value is too large"},
    {681, "The name is a symbolic link, which is not followed here"},
    {995, "The operation was cancelled"},
    {998, "Invalid memory address"},
    {1006, "The file has changed, and its handle is no longer valid"},
    {1117, "Input/output error"},
    {1131, "The operation would deadlock"},
    {1142, "Too many links to the file"},
    {1224, "The file is mapped into memory"},
    {1450, "Not enough system resources"},
    {1460, "The operation has timed out"},
    {10004, "The call was interrupted"},
    {10022, "Invalid argument"},
    {10036, "The operation is now in progress"},
    {10037, "The operation is already in progress"},
    {10038, "Not a socket"},
    {10039, "A destination address is required"},
    {10040, "The message is too long"},
    {10041, "Wrong protocol for the socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported"},
    {10048, "The address is already in use"},
    {10049, "The address is not available"},
    {10050, "The network is down"},
    {10051, "The network is unreachable"},
    {10052, "The network dropped the connection on reset"},
    {10053, "The connection was aborted"},
    {10054, "The connection was reset by the peer"},
    {10055, "No buffer space available"},
    {10056, "The socket is already connected"},
    {10057, "The socket is not connected"},
    {10058, "The socket has been shut down"},
    {10060, "The connection has timed out"},
    {10061, "The connection was refused"},
    {10064, "The host is down"},
    {10065, "No route to the host"},
    {10109, "The service is not known for this socket type"},
    {11001, "No such host is known"},
    {11002, "The name server gave no answer; try again"},
    {11003, "The name cannot be resolved"},
    {11004, "The name is known but has no address of the kind asked for"},
    {0x80004001, "Not implemented"},
    {0x80004002, "Interface not supported"},
    {0x80004003, "Invalid pointer"},
    {0x80004004, "The operation was aborted"},
    {0x80004005, "Unspecified failure"},
    {0x8000FFFF, "Unexpected failure"},
    {0x80020001, "Unknown interface"},
    {0x80020003, "Member not found"},
    {0x80020004, "Parameter not found"},
    {0x80020005, "Type mismatch"},
    {0x80020006, "Unknown name"},
    {0x80020007, "No named arguments"},
    {0x80020008, "Bad variable type"},
    {0x80020009, "Exception occurred"},
    {0x8002000A, "Out of present range"},
    {0x8002000B, "Invalid index"},
    {0x8002000C, "Unknown language"},
    {0x8002000D, "Memory is locked"},
    {0x8002000E, "Invalid number of parameters"},
    {0x8002000F, "Parameter not optional"},
    {0x8002801D, "Library not registered"},
    {0x8002802B, "Element not found"},
    {0x8002802D, "Name already exists in the library"},
    {0x800288BD, "Invalid module kind for this operation"},
    {0x80029C4A, "Error loading type library"},
    {0x80030005, "Access to the storage denied"},
    {0x80030009, "Invalid storage pointer"},
    {0x80030020, "The storage is in use elsewhere"},
    {0x80030021, "A part of the storage is locked"},
    {0x80030050, "The storage element exists already"},
    {0x80030070, "No space left in the storage"},
    {0x800300FC, "Invalid storage element name"},
    {0x80040110, "The class cannot be aggregated"},
    {0x80040111, "The class is not available"},
    {0x80040154, "The class is not registered"},
};

}  // namespace

uint32_t system_error_from_errno(int error) noexcept {
  if (error >= kKeptNumberBase) return static_cast<uint32_t>(error - kKeptNumberBase);
  const auto* known = std::ranges::find(kTranslations, error, &Translation::error);
  return known != std::end(kTranslations) ? known->code : kApplicationRange | static_cast<uint32_t>(error);
}

int errno_from_system_error(uint32_t code) noexcept {
  if ((code & ~kCodeMask) == kApplicationRange) return static_cast<int>(code & kCodeMask);
  const auto* known = std::ranges::find(kTranslations, code, &Translation::code);
  if (known != std::end(kTranslations)) return known->error;
  return code <= static_cast<uint32_t>(INT_MAX - kKeptNumberBase) ? kKeptNumberBase + static_cast<int>(code) : EINVAL;
}

uint32_t last_error() noexcept { return system_error_from_errno(errno); }

std::string system_error_message(uint32_t code) {
  const uint32_t range = code & ~kCodeMask;
  if (range == kApplicationRange) return std::generic_category().message(static_cast<int>(code & kCodeMask));
  if (range == kSystemErrorAsHresult) code &= kCodeMask;
  const auto* known = std::ranges::find(kMessages, code, &Message::code);
  return known != std::end(kMessages) ? std::string(known->text) : std::string();
}

}  // namespace vorn::platform
