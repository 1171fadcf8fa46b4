#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tsu/utf8.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/calendar/date.h>
#include <vorn/host/crash/crash_dumps.h>
#include <vorn/host/processes/processes.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>
#include <vorn/threads/crash_readiness.h>
#include <vorn/values/value.h>

#include "host/child_program.h"
#include "host/test_application.h"
#include "platform/clock.h"
#include "platform/files/file.h"
#include "support/clocks.h"
#include "support/scratch_folder.h"

namespace vorn::test {
namespace {

constexpr char kFolderVariable[] = "VORN_DUMP_FOLDER";
/// What a child puts at the names that its dump may take, and at which of its files: "link", "dangling", "file" or
/// "fifo", a colon, and an extension.
constexpr char kPlantVariable[] = "VORN_DUMP_PLANT";
constexpr char kSecretConnection[] = "Srvr=db;Ref=base;Pwd=hidden";
constexpr int kHostDescriptor = 47;
/// The crash filter allocates and reports as it runs, as it is meant to, so ThreadSanitizer needn't say so.
constexpr char kQuietSanitizer[] = "TSAN_OPTIONS=report_signal_unsafe=0";

/// Settings of a test: dumps into one folder, and a log of the events.
class DumpSettings final : public ICrashDumpTechLogSupport {
 public:
  explicit DumpSettings(std::string folder, std::u16string parameters = {}, uint32_t type = 0)
      : folder_(std::move(folder)), parameters_(std::move(parameters)), type_(type) {}

  void getDumpSettings(bool& enabled, uint32_t& type, WString& folder, bool& screenshot, bool&) override {
    enabled = true;
    type = type_;
    folder = tsu::from_utf8(folder_);
    screenshot = false;
  }
  void writeEvent(const char16_t* name, const WString& text) override { note(name, text); }
  void writeExceptionEvent(const char16_t* name, const WString& text) override { note(name, text); }
  void saveScreenshot(const WString&) override {}
  void flush() override {}
  WString getDumperParameters() override { return WString(parameters_); }

  std::vector<std::string> events;

 private:
  void note(const char16_t* name, const WString& text) { events.push_back(utf8(name) + ": " + utf8(text)); }

  std::string folder_;
  std::u16string parameters_;
  uint32_t type_;
};

struct UILog final : ICrashDumpUILogSupport {
  void writeUILog(const WString& path) override { paths.push_back(utf8(path)); }

  std::vector<std::string> paths;
};

std::vector<std::filesystem::path> files_in(const std::filesystem::path& folder, const std::string& extension) {
  std::vector<std::filesystem::path> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == extension) found.push_back(entry.path());
  }
  return found;
}

std::string run(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  char bytes[4096];
  while (size_t count = std::fread(bytes, 1, sizeof bytes, pipe)) output.append(bytes, count);
  pclose(pipe);
  return output;
}

std::string backtrace(const std::filesystem::path& core) {
  return run("gdb -nx -batch -ex bt /proc/" + std::to_string(getpid()) + "/exe " + core.string() + " 2>&1");
}

/// The undefined-behaviour checker would stop the store before it faults, so the crash filter is what sees it.
[[gnu::noinline, gnu::no_sanitize("undefined")]] void crash_by_null_pointer() {
  *static_cast<volatile int*>(nullptr) = 1;  // NOLINT: the crash under test
}

[[gnu::noinline]] int overflow_the_stack(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  // Always true, but the compiler can't know that the recursion never ends.
  if (frame[0] != 1 || depth >= 0) return overflow_the_stack(depth + 1) + frame[0];
  return 0;
}

[[gnu::noinline]] void spin_here() {
  for (;;) asm volatile("");
}

void prepare_child(DumpSettings& settings, bool terminate) {
  set_handler(&settings);
  setUnhandledExceptionFilter(terminate);
}

TEST_F(HostChild, DereferencesNull) {
  SKIP_UNLESS_CHILD();
  DumpSettings settings(std::getenv(kFolderVariable));
  prepare_child(settings, true);
  crash_by_null_pointer();
}

TEST_F(HostChild, OverflowsTheStack) {
  SKIP_UNLESS_CHILD();
  DumpSettings settings(std::getenv(kFolderVariable));
  prepare_child(settings, false);
  overflow_the_stack(0);
}

TEST_F(HostChild, CrashesWithAFakeDumper) {
  SKIP_UNLESS_CHILD();
  DumpSettings settings(std::getenv(kFolderVariable), u"extra");
  IProfile* profile = current_service<IProfile>();
  profile->setValue(kPropDirBin, kProfileSrcNull, Value(tsu::from_utf8(std::getenv(kFolderVariable))));
  profile->setValue(kPropDatabaseLastConnectionString, kProfileSrcNull, Value(tsu::from_utf8(kSecretConnection)));
  // A descriptor that the host left inheritable, as a program's own files and sockets often are.
  ASSERT_EQ(dup2(STDIN_FILENO, kHostDescriptor), kHostDescriptor);
  prepare_child(settings, true);
  crash_by_null_pointer();
}

