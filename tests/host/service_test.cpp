#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gmock/gmock.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <vorn/base/scope_exit.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/tech_log.h>
#include <vorn/host/console/console.h>
#include <vorn/host/service/service.h>
#include <vorn/host/settings/one_time_actions.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/threads/create_thread.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

#include "host/child_program.h"
#include "host/test_application.h"
#include "support/environment.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/scratch_folder.h"

namespace vorn::test {
namespace {

using testing::HasSubstr;

/// A datagram socket of the test's own for the notifications of a service.
class NotifySocket {
 public:
  explicit NotifySocket(std::string path) : path_(std::move(path)) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof address.sun_path - 1);
    unlink(path_.c_str());
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind");
  }
  ~NotifySocket() {
    close(fd_);
    unlink(path_.c_str());
  }

  const std::string& path() const { return path_; }

  /// The messages until one that holds `wanted`; empty when none comes within a minute.
  std::vector<std::string> receiveUntil(const std::string& wanted) {
    std::vector<std::string> messages;
    for (;;) {
      pollfd ready{fd_, POLLIN, 0};
      if (poll(&ready, 1, 60'000) <= 0) return {};
      char bytes[4096];
      const ssize_t count = recv(fd_, bytes, sizeof bytes, 0);
      if (count < 0) return {};
      messages.emplace_back(bytes, static_cast<size_t>(count));
      if (messages.back().find(wanted) != std::string::npos) return messages;
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
};

class ServiceTest : public ProcessTest {};

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

std::mutex g_reportsMutex;
std::vector<WString> g_reports;

/// Keeps the reports to the tech log, with their extra texts.
class ReportHandler final : public Implements<ReportHandler, ITechLogHandler> {
 public:
  void write(const Exception& exception, const WString& extra) override {
    const std::lock_guard lock(g_reportsMutex);
    g_reports.push_back(extra + u"|" + exception.descr());
  }
};

const ClassEntry<ReportHandler> kReportHandlerClass{"5b0c8e1d-7a42-4f39-b6e0-3d9a21c7f854"_guid,
                                                    {.categories = {ITechLogHandler::kIid}}};

/// A socket at `path` that never reads: a datagram socket with a full queue, or a stream socket.
class DeafManager {
 public:
  DeafManager(const std::string& path, int type) : path_(path), fd_(socket(AF_UNIX, type | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    unlink(path.c_str());
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind");
    if (type == SOCK_STREAM) {
      listen(fd_, 1);
      return;
    }
    const int sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const std::string filler(1024, 'x');
    for (int count = 0; count < 1'000'000; ++count) {
      if (sendto(sender, filler.data(), filler.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address) <
          0) {
        break;
      }
    }
    close(sender);
  }
  DeafManager(const DeafManager&) = delete;
  DeafManager& operator=(const DeafManager&) = delete;
  ~DeafManager() {
    close(fd_);
    unlink(path_.c_str());
  }

 private:
  std::string path_;
  int fd_;
};

TEST_F(ServiceTest, AServiceTellsTheServiceManagerAndStopsAtSigterm) {
  NotifySocket notify("/tmp/vorn-host-notify-" + std::to_string(getpid()));
  ChildProgram child("ServiceApplication", {"NOTIFY_SOCKET=" + notify.path()});
  const std::vector<std::string> starting = notify.receiveUntil("READY=1");
  ASSERT_EQ(starting.size(), 2u);
  EXPECT_EQ(starting[0], "STATUS=Starting\nEXTEND_TIMEOUT_USEC=30000000");
  EXPECT_EQ(starting[1], "READY=1");
  child.signal(SIGTERM);
  const std::vector<std::string> stopping = notify.receiveUntil("STOPPING=1");
  ASSERT_EQ(stopping.size(), 1u);
  EXPECT_EQ(stopping[0], "STOPPING=1\nEXTEND_TIMEOUT_USEC=30000000");
  ASSERT_TRUE(child.readUntil("run_service returned\n")) << child.output;
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ServiceTest, ASecondSigtermWhileTheServiceWindsDownIsIgnored) {
  ChildProgram child("WindingDownService");
  ASSERT_TRUE(child.readUntil("running\n")) << child.output;
  child.signal(SIGTERM);
  ASSERT_TRUE(child.readUntil("winding down\n")) << child.output;
  child.signal(SIGTERM);
  EXPECT_TRUE(child.readUntil("run_service returned\n")) << child.output;
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The application has ended by itself and the runner has let go of the stop control, but run_service hasn't returned:
// however many SIGTERMs come then, the program goes on after it.
TEST_F(ServiceTest, SigtermsThatComeAfterTheApplicationEndedAreIgnoredUntilRunServiceReturns) {
  ChildProgram child("EndingService");
  ASSERT_TRUE(child.readUntil("detaching\n")) << child.output;
  for (int count = 0; count < 5000; ++count) child.signal(SIGTERM);
  child.go();
  EXPECT_TRUE(child.readUntil("run_service returned\n")) << child.output;
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The stop signal comes as run_service begins, before the runner has taken it, while the library's thread already
// serves the signals: the application stops once it has started, as after a stop while it starts, in either mode.
TEST_F(ServiceTest, AStopSignalThatComesBeforeTheStartStopsTheApplication) {
  for (const char* mode : {"service", "console"}) {
    ChildProgram child("EarlyStoppedApplication", {std::string("VORN_TEST_MODE=") + mode});
    ASSERT_TRUE(child.readUntil("run_service returned\n")) << mode << child.output;
    EXPECT_THAT(child.output, HasSubstr("\nstopped\n")) << mode;
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mode << " " << status;
  }
}

// A host that blocks the control signals on its threads, before the library's thread is made from one of them, still
// stops its application with them, in either mode.
TEST_F(ServiceTest, AHostThatBlocksTheSignalsStillStopsAtThem) {
  for (const char* mode : {"service", "console"}) {
    ChildProgram child("BlockingHost", {std::string("VORN_TEST_MODE=") + mode});
    ASSERT_TRUE(child.readUntil("running\n")) << mode << child.output;
    child.signal(std::string_view(mode) == "service" ? SIGTERM : SIGINT);
    ASSERT_TRUE(child.readUntil("run_service returned\n")) << mode << child.output;
    EXPECT_THAT(child.output, HasSubstr("\nstopped\n")) << mode;
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << mode << " " << status;
  }
}

TEST_F(ServiceTest, ServicesThatRunOnTwoThreadsAtOnceBothReturn) { EXPECT_TRUE(passes_as_child("TwoServices")); }

TEST_F(ServiceTest, ANotificationThatCantBeSentAtOnceIsGivenUpAndLogged) {
  for (const int type : {SOCK_DGRAM, SOCK_STREAM}) {
    const std::string path = "/tmp/vorn-host-deaf-" + std::to_string(getpid());
    const DeafManager manager(path, type);
    setenv("NOTIFY_SOCKET", path.c_str(), 1);
    const ScopeExit unset([] { unsetenv("NOTIFY_SOCKET"); });
    {
      const std::lock_guard lock(g_reportsMutex);
      g_reports.clear();
    }
    TestApplication application;
    application.onRun = [](TestApplication& self) { self.host()->reportRunning(); };
    run_service(&application, true);  // returns rather than waiting for the manager
    EXPECT_EQ(application.runs, 1);
    const std::lock_guard lock(g_reportsMutex);
    ASSERT_EQ(g_reports.size(), 2u) << type;  // starting, then running
    for (const WString& report : g_reports) EXPECT_THAT(utf8(report), HasSubstr("sendto('NOTIFY_SOCKET'")) << type;
  }
}

TEST_F(ServiceTest, RunServiceLeavesTheCallingThreadAsItFoundIt) {
  for (const bool asService : {false, true}) {
    Thread* const thread = current_thread();
    SCOM_Process* const process = current_process();
    const int32_t count = thread->refcount();
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    TestApplication application;
    application.onRun = [](TestApplication& self) { self.host()->reportRunning(); };
    run_service(&application, asService);
    EXPECT_EQ(current_thread(), thread) << asService;
    EXPECT_EQ(current_process(), process) << asService;
    EXPECT_EQ(thread->refcount(), count) << asService;
    sigset_t after;
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    for (const int number : {SIGINT, SIGTERM}) EXPECT_EQ(sigismember(&after, number), sigismember(&before, number));
    EXPECT_TRUE(create_instance<IServiceRunner>(kConsoleServiceRunnerClsid)) << asService;  // the library still works
  }
}

// The library starts its programs with no signal blocked, even from a thread that blocks them of its own accord.
TEST_F(ServiceTest, AProgramThatTheLibraryStartsDuringARunHearsTheControlSignals) {
  const ScratchFolder folder;
  const std::filesystem::path mask = folder.path("mask");
  // Built-ins only: the opener's own signal mask, as the kernel shows it.
  folder.write("bin/xdg-open",
               "#!/bin/sh\nwhile read -r name value; do [ \"$name\" = SigBlk: ] && echo $value; done < "
               "/proc/$$/status > '" +
                   mask.string() + "'\nexit 0\n");
  std::filesystem::permissions(folder.path("bin/xdg-open"), std::filesystem::perms::owner_all);
  const EnvironmentOverride path("PATH", folder.path("bin").c_str());
  TestApplication application;
  application.onRun = [](TestApplication& self) {
    self.host()->reportRunning();
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, SIGINT);
    sigaddset(&own, SIGTERM);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &own, &before);
    EXPECT_EQ(shell_open_url(u"https://example.org/"), ShellOpenStatus::Opened);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  };
  run_service(&application, false);
  const uint64_t blocked = std::stoull(folder.read("mask"), nullptr, 16);
  for (const int number : {SIGINT, SIGTERM}) EXPECT_EQ(blocked & (uint64_t{1} << (number - 1)), 0u) << number;
}

// In either mode, whatever thread of the run starts it and however, a program blocks none of the control signals, and
// SIGTERM ends it; and the run still stops at its signal after that.
TEST_F(ServiceTest, EveryProgramThatARunStartsHearsTheControlSignals) {
  EXPECT_TRUE(passes_as_child("ProgramsThatARunStarts"));
}

TEST_F(ServiceTest, AFailingApplicationStillLetsRunServiceReturn) {
  TestApplication application;
  application.onRun = [](TestApplication&) { throw IllegalStateException(u"broken"); };
  run_service(&application, true);  // logged, not raised
  EXPECT_EQ(application.runs, 1);

  TestApplication console;
  console.onRun = [](TestApplication&) { throw IllegalStateException(u"broken"); };
  const auto error = raised<ApplicationException>([&] { run_service(&console, false); });
  ASSERT_TRUE(error);
  ASSERT_TRUE(error->inner());
  EXPECT_THAT(utf8(error->inner()->exception()->descr()), HasSubstr("broken"));
  EXPECT_EQ(console.detaches, 1);
  EXPECT_TRUE(raised<IllegalArgumentException>([] { run_service(nullptr, true); }));
}

TEST_F(ServiceTest, ARunThatFailsBeforeTheApplicationStillFinishes) {
  const auto runner = create_instance<IServiceRunner>(kServiceRunnerClsid);
  ASSERT_TRUE(runner);
  EXPECT_TRUE(raised<IllegalStateException>([&] { runner->run(); }));
  auto waiting = std::async(std::launch::async, [&] { runner->waitFinished(); });
  EXPECT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready);

  TestApplication application;
  runner->setApplication(&application);
  EXPECT_TRUE(raised<IllegalStateException>([&] { runner->setApplication(&application); }));
  EXPECT_TRUE(raised<IllegalArgumentException>([&] { runner->setApplication(nullptr); }));
  EXPECT_TRUE(raised<IllegalArgumentException>([&] { runner->reportError(nullptr); }));
  runner->cleanup();
}

TEST_F(ServiceTest, AStopWhileStartingHappensWhenTheApplicationRuns) {
  const auto runner = create_instance<IServiceRunner>(kServiceRunnerClsid);
  TestApplication application;
  application.onRun = [&](TestApplication& self) {
    EXPECT_EQ(runner->stop(), 0u);  // still starting: deferred
    EXPECT_EQ(self.stops, 0);
    self.host()->reportRunning();
    EXPECT_EQ(self.stops, 1);
  };
  runner->setApplication(&application);
  runner->run();
  EXPECT_EQ(application.stops, 1);
  EXPECT_EQ(runner->stop(), 0u);  // stopped already
  runner->cleanup();
}

TEST_F(ServiceTest, AStopRacingTheStartIsNeverLost) {
  for (int round = 0; round < 50; ++round) {
    const auto runner = create_instance<IServiceRunner>(kServiceRunnerClsid);
    TestApplication application;
    application.onRun = [&](TestApplication& self) {
      std::thread stopper([&] { runner->stop(); });
      self.host()->reportRunning();
      stopper.join();
      EXPECT_TRUE(self.awaitStop()) << round;
    };
    runner->setApplication(&application);
    runner->run();
    EXPECT_EQ(application.stops, 1) << round;
    runner->cleanup();
  }
}

TEST_F(ServiceTest, TheTextOfAnApplicationException) {
  const WString general = load_own_wstring("IDS_ERR_APPLICATION_EXCEPTION");
  ASSERT_FALSE(general.empty());
  EXPECT_EQ(ApplicationException(WString()).descr(), general);
  EXPECT_EQ(ApplicationException(WString(u"disk full")).descr(), general + u"\ndisk full");
}

#ifdef HOST_PROGRAM
// The guide's program, with its Process on the stack of main, in each mode, on its main thread and on a thread of its
// own, stopped by each signal; its settings carry the greeting of the first run to the others.
TEST_F(ServiceTest, TheGuidesProgramRunsInEachModeAndEndsWell) {
  const ScratchFolder folder;
  const std::string settings = "--settings=" + folder.path("greeter.prf").string();
  NotifySocket notify("/tmp/vorn-host-guide-" + std::to_string(getpid()));
  struct Case {
    std::vector<std::string> words;
    int signal;
  } const cases[] = {
      {{"console", "--greeting=Hi there"}, SIGINT},
      {{"console", "--on-thread"}, SIGINT},
      {{"console"}, SIGTERM},
      {{"service"}, SIGTERM},
      {{"service", "--on-thread"}, SIGTERM},
  };
  for (const Case& each : cases) {
    std::vector<std::string> words = {HOST_PROGRAM, settings};
    words.insert(words.end(), each.words.begin(), each.words.end());
    const std::string name = words[2] + " " + words.back();
    // ThreadSanitizer runs a signal's handler only once the thread that took the signal calls a function that it
    // watches, which a main thread that waits in the join of a library thread never does.
    if (kThreadSanitizer && words.back() == "--on-thread") continue;
    const bool service = words[2] == "service";
    ChildProgram child(ChildProgram::Command{words}, {"NOTIFY_SOCKET=" + notify.path(), "LC_ALL=C.UTF-8"});
    if (service) {
      ASSERT_THAT(notify.receiveUntil("READY=1"), testing::Contains("READY=1")) << name;
    } else {
      ASSERT_TRUE(child.readUntil("Greeter started. Ctrl+C to exit.\n")) << name << child.output;
    }
    ASSERT_TRUE(child.readUntil("Hi there\n")) << name << child.output;
    child.signal(each.signal);
    child.readToEnd();
    const int status = child.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name << " " << status << child.output;
    EXPECT_THAT(child.output, testing::EndsWith(service ? "Hi there\nGoodbye.\n" : "Greeter stopped.\nGoodbye.\n"))
        << name;
  }
}

// The parser takes a mistyped mode for an argument and an option without its value for an empty one; the guide's
// program refuses both, and says which settings file it can't read, in the language of the messages.
TEST_F(ServiceTest, TheGuidesProgramRefusesWhatItCannotUse) {
  const ScratchFolder folder;
  const std::string empty = folder.path("empty.prf").string();
  std::ofstream(empty).flush();
  const std::string damaged = folder.path("damaged.prf").string();
  std::ofstream(damaged) << "{not a profile";
  struct Case {
    std::vector<std::string> words;
    const char* locale;
    std::string says;
  } const cases[] = {
      {{"servce"}, "C.UTF-8", "Unknown mode: servce\n"},
      {{"console", "now"}, "C.UTF-8", "Unexpected argument: now\n"},
      {{"console", "--greeting"}, "C.UTF-8", "The option --greeting needs a value\n"},
      {{"service", "--greeting="}, "C.UTF-8", "The option --greeting needs a value\n"},
      {{"console", "--settings"}, "C.UTF-8", "The option --settings needs a value\n"},
      {{"servce"}, "ru_RU.UTF-8", "Неизвестный режим: servce\n"},
      {{"console", "--settings=" + empty},
       "C.UTF-8",
       "The settings file " + empty + " can't be read; the tech log line above tells why\n"},
      {{"console", "--settings=" + damaged},
       "ru_RU.UTF-8",
       "Не удается прочитать файл настроек " + damaged + "; причину называет строка технологического журнала выше\n"},
  };
  for (const Case& each : cases) {
    std::vector<std::string> words = {HOST_PROGRAM};
    words.insert(words.end(), each.words.begin(), each.words.end());
    ChildProgram child(ChildProgram::Command{words}, {std::string("LC_ALL=") + each.locale});
    child.readToEnd();
    const int status = child.wait();
    const std::string name = words.back() + " " + each.locale;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == EXIT_FAILURE) << name << " " << status;
    EXPECT_THAT(child.output, testing::EndsWith(each.says)) << name;
    if (each.words.back().starts_with("--settings=")) {
      EXPECT_THAT(child.output, testing::StartsWith("tech log: ")) << name;
    }
  }
}

// What the guide shows after "`vorn-host-programs --help` prints:", the program as the usage line names it.
std::string help_in_guide(const std::string& program) {
  std::ifstream file(HOST_PROGRAM_GUIDE);
  const std::string guide{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::string opening = "`vorn-host-programs --help` prints:\n\n```text\n";
  const size_t start = guide.find(opening);
  if (start == std::string::npos) return "(the guide shows no help)";
  std::string help = guide.substr(start + opening.size());
  help.resize(help.find("```\n"));
  const std::string usage = "\tvorn-host-programs ";
  if (const size_t at = help.find(usage); at != std::string::npos) help.replace(at + 1, usage.size() - 2, program);
  return help;
}

TEST_F(ServiceTest, TheGuidesProgramPrintsTheHelpThatItsGuideShows) {
  ChildProgram child(ChildProgram::Command{{HOST_PROGRAM, "--help"}}, {"LC_ALL=C.UTF-8"});
  child.readToEnd();
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(child.output, help_in_guide(HOST_PROGRAM));
}

TEST_F(ServiceTest, TheGuidesProgramPrintsItsHelpAndVersionInLines) {
  for (const char* word : {"--help", "--version", "help", "--help=yes"}) {
    ChildProgram child(ChildProgram::Command{{HOST_PROGRAM, word}}, {"LC_ALL=C.UTF-8"});
    child.readToEnd();
    child.wait();
    EXPECT_THAT(child.output, testing::Not(HasSubstr("\r"))) << word;
    EXPECT_THAT(child.output, testing::EndsWith("\n")) << word;
  }
}
#endif

TEST_F(HostChild, ServiceApplication) {
  SKIP_UNLESS_CHILD();
  TestApplication application;
  run_service(&application, true);
  std::fputs("run_service returned\n", stdout);
  std::fflush(stdout);
}

/// Ends by itself, then waits to be let go when the runner takes its callback back, just before run_service returns.
TEST_F(HostChild, EndingService) {
  SKIP_UNLESS_CHILD();
  TestApplication application;
  application.onRun = [](TestApplication& self) { self.host()->reportRunning(); };
  application.onDetach = [] {
    std::fputs("detaching\n", stdout);
    std::fflush(stdout);
    await_go();
  };
  run_service(&application, true);
  std::fputs("run_service returned\n", stdout);
  std::fflush(stdout);
}

TEST_F(HostChild, TwoServices) {
  SKIP_UNLESS_CHILD();
  for (int round = 0; round < 200; ++round) {
    std::atomic<int> ready = 0;
    const auto body = [&] {
      TestApplication application;
      application.onRun = [](TestApplication& self) { self.host()->reportRunning(); };
      for (++ready; ready < 2;) {
      }
      run_service(&application, true);
      EXPECT_EQ(application.runs, 1);
    };
    const SharedPtr<Thread> first = create_thread(body);
    const SharedPtr<Thread> second = create_thread(body);
    first->start();
    second->start();
    first->join();
    second->join();
  }
}

/// The ways in which a host starts a program, and the threads from which it does.
enum class Start { System, Pipe, Spawn, ForkedCopy, ForkAndExec };
enum class From { RunsThread, StdThread, PosixThread };

/// A program that sleeps until a signal ends it: `sleep`, run by a shell or directly, or a forked copy of this process.
/// The shell of system() and popen() gives its process id in a file, and may set a signal mask of its own before it
/// runs `sleep`; the other starts hand the id over directly.
class Probe {
 public:
  explicit Probe(const std::filesystem::path& file)
      : file_(file.string()),
        script_("echo $$ > '" + file_ + ".new' && mv '" + file_ + ".new' '" + file_ + "' && exec /bin/sleep 60") {}

  /// Starts the program and waits for it; its status as waitpid() tells it, or -1 when it couldn't be started.
  int run(Start start) {
    switch (start) {
      case Start::System:
        return std::system(script_.c_str());
      case Start::Pipe: {
        FILE* const pipe = popen(script_.c_str(), "r");
        return pipe ? pclose(pipe) : -1;
      }
      case Start::Spawn: {
        pid_t child = 0;
        const char* const words[] = {"sleep", "60", nullptr};
        if (posix_spawn(&child, "/bin/sleep", nullptr, nullptr, const_cast<char* const*>(words), environ) != 0) {
          return -1;
        }
        return status_of(child);
      }
      case Start::ForkedCopy:
      case Start::ForkAndExec: {
        const pid_t child = fork();
        if (child == 0) {
          if (start == Start::ForkAndExec) execl("/bin/sleep", "sleep", "60", nullptr);
          for (;;) pause();
        }
        return child < 0 ? -1 : status_of(child);
      }
    }
    return -1;
  }

  /// Once the program runs: the control signals that it blocks, or all bits when it never came. Then SIGTERM, and
  /// SIGKILL if that hasn't ended it within five seconds, which `ended` tells.
  uint64_t watchAndTerminate(Start start, const std::atomic<bool>& ended) const {
    const std::string name = start == Start::ForkedCopy ? name_of("self") : "sleep";
    pid_t child = 0;
    for (int waited = 0; waited < 3000 && !ended; ++waited, usleep(10'000)) {
      child = started;
      if (start == Start::System || start == Start::Pipe) std::ifstream(file_) >> child;
      if (child > 0 && name_of(std::to_string(child)) == name) break;
      child = 0;
    }
    if (child == 0) return ~uint64_t{0};
    const uint64_t blocked = std::stoull(field_of(std::to_string(child), "SigBlk:"), nullptr, 16);
    kill(child, SIGTERM);
    for (int waited = 0; waited < 500 && !ended; ++waited) usleep(10'000);
    if (!ended) kill(child, SIGKILL);
    constexpr uint64_t kControlSignals =
        (1u << (SIGHUP - 1)) | (1u << (SIGINT - 1)) | (1u << (SIGQUIT - 1)) | (1u << (SIGTERM - 1));
    return blocked & kControlSignals;
  }

  /// The program that a start other than through a shell started.
  std::atomic<pid_t> started = 0;

 private:
  static std::string field_of(const std::string& process, std::string_view field) {
    std::ifstream status("/proc/" + process + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with(field)) return line.substr(line.find_first_not_of(" \t", field.size()));
    }
    return "-";
  }
  static std::string name_of(const std::string& process) { return field_of(process, "Name:"); }

  int status_of(pid_t child) {
    started = child;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    return status;
  }

  std::string file_;
  std::string script_;
};

/// Runs `body` on a thread of the kind `from`, the calling thread for RunsThread, and waits for it.
void run_on(From from, const std::function<void()>& body) {
  switch (from) {
    case From::RunsThread:
      body();
      return;
    case From::StdThread:
      std::thread(body).join();
      return;
    case From::PosixThread: {
      pthread_t thread{};
      ASSERT_EQ(pthread_create(
                    &thread, nullptr,
                    [](void* call) -> void* {
                      (*static_cast<const std::function<void()>*>(call))();
                      return nullptr;
                    },
                    const_cast<std::function<void()>*>(&body)),
                0);
      pthread_join(thread, nullptr);
      return;
    }
  }
}

TEST_F(HostChild, ProgramsThatARunStarts) {
  SKIP_UNLESS_CHILD();
  const ScratchFolder folder;
  int probes = 0;
  for (const bool asService : {false, true}) {
    TestApplication application;
    application.onRun = [&folder, &probes, asService](TestApplication& self) {
      self.host()->reportRunning();
      for (const From from : {From::RunsThread, From::StdThread, From::PosixThread}) {
        for (const Start start : {Start::System, Start::Pipe, Start::Spawn, Start::ForkedCopy, Start::ForkAndExec}) {
          constexpr const char* kFroms[] = {"the run's thread", "a std::thread", "a pthread_create thread"};
          constexpr const char* kStarts[] = {"system", "popen", "posix_spawn", "a forked copy", "fork and exec"};
          const std::string name = std::string(asService ? "service: " : "console: ") +
                                   kStarts[static_cast<int>(start)] + " from " + kFroms[static_cast<int>(from)];
          Probe probe(folder.path("probe-" + std::to_string(++probes)));
          std::atomic<bool> ended = false;
          uint64_t blocked = 0;
          std::thread watcher([&] { blocked = probe.watchAndTerminate(start, ended); });
          int status = -1;
          run_on(from, [&] { status = probe.run(start); });
          ended = true;
          watcher.join();
          EXPECT_EQ(blocked, 0u) << name;
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << name << ": " << status;
        }
      }
      kill(getpid(), asService ? SIGTERM : SIGINT);
      EXPECT_TRUE(self.awaitStop()) << asService;
    };
    run_service(&application, asService);
    EXPECT_EQ(application.stops, 1) << asService;
  }
}

/// Hears the control events and handles none. It lives as long as the program, as the library's thread may call it.
class Bystander final : public ImplementsOwned<Bystander, IOxConsoleEventHandler> {
 public:
  uint32_t handle(uint32_t /*event*/) override { return 0; }
};

Bystander g_bystander;

/// Is sent its stop signal when run_service attaches it, once the library's thread serves the signals.
TEST_F(HostChild, EarlyStoppedApplication) {
  SKIP_UNLESS_CHILD();
  const bool asService = std::string_view(std::getenv("VORN_TEST_MODE")) == "service";
  const int stop = asService ? SIGTERM : SIGINT;
  ox_console_register_handler(&g_bystander);  // the library's thread serves the signals from now on
  TestApplication application;
  application.onAttach = [&] {
    kill(getpid(), stop);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // long enough for the signal to be served
  };
  application.onRun = [](TestApplication& self) {
    self.host()->reportRunning();
    std::puts(self.awaitStop() ? "stopped" : "not stopped");
  };
  run_service(&application, asService);
  std::fputs("run_service returned\n", stdout);
  std::fflush(stdout);
}

/// Blocks the control signals on its thread, and so on every thread that it starts, then runs until it is stopped.
TEST_F(HostChild, BlockingHost) {
  SKIP_UNLESS_CHILD();
  const bool asService = std::string_view(std::getenv("VORN_TEST_MODE")) == "service";
  sigset_t control;
  sigemptyset(&control);
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) sigaddset(&control, number);
  pthread_sigmask(SIG_BLOCK, &control, nullptr);
  TestApplication application;
  application.onRun = [](TestApplication& self) {
    self.host()->reportRunning();
    std::fputs("running\n", stdout);
    std::fflush(stdout);
    std::puts(self.awaitStop() ? "stopped" : "not stopped");
  };
  run_service(&application, asService);
  std::fputs("run_service returned\n", stdout);
  std::fflush(stdout);
}

/// Takes a while to finish once stopped, as an application that saves its work does.
TEST_F(HostChild, WindingDownService) {
  SKIP_UNLESS_CHILD();
  const auto say = [](const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
  };
  TestApplication application;
  application.onRun = [&](TestApplication& self) {
    self.host()->reportRunning();
    say("running\n");
    self.awaitStop();
    say("winding down\n");
    std::this_thread::sleep_for(std::chrono::seconds(2));
  };
  run_service(&application, true);
  say("run_service returned\n");
}

}  // namespace
}  // namespace vorn::test
