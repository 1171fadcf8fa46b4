#pragma once

namespace vorn {

/// Has the memory manager count each thread's blocks in its statistics, and enforce its limits.
void install_memory_hooks() noexcept;
void remove_memory_hooks() noexcept;

}  // namespace vorn