/// The base names that the dump of an uncaught exception may have in the next seconds, which a planter could foresee.
std::vector<std::filesystem::path> coming_dump_names(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> names;
  const Date now = Date::getCurrentDate();
  for (int64_t second = -1; second <= 30; ++second) {
    names.push_back(folder /
                    ("host_test_1.0.0.0_00000000_" + utf8((now + DateSpan(second * kTicksPerSecond)).toString()) + "_" +
                     std::to_string(getpid())));
  }
  return names;
}

/// A host that writes its log where it is told, as a plain stream does: through a link, over a file.
struct NaiveUILog final : ICrashDumpUILogSupport {
  void writeUILog(const WString& path) override { std::ofstream(utf8(path)) << "ui log"; }
};

TEST_F(HostChild, PlantsOverItsComingDumpNamesAndThrows) {
  SKIP_UNLESS_CHILD();
  const std::filesystem::path folder = std::getenv(kFolderVariable);
  const std::string plant = std::getenv(kPlantVariable);
  const std::string kind = plant.substr(0, plant.find(':'));
  const std::string extension = plant.substr(plant.find(':') + 1);
  for (const std::filesystem::path& base : coming_dump_names(folder)) {
    const std::string name = base.string() + extension;
    if (kind == "file") {
      std::ofstream(name) << "earlier";
      std::filesystem::permissions(name, std::filesystem::perms(0644));
    } else if (kind == "fifo") {
      ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
    } else {
      std::filesystem::create_symlink(folder / (kind == "link" ? "victim" : "absent"), name);
    }
  }
  DumpSettings settings(folder.string());
  static NaiveUILog uiLog;
  set_uilog_handler(&uiLog);
  prepare_child(settings, true);
  std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
}

/// Sleeps last a fifth of a second whatever they ask for, and then move the clock on by what they asked for: the
/// monotonic clock and the time of day, for every thread.
struct SkippingClock final : platform::Clock {
  uint64_t monotonicNanoseconds() const noexcept override { return skipped * 1'000'000 + 1; }
  int64_t unixMilliseconds() const noexcept override { return start + static_cast<int64_t>(skipped.load()); }
  void sleep(uint32_t duration) const noexcept override {
    sleeping = true;
    sleeping.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    skipped += duration;
  }

  int64_t start = platform::clock().unixMilliseconds();
  mutable std::atomic<uint64_t> skipped = 0;
  mutable std::atomic<bool> sleeping = false;
};

/// The first crash's dump lets the second thread crash, and waits until that one sleeps in the filter.
class SecondCrash final : public ICrashDumpTechLogSupport {
 public:
  SecondCrash(DumpSettings& settings, const SkippingClock& clock) : settings_(settings), clock_(clock) {}

  void getDumpSettings(bool& enabled, uint32_t& type, WString& folder, bool& screenshot, bool& external) override {
    if (!go.exchange(true)) {
      go.notify_all();
      clock_.sleeping.wait(false);
    }
    settings_.getDumpSettings(enabled, type, folder, screenshot, external);
  }
  void writeEvent(const char16_t*, const WString&) override {}
  void writeExceptionEvent(const char16_t*, const WString&) override {}
  void saveScreenshot(const WString&) override {}
  void flush() override {}
  WString getDumperParameters() override { return {}; }

  std::atomic<bool> go = false;

 private:
  DumpSettings& settings_;
  const SkippingClock& clock_;
};

TEST_F(HostChild, CrashesOnTwoThreadsAtOnce) {
  SKIP_UNLESS_CHILD();
  static SkippingClock clock;
  const platform::ClockOverride replaced(clock);
  DumpSettings settings(std::getenv(kFolderVariable));
  static SecondCrash second(settings, clock);
  set_handler(&second);
  setUnhandledExceptionFilter(true);
  std::thread later([] {
    setTerminateHandler();
    second.go.wait(false);
    crash_by_null_pointer();
  });
  std::thread([] {
    setTerminateHandler();
    crash_by_null_pointer();
  }).join();
  later.join();
}

TEST_F(HostChild, ThrowsAnUncaughtException) {
  SKIP_UNLESS_CHILD();
  DumpSettings settings(std::getenv(kFolderVariable));
  prepare_child(settings, true);
  std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
}

