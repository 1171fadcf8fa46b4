#pragma once

#include <cstdint>
#include <functional>

namespace vorn::test {

/// A real second process: a copy of this one as it is at construction, which then answers requests one at a time. Make
/// it before opening the files that it is to be a stranger to, and while no other thread is at work.
class ChildProcess {
 public:
  /// What ask() gives when `serve` has thrown or the child has died.
  static constexpr int64_t kFailed = INT64_MIN;

  /// `serve` runs in the child, on the child's copy of whatever it refers to.
  explicit ChildProcess(const std::function<int64_t(int64_t request)>& serve);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() { kill(); }

  int64_t ask(int64_t request = 0);

  /// Ends the child without any clean-up on its part, and waits until it is gone.
  void kill();

 private:
  int pid_ = 0;
  int socket_ = -1;
};

}  // namespace vorn::test
