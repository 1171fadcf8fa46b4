#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <thread>

#include <tsu/utf8.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/file_exception.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>
#include <vorn/url/scheme.h>
#include <vorn/values/value.h>

#include "host/profile_fixture.h"
#include "support/allocation_watch.h"
#include "support/child_process.h"
#include "support/clocks.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

constexpr GUID kSource = "c7a1e3f0-92b4-4d6e-8f10-3b5a7c9d1e01"_guid;

/// Counts the operations on a file, and fails the one that `failAt` numbers.
struct FaultBudget {
  uint64_t calls = 0;
  uint64_t failAt = UINT64_MAX;

  bool hasFailed() const { return calls > failAt; }
  void call(const URL& url) {
    if (calls++ == failAt) throw FileException(FileError::DeviceFull, url);
  }
};

/// A file whose operations draw on a budget, and which calls `closed` once it is closed.
class FaultyFile final : public Implements<FaultyFile, ListedAs<IFileEx, IFile>> {
 public:
  FaultyFile(InterfacePtr<IFileEx> inner, FaultBudget& budget, std::function<void()> closed = {})
      : inner_(std::move(inner)), budget_(budget), closed_(std::move(closed)) {}
  FaultyFile(const FaultyFile&) = delete;
  FaultyFile& operator=(const FaultyFile&) = delete;
  ~FaultyFile() {
    inner_ = nullptr;
    if (closed_) closed_();
  }

  void* queryOther(const IID& iid) { return iid == IFileEx::kIid ? InterfacePtr<IFileEx>(this).detach() : nullptr; }
  URL url() override { return inner_->url(); }
  size_t read(void* buffer, size_t count) override { return call()->read(buffer, count); }
  void write(const void* buffer, size_t count) override { call()->write(buffer, count); }
  void flush() override { call()->flush(); }
  uint64_t seek(int64_t offset, SeekOrigin origin) override { return call()->seek(offset, origin); }
  uint64_t setEOF() override { return call()->setEOF(); }

 private:
  IFileEx* call() {
    budget_.call(inner_->url());
    return inner_.get();
  }

  InterfacePtr<IFileEx> inner_;
  FaultBudget& budget_;
  std::function<void()> closed_;
};

/// The "file" scheme of the calling thread, failing one of its operations or one on a file that it opens for writing.
class FaultyScheme final : public Implements<FaultyScheme, ISchemeEx> {
 public:
  explicit FaultyScheme(uint64_t failAt = UINT64_MAX, uint64_t writeFailAt = UINT64_MAX)
      : real_(query<ISchemeEx>(file_system().findScheme(kFileScheme))), own_{0, failAt}, writes_{0, writeFailAt} {}

  bool hasFailed() const { return own_.hasFailed() || writes_.hasFailed(); }

  /// What another process does before each operation on the URL, whose last segment it is given.
  std::function<void(const std::string& name)> before;
  /// What another process does once a file that was opened for reading has been closed.
  std::function<void(const std::string& name)> readDone;

  std::u16string_view schemeName() override { return real_->schemeName(); }
  WString createURLString(std::u16string_view specific) override { return real_->createURLString(specific); }
  URL parseURL(const WString& text, bool possiblyFragment) override { return real_->parseURL(text, possiblyFragment); }
  URL normalizeURL(const URL& url) override { return real_->normalizeURL(url); }
  bool equal(const URL& a, const URL& b, bool base) override { return real_->equal(a, b, base); }
  WString escape(const WString& text, bool possiblyFragment) override { return real_->escape(text, possiblyFragment); }
  void reservedSymbols(halvo::Vector<char16_t>& out, bool possiblyFragment) override {
    real_->reservedSymbols(out, possiblyFragment);
  }

  InterfacePtr<IFile> openURL(const URL& url, int32_t mode) override {
    InterfacePtr<IFile> file = call(url)->openURL(url, mode);
    if (!(mode & kOpenWrite)) {
      if (!readDone) return file;
      return make<FaultyFile>(query<IFileEx>(file), reads_, [this, name = lastSegment(url)] { readDone(name); });
    }
    return make<FaultyFile>(query<IFileEx>(file), writes_);
  }
  InterfacePtr<IFileStat> findFile(const URL& url, const char16_t* mask) override {
    return call(url)->findFile(url, mask);
  }
  void createDirectory(const URL& url) override { call(url)->createDirectory(url); }
  void remove(const URL& url, const char16_t* mask) override { call(url)->remove(url, mask); }
  void copy(const URL& from, const URL& to) override { call(from)->copy(from, to); }
  void move(const URL& from, const URL& to) override { call(from)->move(from, to); }