TEST_F(HostChild, ReadsACutMappedFile) {
  SKIP_UNLESS_CHILD();
  const std::string path = std::string(std::getenv(kFolderVariable)) + "/mapped";
  platform::File file;
  ASSERT_EQ(file.open(path, {.access = platform::Access::ReadWrite, .creation = platform::Creation::CreateNew}), 0u);
  platform::FileView view;
  ASSERT_EQ(view.map(file, 3 * 4096, true), 0u);
  char bytes[16] = {};
  ASSERT_EQ(view.read(0, bytes, sizeof bytes), 0u);  // the copy's own handler is in place
  DumpSettings settings(std::getenv(kFolderVariable));
  prepare_child(settings, true);
  ASSERT_EQ(truncate(path.c_str(), 0), 0);
  EXPECT_NE(view.read(2 * 4096, bytes, sizeof bytes), 0u);
  std::fputs("read failed\n", stdout);
  std::fflush(stdout);
}

TEST_F(HostChild, SpinsUntilKilled) {
  SKIP_UNLESS_CHILD();
  std::fputs("spinning\n", stdout);
  std::fflush(stdout);
  spin_here();
}

class CrashDumpTest : public ProcessTest {
 protected:
  int crash(const std::string& child) {
    ChildProgram program(child, {std::string(kFolderVariable) + "=" + folder.path().string(), kQuietSanitizer});
    return program.wait();
  }

  ScratchFolder folder;
};

TEST_F(CrashDumpTest, ACrashLeavesNamedCoresThatGdbReadsAndEndsWithExitCode1) {
  const struct {
    const char* child;
    size_t cores;
    const char* function;
  } cases[] = {
      {"DereferencesNull", 1, "crash_by_null_pointer"},
      {"OverflowsTheStack", 1, "overflow_the_stack"},
      {"CrashesOnTwoThreadsAtOnce", 2, "crash_by_null_pointer"},
      {"ThrowsAnUncaughtException", 1, nullptr},
  };
  for (const auto& test : cases) {
    const ScratchFolder each;
    ChildProgram program(test.child, {std::string(kFolderVariable) + "=" + each.path().string(), kQuietSanitizer});
    const int status = program.wait();
    ASSERT_TRUE(WIFEXITED(status)) << test.child << " " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1) << test.child;
    const auto cores = files_in(each.path(), ".core");
    ASSERT_EQ(cores.size(), test.cores) << test.child;
    for (const auto& core : cores) {
      EXPECT_TRUE(std::regex_match(core.filename().string(),
                                   std::regex("host_test_1\\.0\\.0\\.0_[0-9a-f]{8,}_[0-9]{14}_[0-9]+\\.core")))
          << core;
      if (test.function) {
        EXPECT_NE(backtrace(core).find(test.function), std::string::npos) << backtrace(core);
      }
    }
  }
}

