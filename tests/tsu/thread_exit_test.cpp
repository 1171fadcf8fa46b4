/*
 * Checks when callbacks for a thread's end run and in which order, and that leaving the process
 * also runs those of the thread that ends it.
 */
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gmock/gmock.h>

#include <tsu/errors.h>
#include <tsu/thread_exit.h>

namespace tsu {
namespace {

TEST(ThreadExit, CallbacksRunOnceInReverseOrder) {
  std::string log;
  const auto add = [&log](char name) { add_thread_exit_callback([&log, name] { log += name; }); };
  std::thread([&] {
    add('a');
    add('b');
    // An explicit run empties the list, so "ba" does not come again, and the later two run at the
    // thread's end.
    run_thread_exit_callbacks();
    add('c');
    add('d');
    log += '-';
  }).join();
  EXPECT_EQ(log, "ba-dc");
}

TEST(ThreadExit, ACallbackThatRegistersAnotherIsRefusedAndStays) {
  int runs = 0;
  std::thread([&] {
    add_thread_exit_callback([&runs] {
      ++runs;
      add_thread_exit_callback([] {});
    });
    EXPECT_THAT(run_thread_exit_callbacks,
                testing::ThrowsMessage<IllegalState>(testing::MatchesRegex(
                    R"(\[tsu/system:[0-9]+\]: Thread exit callbacks vector modified during callback execution)")));
  }).join();
  // Once in the refused call, and once more at the thread's end.
  EXPECT_EQ(runs, 2);
}

TEST(ThreadExitDeathTest, CallbacksRunOnTheThreadThatEndsTheProcess) {
  const auto endProcess = [] {
    add_thread_exit_callback([] { std::fputs("farewell", stderr); });
    std::exit(0);
  };
  EXPECT_EXIT(endProcess(), testing::ExitedWithCode(0), "farewell");
}

}  // namespace
}  // namespace tsu
