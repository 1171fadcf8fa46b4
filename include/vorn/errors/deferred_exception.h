#pragma once

#include <tsu/export.h>

// One process-wide slot for an exception that can't be let out where it was caught.

namespace vorn {

/// Call inside a handler: keeps the exception being handled, unless the slot already holds one.
VORN_API void defer_exception() noexcept;

VORN_API bool have_deferred_exception() noexcept;

/// Empties the slot and throws what it held, if anything.
VORN_API void raise_deferred_exception();

}  // namespace vorn