TEST_F(CrashDumpTest, ACrashNeitherFollowsNorReplacesWhatHasTheNameOfItsDumpOrItsCompanions) {
  for (const char* plant : {"link:.core", "dangling:.core", "file:.core", "fifo:.core", "link:.uilog.txt",
                            "dangling:.uilog.txt", "file:.uilog.txt"}) {
    const ScratchFolder each;
    each.write("victim", "untouched");
    std::filesystem::permissions(each.path("victim"), std::filesystem::perms(0644));
    ChildProgram program("PlantsOverItsComingDumpNamesAndThrows",
                         {std::string(kFolderVariable) + "=" + each.path().string(),
                          std::string(kPlantVariable) + "=" + plant, kQuietSanitizer});
    const int status = program.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << plant << " " << status;

    EXPECT_EQ(each.read("victim"), "untouched") << plant;
    EXPECT_FALSE(each.has("absent")) << plant;
    std::vector<std::filesystem::path> written;
    for (const auto& entry : std::filesystem::directory_iterator(each.path())) {
      const std::filesystem::path& file = entry.path();
      if (!entry.is_regular_file() || entry.is_symlink() || file.filename() == "victim") continue;
      if (each.read(file.filename().string()) == "earlier") {
        EXPECT_EQ(std::filesystem::status(file).permissions(), std::filesystem::perms(0644)) << file;
        continue;
      }
      written.push_back(file);
    }
    // The core and the log share the first base name that none of a dump's files has.
    std::ranges::sort(written);
    ASSERT_EQ(written.size(), 2u) << plant;
    EXPECT_TRUE(std::regex_match(written[0].filename().string(), std::regex("host_test_.*_[0-9]+_2\\.core")))
        << written[0];
    EXPECT_EQ(std::filesystem::status(written[0]).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(written[1], each.path() / (written[0].stem().string() + ".uilog.txt"));
    EXPECT_EQ(each.read(written[1].filename().string()), "ui log") << plant;
    // The library made the log before the handler wrote it, so it is as private as the core.
    EXPECT_EQ(std::filesystem::status(written[1]).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << plant;
  }
}

TEST_F(CrashDumpTest, AWrittenDumpNeverFollowsOrReplacesAnotherFile) {
  folder.write("victim", "untouched");
  std::filesystem::create_symlink(folder.path("victim"), folder.path("link.core"));
  std::filesystem::create_symlink(folder.path("absent"), folder.path("dangling.core"));
  folder.write("file.core", "earlier");
  for (const char* name : {"link.core", "dangling.core", "file.core"}) {
    ErrDescr errors;
    EXPECT_FALSE(WriteDump(0, tsu::from_utf8(folder.path(name).string()), nullptr, 0, 0, errors)) << name;
    EXPECT_NE(errors.text.view().find(u") has failed: 80("), std::u16string_view::npos) << utf8(errors.text);
  }
  EXPECT_EQ(folder.read("victim"), "untouched");
  EXPECT_EQ(folder.read("file.core"), "earlier");
  EXPECT_FALSE(folder.has("absent"));
}

TEST_F(CrashDumpTest, TheExternalDumperGetsItsArgumentsTheSecretsInItsEnvironmentAndNoDescriptorOfTheHost) {
  const std::filesystem::path arguments = folder.path("arguments.txt");
  folder.write("sekrum",
               "#!/bin/sh\nfor a in \"$@\" \"$VORN_DUMPER_COMMAND_LINE\" \"$VORN_DUMPER_CONNECTION_STRING\"; do "
               "printf '%s\\n' \"$a\"; done > '" +
                   arguments.string() + "'\nls /proc/$$/fd >> '" + arguments.string() + "'\n");
  std::filesystem::permissions(folder.path("sekrum"), std::filesystem::perms::owner_all);
  const int status = crash("CrashesWithAFakeDumper");
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_TRUE(files_in(folder.path(), ".core").empty());
  std::ifstream file(arguments);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 14u);
  // The dumper has the standard descriptors, but none of the host's.
  EXPECT_EQ(std::count(lines.begin() + 14, lines.end(), std::to_string(kHostDescriptor)), 0);
  EXPECT_EQ(std::count(lines.begin() + 14, lines.end(), "2"), 1);
  EXPECT_EQ(lines[1], "0");  // the dump type
  EXPECT_TRUE(
      std::regex_match(lines[2], std::regex(".*/host_test_1\\.0\\.0\\.0_[0-9a-f]+_[0-9]{14}_" + lines[0] + "\\.core")))
      << lines[2];
  EXPECT_NE(lines[4], "0");  // the crash's record
  EXPECT_EQ(lines[5], "0");  // the process ends after the dump
  EXPECT_EQ(lines[6], "0");  // no frame
  EXPECT_EQ(lines[7], "");   // the command line and the connection string are in the environment
  EXPECT_EQ(lines[8], "");
  // The test program lies in another folder than the library, so its frames have no offset.
  EXPECT_NE(lines[10].find("host_test:0x0000000000000000 "), std::string::npos) << lines[10];
  EXPECT_EQ(lines[11], "extra");
  EXPECT_NE(lines[12].find("--gtest_filter=HostChild.CrashesWithAFakeDumper"), std::string::npos) << lines[12];
  EXPECT_EQ(lines[13], kSecretConnection);
}

TEST_F(CrashDumpTest, ADumperWritesTheCrashedProcessWithTheRegistersOfItsCrash) {
  const std::string arguments = folder.path("arguments.txt").string();
  const std::string done = folder.path("done").string();
  // Hands its arguments over and waits, as the crashed process does, until the dump is written.
  folder.write("sekrum", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + arguments + ".part'\nmv '" +
                             arguments + ".part' '" + arguments + "'\ni=0\nwhile [ ! -e '" + done +
                             "' ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done\n");
  std::filesystem::permissions(folder.path("sekrum"), std::filesystem::perms::owner_all);
  ChildProgram program("CrashesWithAFakeDumper",
                       {std::string(kFolderVariable) + "=" + folder.path().string(), kQuietSanitizer});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!std::filesystem::exists(arguments) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::ifstream file(arguments);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 12u);

  const std::filesystem::path core = folder.path("from_the_dumper.core");
  ErrDescr errors;
  const bool written =
      WriteDump(0, tsu::from_utf8(core.string()), reinterpret_cast<const CrashRecord*>(std::stoull(lines[4])),
                static_cast<uint32_t>(std::stoul(lines[0])), static_cast<uint32_t>(std::stoul(lines[3])), errors);
  folder.write("done", "");
  program.wait();
  ASSERT_TRUE(written) << utf8(errors.text);
  // The crashed thread stands first, stopped where it faulted rather than where it waits for the dumper.
  const std::string trace = backtrace(core);
  const size_t first = trace.find("#0 ");
  ASSERT_NE(first, std::string::npos) << trace;
  EXPECT_NE(trace.substr(first, trace.find('\n', first) - first).find("crash_by_null_pointer"), std::string::npos)
      << trace;
}

