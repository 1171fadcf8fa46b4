#pragma once

#include <tsu/export.h>
#include <vorn/base/com/refcount.h>

namespace vorn {

/// Counts the live exceptions that were created on one Thread. The thread holds one reference and each exception
/// another, so the counter outlives the thread when an exception does.
class ExceptionsCount final : public Refcountable<ExceptionsCount> {};

/// The calling thread's counter, borrowed; null outside any Thread.
VORN_API ExceptionsCount* current_ecxeptions_count() noexcept;

}  // namespace vorn
