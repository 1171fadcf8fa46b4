/*
 * Drives the temporary-file hosts and the service that chooses between them, against a real folder
 * inside the test's scratch path. The fixtures build on each other: the first supplies a
 * hand-driven clock and directory listings, the next adds the service and its registry, the last
 * adds a folder template for profiles. Tests make names through a host, move the clock or fire an
 * event, and then judge the result by what is left on disk. The clock object is shared by the
 * whole program, so the fixture's constructor has to set it up afresh for each test.
 */
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vorn/base/io/file_system.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/temp_file_service.h>
#include <vorn/scom/events.h>
#include <vorn/scom/instances.h>
#include <vorn/threads/environment.h>
#include <vorn/url/scheme.h>

#include "support/clocks.h"
#include "support/own_temp_folder.h"
#include "support/raised.h"
#include "support/security_profile.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::_;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::MatchesRegex;
using testing::SizeIs;
using testing::StartsWith;

// Serve as owners of names, and elsewhere as scopes and as the id of a profile that is not
// attached.
constexpr GUID kAnn = "00000001-0000-0000-0000-000000000000"_guid;
constexpr GUID kBob = "00000002-0000-0000-0000-000000000000"_guid;

HandClock handClock;

fs::path path_of(const WString& text) { return text.view(); }

/// Another process, which holds one temporary file in `folder` until it is killed at the end of the scope.
class NameHolder {
 public:
  // `exec` replaces the shell that popen starts, and the single quotes keep that shell from
  // interpreting the folder's name.
  explicit NameHolder(const fs::path& folder)
      : output_(popen(("exec '" TEMP_NAME_HOLDER "' '" + folder.string() + "'").c_str(), "r")) {
    // Blocks until the child has printed its process id, so the child is running once the
    // constructor returns.
    EXPECT_EQ(std::fscanf(output_, "%d", &pid_), 1);
  }
  ~NameHolder() {
    // After a failed read `pid_` is still 0, and kill(0, ...) would signal the test's own process
    // group. SIGKILL gives the child no chance to tidy up. The kill has to precede pclose, which
    // waits for the child to exit; when the destructor returns, the process is really gone.
    if (pid_ > 0) kill(pid_, SIGKILL);
    pclose(output_);
  }

 private:
  FILE* output_;
  int pid_ = 0;
};

class TempFileHost : public TempFolderTest {
 protected:
  // `clock_` is initialised before this body runs, so get_milliseconds() already reads the hand
  // clock. The tick becomes 4294966295; adding 5000 to it as a 32-bit value gives 3999, so tests
  // that move time forward also check comparisons across the wrap.
  TempFileHost() {
    handClock.skippedWait = 0;
    // Just short of the wrap of a 32-bit count.
    handClock.milliseconds += UINT32_MAX - 1000 - get_milliseconds();
  }

  /// The folder's name would wreck a format string.
  WString folder() const { return WString(scratch.path("100%s%n").u16string()); }

  // The set sorts the names, which lets ElementsAre expect "ox_..." before "oxl...", since '_'
  // precedes 'l'. Iterating throws if the folder does not exist.
  std::set<std::string> listing() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_of(folder()))) names.insert(entry.path().filename());
    return names;
  }

  // Writes a byte under the new name, so that later checks have a file on disk to look for. The
  // null owner marks a name that belongs to nobody.
  static fs::path make_file(ITempFileHost& host, const GUID& owner = kNullGuid) {
    fs::path path = path_of(host.createTempFileName(true, owner));
    std::ofstream(path) << "x";
    return path;
  }

  static void fire(const GUID& event, IUnknown* argument = nullptr) {
    current_event_service()->fire(event, nullptr, argument);
  }

 private:
  platform::ClockOverride clock_{handClock};
};