TEST_F(CrashDumpTest, AFaultThatAMappedFileCopyHandlesIsNoCrash) {
  ChildProgram program("ReadsACutMappedFile",
                       {std::string(kFolderVariable) + "=" + folder.path().string(), kQuietSanitizer});
  EXPECT_TRUE(program.readUntil("read failed\n"));
  const int status = program.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(files_in(folder.path(), ".core").empty());
}

TEST_F(CrashDumpTest, AnotherProcessIsDumpedWithItsThreadsAndThenKilled) {
  DumpSettings settings(folder.path().string());
  set_handler(&settings);
  ChildProgram child("SpinsUntilKilled");
  ASSERT_TRUE(child.readUntil("spinning\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // out of the write, into the loop
  const std::string number = std::to_string(child.id());
  const WString id = tsu::from_utf8(number);
  UILog uiLog;
  set_uilog_handler(&uiLog);
  dump_process(id, true, false);
  dump_process(id, false, true);  // the dumper can't be started, so the dump is written here
  kill_process(id, true);
  const int status = child.wait();
  set_handler(nullptr);
  set_uilog_handler(nullptr);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

  // Dumps written within one second would share a name, but none replaces another.
  const auto cores = files_in(folder.path(), ".core");
  ASSERT_EQ(cores.size(), 3u);
  const auto found = std::ranges::find_if(cores, [](const auto& core) { return core.string().ends_with("_dev.core"); });
  ASSERT_NE(found, cores.end());
  const auto& dev = *found;
  EXPECT_TRUE(dev.string().ends_with(number + "_dev.core")) << dev;
  EXPECT_NE(backtrace(dev).find("spin_here"), std::string::npos) << backtrace(dev);
  ASSERT_GE(settings.events.size(), 2u);
  EXPECT_TRUE(settings.events[0].starts_with("OSException: host_test_")) << settings.events[0];
  EXPECT_TRUE(settings.events[0].ends_with(" enabled")) << settings.events[0];
  EXPECT_TRUE(settings.events[1].starts_with("DumpError: Created dump file: ")) << settings.events[1];
  // The report of the dumper that isn't there names it and its command line.
  const std::regex failedStart("DumpError: The call CreateProcessW\\((/[^ ]*/sekrum), \"\\1\" " + number +
                               " 0 \"/[^\"]*_" + number + "\\.core\" [0-9]+ 0 [01]\\) has failed: .*");
  EXPECT_EQ(std::ranges::count_if(settings.events,
                                  [&](const std::string& event) { return std::regex_match(event, failedStart); }),
            1)
      << testing::PrintToString(settings.events);
  ASSERT_EQ(uiLog.paths.size(), 3u);
  EXPECT_EQ(uiLog.paths[0], dev.string().substr(0, dev.string().size() - 5) + ".uilog.txt");
}

TEST_F(CrashDumpTest, ADumperThatLeavesNoFileOfItsOwnIsReportedAsNoDump) {
  const struct {
    const char* dumper;
    bool needsRoot;
  } cases[] = {
      // It starts and ends well, yet leaves no file.
      {"exit 0", false},
      // Another user's file stands at the core's name, as one planted while the dumper ran would.
      {": > \"$3\"; chown 65534 \"$3\"", true},
  };
  IProfile* profile = current_service<IProfile>();
  ASSERT_NE(profile, nullptr);
  for (const auto& test : cases) {
    if (test.needsRoot && geteuid() != 0) continue;  // only root gives a file away
    const ScratchFolder each;
    each.write("sekrum", std::string("#!/bin/sh\n") + test.dumper + "\n");
    std::filesystem::permissions(each.path("sekrum"), std::filesystem::perms::owner_all);
    profile->setValue(kPropDirBin, kProfileSrcNull, Value(tsu::from_utf8(each.path().string())));
    DumpSettings settings(each.path().string());
    set_handler(&settings);
    dump_process(tsu::from_utf8(std::to_string(getpid())), false, true);
    set_handler(nullptr);

    const auto count = [&](const std::string& text) {
      return std::ranges::count_if(settings.events, [&](const std::string& event) { return event.starts_with(text); });
    };
    EXPECT_EQ(count("DumpError: No dump file was written: " + each.path().string()), 1) << test.dumper;
    EXPECT_EQ(count("DumpError: Created dump file"), 0) << test.dumper;
  }
}

TEST_F(CrashDumpTest, AProcessThatCantBeStoppedLeavesNoCreatedDump) {
  // An ended child that nobody has waited for: its id is still there, but it can't be traced.
  pid_t child = 0;
  char name[] = "true";
  char* argv[] = {name, nullptr};
  ASSERT_EQ(posix_spawnp(&child, "true", nullptr, nullptr, argv, environ), 0);
  siginfo_t ended{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT), 0);
  DumpSettings settings(folder.path().string());
  set_handler(&settings);
  dump_process(tsu::from_utf8(std::to_string(child)), false, false);
  set_handler(nullptr);
  waitpid(child, nullptr, 0);

  const auto count = [&](const std::string& text) {
    return std::ranges::count_if(settings.events,
                                 [&](const std::string& event) { return event.find(text) != std::string::npos; });
  };
  EXPECT_EQ(count("DumpError: The call OpenProcess(" + std::to_string(child) + ") has failed: "), 1);
  EXPECT_EQ(count("Created dump file"), 0);
  EXPECT_EQ(count("DumpError: No dump file was written: "), 1);

  // A process that has gone is reported the same way.
  ErrDescr errors;
  EXPECT_FALSE(WriteDump(0, tsu::from_utf8(folder.path("gone.core").string()), nullptr, 2147483647, 0, errors));
  EXPECT_TRUE(errors.text.view().starts_with(u"The call OpenProcess(2147483647) has failed: 2(")) << utf8(errors.text);
}

TEST_F(CrashDumpTest, EachBitOfTheDumpTypeKeepsMoreMemory) {
  // A small program, whose whole memory is a small core.
  pid_t child = 0;
  char name[] = "sleep";
  char seconds[] = "60";
  char* argv[] = {name, seconds, nullptr};
  ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const WString id = tsu::from_utf8(std::to_string(child));
  std::vector<uintmax_t> sizes;
  for (const uint32_t type : {0u, kDumpWithFileData, kDumpWithAllMemory}) {
    const ScratchFolder each;
    DumpSettings settings(each.path().string(), {}, type);
    set_handler(&settings);
    dump_process(id, false, false);
    set_handler(nullptr);
    const auto cores = files_in(each.path(), ".core");
    ASSERT_EQ(cores.size(), 1u) << type;
    EXPECT_TRUE(cores[0].filename().string().starts_with("sleep_1.0.0.0_00000000_")) << cores[0];
    sizes.push_back(std::filesystem::file_size(cores[0]));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_LT(sizes[0], sizes[1]);
  EXPECT_LT(sizes[1], sizes[2]);
}

TEST_F(CrashDumpTest, EveryFolderThatTheDumpMakesIsItsOwnersAloneWhateverTheUmask) {
  std::filesystem::create_directory(folder.path("kept"));
  std::filesystem::permissions(folder.path("kept"), std::filesystem::perms(0755));
  DumpSettings settings(folder.path("kept/new/deeper/dumps").string());
  set_handler(&settings);
  const mode_t umasked = umask(0);
  dump_process(tsu::from_utf8(std::to_string(getpid())), false, false);
  umask(umasked);
  set_handler(nullptr);
  EXPECT_EQ(files_in(folder.path("kept/new/deeper/dumps"), ".core").size(), 1u);
  for (const char* made : {"kept/new", "kept/new/deeper", "kept/new/deeper/dumps"}) {
    EXPECT_EQ(std::filesystem::status(folder.path(made)).permissions(), std::filesystem::perms::owner_all) << made;
  }
  EXPECT_EQ(std::filesystem::status(folder.path("kept")).permissions(), std::filesystem::perms(0755));
}

TEST_F(CrashDumpTest, AFolderWrittenWithBackslashesNamesTheFoldersBetweenThem) {
  DumpSettings settings(folder.path().string() + "\\new\\dumps");
  set_handler(&settings);
  dump_process(tsu::from_utf8(std::to_string(getpid())), false, false);
  set_handler(nullptr);
  EXPECT_EQ(files_in(folder.path("new/dumps"), ".core").size(), 1u) << testing::PrintToString(settings.events);
  EXPECT_TRUE(std::regex_search(settings.events.back(),
                                std::regex("^DumpError: Created dump file: " + folder.path().string() + "/new/dumps/")))
      << settings.events.back();
}

TEST_F(CrashDumpTest, ADumpWhoseNamesAreAllTakenWritesNothingAndCallsNoHandler) {
  folder.write("victim", "untouched");
  for (const std::filesystem::path& base : coming_dump_names(folder.path())) {
    std::filesystem::create_symlink(folder.path("victim"), base.string() + ".uilog.txt");
    for (uint32_t number = 2; number <= 100; ++number) {
      std::filesystem::create_symlink(folder.path("victim"),
                                      base.string() + "_" + std::to_string(number) + ".uilog.txt");
    }
  }
  DumpSettings settings(folder.path().string());
  set_handler(&settings);
  UILog uiLog;
  set_uilog_handler(&uiLog);
  dump_process(tsu::from_utf8(std::to_string(getpid())), false, false);
  set_handler(nullptr);
  set_uilog_handler(nullptr);

  EXPECT_EQ(uiLog.paths, std::vector<std::string>{});
  EXPECT_TRUE(files_in(folder.path(), ".core").empty());
  EXPECT_EQ(folder.read("victim"), "untouched");
  ASSERT_EQ(settings.events.size(), 1u) << testing::PrintToString(settings.events);
  EXPECT_TRUE(std::regex_match(settings.events[0],
                               std::regex("DumpError: Every name of the dump is taken: " + folder.path().string() +
                                          "/host_test_[^/]*_" + std::to_string(getpid()))))
      << settings.events[0];
}

/// Plants a link to "victim" at the name of the coming UI log once the dump has chosen its name, as another user who
/// watches a shared folder could.
class LatePlanter final : public ICrashDumpTechLogSupport {
 public:
  explicit LatePlanter(DumpSettings& settings, std::filesystem::path folder)
      : settings_(settings), folder_(std::move(folder)) {}

  void getDumpSettings(bool& enabled, uint32_t& type, WString& folder, bool& screenshot, bool& external) override {
    settings_.getDumpSettings(enabled, type, folder, screenshot, external);
  }
  void writeEvent(const char16_t* name, const WString& text) override { settings_.writeEvent(name, text); }
  void writeExceptionEvent(const char16_t* name, const WString& text) override {
    settings_.writeExceptionEvent(name, text);
    const std::string line = utf8(text);
    const std::string base = line.substr(0, line.find(' '));
    std::filesystem::create_symlink(folder_ / "victim", folder_ / (base + ".uilog.txt"));
  }
  void saveScreenshot(const WString&) override {}
  void flush() override {}
  WString getDumperParameters() override { return {}; }

 private:
  DumpSettings& settings_;
  std::filesystem::path folder_;
};

struct RecordingNaiveUILog final : ICrashDumpUILogSupport {
  void writeUILog(const WString& path) override {
    paths.push_back(utf8(path));
    std::ofstream(utf8(path)) << "ui log";
  }

  std::vector<std::string> paths;
};

TEST_F(CrashDumpTest, ALinkPlantedAtACompanionWhileTheDumpIsWrittenIsNeitherFollowedNorHandedOn) {
  folder.write("victim", "untouched");
  DumpSettings settings(folder.path().string());
  LatePlanter planter(settings, folder.path());
  set_handler(&planter);
  RecordingNaiveUILog uiLog;
  set_uilog_handler(&uiLog);
  dump_process(tsu::from_utf8(std::to_string(getpid())), false, false);
  set_handler(nullptr);
  set_uilog_handler(nullptr);

  EXPECT_EQ(folder.read("victim"), "untouched");
  EXPECT_EQ(uiLog.paths, std::vector<std::string>{});
  EXPECT_EQ(files_in(folder.path(), ".core").size(), 1u);
  EXPECT_EQ(std::ranges::count_if(settings.events,
                                  [](const std::string& event) {
                                    return event.starts_with("DumpError: The call CreateFile(") &&
                                           event.find(".uilog.txt) has failed: 80(") != std::string::npos;
                                  }),
            1)
      << testing::PrintToString(settings.events);
}

TEST_F(CrashDumpTest, AFailedDumpIsReportedOnTheLog) {
  ErrDescr errors;
  EXPECT_FALSE(WriteDump(0, tsu::from_utf8(folder.path("missing/x.core").string()), nullptr, 0, 0, errors));
  EXPECT_TRUE(errors.text.view().starts_with(u"The call CreateFile(")) << utf8(errors.text);
  EXPECT_NE(errors.text.view().find(u") has failed: 3(0x00000003): "), std::u16string_view::npos) << utf8(errors.text);

  WString message(u"first");
  write_call_message(0, "IDS_API_CALL_ERROR", u"Open(x)", message);
  EXPECT_EQ(message, u"first\nThe call Open(x) has failed: ");
}

TEST_F(CrashDumpTest, TheFirstPreparationOfAThreadIsTold) {
  DumpSettings settings(folder.path().string());
  set_handler(&settings);
  std::thread([] {
    setTerminateHandler();
    setTerminateHandler();
  }).join();
  set_handler(nullptr);
  EXPECT_EQ(settings.events, std::vector<std::string>{"setTerminateHandler: setTerminateHandler"});
}

// Whether another process of the dumped one's user may trace it while its dump is written. Where the system lets a
// process trace only its descendants and those that it names, neither the process's own helper nor its external
// dumper is an ancestor, so the process names it, and no other process of the user may be named meanwhile.

/// Both processes of such a test run as this user, which has no privilege to trace another's process.
constexpr uid_t kOtherUser = 65534;
constexpr char kTargetVariable[] = "VORN_TRACE_TARGET";
constexpr char kExternalVariable[] = "VORN_DUMP_EXTERNAL";
constexpr int kOwnDumps = 50;
/// An address that nothing maps: a read that is allowed fails with EFAULT, one that isn't with EPERM.
constexpr uintptr_t kUnmapped = 0x1000;

/// Why a test can't see whether the rule holds, or nothing.
std::string why_the_tracing_rule_cant_be_seen() {
  std::ifstream scope("/proc/sys/kernel/yama/ptrace_scope");
  int value = -1;
  if (!(scope >> value)) return "the system doesn't limit tracing to a process's ancestors";
  if (value != 1) return "the system's tracing scope is " + std::to_string(value) + ", not the ancestors'";
  if (geteuid() != 0) return "a second user takes root, whose processes may trace any other";
  return {};
}

/// The child test `name` of this program, run as the other user.
ChildProgram::Command as_other_user(const std::string& name) {
  const std::string user = std::to_string(kOtherUser);
  return {{"/usr/bin/setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups",
           std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=HostChild." + name}};
}

/// Reads process `target` as a tracer may, again and again until it has ended, then writes how often it was allowed
/// to. It writes "watching" after the first try.
TEST_F(HostChild, ReadsAnotherProcessUntilItEnds) {
  SKIP_UNLESS_CHILD();
  const pid_t target = std::atoi(std::getenv(kTargetVariable));
  int allowed = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  for (bool first = true; std::chrono::steady_clock::now() < deadline; first = false) {
    char byte = 0;
    iovec local{&byte, 1};
    iovec remote{reinterpret_cast<void*>(kUnmapped), 1};
    const bool read = process_vm_readv(target, &local, 1, &remote, 1, 0) == 1;
    if (!read && errno == ESRCH) break;
    if (read || errno == EFAULT) ++allowed;
    if (first) {
      std::fputs("watching\n", stdout);
      std::fflush(stdout);
    }
  }
  std::printf("allowed %d\n", allowed);
}

/// Once the file "go" is in its folder, dumps itself again and again: through its own helper, or through a dumper
/// that writes nothing.
TEST_F(HostChild, DumpsItselfAgainAndAgain) {
  SKIP_UNLESS_CHILD();
  const std::filesystem::path folder = std::getenv(kFolderVariable);
  const bool external = std::getenv(kExternalVariable) != nullptr;
  if (external) {
    current_service<IProfile>()->setValue(kPropDirBin, kProfileSrcNull, Value(tsu::from_utf8(folder.string())));
  }
  DumpSettings settings(folder.string());
  set_handler(&settings);
  while (!std::filesystem::exists(folder / "go")) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (int dump = 0; dump < kOwnDumps; ++dump) dump_process(tsu::from_utf8(std::to_string(getpid())), false, external);
  set_handler(nullptr);
  EXPECT_EQ(files_in(folder, ".core").size(), external ? 0u : size_t{kOwnDumps});
}

TEST_F(CrashDumpTest, NoOtherProcessOfTheUserMayTraceAProcessWhileItIsDumped) {
  if (const std::string why = why_the_tracing_rule_cant_be_seen(); !why.empty()) GTEST_SKIP() << why;
  for (const bool external : {false, true}) {
    const ScratchFolder each;
    each.write("sekrum", "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(each.path("sekrum"), std::filesystem::perms(0755));
    ASSERT_EQ(chown(each.path().c_str(), kOtherUser, kOtherUser), 0);
    std::vector<std::string> variables = {std::string(kChildVariable) + "=1",
                                          std::string(kFolderVariable) + "=" + each.path().string()};
    if (external) variables.push_back(std::string(kExternalVariable) + "=1");
    ChildProgram dumped(as_other_user("DumpsItselfAgainAndAgain"), variables);
    ChildProgram watcher(
        as_other_user("ReadsAnotherProcessUntilItEnds"),
        {std::string(kChildVariable) + "=1", std::string(kTargetVariable) + "=" + std::to_string(dumped.id())});
    ASSERT_TRUE(watcher.readUntil("watching\n")) << watcher.output;
    each.write("go", "");
    dumped.readToEnd();
    const int status = dumped.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << external << dumped.output;
    watcher.readToEnd();
    watcher.wait();
    EXPECT_NE(watcher.output.find("allowed 0\n"), std::string::npos) << external << watcher.output;
  }
}

}  // namespace
}  // namespace vorn::test