 private:
  static std::string lastSegment(const URL& url) {
    const std::string text = utf8(url.content());
    return text.substr(text.rfind('/') + 1);
  }

  ISchemeEx* call(const URL& url) {
    if (before) before(lastSegment(url));
    own_.call(url);
    return real_.get();
  }

  InterfacePtr<ISchemeEx> real_;
  FaultBudget own_;
  FaultBudget writes_;
  FaultBudget reads_;
};

class ProfileFailuresTest : public ProfileFileFixture {
 protected:
  InterfacePtr<IProfile> open() { return open_specific_profile(folder.url("p.prf"), kSource); }

  /// Runs `work` with `scheme` as this thread's "file" scheme.
  template <class Work>
  static auto through(FaultyScheme& scheme, Work work) {
    EXPECT_TRUE(file_system().registerThreadScheme(&scheme));
    const ScopeExit unregister([] { file_system().unregisterThreadScheme(kFileScheme); });
    return work();
  }

  /// The values of a file that reads whole, as "name=text;" in order; nothing for a file that doesn't.
  std::optional<std::string> contents(const char* name) {
    if (!folder.has(name)) return std::nullopt;
    const auto file = source(name);
    try {
      file->openRead();
      file->beginValues();
      std::vector<std::string> values;
      WString key;
      for (Value value; file->getValue(key, value);) values.push_back(utf8(key) + "=" + utf8(to_string(value)) + ";");
      file->commit();
      std::ranges::sort(values);
      std::string joined;
      for (const std::string& value : values) joined += value;
      return joined;
    } catch (const ProfileSrcException&) {
      return std::nullopt;
    }
  }
};

TEST_F(ProfileFailuresTest, ASaveThatFailsAnywhereLeavesAWholeFile) {
  for (const bool inWrites : {false, true}) {
    for (uint64_t failAt = 0;; ++failAt) {
      std::filesystem::remove_all(folder.path());
      std::filesystem::create_directories(folder.path());
      const auto profile = open();
      profile->setValue(u"old", kSource, Value(1));
      profile->save();
      profile->setValue(u"new", kSource, Value(2));

      const auto faults = make<FaultyScheme>(inWrites ? UINT64_MAX : failAt, inWrites ? failAt : UINT64_MAX);
      const bool failed =
          through(*faults, [&] { return raised<ProfileSrcException>([&] { profile->save(); }).has_value(); });
      EXPECT_TRUE(!failed || faults->hasFailed()) << failAt;

      const std::optional<std::string> atPath = contents("p.prf");
      const bool whole =
          atPath == "old=1;" || atPath == "new=2;old=1;" || (!atPath && contents("p.prf_") == "new=2;old=1;");
      EXPECT_TRUE(whole) << "failing call " << failAt << (inWrites ? " of a write" : "");

      profile->save();
      EXPECT_EQ(contents("p.prf"), "new=2;old=1;") << failAt;
      if (!faults->hasFailed()) break;
    }
  }
}

TEST_F(ProfileFailuresTest, AFileThatSomebodyPutsAtTheNameOfTheSavesFileGetsNothing) {
  const auto profile = open();
  profile->setValue(u"secret", kSource, Value(u"connection"));
  std::string planted;
  const auto scheme = make<FaultyScheme>();
  scheme->before = [&](const std::string& name) {
    // The save's file is the temporary file's name and a unique ending.
    if (!planted.empty() || !name.starts_with("p.prf_") || name == "p.prf_") return;
    planted = name;
    std::filesystem::remove(folder.path(name));
    folder.write(name, "theirs");
  };
  through(*scheme, [&] { profile->save(); });
  ASSERT_FALSE(planted.empty());
  EXPECT_EQ(folder.read(planted), "theirs");
  EXPECT_EQ(contents("p.prf"), "secret=connection;");
}