// Both factories must behave alike. Asking for the folder's name must not create the folder; the
// first temporary name does that.
TEST_F(TempFileHost, NamesFormTheFamilyOfALockFileAndGoWithTheHost) {
  for (const auto create : {create_temp_file_host, create_lazy_temp_file_host}) {
    auto host = create(folder());
    EXPECT_EQ(host->tempFolder(true), folder() + u"/");
    EXPECT_FALSE(fs::exists(path_of(folder())));

    const fs::path first = make_file(*host);
    // Takes the four characters after "ox_": "ox_1A2B_1.tmp" yields "1A2B", and the lock file is
    // then "oxl1A2B.TMP".
    const std::string id = first.filename().string().substr(3, 4);
    EXPECT_THAT(listing(), ElementsAre("ox_" + id + "_1.tmp", "oxl" + id + ".TMP"));
    EXPECT_EQ(fs::status(first.parent_path() / ("oxl" + id + ".TMP")).permissions(), fs::perms(0600));
    // Uses up numbers 2 to 9, so the tenth name ends in "_a" rather than "_10". An empty extension
    // adds no dot, and "txt" and ".txt" both give exactly one.
    for (int number = 2; number < 10; ++number) make_file(*host);
    for (const auto& [extension, ending] : {std::pair{u"", "_a"}, {u"txt", "_b.txt"}, {u".txt", "_c.txt"}}) {
      EXPECT_EQ(path_of(host->createTempFileName(extension, true, kNullGuid)).filename(), "ox_" + id + ending);
    }
    // Separators and wildcards in an extension are refused, as they could lead out of the folder
    // or match other files.
    for (const char16_t* extension : {u"/../x", u"a\\b", u"*", u".t?p"}) {
      EXPECT_EQ(reason_raised<FileException>([&] { host->createTempFileName(extension, true, kAnn); }),
                FileError::BadPath);
    }

    // Releasing the host removes its files and the lock file but leaves the folder. It is removed
    // here because the next round expects it not to exist; fs::remove would throw if anything were
    // left inside.
    host.reset();
    EXPECT_THAT(listing(), IsEmpty());
    fs::remove(path_of(folder()));
  }
}

// The age counts from an owner's release, not from the making of the name, and a name that was
// never released does not expire.
TEST_F(TempFileHost, ReleasedNamesExpireAfterTwentyMinutes) {
  const auto host = create_temp_file_host(folder());
  const fs::path early = make_file(*host, kAnn);
  const fs::path kept = make_file(*host, kBob);
  // No file is ever written under this name, so collecting also meets a record without a file.
  host->createTempFileName(true, kAnn);
  host->releaseOwner(kAnn);
  const fs::path late = make_file(*host, kAnn);

  handClock.milliseconds += 1'200'000;
  // Exactly 1,200,000 ms after the first release nothing has expired yet. This second release
  // starts the time for `late`, but must not restart it for `early`, which goes one millisecond
  // later.
  host->releaseOwner(kAnn);
  host->collectExpired();
  EXPECT_TRUE(fs::exists(early));

  handClock.milliseconds += 1;
  // An open file is passed over, and its record is kept so that the next collection can try again.
  auto holder = file_system().openURL(URL(u"file", early.u16string()), kOpenRead);
  host->collectExpired();
  EXPECT_TRUE(fs::exists(early));
  holder.reset();
  host->collectExpired();
  EXPECT_FALSE(fs::exists(early));
  EXPECT_TRUE(fs::exists(late) && fs::exists(kept));
}

TEST_F(TempFileHost, OrphansAreOwnersThatAreNotLiveAndOlderThanTheTick) {
  const auto host = create_temp_file_host(folder());
  const fs::path anns = make_file(*host, kAnn);
  const fs::path bobs = make_file(*host, kBob);
  const fs::path nobodys = make_file(*host);
  // The clock has not moved since the names were made, so they are as old as the tick but not
  // older, and stay.
  host->collectOrphans({}, get_milliseconds());
  EXPECT_TRUE(fs::exists(anns));
  // The tick wraps to 3999, numerically far below the time the names were made, yet it must count
  // as later.
  host->collectOrphans({kBob}, get_milliseconds() + 5000);
  EXPECT_FALSE(fs::exists(anns));

  // The result tells whether cleanup had been cancelled before. From then on collecting does
  // nothing: Bob is no longer listed as live, yet his file stays. The file without an owner is no
  // orphan in either case.
  EXPECT_FALSE(host->cancelCleanup());
  EXPECT_TRUE(host->cancelCleanup());
  host->collectOrphans({}, get_milliseconds() + 1);
  EXPECT_TRUE(fs::exists(bobs) && fs::exists(nobodys));
}

