/*
 * Checks actions that run once per key, the service that asks a handler, the queries about host
 * and user, and the opening of URLs. Work that gives up root or takes away the host's name runs in
 * a HostChild test, which a parent test starts by name; the child prints its findings and then
 * "done", and the parent waits for that before it searches the output. For URLs, shell scripts
 * named xdg-open in a scratch folder take the opener's place through PATH.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <unistd.h>

#include <vorn/errors/tech_log.h>
#include <vorn/host/settings/one_time_actions.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

#include "host/child_program.h"
#include "host/test_application.h"
#include "support/environment.h"
#include "support/process_test.h"
#include "support/scratch_folder.h"

namespace vorn::test {
namespace {

constexpr GUID kSource = "b0c4f4a3-61f5-47a8-9d53-26c0a4b8e701"_guid;

void count(void* runs) { ++*static_cast<int*>(runs); }

/// The reports that reach the tech-log handlers, with their extra texts.
std::vector<std::string>& reports() {
  // Made at first use, so a handler that is called early still finds it constructed.
  static std::vector<std::string> texts;
  return texts;
}

class ReportLog final : public Implements<ReportLog, ITechLogHandler> {
 public:
  void write(const Exception& exception, const WString& extra) override {
    // The brackets keep an empty extra text visible, as "[]", for the pattern that the parent test
    // searches for.
    reports().push_back("[" + utf8(exception.descr()) + "][" + utf8(extra) + "]");
  }
};

const ClassEntry<ReportLog> kReportLogClass{"7a663ed6-cf88-42bb-a2ff-2a4379ab22f1"_guid,
                                            {.categories = {ITechLogHandler::kIid}}};

// The tests see whether an action ran by `runs`, whose address `perform` hands to `count`. Nothing
// here creates the folder `sub` before the first action is performed.
class OneTimeActionTest : public ProcessTest {
 protected:
  void perform(const char16_t* key) { perform_one_time_action(file(), kSource, key, &count, &runs); }
  URL file() const { return folder.url("sub/actions.prf"); }

  ScratchFolder folder;
  int runs = 0;
};

TEST_F(OneTimeActionTest, AnActionRunsOnceUntilItIsReset) {
  perform(u"k");
  perform(u"k");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(folder.read("sub/actions.prf"), "\xEF\xBB\xBF{\r\n{\"k\",\r\n{\"B\",1},\"\"},\r\n{\r\n{\"\"}\r\n}\r\n}");

  // Keys match without regard to letter case, so K counts as done. The reset lets k run again and
  // `other` is a new key, which makes three runs.
  perform(u"K");
  EXPECT_EQ(runs, 1);
  reset_one_time_action(file(), kSource, u"k");
  perform(u"k");
  perform(u"other");
  EXPECT_EQ(runs, 3);

  // Without an action to run, no file may appear.
  perform_one_time_action(folder.url("none.prf"), kSource, u"k", nullptr, nullptr);
  EXPECT_FALSE(folder.has("none.prf"));
}

class Handler final : public Implements<Handler, IOneTimeActionHandler> {
 public:
  bool allows() override { return answer; }
  bool answer = false;
};

TEST_F(OneTimeActionTest, TheServiceAsksItsHandler) {
  IOneTimeActionService* service = current_service<IOneTimeActionService>();
  ASSERT_TRUE(service);
  // With no handler set the answer is yes; once one is set, its answer decides.
  EXPECT_TRUE(service->askHandler());
  const auto handler = make<Handler>();
  service->setHandler(handler.get());
  EXPECT_FALSE(service->askHandler());
  handler->answer = true;
  EXPECT_TRUE(service->askHandler());
  service->setHandler(nullptr);
}

TEST_F(OneTimeActionTest, TheSystemIsAskedAboutTheHostAndTheUser) {
  char name[256] = {};
  // The last byte stays zero, so the name is terminated even if gethostname cuts it short.
  gethostname(name, sizeof name - 1);
  EXPECT_EQ(utf8(get_computer_name(false)), name);
  EXPECT_FALSE(get_computer_name(true).empty());
  // Tells something only when run as root; for another user it passes whatever the answer.
  EXPECT_TRUE(geteuid() != 0 || isCurrentOSUserAdmin());
}

constexpr char kGroupVariable[] = "VORN_TEST_GROUP";
constexpr uid_t kNobody = 65534;

TEST_F(HostChild, AsksWhetherAnOrdinaryUserIsAnAdministrator) {
  SKIP_UNLESS_CHILD();
  std::vector<gid_t> groups;
  // A group that doesn't exist leaves the list empty, and the child then runs with no
  // supplementary groups.
  if (const group* found = getgrnam(std::getenv(kGroupVariable))) groups.push_back(found->gr_gid);
  // The user ID changes last, because after it the process may no longer change its groups.
  if (setgroups(groups.size(), groups.data()) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
    std::puts("not root\ndone");
    return;
  }
  std::printf("administrator %d\ndone\n", isCurrentOSUserAdmin());
}

TEST_F(OneTimeActionTest, AMemberOfTheGroupThatMayBecomeTheSuperuserIsAnAdministrator) {
  if (!getgrnam("sudo")) GTEST_SKIP() << "no group sudo here";
  for (const auto& [group, expected] : {std::pair{"sudo", "administrator 1"}, std::pair{"users", "administrator 0"}}) {
    ChildProgram child("AsksWhetherAnOrdinaryUserIsAnAdministrator", {std::string(kGroupVariable) + "=" + group});
    // The child prints "done" on its early exit too, so the wait also ends when it isn't root.
    ASSERT_TRUE(child.readUntil("done\n"));
    child.wait();
    if (child.output.find("not root") != std::string::npos) GTEST_SKIP() << "only the superuser can be another user";
    EXPECT_NE(child.output.find(expected), std::string::npos) << group << child.output;
  }
}

TEST_F(HostChild, AsksForTheNameOfAHostWithoutOne) {
  SKIP_UNLESS_CHILD();
  // A name space of its own, where the host has no name.
  if (unshare(CLONE_NEWUTS) != 0 || sethostname("", 0) != 0) {
    std::puts("no name space\ndone");
    return;
  }
  const WString name = get_computer_name(false);
  // The reports are in the child's memory, so they reach the parent only as output.
  for (const std::string& report : reports()) std::printf("%s\n", report.c_str());
  std::printf("name [%s]\ndone\n", utf8(name).c_str());
}

TEST_F(OneTimeActionTest, AHostWithoutANameIsReportedOnTheTechLog) {
  ChildProgram child("AsksForTheNameOfAHostWithoutOne");
  ASSERT_TRUE(child.readUntil("done\n"));
  child.wait();
  if (child.output.find("no name space") != std::string::npos) GTEST_SKIP() << "a host's name can't be taken away here";
  EXPECT_TRUE(std::regex_search(child.output, std::regex("\n\\[GetComputerName\\(\\.\\.\\.\\): [^\n]*\\]\\[\\]\n")))
      << child.output;
  EXPECT_NE(child.output.find("name []"), std::string::npos) << child.output;
}

TEST_F(OneTimeActionTest, AURLIsOpenedByTheDesktopsOpener) {
  const auto opener = [&](const char* script) {
    folder.write("bin/xdg-open", std::string("#!/bin/sh\n") + script);
    std::filesystem::permissions(folder.path("bin/xdg-open"), std::filesystem::perms::owner_all);
  };
  // PATH holds this folder alone, so the first call finds no opener. The scripts name /bin/sh in
  // full and use only what the shell has built in.
  const EnvironmentOverride path("PATH", folder.path("bin").c_str());
  EXPECT_EQ(shell_open_url(u"https://example.org/"), ShellOpenStatus::NoAssociation);
  // The URL arrives as one argument, untouched by any shell.
  opener("[ \"$#\" = 1 ] && [ \"$1\" = 'a b;$(x)' ] && exit 0\nexit 9\n");
  EXPECT_EQ(shell_open_url(u"a b;$(x)"), ShellOpenStatus::Opened);
  opener("exit 3\n");
  EXPECT_EQ(shell_open_url(u"x"), ShellOpenStatus::NoAssociation);
  opener("exit 4\n");
  EXPECT_EQ(shell_open_url(u"x"), ShellOpenStatus::Failed);

  // Nor does it get a descriptor of the process that it didn't ask for, as one a host left inheritable: one above the
  // standard three, which this process may have been started without, and which the opener has in any case.
  const int opened = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(opened, 0);
  // F_DUPFD gives the lowest free number from 3 up, without the close-on-exec flag that `opened`
  // has, so a child inherits it unless it is closed on purpose.
  const int inheritable = fcntl(opened, F_DUPFD, STDERR_FILENO + 1);
  close(opened);
  ASSERT_GE(inheritable, 0);
  opener(("[ -e /proc/$$/fd/" + std::to_string(inheritable) + " ] && exit 9\nexit 0\n").c_str());
  // The descriptor must stay open until the opener has run, or the script would have nothing to
  // find.
  const ShellOpenStatus alone = shell_open_url(u"x");
  close(inheritable);
  EXPECT_EQ(alone, ShellOpenStatus::Opened);
}

TEST_F(OneTimeActionTest, ATextThatStartsWithADashReachesTheOpenerOnlyAsAFile) {
  folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + folder.path("given").string() + "'\n");
  std::filesystem::permissions(folder.path("bin/xdg-open"), std::filesystem::perms::owner_all);
  const EnvironmentOverride path("PATH", folder.path("bin").c_str());
  folder.write("-notes.txt", "");
  std::filesystem::create_directory(folder.path("-x"));
  std::filesystem::create_symlink(folder.path("absent"), folder.path("-gone"));
  struct WorkingFolder {
    // `earlier` is initialized before this body runs, so it holds the folder to go back to. Names
    // such as -notes.txt are then looked up in the scratch folder.
    explicit WorkingFolder(const std::filesystem::path& path) { std::filesystem::current_path(path); }
    ~WorkingFolder() { std::filesystem::current_path(earlier); }
    std::filesystem::path earlier = std::filesystem::current_path();
  } const working(folder.path());

  // A text with a leading dash that names nothing, or a link to nothing, fails without a call of
  // the opener. An existing file or folder is passed with "./" in front, so it can't be read as an
  // option. A dash on a later line changes nothing.
  const struct {
    const char16_t* text;
    ShellOpenStatus status;
    const char* given;  ///< what the opener gets, or null
  } cases[] = {
      {u"--help", ShellOpenStatus::Failed, nullptr},
      {u"--", ShellOpenStatus::Failed, nullptr},
      {u"-", ShellOpenStatus::Failed, nullptr},
      {u"-gone", ShellOpenStatus::Failed, nullptr},
      {u"-notes.txt", ShellOpenStatus::Opened, "./-notes.txt"},
      {u"-x", ShellOpenStatus::Opened, "./-x"},
      {u"a b\n-c", ShellOpenStatus::Opened, "a b\n-c"},
  };
  for (const auto& test : cases) {
    // Without this, the file from an earlier case would pass for a call of the opener in this one.
    std::filesystem::remove(folder.path("given"));
    EXPECT_EQ(shell_open_url(test.text), test.status) << utf8(test.text);
    if (test.given) {
      EXPECT_EQ(folder.read("given"), test.given);
    } else {
      EXPECT_FALSE(folder.has("given")) << utf8(test.text);
    }
  }
}

}  // namespace
}  // namespace vorn::test
