#pragma once

#include <functional>

#include <tsu/export.h>
#include <vorn/threads/thread.h>

namespace vorn {

/// A thread of the default pool, not yet started, that runs `body` once. What `body` captured is released as soon as
/// it returns.
VORN_API SharedPtr<Thread> create_thread(std::function<void()> body);

}  // namespace vorn
