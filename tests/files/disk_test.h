#pragma once

#include <functional>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/base/file_system.h>
#include <vorn/base/open_mode.h>
#include <vorn/errors/file_exception.h>

#include "platform/clock.h"
#include "support/files.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/scratch_folder.h"

namespace vorn::test {

/// A running process and a folder on disk.
class DiskTest : public ProcessTest {
 protected:
  template <class Interface = ILockableFile>
  InterfacePtr<Interface> open(std::string_view name, int32_t mode) {
    return query<Interface>(file_system().openURL(folder_.url(name), mode).get());
  }

  static FileError failureOf(auto action) { return reason_raised<FileException>(action).value_or(FileError::None); }

  FileError failureToOpen(std::string_view name, int32_t mode) {
    return failureOf([&] { open(name, mode); });
  }

  ScratchFolder folder_;
};

/// While it lives, time passes only in sleeps, which are noted and return at once.
class SkippedSleeps final : platform::Clock {
 public:
  mutable std::vector<uint32_t> sleeps;
  std::function<void()> afterSleep = [] {};

 private:
  uint64_t monotonicNanoseconds() const noexcept override { return now_; }

  void sleep(uint32_t milliseconds) const noexcept override {
    sleeps.push_back(milliseconds);
    now_ += milliseconds * uint64_t{1'000'000};
    afterSleep();
  }

  mutable uint64_t now_ = Clock::monotonicNanoseconds();
  platform::ClockOverride override_{*this};
};

}  // namespace vorn::test