// The event empties the folder, but the host remains usable and starts a new family at number 1.
TEST_F(TempFileHost, TheDeathOfTheProcessEndsTheFamilyAndItsRecords) {
  const auto host = create_temp_file_host(folder());
  make_file(*host, kAnn);
  fire(kProcessDeathEvent);
  EXPECT_THAT(listing(), IsEmpty());

  const fs::path reborn = make_file(*host);
  EXPECT_THAT(reborn.string(), MatchesRegex(".*_1.tmp"));
  // Ann's old record also ended in "_1". Had it outlived the event, collecting it could delete the
  // new file if the family's id came out the same.
  host->collectOrphans({}, get_milliseconds() + 1);
  EXPECT_TRUE(fs::exists(reborn));
}

TEST_F(TempFileHost, OnlyTheFamiliesOfDeadProcessesAreStale) {
  const NameHolder living(path_of(folder()));
  // Close to the pattern of a lock file, but with a wrong id, no id or a wrong extension, so these
  // have to survive.
  for (const char* name : {"oxlog.txt", "oxlog.TMP", "oxl.TMP", "oxl12.txt"}) scratch.write("100%s%n/"s + name, "mine");
  // This name does fit the pattern, but it is a link. Neither the link nor the file it points to
  // may be touched.
  fs::create_symlink("oxlog.txt", path_of(folder()) / "oxl10000.TMP");
  const auto host = create_temp_file_host(folder());
  make_file(*host);
  const auto survivors = listing();

  {
    // While this process lives its family is kept. The scope's end kills it, leaving its lock file
    // and its temporary file, the two extra entries, for the next collection.
    const NameHolder doomed(path_of(folder()));
    host->collectOrphans({}, 0);
  }
  EXPECT_THAT(listing(), SizeIs(survivors.size() + 2));
  host->collectOrphans({}, 0);
  EXPECT_EQ(listing(), survivors);
  EXPECT_EQ(scratch.read("100%s%n/oxlog.txt"), "mine");
}

// Nobody holds the planted lock file, so its family counts as dead. The first name of the host
// sets off the delayed cleanup.
TEST_F(TempFileHost, StaleFamiliesGoTwoMinutesAfterTheFirstName) {
  scratch.write("100%s%n/oxl1A2B0.TMP", "");
  scratch.write("100%s%n/ox_1A2B0_7.dat", "");
  handClock.skippedWait = 120'000;
  const auto host = create_temp_file_host(folder());
  const fs::path own = make_file(*host);
  // The count follows at once, so the family's other file, whatever its extension, must be gone
  // before its lock file. The two entries left are the host's own lock file and file.
  EXPECT_TRUE(eventually([&] { return !scratch.has("100%s%n/oxl1A2B0.TMP"); }));
  EXPECT_THAT(listing(), SizeIs(2));
  EXPECT_TRUE(fs::exists(own));
}

// The superuser ignores permissions, so the test gives up that identity, and is skipped only if it
// can't. `restore` is declared before `host`, so the host deletes its files before the identity
// returns.
TEST_F(TempFileHost, GivesUpOnLockFilesThatCannotBeOpened) {
  fs::permissions(scratch.path(), fs::perms::all);
  const uid_t user = geteuid();
  constexpr uid_t kNobody = 65534;
  if (user == 0 && seteuid(kNobody) != 0) GTEST_SKIP() << "permissions don't bind the superuser";
  const ScopeExit restore([&] { EXPECT_EQ(seteuid(user), 0); });

  fs::create_directory(path_of(folder()));
  const auto host = create_temp_file_host(folder());
  // New files now get no permissions at all, not even for their owner. The folder was made earlier
  // and stays usable. The failed attempt must leave no lock file behind and use up no number.
  const mode_t previous = umask(0777);
  const auto error = reason_raised<FileException>([&] { make_file(*host); });
  umask(previous);
  EXPECT_EQ(error, FileError::Access);
  EXPECT_THAT(listing(), IsEmpty());
  EXPECT_THAT(make_file(*host).string(), MatchesRegex(".*_1.tmp"));
}

