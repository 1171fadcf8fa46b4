#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/host/console/console.h>
#include <vorn/host/programs/command_line.h>
#include <vorn/host/service/service.h>
#include <vorn/host/settings/one_time_actions.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/output_stream.h>
#include <vorn/threads/create_thread.h>

#include "host/child_program.h"
#include "host/test_application.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/scratch_folder.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

/// Counts the events that it hears, and answers them with `answer`.
class CountingHandler final : public ImplementsOwned<CountingHandler, IOxConsoleEventHandler> {
 public:
  explicit CountingHandler(uint32_t answer = 1) : answer_(answer) {}

  uint32_t handle(uint32_t event) override {
    events[event < 9 ? event : 0] += 1;
    total += 1;
    return answer_;
  }

  std::atomic<int> events[9] = {};
  std::atomic<int> total = 0;

 private:
  const uint32_t answer_;
};

// The dispatching thread may still be calling a handler that has just been revoked, so the handlers of these tests
// live as long as the program; and one of them handles every signal, so that a late one never ends the program.
CountingHandler g_keeper;
CountingHandler g_declining(0);
CountingHandler g_churning[4];

void keep_signals() { ox_console_register_handler(&g_keeper); }

// The signals that these send themselves may have been ignored when this program started, and would then stay so: they
// run in a program of their own, which starts with the defaults.
TEST(ConsoleHandlersTest, SignalsReachEveryHandlerOnItsThread) {
  EXPECT_TRUE(passes_as_child("SignalsReachEveryHandlerOnItsThread"));
}

TEST(ConsoleHandlersTest, HandlersComeAndGoWhileSignalsArrive) {
  EXPECT_TRUE(passes_as_child("HandlersComeAndGoWhileSignalsArrive"));
}

// A process forked without exec has no signal thread: the signals act on it as they did before the library took
// them, and it ends as any process does.
TEST(ConsoleHandlersTest, AForkedProcessHearsTheSignalsAsBeforeAndEnds) {
  EXPECT_TRUE(passes_as_child("ForkedProcess"));
}

TEST(ConsoleHandlersTest, DispositionsThatTheProgramSetsLaterStay) {
  EXPECT_TRUE(passes_as_child("DispositionsThatTheProgramSetsLater"));
}

TEST(ConsoleHandlersTest, AHandlerThatTheProgramHadLearnsWhoSentTheSignal) {
  ChildProgram child("SenderOfASignal");
  ASSERT_TRUE(child.readUntil("ready\n")) << child.output;
  child.signal(SIGTERM);
  child.readToEnd();
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << child.output;
  EXPECT_THAT(child.output, testing::HasSubstr("[  PASSED  ] 1 test.")) << child.output;
}

class ConsoleTest : public ProcessTest {};

TEST_F(ConsoleTest, EachThreadHasItsConsole) {
  IConsoleService* const service = current_service<IConsoleService>();
  ASSERT_TRUE(service);
  IConsole* const console = service->threadConsole();
  ASSERT_TRUE(console);
  EXPECT_EQ(service->threadConsole(), console);
  EXPECT_EQ(console->out(), console->out());
  EXPECT_NE(console->out(), console->err());
  EXPECT_TRUE(raised<UnsupportedOperationException>([&] { console->in(); }));
}

TEST_F(ConsoleTest, AConsoleApplicationStopsAtCtrlC) {
  ChildProgram child("ConsoleApplication");
  const std::string line = "Mirqon (x86-64)  (1.0.0.0) Test application";
  ASSERT_TRUE(child.readUntil(line + " started. Ctrl+C to exit.\n")) << child.output;
  child.signal(SIGINT);
  ASSERT_TRUE(child.readUntil("winding down\n")) << child.output;
  // The stop control stays taken until run_service returns: these find the application stopping.
  for (int count = 0; count < 2000; ++count) child.signal(count % 2 ? SIGINT : SIGTERM);
  child.go();
  ASSERT_TRUE(child.readUntil("run_service returned\n")) << child.output;
  EXPECT_THAT(child.output, testing::HasSubstr(line + " stopped.\n"));
  const auto count = [&](const std::string& text) {
    size_t found = 0;
    for (size_t at = child.output.find(text); at != std::string::npos; at = child.output.find(text, at + 1)) ++found;
    return found;
  };
  EXPECT_EQ(count(" started."), 1u);
  EXPECT_EQ(count(" stopped."), 1u);

  // Nobody handles one after that.
  child.signal(SIGINT);
  const int status = child.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
}

