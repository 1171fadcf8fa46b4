/*
 * Surrounds a profile file with links, pipes, folders, locks and files of other users, and checks
 * that reads and saves neither follow them nor wait for them. The fixture sets the process's file
 * mask to 0 and empties the shared list in which a log handler gathers the texts of failures.
 * Where permissions matter, a child process gives up root, does its part and answers with a number
 * that the parent checks. Tests that need two users are skipped without root, and a limit of one
 * second stands for not waiting.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ranges>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vorn/errors/tech_log.h>
#include <vorn/host/settings/config_files.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/class_map.h>
#include <vorn/values/value.h>

#include "host/profile_fixture.h"
#include "support/child_process.h"
#include "support/clocks.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

constexpr GUID kSource = "5e0d7c21-8a4f-4b39-9c6e-1f2a3b4c5d01"_guid;

namespace fs = std::filesystem;

// Filled by the log handler, which no test creates or holds, so the list has to be reachable
// without a test object.
std::vector<WString> failures;

class FailureHandler final : public Implements<FailureHandler, ITechLogHandler> {
 public:
  void write(const Exception& exception, const WString&) override { failures.push_back(exception.descr()); }
};

// Registers the handler under the log's category during static initialization. Nothing refers to
// this object by name, yet without it logged() would find nothing.
const ClassEntry<FailureHandler> kFailureHandlerClass{"84c63f79-0c8f-46f6-b301-284955562e0b"_guid,
                                                      {.categories = {ITechLogHandler::kIid}}};

class ProfileHostileFilesTest : public ProfileFileFixture {
 protected:
  ProfileHostileFilesTest() { failures.clear(); }
  // The mask belongs to the whole process, so the old one goes back for whatever runs next in it.
  ~ProfileHostileFilesTest() override { ::umask(umask_); }

  InterfacePtr<IProfile> open(const char* name = "p.prf") { return open_specific_profile(folder.url(name), kSource); }

  /// Saves one value into the profile file.
  void saveValue(const char16_t* path, int32_t number, const char* name = "p.prf") {
    const auto profile = open(name);
    profile->setValue(path, kSource, Value(number));
    // Called outright so that a failure reaches the test; the save that a release makes keeps it
    // to itself.
    profile->save();
  }

  // Follows links, unlike status(). The mask 07777 drops the file type and keeps the permission
  // bits, with set-user, set-group and sticky among them.
  static uint32_t permissions(const fs::path& path) {
    struct stat found {};
    EXPECT_EQ(::stat(path.c_str(), &found), 0) << path;
    return found.st_mode & 07777;
  }

  /// Whether the technological log has heard of a failure whose text holds `words` since the test began.
  static bool logged(std::u16string_view words) {
    return std::ranges::any_of(failures, [&](const WString& text) { return text.view().find(words) != WString::npos; });
  }

  /// What a child answers when it can't become an owner.
  static constexpr int64_t kNoOwner = -1;

  /// Makes this process one that the permissions of the files it makes apply to: as root, it becomes nobody. Only for
  /// a child process.
  bool becomeAnOwner() const {
    constexpr uid_t kNobody = 65534;
    // The order matters. The folder is opened to everybody while the process still may do so, and
    // the group changes before the user, since after setuid the right to change it is gone. A
    // process that isn't root stays as it is and gets true.
    fs::permissions(folder.path(), fs::perms::all);
    return ::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
  }

  /// Why a test of two users is skipped: only root can start a child as another.
  static constexpr char kNeedsRoot[] = "needs root, to run a child as another user";

  // Describes a link itself and not its target, so a link left at a profile's path can be told
  // from a regular file.
  static struct stat status(const fs::path& path) {
    struct stat found {};
    EXPECT_EQ(::lstat(path.c_str(), &found), 0) << path;
    return found;
  }

  // Nothing that a save creates may depend on the creator's mask.
  const mode_t umask_ = ::umask(0);
};

TEST_F(ProfileHostileFilesTest, ALinkPlantedAtTheLockFileFailsTheSaveAndCreatesNothing) {
  saveValue(u"v", 1);
  const std::string before = folder.read("p.prf");
  for (const char* target : {"missing", "existing"}) {
    // The save above left a real lock file, which must go before a link can have its name.
    // Following the first link would create missing; following the second would open somebody
    // else's file.
    fs::remove(folder.path("p.prf~"));
    fs::create_symlink(folder.path(target), folder.path("p.prf~"));
    if (std::string_view(target) == "existing") folder.write(target, "theirs");

    const auto profile = open();
    profile->setValue(u"v", kSource, Value(2));
    EXPECT_TRUE(raised<ProfileSrcException>([&] { profile->save(); })) << target;
    EXPECT_TRUE(logged(u"symbolic link")) << target;
    EXPECT_EQ(folder.read("p.prf"), before) << target;
    // Keeps the release from trying the failed save once more.
    profile->detachSource(kSource);
  }
  EXPECT_FALSE(fs::exists(folder.path("missing")));
  EXPECT_EQ(folder.read("existing"), "theirs");

  // Nor is a pipe there waited for.
  fs::remove(folder.path("p.prf~"));
  // Opening a pipe normally waits for its other end, so a save that did so here would hang.
  ASSERT_EQ(::mkfifo(folder.path("p.prf~").c_str(), 0666), 0);
  const auto start = std::chrono::steady_clock::now();
  const auto profile = open();
  profile->setValue(u"v", kSource, Value(2));
  EXPECT_TRUE(raised<ProfileSrcException>([&] { profile->save(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(folder.read("p.prf"), before);
  profile->detachSource(kSource);
}

TEST_F(ProfileHostileFilesTest, ALinkPlantedAtTheTemporaryFileIsReplacedAndNotFollowed) {
  saveValue(u"v", 1);
  folder.write("existing", "theirs");
  for (const char* target : {"missing", "existing"}) {
    fs::create_symlink(folder.path(target), folder.path("p.prf_"));
    saveValue(u"v", 2);
    // symlink_status looks at the name itself. Plain exists would follow a leftover link to
    // missing and report that nothing is there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path("p.prf_")))) << target;
    EXPECT_EQ(value(*open(), u"v"), "2") << target;
  }
  EXPECT_FALSE(fs::exists(folder.path("missing")));
  EXPECT_EQ(folder.read("existing"), "theirs");
}

TEST_F(ProfileHostileFilesTest, NewFilesAndFoldersAreTheOwnersAndAnExistingFileKeepsItsMode) {
  const URL file = folder.url("new/deeper/p.prf");
  {
    const auto profile = open_specific_profile(file, kSource);
    profile->setValue(u"secret", kSource, Value(u"connection"));
  }
  // With the mask at 0, these modes are what the save itself asked for. The usual defaults would
  // show as 0666 and 0777.
  EXPECT_EQ(permissions(folder.path("new/deeper/p.prf")), 0600u);
  EXPECT_EQ(permissions(folder.path("new/deeper")), 0700u);
  EXPECT_EQ(permissions(folder.path("new")), 0700u);
  EXPECT_EQ(permissions(folder.path("new/deeper/p.prf~")), 0600u);

  saveValue(u"v", 1);
  fs::permissions(folder.path("p.prf"), fs::perms(0640));
  saveValue(u"v", 2);
  // The save puts a new file in place of the old one, and that file takes over 0640 instead of the
  // 0600 of a new profile.
  EXPECT_EQ(permissions(folder.path("p.prf")), 0640u);
  EXPECT_EQ(value(*open(), u"v"), "2");
}

TEST_F(ProfileHostileFilesTest, OnlyARegularFileIsReadAndNothingElseIsWaitedFor) {
  ASSERT_EQ(::mkfifo(folder.path("fifo.prf").c_str(), 0600), 0);
  // Reading this device has no end, just as opening the pipe for reading would wait for a writer.
  fs::create_symlink("/dev/zero", folder.path("zero.prf"));
  for (const char* name : {"fifo.prf", "zero.prf"}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(raised<ProfileSrcException>([&] { open(name); })) << name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
    EXPECT_TRUE(logged(u"Not a regular file")) << name;

    WString setting(u"kept");
    // A refused file gives false here, without an exception, and leaves the preset text alone.
    // `start` isn't taken anew, so both ways of reading share the one second.
    EXPECT_FALSE(read_setting_from_file(folder.url(name), u"key", setting)) << name;
    EXPECT_EQ(utf8(setting), "kept");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << name;
  }
}

TEST_F(ProfileHostileFilesTest, AFolderAtTheProfilesPathIsRefused) {
  fs::create_directories(folder.path("p.prf"));
  EXPECT_TRUE(raised<ProfileSrcException>([&] { open(); }));
  WString setting(u"kept");
  EXPECT_FALSE(read_setting_from_file(folder.url("p.prf"), u"key", setting));
  EXPECT_EQ(utf8(setting), "kept");
}

TEST_F(ProfileHostileFilesTest, AReadOnlyProfileIsSavedByItsOwnerAndStaysReadOnly) {
  ChildProcess owner([&](int64_t) -> int64_t {
    // Root isn't held back by mode 0400, so the body has to run as an ordinary user.
    if (!becomeAnOwner()) return kNoOwner;
    saveValue(u"v", 1);
    fs::permissions(folder.path("p.prf"), fs::perms(0400));
    const auto profile = open();
    profile->setValue(u"v", kSource, Value(2));
    // Replacing a file takes write permission on its folder, not on the file, so the owner's save
    // passes. The new file is then given 0400 again.
    return raised<ProfileSrcException>([&] { profile->save(); }) ? 1 : 0;
  });
  EXPECT_EQ(owner.ask(), 0);
  EXPECT_EQ(permissions(folder.path("p.prf")), 0400u);
  EXPECT_EQ(value(*open(), u"v"), "2");
}

TEST_F(ProfileHostileFilesTest, ASaveIntoAFolderThatCantBeWrittenFailsAtOnceAndKeepsItsValues) {
  ChildProcess owner([&](int64_t) -> int64_t {
    if (!becomeAnOwner()) return kNoOwner;
    const char* name = "locked/p.prf";
    InterfacePtr<IProfile> profile = open(name);
    profile->setValue(u"v", kSource, Value(1));
    profile->save();
    profile->setValue(u"v", kSource, Value(2));
    // Mode 0500: the folder can be listed and its files opened, but nothing can be created,
    // renamed or removed in it.
    fs::permissions(folder.path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    const auto start = std::chrono::steady_clock::now();
    // The answer is a set of bits: 1 for a save that didn't raise, 2 for one that took over a
    // second, 4 for a lost old value, 8 for a file left behind, 16 for a value not saved later. An
    // answer of 5 is 1 + 4: the save didn't raise and the old value is gone.
    int64_t faults = raised<ProfileSrcException>([&] { profile->save(); }) ? 0 : 1;
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(1)) faults |= 2;
    if (value(*open(name), u"v") != "1") faults |= 4;
    for (const auto& entry : fs::directory_iterator(folder.path("locked"))) {
      if (entry.path().filename() != "p.prf" && entry.path().filename() != "p.prf~") faults |= 8;
    }
    // Let go once the folder may be written again, the profile saves what the failed save left.
    fs::permissions(folder.path("locked"), fs::perms::owner_all);
    profile = nullptr;
    if (value(*open(name), u"v") != "2") faults |= 16;
    return faults;
  });
  const int64_t faults = owner.ask();
  // Checked before the bits, because -1 has every bit set.
  if (faults == kNoOwner) GTEST_SKIP() << "root can't become another user here";
  EXPECT_EQ(faults, 0);
}

TEST_F(ProfileHostileFilesTest, ASaveTakesTheModeOnlyOfTheSaversOwnFileAtThePathItself) {
  if (::geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  // Another user who may write the folder puts a profile of theirs that anybody may write at one name, and a link to
  // another at the next.
  ChildProcess stranger([&](int64_t) -> int64_t {
    if (!becomeAnOwner()) return kNoOwner;
    for (const char* name : {"planted.prf", "theirs.prf"}) {
      saveValue(u"v", 1, name);
      // A save that took this mode over would leave the secret value readable and writable for
      // everybody.
      fs::permissions(folder.path(name), fs::perms(0666));
    }
    fs::create_symlink("theirs.prf", folder.path("linked.prf"));
    return 0;
  });
  ASSERT_EQ(stranger.ask(), 0);
  const std::string theirs = folder.read("theirs.prf");
  for (const char* name : {"planted.prf", "linked.prf"}) {
    saveValue(u"secret", 2, name);
    // status() doesn't follow links, so linked.prf itself must have become a regular file of the
    // saver's, with the link's target left as it was.
    const struct stat saved = status(folder.path(name));
    EXPECT_TRUE(S_ISREG(saved.st_mode)) << name;
    EXPECT_EQ(saved.st_mode & 07777, 0600u) << name;
    EXPECT_EQ(saved.st_uid, ::geteuid()) << name;
  }
  EXPECT_EQ(permissions(folder.path("theirs.prf")), 0666u);
  EXPECT_EQ(folder.read("theirs.prf"), theirs);
}

TEST_F(ProfileHostileFilesTest, AStrangersLockOverTheWholeProfileStopsNeitherItsReadersNorItsSaves) {
  if (::geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  saveValue(u"v", 1);
  fs::permissions(folder.path("p.prf"), fs::perms(0644));
  int held = -1;
  ChildProcess stranger([&](int64_t) -> int64_t {
    if (!becomeAnOwner()) return kNoOwner;
    held = ::open(folder.path("p.prf").c_str(), O_RDONLY | O_CLOEXEC);
    struct flock whole {};
    // The other fields are zero, and a length of 0 reaches to the end of the file however it
    // grows. The lock belongs to the open file description, so it outlasts the answer while the
    // descriptor stays open.
    whole.l_type = F_RDLCK;
    whole.l_whence = SEEK_SET;
    return held >= 0 && ::fcntl(held, F_OFD_SETLK, &whole) == 0 ? 0 : 1;
  });
  ASSERT_EQ(stranger.ask(), 0);
  // Waits pass at once, and are counted.
  const SkippedSleeps clock;
  const auto profile = open();
  EXPECT_EQ(value(*profile, u"v"), "1");
  profile->setValue(u"v", kSource, Value(2));
  EXPECT_FALSE(raised<ProfileSrcException>([&] { profile->save(); }));
  EXPECT_EQ(value(*open(), u"v"), "2");
  // No wait was asked for, so neither the reads nor the save had to retry because of the lock.
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(ProfileHostileFilesTest, AProfileThatTheReaderMayNotOpenIsRefusedRatherThanReadAsEmpty) {
  if (::geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  // Makes a file of root's with mode 0600, which the child can't read. Taken for empty, such a
  // profile would look as if it had no settings.
  saveValue(u"v", 1);
  ChildProcess reader([&](int64_t) -> int64_t {
    if (!becomeAnOwner()) return kNoOwner;
    return raised<ProfileSrcException>([&] { open(); }) ? 0 : 1;
  });
  EXPECT_EQ(reader.ask(), 0);
}

TEST_F(ProfileHostileFilesTest, ASaveRemovesWhatSaversThatDiedLeftAndNothingElse) {
  saveValue(u"v", 1);
  // A save's own file is named p.prf_ and a GUID, whose letters may have either case. Below, the
  // three become a regular file, a link and a pipe.
  const std::string abandoned[] = {"p.prf_0b8e6c2a-4f1d-4e7a-9c35-2d6b8a1f0e91",
                                   "p.prf_5A1C7E3B-9D2F-4B6A-8E10-3C7D9B2A4F05",
                                   "p.prf_e4d2b6a8-1c3f-4a5e-b7d9-0f2e4c6a8b13"};
  // Apart from the bare p.prf_, these are near misses that must stay: no GUID after the prefix, a
  // GUID with one character too many, another profile's file and an unrelated name.
  const std::string others[] = {"p.prf_", "p.prf_x", "p.prf_e4d2b6a8-1c3f-4a5e-b7d9-0f2e4c6a8b13x",
                                "q.prf_e4d2b6a8-1c3f-4a5e-b7d9-0f2e4c6a8b13", "kept"};
  for (const std::string& name : others) folder.write(name.c_str(), "theirs");
  folder.write(abandoned[0].c_str(), "half a save");
  // Removal has to take the link and leave its target; kept is checked among the others.
  fs::create_symlink("kept", folder.path(abandoned[1]));
  ASSERT_EQ(::mkfifo(folder.path(abandoned[2]).c_str(), 0600), 0);

  saveValue(u"v", 2);
  for (const std::string& name : abandoned) EXPECT_FALSE(fs::exists(fs::symlink_status(folder.path(name)))) << name;
  // What an earlier kind of save left beside a newer profile goes as well.
  EXPECT_FALSE(fs::exists(folder.path("p.prf_")));
  for (const std::string& name : others | std::views::drop(1)) EXPECT_EQ(folder.read(name.c_str()), "theirs") << name;
  EXPECT_EQ(value(*open(), u"v"), "2");
}

TEST_F(ProfileHostileFilesTest, AFolderAtTheNameOfAProfileOrACompanionOutlivesSavesAndRemovals) {
  saveValue(u"v", 1);
  // The folders have content, so a plain remove or a file renamed over them fails, and the save
  // has to succeed regardless.
  for (const char* name : {"p.prf_/kept", "p.prf$/kept"}) {
    fs::create_directories(folder.path(name));
    folder.write((std::string(name) + "/file").c_str(), "theirs");
  }
  saveValue(u"v", 2);
  EXPECT_EQ(folder.read("p.prf_/kept/file"), "theirs");
  EXPECT_EQ(folder.read("p.prf$/kept/file"), "theirs");
  EXPECT_EQ(value(*open(), u"v"), "2");

  // Nor does removing the profile take a folder that has its name.
  source("p.prf_")->removeFile();
  EXPECT_EQ(folder.read("p.prf_/kept/file"), "theirs");
  source()->removeFile();
  EXPECT_FALSE(folder.has("p.prf"));
}

TEST_F(ProfileHostileFilesTest, AnInterruptedSaveIsTakenOnlyFromTheReadersOwnFileAtItsName) {
  // Where nothing has the path, a link at the temporary file to a profile of the reader's own is no interrupted save.
  saveValue(u"v", 1, "mine.prf");
  fs::create_symlink("mine.prf", folder.path("p.prf_"));
  // Nothing is changed in the profiles opened here, so their release writes no p.prf and the path
  // stays free for the cases that follow.
  EXPECT_EQ(value(*open(), u"v"), "<none>");
  fs::remove(folder.path("p.prf_"));
  fs::copy_file(folder.path("mine.prf"), folder.path("p.prf$"));
  EXPECT_EQ(value(*open(), u"v"), "1");
  fs::remove(folder.path("p.prf$"));

  if (::geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  // Nor is a file that another user who may write the folder put there, whichever of the two names it has.
  ChildProcess stranger([&](int64_t) -> int64_t {
    if (!becomeAnOwner()) return kNoOwner;
    saveValue(u"v", 2, "theirs.prf");
    fs::copy_file(folder.path("theirs.prf"), folder.path("p.prf_"));
    fs::copy_file(folder.path("theirs.prf"), folder.path("p.prf$"));
    return 0;
  });
  ASSERT_EQ(stranger.ask(), 0);
  const auto profile = open();
  EXPECT_EQ(value(*profile, u"v"), "<none>");
  profile->setValue(u"w", kSource, Value(3));
  // A save reads before it writes, so it could pick up the stranger's v as well. The fresh opens
  // below show that just w was written.
  profile->save();
  EXPECT_EQ(value(*open(), u"v"), "<none>");
  EXPECT_EQ(value(*open(), u"w"), "3");
}

TEST_F(ProfileHostileFilesTest, WhatIsNoRegularFileAtACompanionIsPassedOverWithoutWaiting) {
  // Anybody who may write the folder can put these at the names of an interrupted save while nothing has the path.
  const std::pair<const char*, std::function<void(const fs::path&)>> kinds[] = {
      {"pipe", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
      {"folder", [](const fs::path& at) { fs::create_directory(at); }},
      {"link to a pipe", [&](const fs::path& at) { fs::create_symlink(folder.path("fifo"), at); }},
      {"link to nothing", [&](const fs::path& at) { fs::create_symlink(folder.path("missing"), at); }},
  };
  ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0666), 0);
  for (const char* name : {"p.prf_", "p.prf$"}) {
    for (const auto& [kind, make] : kinds) {
      make(folder.path(name));
      const auto start = std::chrono::steady_clock::now();
      EXPECT_FALSE(raised<ProfileSrcException>([&] {
        const auto profile = open();
        EXPECT_EQ(profile->getValueCount(), 0u);
        profile->setValue(u"v", kSource, Value(1));
        profile->save();
      })) << kind
          << " at " << name;
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << kind << " at " << name;
      EXPECT_EQ(value(*open(), u"v"), "1") << kind << " at " << name;
      // The next round needs a free path and companion name. remove accepts a name that the save
      // has already cleared, and it also takes an empty folder.
      fs::remove(folder.path("p.prf"));
      fs::remove(folder.path(name));
    }
  }
}

TEST_F(ProfileHostileFilesTest, AReadNeverRaisesWhileSomebodySwapsTheReadersOwnCompanionAway) {
  constexpr int kReads = 10000;
  // The reader's own file of an interrupted save, while nothing has the path.
  saveValue(u"v", 1);
  fs::rename(folder.path("p.prf"), folder.path("p.prf_"));
  ASSERT_EQ(::mkfifo(folder.path("pipe").c_str(), 0600), 0);
  fs::create_directory(folder.path("folder"));
  // Renames the file away and a pipe or a folder in its place, and back, every 50 microseconds.
  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    for (int swap = 0; !stop.load(std::memory_order_relaxed); ++swap) {
      const fs::path other = folder.path(swap % 2 == 0 ? "pipe" : "folder");
      std::error_code ignored;
      // Errors are dropped because an exception leaving the thread's function would end the
      // program.
      fs::rename(folder.path("p.prf_"), folder.path("aside"), ignored);
      fs::rename(other, folder.path("p.prf_"), ignored);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      fs::rename(folder.path("p.prf_"), other, ignored);
      fs::rename(folder.path("aside"), folder.path("p.prf_"), ignored);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  const auto reader = source();
  int raises = 0;
  for (int read = 0; read < kReads; ++read) {
    // What has the name at the moment decides whether the read finds the value or an empty tree.
    // Both are accepted, and just the exceptions count.
    if (raised<ProfileSrcException>([&] {
          reader->openRead();
          reader->commit();
        })) {
      ++raises;
      // Ends the broken read, so that one failure doesn't make the next openRead fail too.
      reader->reset();
    }
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(raises, 0);
}

TEST_F(ProfileHostileFilesTest, WhatAStrangerSwapsInBesideASaveNeverBecomesTheProfile) {
  if (::geteuid() != 0) GTEST_SKIP() << kNeedsRoot;
  constexpr int kSaves = 40;
  saveValue(u"v", 0);
  folder.write("theirs", "theirs");
  fs::permissions(folder.path("theirs"), fs::perms(0666));
  // Until told to stop, another user who may write the folder renames links and pipes onto the companions' names and
  // onto every file of a save's own that it sees.
  ChildProcess stranger([&](int64_t) -> int64_t {
    if (!becomeAnOwner()) return kNoOwner;
    int64_t swaps = 0;
    // Makes the link or pipe under another name and renames it into place in one step, so the name
    // isn't empty in between. The count grows with successful renames alone.
    const auto swapIn = [&](const std::string& name, bool pipe) {
      const fs::path made = folder.path("made");
      std::error_code ignored;
      fs::remove(made, ignored);
      if (pipe ? ::mkfifo(made.c_str(), 0666) != 0 : ::symlink("theirs", made.c_str()) != 0) return;
      if (::rename(made.c_str(), folder.path(name).c_str()) == 0) ++swaps;
    };
    // Ends the child even if the file stop doesn't appear. A file is the signal because the child
    // can't see the parent's variables.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!fs::exists(folder.path("stop")) && std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : fs::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename();
        // p.prf_ has 6 characters and a GUID adds 36, so a save's own file has 42. More than 10
        // picks those and leaves the bare name to the loop below. An even count of swaps puts a
        // link there, an odd one a pipe.
        if (name.starts_with("p.prf_") && name.size() > 10) swapIn(name, swaps % 2 != 0);
      }
      for (const char* name : {"p.prf_", "p.prf$"}) swapIn(name, swaps % 2 != 0);
    }
    return swaps;
  });
  int64_t swaps = 0;
  // ask() returns when the child's loop has ended, so it runs in a thread of its own while this
  // one saves. `swaps` is read after the join.
  std::thread strangerAtWork([&] { swaps = stranger.ask(); });
  std::string faults;
  for (int save = 1; save <= kSaves; ++save) {
    if (raised<ProfileSrcException>([&] { saveValue(u"v", save); })) {
      faults += "save " + std::to_string(save) + " raised: " + (failures.empty() ? "" : utf8(failures.back())) + "\n";
    }
    // A link or pipe that slipped into the place of the save's file would show here, as would a
    // file that the stranger owns.
    const struct stat atPath = status(folder.path("p.prf"));
    if (!S_ISREG(atPath.st_mode) || atPath.st_uid != ::geteuid()) faults += "not the saver's file\n";
    std::string read;
    if (raised<ProfileSrcException>([&] { read = value(*open(), u"v"); })) read = "failed";
    if (read != std::to_string(save)) faults += "read " + read + "\n";
  }
  // Comes before the join, which would otherwise last until the child's deadline.
  folder.write("stop", "");
  strangerAtWork.join();
  // Without a swap the saves would have met no interference, and the checks below would prove
  // nothing.
  EXPECT_GT(swaps, 0);
  EXPECT_EQ(faults, "");
  EXPECT_EQ(folder.read("theirs"), "theirs");
}

}  // namespace
}  // namespace vorn::test