TEST_F(TempFileHost, ThreadsNeverShareAName) {
  const auto host = create_lazy_temp_file_host(folder());
  std::vector<WString> names(400);
  // Each thread fills every fourth element, so no two write to the same one. Threads 0 and 2 also
  // collect orphans meanwhile; a number whose file was collected must not be handed out again.
  run_concurrently(4, [&](int index) {
    const ThreadAttach attach(nullptr, &process());
    for (size_t i = index; i < names.size(); i += 4) {
      names[i] = host->createTempFileName(true, kAnn);
      if (i % 50 == 0) host->collectOrphans({}, get_milliseconds() + 1);
    }
  });
  EXPECT_THAT(std::set(names.begin(), names.end()), SizeIs(names.size()));
}

// Mocking one overload of createTempFileName would hide the inherited ones, which the
// using-declaration keeps visible.
struct MockHost final : Implements<MockHost, ITempFileHost> {
  using ITempFileHost::createTempFileName;
  MOCK_METHOD(WString, createTempFileName, (std::u16string_view, bool, const GUID&), (override));
  MOCK_METHOD(WString, tempFolder, (bool), (override));
  MOCK_METHOD(void, releaseOwner, (const GUID&), (override));
  MOCK_METHOD(void, collectExpired, (), (override));
  MOCK_METHOD(void, collectOrphans, (const LiveOwners&, uint32_t), (override));
  MOCK_METHOD(bool, cancelCleanup, (), (override));
};

class TempFileService : public TempFileHost {
 protected:
  ITempFileService& service = *current_service<ITempFileService>();
  ITempFileServiceRegistry& registry = *current_service<ITempFileServiceRegistry>();
};

// The flag selects the first or second of the thread's hosts, which outrank the current host.
// Another thread sees none of them: it gets the system folder for true and the current host for
// false.
TEST_F(TempFileService, AsksTheThreadsHostsBeforeItsOwn) {
  const auto folders = [&] { return std::pair(service.tempFolder(true), service.tempFolder(false)); };
  const WString system = service.tempFolder(true);
  // The folder ends in a slash, so the first parent_path() only strips that and the second goes up
  // a level.
  EXPECT_EQ(path_of(system).parent_path().parent_path(), scratch.path());

  // The temporary pointers are gone after each statement, so the later answers rely on references
  // the service holds itself.
  service.setCurrentHost(create_temp_file_host(u"/current").get());
  service.setThreadHosts(create_temp_file_host(u"/a").get(), create_temp_file_host(u"/b").get());
  EXPECT_EQ(folders(), std::pair(WString(u"/a/"), WString(u"/b/")));
  run_concurrently(1, [&](int) {
    const ThreadAttach attach(nullptr, &process());
    EXPECT_EQ(folders(), std::pair(system, WString(u"/current/")));
  });

  service.setThreadHosts(service.threadDefaultHost(), nullptr);
  service.setCurrentHost(nullptr);
  EXPECT_EQ(folders(), std::pair(system, system));

  // After this event the service hands out no more names and throws instead.
  fire(kProcessDeathEvent);
  EXPECT_THROW(service.createTempFileName(true, kNullGuid), FileException);
}

// The single host given to setHosts receives each broadcast twice, which doubles the expected
// counts. Four orphan calls therefore mean that two of the three scopes matched.
TEST_F(TempFileService, BroadcastsWaitForTheScopeAndTheRegistrySelectsByIt) {
  const auto host = make<MockHost>();
  service.setHosts(host.get());
  EXPECT_CALL(*host, releaseOwner(_)).Times(0);
  service.releaseOwner(kAnn);

  service.setScope(kAnn, 80317);
  service.setScope(kBob, 80316);
  // gMock tries the newest matching expectation first, so this lifts the ban above for Bob alone.
  EXPECT_CALL(*host, releaseOwner(kBob)).Times(2);
  EXPECT_CALL(*host, collectExpired()).Times(2);
  EXPECT_CALL(*host, collectOrphans(_, 1)).Times(4);
  service.releaseOwner(kBob);
  registry.sweepExpired();
  for (const GUID& scope : {kAnn, kBob, kNullGuid}) registry.collectOrphans(scope, {}, 1);

  EXPECT_CALL(*host, cancelCleanup()).Times(2);
  // Two cancellations are the work of one unregistration, so the repeated call does nothing. The
  // sweep after it must not reach the host, or collectExpired would exceed its count.
  registry.unregisterService(&service);
  registry.unregisterService(&service);
  registry.sweepExpired();
}

