#include <sys/stat.h>

#include "platform/thread_count.h"

namespace vorn::platform {

bool is_only_thread() noexcept {
  // The folder has the two links of every folder, and one more for each thread.
  constexpr nlink_t kLinksWithOneThread = 3;
  struct stat tasks {};
  return stat("/proc/self/task", &tasks) == 0 && tasks.st_nlink == kLinksWithOneThread;
}

}  // namespace vorn::platform