// Started as `nohup` starts a program, in the background of a shell: those signals are the user's wish to go on, and
// the programs that the application starts inherit them ignored, with no signal blocked.
TEST_F(ConsoleTest, ControlSignalsIgnoredAtTheStartStayIgnored) {
  const ScratchFolder folder;
  folder.write("bin/xdg-open",
               "#!/bin/sh\nwhile read -r name value; do case $name in SigIgn:|SigBlk:) echo \"$name $value\";; esac; "
               "done < /proc/$$/status\n");
  std::filesystem::permissions(folder.path("bin/xdg-open"), std::filesystem::perms::owner_all);
  ChildProgram child("IgnoringConsoleApplication", {"PATH=" + folder.path("bin").string()}, false, "HUP INT QUIT");
  ASSERT_TRUE(child.readUntil("opened\n")) << child.output;
  const auto mask = [&](const std::string& name) {
    const size_t at = child.output.find(name + " ");
    return at == std::string::npos ? ~uint64_t{0} : std::stoull(child.output.substr(at + name.size() + 1), nullptr, 16);
  };
  for (const int number : {SIGHUP, SIGINT, SIGQUIT}) {
    EXPECT_NE(mask("SigIgn:") & (uint64_t{1} << (number - 1)), 0u) << number << child.output;
    EXPECT_EQ(mask("SigBlk:") & (uint64_t{1} << (number - 1)), 0u) << number << child.output;
  }
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) child.signal(number);
  ASSERT_TRUE(child.readUntil("run_service returned\n")) << child.output;
  EXPECT_THAT(child.output, testing::Not(testing::HasSubstr("event 1\n")));
  EXPECT_THAT(child.output, testing::Not(testing::HasSubstr("event 2\n")));
  EXPECT_THAT(child.output, testing::HasSubstr("event 8\n"));
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << child.output;
}

