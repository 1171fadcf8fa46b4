#pragma once

#include <functional>

#include <tsu/export.h>

namespace tsu {

/// Has `callback` run on the calling thread when that ends, or when it unloads the module. Callbacks run in reverse
/// order of registration; they must not throw, nor call either of these two functions.
VORN_API void add_thread_exit_callback(std::function<void()> callback);

/// Runs and drops the calling thread's callbacks now. If one of them registers another, throws IllegalState and leaves
/// that callback, and those not yet run, registered.
VORN_API void run_thread_exit_callbacks();

}  // namespace tsu