TEST_F(TempFileService, TheSweepSkipsOldScopes) {
  const auto host = make<MockHost>();
  service.setHosts(host.get());
  // With this number as its only scope, the service is left out of the sweep.
  service.setScope(kAnn, 80316);
  EXPECT_CALL(*host, collectExpired()).Times(0);
  registry.sweepExpired();
}

// In the template a doubled percent sign yields a single one, so it expands to the very folder
// that listing() reads.
class AliasTempFileHost : public TempFileService {
 protected:
  WString folderTemplate() const { return WString(scratch.path("100%%s%%n").u16string()); }
};

// Without a profile the host uses the service's folder. With one it answers in alias form, and
// refuses names, without creating the folder, until writing is allowed.
TEST_F(AliasTempFileHost, FallsBackUntilAProfileRestrictsAndThenSpeaksInAliases) {
  const auto host = create_temp_file_host_auto(u"\\temp", true);
  EXPECT_EQ(path_of(host->createTempFileName(true, kNullGuid)).parent_path() / "", path_of(service.tempFolder(true)));

  const auto profile = attach_profile({{u"/temp", folderTemplate(), true, false}});
  EXPECT_EQ(host->tempFolder(true), u"/temp/");
  EXPECT_THROW(host->createTempFileName(true, kNullGuid), FileException);
  EXPECT_FALSE(fs::exists(path_of(folder())));

  profile->entries[0].writeAllowed = true;
  const WString name = host->createTempFileName(true, kAnn);
  EXPECT_THAT(path_of(name).string(), MatchesRegex("/temp/ox_[0-9A-F]+_1.tmp"));
  // Opening the alias for writing creates the file in the real folder, next to the lock file.
  // Collecting then has to turn the alias back into that real path.
  file_system().openURL(URL(u"sfile", name), kOpenWrite);
  EXPECT_THAT(listing(), SizeIs(2));
  host->collectOrphans({}, get_milliseconds() + 1);
  EXPECT_THAT(listing(), ElementsAre(StartsWith("oxl")));
  query<IAliasTempFileHost>(host)->forgetCurrentFolder();
  EXPECT_THAT(listing(), IsEmpty());
}

// Only a change of the attached profile makes the host drop its folder; the event that carries
// Bob's id leaves the lock file in place.
TEST_F(AliasTempFileHost, ForgetsAChangedProfileWhileItIsCurrent) {
  struct Change final : ImplementsOwned<Change, IProfileChange> {
    const GUID& profileId() override { return id; }
    GUID id = kBob;
  } change;
  const auto profile = attach_profile({{u"/temp", folderTemplate(), true, true}});
  const auto host = create_temp_file_host_auto(u"/temp", false);
  service.setCurrentHost(host.get());
  // Setting the same host twice must not register it twice: the single reset further down has to
  // be enough to stop it from hearing the event.
  service.setCurrentHost(host.get());

  service.createTempFileName(false, kNullGuid);
  fire(kProfileChangeEvent, &change);
  EXPECT_THAT(listing(), SizeIs(1));
  change.id = profile->profileId;
  fire(kProfileChangeEvent, &change);
  EXPECT_THAT(listing(), IsEmpty());

  service.createTempFileName(false, kNullGuid);
  service.setCurrentHost(nullptr);
  fire(kProfileChangeEvent, &change);
  EXPECT_THAT(listing(), SizeIs(1));
}

}  // namespace
}  // namespace vorn::test