TEST_F(ConsoleTest, RedirectedTextIsInTheLocalesCharacterSet) {
  struct Case {
    const char* locale;
    std::string bytes;
  } const cases[] = {
      {"LC_ALL=ru_RU.KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4\n"},
      {"LC_ALL=ru_RU.CP866", "\x8F\xE0\xA8\xA2\xA5\xE2\n"},
      {"LC_ALL=xx_XX.NO-SUCH-SET", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n"},
      {"LC_ALL=", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n"},
  };
  for (const Case& each : cases) {
    ChildProgram child("Greeting", {each.locale, "LC_CTYPE=", "LANG="});
    ASSERT_TRUE(child.readUntil("<end>")) << each.locale;
    EXPECT_THAT(child.output, testing::HasSubstr("<start>" + each.bytes + "<end>")) << each.locale;
  }
}

TEST_F(ConsoleTest, LoneSurrogatesAndHugeTextsArriveWhole) {
  for (const bool terminal : {false, true}) {
    ChildProgram child("Surrogates", {"LC_ALL=C.UTF-8"}, terminal);
    ASSERT_TRUE(child.readUntil("<end>")) << terminal;
    EXPECT_THAT(child.output, testing::HasSubstr("<start>a?b?c\xF0\x9F\x98\x80\xF0\x9F\x98\x80?<end>")) << terminal;

    const auto start = std::chrono::steady_clock::now();
    ChildProgram huge("HugeText", {"LC_ALL=C.UTF-8"}, terminal);
    ASSERT_TRUE(huge.readUntil("<end>")) << terminal;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << terminal;
    // Every unit arrives, each lone surrogate as '?'.
    const size_t end = huge.output.find("<end>");
    ASSERT_GE(end, 10'000'000u);
    const std::string_view got = std::string_view(huge.output).substr(end - 10'000'000, 10'000'000);
    EXPECT_EQ(std::count(got.begin(), got.end(), 'x'), 9'990'000) << terminal;
    EXPECT_EQ(std::count(got.begin(), got.end(), '?'), 10'000) << terminal;
  }
}

TEST_F(ConsoleTest, TheHelpOfHugeNamesIsWrittenInLinearTime) {
  const auto start = std::chrono::steady_clock::now();
  ChildProgram child("HugeHelp", {"LC_ALL=C.UTF-8"});
  ASSERT_TRUE(child.readUntil("<end>"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  // The mode list pads "b" to the huge name's width.
  EXPECT_THAT(child.output, testing::HasSubstr("\nb" + std::string(10'000'003, ' ') + "B\n"));
  EXPECT_THAT(child.output, testing::HasSubstr("\n    --mmmmm?"));
}

TEST_F(ConsoleTest, ATerminalGetsLineFeedsAndLongTextWhole) {
  ChildProgram child("Greeting", {"LC_ALL=C.UTF-8"}, true);
  ASSERT_TRUE(child.readUntil("<end>"));
  EXPECT_THAT(child.output, testing::HasSubstr("<start>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n<end>"));

  ChildProgram longer("LongLine", {}, true);
  ASSERT_TRUE(longer.readUntil("<end>"));
  EXPECT_THAT(longer.output, testing::HasSubstr("<start>" + std::string(20000, 'x') + "<end>"));
}

TEST_F(HostChild, SignalsReachEveryHandlerOnItsThread) {
  SKIP_UNLESS_CHILD();
  keep_signals();
  ox_console_register_handler(&g_declining);
  ox_console_register_handler(&g_declining);  // once is enough

  const std::pair<int, uint32_t> signals[] = {{SIGINT, kConsoleEventInterrupt},
                                              {SIGQUIT, kConsoleEventInterrupt},
                                              {SIGHUP, kConsoleEventClose},
                                              {SIGTERM, kConsoleEventShutdown}};
  for (const auto& [number, event] : signals) {
    const int before = g_keeper.events[event];
    const int declined = g_declining.total;
    ASSERT_EQ(raise(number), 0);
    EXPECT_TRUE(eventually([&, event = event] { return g_keeper.events[event] == before + 1; }));
    EXPECT_TRUE(eventually([&] { return g_declining.total == declined + 1; }));
  }
  ox_console_revoke_handler(&g_declining);
  const int declined = g_declining.total;
  const int kept = g_keeper.total;
  raise(SIGINT);
  EXPECT_TRUE(eventually([&] { return g_keeper.total == kept + 1; }));
  EXPECT_EQ(g_declining.total, declined);

  CountingHandler stranger;
  ox_console_revoke_handler(&stranger);  // never registered: nothing happens
}

TEST_F(HostChild, HandlersComeAndGoWhileSignalsArrive) {
  SKIP_UNLESS_CHILD();
  keep_signals();
  std::atomic<bool> sending = true;
  std::thread sender([&] {
    for (int count = 0; count < 100; ++count) {
      const int before = g_keeper.total;
      raise(SIGINT);
      if (!eventually([&] { return g_keeper.total > before; })) break;
    }
    sending = false;
  });
  run_concurrently(4, [&](int index) {
    while (sending) {
      ox_console_register_handler(&g_churning[index]);
      ox_console_revoke_handler(&g_churning[index]);
    }
  });
  sender.join();
  EXPECT_GE(g_keeper.total, 100);
}

/// The status of a forked copy of this process that runs `body`, or -1 when it hasn't ended within a minute.
int forked_status(void (*body)()) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(EXIT_FAILURE);
  }
  int status = 0;
  for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
    if (waited == 6000) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      return -1;
    }
    usleep(10'000);
  }
  return status;
}

void terminate_self() { kill(getpid(), SIGTERM); }

/// Forks a copy that sends itself SIGTERM when it hears of a hang-up, on the thread that hands out the signals.
class ForkingHandler final : public ImplementsOwned<ForkingHandler, IOxConsoleEventHandler> {
 public:
  uint32_t handle(uint32_t event) override {
    if (event == kConsoleEventClose) status = forked_status(&terminate_self);
    return 1;
  }

  static constexpr int kNone = -2;
  std::atomic<int> status = kNone;
};

ForkingHandler g_forking;

TEST_F(HostChild, ForkedProcess) {
  SKIP_UNLESS_CHILD();
  keep_signals();
  for (const int number : {SIGINT, SIGTERM}) {
    const int status = forked_status(number == SIGINT ? +[] { raise(SIGINT); } : &terminate_self);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << number << " " << status;
  }
  // A copy that the library's own thread forks, in a handler, hears them.
  ox_console_register_handler(&g_forking);
  raise(SIGHUP);
  EXPECT_TRUE(eventually([] { return g_forking.status != ForkingHandler::kNone; }));
  ox_console_revoke_handler(&g_forking);
  EXPECT_TRUE(WIFSIGNALED(g_forking.status) && WTERMSIG(g_forking.status) == SIGTERM) << g_forking.status;
  const int status = forked_status([] {
    TestApplication application;
    application.onRun = [](TestApplication& self) { self.host()->reportRunning(); };
    run_service(&application, false);
    std::exit(EXIT_SUCCESS);  // with the statics' destructors
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS) << status;
  // The application's run forks a copy of its own: the copy has the mask that the program had, SIGHUP and SIGUSR1
  // blocked by the program itself included, and hears SIGTERM.
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, SIGHUP);
  sigaddset(&own, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &own, nullptr);
  for (const bool asService : {false, true}) {
    static int terminated = 0;
    terminated = 0;
    TestApplication application;
    application.onRun = [](TestApplication& self) {
      self.host()->reportRunning();
      terminated = forked_status([] {
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        if (sigismember(&mask, SIGHUP) == 1 && sigismember(&mask, SIGUSR1) == 1) terminate_self();
      });
    };
    run_service(&application, asService);
    EXPECT_TRUE(WIFSIGNALED(terminated) && WTERMSIG(terminated) == SIGTERM) << asService << " " << terminated;
  }
  pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
  // That copy is a process of its own: what it blocks itself stays blocked in a copy that it forks in turn.
  static int twice = 0;
  TestApplication application;
  application.onRun = [](TestApplication& self) {
    self.host()->reportRunning();
    twice = forked_status([] {
      sigset_t terminate;
      sigemptyset(&terminate);
      sigaddset(&terminate, SIGTERM);
      pthread_sigmask(SIG_BLOCK, &terminate, nullptr);
      const int status = forked_status([] {
        terminate_self();
        _exit(EXIT_SUCCESS);
      });
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE);
    });
  };
  run_service(&application, false);
  EXPECT_TRUE(WIFEXITED(twice) && WEXITSTATUS(twice) == EXIT_SUCCESS) << twice;
  // Last, as the pool's thread lives on: a leak checker can't see that thread's data in a copy, and would fail the copy
  // above that ends through the statics' destructors.
  static int pooled = 0;
  const SharedPtr<Thread> thread = create_thread([] { pooled = forked_status(&terminate_self); });
  thread->start();
  thread->join();
  EXPECT_TRUE(WIFSIGNALED(pooled) && WTERMSIG(pooled) == SIGTERM) << pooled;
}

std::atomic<int> g_ownHeard = 0;
void own_handler(int /*number*/) { g_ownHeard.fetch_add(1); }

/// Puts the program's own SIGTERM handler in place of the library's as it hears SIGTERM, and handles nothing.
class ReplacingHandler final : public ImplementsOwned<ReplacingHandler, IOxConsoleEventHandler> {
 public:
  uint32_t handle(uint32_t event) override {
    if (event == kConsoleEventShutdown) std::signal(SIGTERM, &own_handler);
    return 0;
  }
};

ReplacingHandler g_replacing;

// The program sets a disposition of its own after the library has taken the signal: the signal that nobody handled
// meets it, and a forked copy, like a program that the copy executes, gets what the program set rather than what the
// library found.
TEST_F(HostChild, DispositionsThatTheProgramSetsLater) {
  SKIP_UNLESS_CHILD();
  ox_console_register_handler(&g_replacing);
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_TRUE(eventually([] { return g_ownHeard == 1; }));
  ox_console_revoke_handler(&g_replacing);
  ASSERT_NE(std::signal(SIGINT, SIG_IGN), SIG_ERR);
  const int status = forked_status([] {
    struct sigaction terminate {};
    struct sigaction interrupt {};
    sigaction(SIGTERM, nullptr, &terminate);
    sigaction(SIGINT, nullptr, &interrupt);
    _exit(terminate.sa_handler == &own_handler && interrupt.sa_handler == SIG_IGN ? EXIT_SUCCESS : EXIT_FAILURE);
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_SUCCESS) << status;
  raise(SIGTERM);
  EXPECT_EQ(g_ownHeard, 2);
}

std::atomic<pid_t> g_sender = 0;
std::atomic<int> g_senderCode = 0;

/// Sent SIGTERM by its parent, which no handler of the library handles: the handler that the program had before the
/// library learns who sent it.
TEST_F(HostChild, SenderOfASignal) {
  SKIP_UNLESS_CHILD();
  struct sigaction own {};
  own.sa_sigaction = [](int /*number*/, siginfo_t* info, void* /*context*/) {
    g_senderCode = info->si_code;
    g_sender = info->si_pid;
  };
  own.sa_flags = SA_SIGINFO;
  sigemptyset(&own.sa_mask);
  sigaction(SIGTERM, &own, nullptr);
  ox_console_register_handler(&g_declining);
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  ASSERT_TRUE(eventually([] { return g_sender != 0; }));
  EXPECT_EQ(g_sender, getppid());
  EXPECT_EQ(g_senderCode, SI_USER);
}

void say(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

/// Winds down once stopped until its parent lets it go.
TEST_F(HostChild, ConsoleApplication) {
  SKIP_UNLESS_CHILD();
  TestApplication application;
  application.onRun = [](TestApplication& self) {
    self.host()->reportRunning();
    self.awaitStop();
    say("winding down\n");
    await_go();
  };
  run_service(&application, false);
  say("run_service returned\n");
  std::this_thread::sleep_for(std::chrono::minutes(1));  // until the next Ctrl+C
}

/// Tells of each event that it hears, and handles none.
class TellingHandler final : public ImplementsOwned<TellingHandler, IOxConsoleEventHandler> {
 public:
  uint32_t handle(uint32_t event) override {
    say(("event " + std::to_string(event) + "\n").c_str());
    return 0;
  }
};

TellingHandler g_telling;

/// Opens a page, whose opener tells what it ignores and blocks, then runs until it is stopped.
TEST_F(HostChild, IgnoringConsoleApplication) {
  SKIP_UNLESS_CHILD();
  ox_console_register_handler(&g_telling);
  TestApplication application;
  application.onRun = [](TestApplication& self) {
    self.host()->reportRunning();
    EXPECT_EQ(shell_open_url(u"https://example.org/"), ShellOpenStatus::Opened);
    say("opened\n");
    self.awaitStop();
  };
  run_service(&application, false);
  say("run_service returned\n");
}

TEST_F(HostChild, Greeting) {
  SKIP_UNLESS_CHILD();
  IWriter* const out = current_service<IConsoleService>()->threadConsole()->out();
  out->write(u"<start>Привет\n<end>");
  out->flush();
}

TEST_F(HostChild, Surrogates) {
  SKIP_UNLESS_CHILD();
  IWriter* const out = current_service<IConsoleService>()->threadConsole()->out();
  out->write(
      u"<start>a\xD800"
      u"b\xDC00"
      u"c\U0001F600");
  out->write(u'\xD83D');
  out->write(u'\xDE00');
  out->write(u"\xD800<end>");
  out->flush();
}

/// Ten million units, every thousandth a lone surrogate, in one write.
TEST_F(HostChild, HugeText) {
  SKIP_UNLESS_CHILD();
  std::u16string text(10'000'000, u'x');
  for (size_t at = 999; at < text.size(); at += 1000) text[at] = at % 2000 == 999 ? u'\xD800' : u'\xDFFF';
  IWriter* const out = current_service<IConsoleService>()->threadConsole()->out();
  out->write(text);
  out->write(u"<end>");
  out->flush();
}

/// The help of a command line whose names and texts are ten million units long, lone surrogates among them.
TEST_F(HostChild, HugeHelp) {
  SKIP_UNLESS_CHILD();
  const InterfacePtr<ICommandLine> line = create_instance<ICommandLine>(kCommandLineClsid);
  const InterfacePtr<ICommandLineCtor> ctor = query<ICommandLineCtor>(line);
  std::u16string huge(10'000'000, u'm');
  huge[5] = u'\xDC00';
  InterfacePtr<ICommandLineModeCtor> mode;
  ctor->addMode(mode, huge, {}, WString(huge));
  ctor->addMode(mode, u"b", {}, u"B");
  mode->addOption({huge}, {huge}, 0, nullptr, WString(huge));
  FormattedOutputStream out(current_service<IConsoleService>()->threadConsole()->out());
  line->printHelp(out, "prog", {});
  line->printHelp(out, "prog", u"b");
  out.write(u"<end>");
  out.flush();
}

TEST_F(HostChild, LongLine) {
  SKIP_UNLESS_CHILD();
  IWriter* const out = current_service<IConsoleService>()->threadConsole()->out();
  out->write(u"<start>");
  out->write(std::u16string(20000, u'x'));
  out->write(u"<end>");
  out->flush();
}

}  // namespace
}  // namespace vorn::test
