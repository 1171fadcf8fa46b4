#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

class Date;

/// The system's ID of this process.
VORN_API uint64_t current_pid() noexcept;

/// Replaces `text` with that ID in decimal.
VORN_API void current_pid(WString& text);

/// The number of processors.
VORN_API uint32_t hardware_concurrency() noexcept;

/// A steady clock that starts from the universal time of the module's loading, in milliseconds since 0001-01-01, and
/// wraps at 2^32.
VORN_API uint32_t get_milliseconds() noexcept;

/// The time, to the second, in the calling thread's time zone. Needs a current process unless the thread has a zone of
/// its own.
VORN_API Date current_thread_date();

}  // namespace vorn