TEST_F(ProfileFailuresTest, AReadThatASaveOvertakesTakesTheNewFile) {
  // A saver has moved the old file aside as the reader looks at the path, moves its new file in as it looks at the
  // temporary file, and removes the old one as it looks at the backup.
  namespace fs = std::filesystem;
  for (const auto& [name, number] : {std::pair{"p.prf", 1}, {"new.prf", 2}}) {
    const auto profile = open_specific_profile(folder.url(name), kSource);
    profile->setValue(u"v", kSource, Value(number));
    profile->save();
  }
  fs::rename(folder.path("new.prf"), folder.path("p.prf_"));
  ASSERT_EQ(contents("p.prf_"), "v=2;");
  const std::pair<std::string, std::function<void()>> saver[] = {
      {"p.prf", [&] { fs::rename(folder.path("p.prf"), folder.path("p.prf$")); }},
      {"p.prf_", [&] { fs::rename(folder.path("p.prf_"), folder.path("p.prf")); }},
      {"p.prf$", [&] { fs::remove(folder.path("p.prf$")); }},
  };
  size_t done = 0;
  const auto scheme = make<FaultyScheme>();
  scheme->before = [&](const std::string& name) {
    if (done < std::size(saver) && saver[done].first == name) saver[done++].second();
  };
  EXPECT_EQ(through(*scheme, [&] { return contents("p.prf"); }), "v=2;");
  EXPECT_EQ(done, std::size(saver));
}

TEST_F(ProfileFailuresTest, ASaveGoesThroughAgainstASaverThatGetsInAfterEveryRead) {
  // The other saver saves whenever the lock is free, as one that saves back to back does: between each read of the
  // profile and the write after it, unless the lock is held by then.
  source()->writeEmpty();
  const auto other = open();
  const auto profile = open();
  profile->setValue(u"mine", kSource, Value(1));
  int theirs = 0;
  bool inside = false;
  const auto scheme = make<FaultyScheme>();
  scheme->readDone = [&](const std::string& name) {
    if (inside || name != "p.prf") return;
    inside = true;
    const ScopeExit outside([&] { inside = false; });
    // A saver that finds the lock taken waits until it is free, which is after this save.
    if (raised<FileException>([&] { file_system().openURL(folder.url("p.prf~"), kOpenWrite | kOpenKeep); })) return;
    other->setValue(u"theirs" + tsu::from_utf8(std::to_string(theirs)), kSource, Value(theirs));
    EXPECT_FALSE(raised<ProfileSrcException>([&] { other->save(); }));
    ++theirs;
  };
  // The patience runs out only in the pauses between attempts, which take no time here.
  const SkippedSleeps clock;
  EXPECT_FALSE(through(*scheme, [&] { return raised<ProfileSrcException>([&] { profile->save(); }).has_value(); }));
  ASSERT_GE(theirs, 1);
  const auto saved = open();
  EXPECT_EQ(value(*saved, u"mine"), "1");
  int kept = 0;
  for (int key = 0; key < theirs; ++key) {
    kept += value(*saved, (u"theirs" + tsu::from_utf8(std::to_string(key))).c_str()) == std::to_string(key);
  }
  EXPECT_EQ(kept, theirs);
}

TEST_F(ProfileFailuresTest, ASaveOvertakenOnceThatFailsAnywhereLetsTheLockGo) {
  // Another saver replaces the file once its first read is done, so that the save reads it again holding the lock.
  namespace fs = std::filesystem;
  const auto placeTheirs = [&] {
    fs::copy_file(folder.path("theirs.prf"), folder.path("next.prf"), fs::copy_options::overwrite_existing);
    fs::rename(folder.path("next.prf"), folder.path("p.prf"));
  };
  for (const bool ofMemory : {false, true}) {
    for (uint64_t failAt = 0;; ++failAt) {
      fs::remove_all(folder.path());
      fs::create_directories(folder.path());
      open_specific_profile(folder.url("theirs.prf"), kSource)->setValue(u"theirs", kSource, Value(2));
      source()->writeEmpty();
      const auto profile = open();
      profile->setValue(u"mine", kSource, Value(1));
      bool placed = false;
      const auto scheme = make<FaultyScheme>(ofMemory ? UINT64_MAX : failAt);
      scheme->readDone = [&](const std::string& name) {
        if (placed || name != "p.prf") return;
        placed = true;
        placeTheirs();
      };
      bool struck = false;
      {
        const SkippedSleeps clock;
        std::optional<AllocationWatch> watch;
        if (ofMemory) watch.emplace(failAt);
        bool failed = false;
        try {
          through(*scheme, [&] { profile->save(); });
        } catch (const ProfileSrcException&) {
          failed = true;
        } catch (const std::bad_alloc&) {
          failed = true;
        }
        struck = ofMemory ? watch->hasFailed() : scheme->hasFailed();
        EXPECT_TRUE(!failed || struck) << failAt;
      }
      EXPECT_FALSE(raised<FileException>([&] { file_system().openURL(folder.url("p.prf~"), kOpenWrite | kOpenKeep); }))
          << "failing call " << failAt << (ofMemory ? " of an allocation" : "");
      if (!placed) placeTheirs();
      profile->save();
      EXPECT_EQ(contents("p.prf"), "mine=1;theirs=2;") << failAt;
      // What a save that was given up couldn't remove, the next one does.
      for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("p.prf_")) << entry.path() << " " << failAt;
      }
      if (!struck) break;
    }
  }
}

