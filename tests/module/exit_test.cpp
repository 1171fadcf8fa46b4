#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gmock/gmock.h>
#include <unicode/uclean.h>

#include <vorn/module/init.h>
#include <vorn/resources/texts.h>

#include "support/test_process.h"

namespace {

bool reportIcuCleanUp = false;

}  // namespace

/// Takes the place of ICU's own function, for the library too.
[[gnu::visibility("default")]] void u_cleanup() {
  if (reportIcuCleanUp) std::fputs("ICU cleaned up;", stderr);
}

namespace vorn::test {
namespace {

using testing::Eq;
using testing::ExitedWithCode;

bool texts_load() { return !load_own_wstring("IDS_ERR_ILLEGAL_STATE").empty(); }

TEST(ExitDeathTest, IcuIsCleanedUpOnceAfterTheHostsStatics) {
  // A fresh program rather than a fork, in which ThreadSanitizer would start a thread of its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto host = [] {
    reportIcuCleanUp = true;
    VornInit();
    VornDeinit();
    static const TestProcess process;
    std::atexit([] { std::fputs(texts_load() ? "texts load;" : "no texts;", stderr); });
    std::exit(0);
  };
  EXPECT_EXIT(host(), ExitedWithCode(0), Eq("texts load;ICU cleaned up;"));
}

TEST(ExitDeathTest, AThreadThatIsStillRunningKeepsIcuAndItsTexts) {
  const auto host = [] {
    reportIcuCleanUp = true;
    static std::atomic<bool> working = false;
    std::thread([] {
      while (texts_load()) working = true;
      std::abort();
    }).detach();
    while (!working) std::this_thread::yield();
    std::exit(0);
  };
  EXPECT_EXIT(host(), ExitedWithCode(0), Eq(""));
}

TEST(LateLoading, LeavesTheHostsIcuAlone) { EXPECT_EQ(std::system("'" LATE_LOADING_HOST "'"), 0); }

}  // namespace
}  // namespace vorn::test
