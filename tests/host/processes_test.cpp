/*
 * Tests ending, interrupting and measuring processes named by a text, and the parsing of the
 * system's process files beneath that. A handler registered with the technological log collects
 * failure reports in a global list, so a test can tell a refused request from one that went
 * through. Real `sleep` children take the signals, and how each one ended shows which signal
 * arrived.
 */
#include <csignal>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tsu/utf8.h>
#include <vorn/base/com/implements.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/host/processes/processes.h>
#include <vorn/scom/class_map.h>

#include "platform/processes/process.h"
#include "support/printers.h"
#include "support/process_test.h"
#include "support/spawned_program.h"

extern char** environ;

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<WString> reports;

class ReportHandler final : public Implements<ReportHandler, ITechLogHandler> {
 public:
  void write(const Exception& exception, const WString& extra) override {
    reports.push_back(extra + u"|" + exception.descr());
  }
};

// Listed in the category of log handlers, which is how the log finds it.
const ClassEntry<ReportHandler> kReportHandlerClass{"7a1e4b52-0d3c-4f6e-9b21-c5a8d0e3f417"_guid,
                                                    {.categories = {ITechLogHandler::kIid}}};

WString id_text(pid_t pid) { return tsu::from_utf8(std::to_string(pid)); }

/// `sleep 30` in a process of its own, with the signals' defaults, ended and reaped at the end of the test.
class Sleeper {
 public:
  Sleeper() {
    char program[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {program, seconds, nullptr};
    // Default signals matter because a child inherits ignored ones: with SIGINT ignored by the
    // test runner, the interrupt test would wait out the whole sleep.
    if (spawn_with_default_signals(pid_, program, argv, environ, nullptr, true) != 0) pid_ = 0;
  }
  // A copy would signal and reap the same id a second time.
  Sleeper(const Sleeper&) = delete;
  Sleeper& operator=(const Sleeper&) = delete;
  ~Sleeper() {
    // An id of 0 means not started or already reaped. Passing 0 to kill would signal the test's
    // own process group.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }

  WString id() const { return id_text(pid_); }
  /// The signal that ended it, after waiting for it to end.
  int wait() {
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    // Forgets the id once it is reaped, since the system may give it to another process, which the
    // destructor would then kill.
    pid_ = 0;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = 0;
};

class ProcessesTest : public ProcessTest {
 protected:
  // The list is global and outlives each test, so it starts empty here.
  ProcessesTest() { reports.clear(); }
};

TEST_F(ProcessesTest, TextsThatNameNoProcessSignalNobody) {
  // Numbers that are dangerous as a pid_t are among them: 4294967295 would become -1, which kill
  // takes as every process it may signal, and 0 is the caller's own group. Six texts with two
  // calls each make twelve reports.
  for (const char16_t* text : {u"abc", u"4294967295", u"2147483648", u"0", u"-1", u""}) {
    kill_process(text, false);
    send_CtrlC_event(text);
  }
  ASSERT_EQ(reports.size(), 12u);
  for (const WString& report : reports)
    EXPECT_TRUE(report.ends_with(u",0)|87(0x00000057): Invalid parameter")) << tsu::to_utf8(report).c_str();
  EXPECT_EQ(reports[0].substr(0, reports[0].find(u'|')), u"OpenProcess('abc',0)");
}

TEST_F(ProcessesTest, EndsAndInterruptsAnotherProcess) {
  Sleeper ended;
  ASSERT_GT(ended.pid(), 0);
  // Blanks before the number and text after it are ignored, so this still names the child.
  kill_process(u" \t" + ended.id() + u"x", false);
  EXPECT_EQ(ended.wait(), SIGKILL);

  Sleeper interrupted;
  send_CtrlC_event(interrupted.id());
  EXPECT_EQ(interrupted.wait(), SIGINT);
  EXPECT_THAT(reports, IsEmpty());
}

TEST_F(ProcessesTest, MeasuresPrivateMemory) {
  // The empty text stands for the calling process.
  EXPECT_GT(process_allocated_memory(u""), 0);
  trimWorkingSet();
  EXPECT_GT(process_allocated_memory(id_text(getpid())), 0);

  Sleeper child;
  EXPECT_GT(process_allocated_memory(child.id()), 0);
  ::kill(child.pid(), SIGKILL);
  // Killed but not reaped: a zombie, which holds no memory.
  siginfo_t info{};
  // Waits for the death but, through WNOWAIT, leaves the child unreaped, so it stays a zombie for
  // the checks below and the destructor can still reap it.
  waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOWAIT);
  EXPECT_EQ(process_allocated_memory(child.id()), 0);
  EXPECT_THAT(reports, ElementsAre(u"GetExitCodeProcess('" + child.id() + u"'," + child.id() + u")|process exited"));
  EXPECT_FALSE(platform::is_process_running(static_cast<uint32_t>(child.pid())));

  reports.clear();
  EXPECT_EQ(process_allocated_memory(u"abc"), 0);
  EXPECT_EQ(reports.size(), 1u);
}

TEST(ProcessStatTest, ReadsStateAndParent) {
  struct Stat {
    const char* text;
    char state;
    uint32_t parent;
  };
  // The name may itself hold brackets, so it ends at the last closing one: "77 (a) (b) Z" has the
  // state Z. A missing bracket, or a missing or negative parent, gives no result at all.
  const Stat cases[] = {
      {"1234 (sleep) S 1 1234 1234 0 -1", 'S', 1},
      {"77 (a) (b) Z 4000000000 0", 'Z', 4000000000u},
      {"5 (x) R 9", 'R', 9},
      {"5 (x) R", 0, 0},
      {"5 (x R 9", 0, 0},
      {"5 (x) R -2", 0, 0},
      {"", 0, 0},
  };
  for (const Stat& stat : cases) {
    const auto read = platform::parse_process_stat(stat.text);
    EXPECT_EQ(read ? read->state : 0, stat.state) << stat.text;
    EXPECT_EQ(read ? read->parent : 0, stat.parent) << stat.text;
  }
  // Anonymous and swapped memory are added, 100 + 2 = 102 kB, and VmRSS is left out. A missing
  // VmSwap counts as zero, but without RssAnon, as for a zombie, there is no figure.
  EXPECT_EQ(platform::private_memory_of_status("VmRSS: 9 kB\nRssAnon:\t  100 kB\nVmSwap: 2 kB\n"), 102u * 1024);
  EXPECT_EQ(platform::private_memory_of_status("RssAnon: 1 kB\n"), 1024u);
  EXPECT_EQ(platform::private_memory_of_status("State: Z (zombie)\n"), std::nullopt);
}

}  // namespace
}  // namespace vorn::test