TEST_F(ProfileFailuresTest, ASaverWhoseLockFileWasUnlinkedLosesNothingOfOneThatTookItAfresh) {
  // As a save that has written its file looks whether the profile is still what it read, somebody who may write the
  // folder unlinks the lock file, and another saver makes it afresh and saves.
  source()->writeEmpty();
  const auto other = open();
  const auto profile = open();
  profile->setValue(u"mine", kSource, Value(1));
  other->setValue(u"theirs", kSource, Value(2));
  bool written = false;
  std::optional<bool> otherSaved;
  const auto scheme = make<FaultyScheme>();
  scheme->before = [&](const std::string& name) {
    written = written || (name.starts_with("p.prf_") && name != "p.prf_");
  };
  scheme->readDone = [&](const std::string& name) {
    if (!written || otherSaved || name != "p.prf") return;
    std::filesystem::remove(folder.path("p.prf~"));
    otherSaved = false;
    otherSaved = !raised<ProfileSrcException>([&] { other->save(); });
  };
  const SkippedSleeps clock;
  through(*scheme, [&] { profile->save(); });
  EXPECT_EQ(otherSaved, true);
  EXPECT_EQ(contents("p.prf"), "mine=1;theirs=2;");
}

TEST_F(ProfileFailuresTest, AReaderDoesNotWaitForTheLockOfASaver) {
  {
    const auto profile = open();
    profile->setValue(u"v", kSource, Value(1));
  }
  // As a saver holds it, from its read or from its write on.
  const auto lock = file_system().openURL(folder.url("p.prf~"), kOpenWrite | kOpenKeep);
  const SkippedSleeps clock;
  {
    const auto profile = open();
    EXPECT_EQ(value(*profile, u"v"), "1");
    // Released unchanged, it saves without writing.
    EXPECT_FALSE(raised<ProfileSrcException>([&] { profile->save(); }));
  }
  EXPECT_TRUE(clock.sleeps.empty());
}

TEST_F(ProfileFailuresTest, TwoProcessesSavingOneFileLoseNoKey) {
  constexpr int kKeys = 200;
  // Each saves after every key, then lets the profile go, which saves once more. A save that meets the other's waits
  // for it, so none may fail.
  const auto saveKeys = [&](const char16_t* prefix) -> int64_t {
    int64_t failures = 0;
    InterfacePtr<IProfile> profile = open();
    for (int key = 0; key < kKeys; ++key) {
      profile->setValue(WString(prefix) + tsu::from_utf8(std::to_string(key)), kSource, Value(key));
      if (raised<ProfileSrcException>([&] { profile->save(); })) ++failures;
    }
    if (raised<ProfileSrcException>([&] { profile->unload(); })) ++failures;
    return failures;
  };
  ChildProcess child([&](int64_t) { return saveKeys(u"child"); });
  int64_t childFailures = 0;
  std::thread other([&] { childFailures = child.ask(); });
  const int64_t parentFailures = saveKeys(u"parent");
  other.join();
  EXPECT_EQ(parentFailures, 0);
  EXPECT_EQ(childFailures, 0);

  const auto profile = open();
  for (const char16_t* prefix : {u"parent", u"child"}) {
    for (int key = 0; key < kKeys; ++key) {
      const WString name = WString(prefix) + tsu::from_utf8(std::to_string(key));
      int32_t value = -1;
      EXPECT_TRUE(profile->readValue(name, value) && value == key) << utf8(name);
    }
  }
}

}  // namespace
}  // namespace vorn::test
