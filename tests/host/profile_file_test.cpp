/*
 * Runs the profile file source against real files in a scratch folder, both through the source's
 * own calls and through a profile on top of it. A profile from open() reads its file at once and
 * writes changes back on save() or when it is released, so many tests close a scope to get the
 * file written and then open it afresh. Beside p.prf the tests watch p.prf_ and p.prf$, from which
 * an interrupted save is recovered, and p.prf~, which a save leaves behind. One rule recurs: a
 * save doesn't overwrite a file that it couldn't read.
 */
#include <filesystem>

#include <sys/stat.h>

#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/errors/exceptions.h>
#include <vorn/host/settings/profile.h>
#include <vorn/locale/locale.h>
#include <vorn/scom/instances.h>
#include <vorn/threads/current.h>
#include <vorn/values/value.h>

#include "host/profile_fixture.h"
#include "support/clocks.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

constexpr GUID kSource = "0f5b8a52-2d1c-4f0e-8a43-7e9b61c2d401"_guid;
constexpr GUID kOther = "0f5b8a52-2d1c-4f0e-8a43-7e9b61c2d402"_guid;

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// The first {""} ends the root's values, the one in the inner braces ends its sub folders. An
// entry with an empty name closes a list, so even an empty profile has two of them.
constexpr std::string_view kEmptyProfile = "{\r\n{\"\"},\r\n{\r\n{\"\"}\r\n}\r\n}";

class ProfileFileTest : public ProfileFileFixture {
 protected:
  // Values set under a GUID other than `id` stay out of the file. Letting the returned pointer go
  // saves what was changed.
  InterfacePtr<IProfile> open(const char* name = "p.prf", const GUID& id = kSource) {
    return open_specific_profile(folder.url(name), id);
  }
};

TEST_F(ProfileFileTest, AnEmptyProfileIsARootWithNothingInIt) {
  folder.write("p.prf", "old");
  source()->writeEmpty();
  EXPECT_EQ(folder.read("p.prf"), std::string(kBom) + std::string(kEmptyProfile));
  EXPECT_FALSE(folder.has("p.prf_"));
  EXPECT_FALSE(folder.has("p.prf$"));

  source("q.prf")->writeEmpty();
  EXPECT_EQ(folder.read("q.prf"), folder.read("p.prf"));
}

// The end of the scope writes the file, as save() isn't called. The paths are then read in other
// letter cases, so lookups must ignore case.
TEST_F(ProfileFileTest, WhatIsSavedLoadsAgain) {
  {
    const auto profile = open();
    profile->setValue(u"top", kSource, Value(1));
    profile->setValue(u"Dir/Conf", kSource, Value(u"x\ny"));
    profile->setValue(u"Dir/Deep/Flag", kSource, Value(true));
    profile->setValue(u"Other", kOther, Value(u"never written"));
  }
  const auto again = open();
  EXPECT_EQ(value(*again, u"top"), "1");
  EXPECT_EQ(value(*again, u"dir/conf"), "x\ny");
  EXPECT_EQ(value(*again, u"DIR/DEEP/FLAG"), "Yes");
  EXPECT_EQ(value(*again, u"Other"), "<none>");
  EXPECT_FALSE(folder.has("p.prf_"));
  EXPECT_FALSE(folder.has("p.prf$"));
}

TEST_F(ProfileFileTest, NothingToReadIsAnEmptyTree) {
  const auto empty = source();
  // A missing file opens as a tree without values or folders. `name` is preset so that writing to
  // it on a false result would show.
  empty->openRead();
  WString name(u"kept");
  Value read(u"kept");
  empty->beginValues();
  EXPECT_FALSE(empty->getValue(name, read));
  empty->beginSubFolders();
  EXPECT_FALSE(empty->getSubFolder(name));
  EXPECT_EQ(utf8(name), "kept");
  empty->commit();
}

TEST_F(ProfileFileTest, AnInterruptedSaveIsReadFromTheTemporaryFile) {
  {
    const auto profile = open();
    profile->setValue(u"v", kSource, Value(7));
  }
  // Leaves a complete file at p.prf_ and nothing at the path, as a save that stopped before its
  // last step would.
  std::filesystem::rename(folder.path("p.prf"), folder.path("p.prf_"));
  {
    const auto profile = open();
    EXPECT_EQ(value(*profile, u"v"), "7");
    profile->setValue(u"w", kSource, Value(8));
  }
  // A save puts its file at the path, and what an interruption left goes.
  EXPECT_TRUE(folder.has("p.prf"));
  EXPECT_FALSE(folder.has("p.prf_"));

  // With only the previous file moved aside, that is the profile.
  std::filesystem::rename(folder.path("p.prf"), folder.path("p.prf$"));
  const auto profile = open();
  EXPECT_EQ(value(*profile, u"v"), "7");
  EXPECT_EQ(value(*profile, u"w"), "8");
}

TEST_F(ProfileFileTest, TheModesExcludeEachOther) {
  const auto file = source();
  file->openRead();
  EXPECT_TRUE(raised<ProfileSrcException>([&] { file->openWrite(); }));
  // While the source is open for reading, a new path is ignored without an exception. reset() ends
  // the mode, after which the source can be opened the other way.
  file->setPath(u"/elsewhere");
  URL where;
  query<IProfileSrcPath>(file)->url(where);
  EXPECT_EQ(where.fullPathName(), folder.url("p.prf").fullPathName());
  file->reset();
  file->openWrite();
  EXPECT_TRUE(raised<ProfileSrcException>([&] { file->openRead(); }));
  EXPECT_TRUE(raised<ProfileSrcException>([&] { file->beginValues(); }));
  file->reset();
  EXPECT_TRUE(raised<ProfileSrcException>([&] { file->putValue(u"a", Value(1), true); }));
  EXPECT_TRUE(raised<ProfileSrcException>([&] { file->commit(); }));
  // A write that was reset leaves the file alone.
  EXPECT_FALSE(folder.has("p.prf"));
}

TEST_F(ProfileFileTest, AFolderThatIsNotEnteredIsSkippedWhole) {
  {
    const auto profile = open();
    profile->setValue(u"a/x", kSource, Value(1));
    profile->setValue(u"a/inner/y", kSource, Value(2));
    profile->setValue(u"b/z", kSource, Value(3));
  }
  const auto file = source();
  file->openRead();
  file->beginValues();
  WString name;
  Value read;
  EXPECT_FALSE(file->getValue(name, read));
  file->beginSubFolders();
  ASSERT_TRUE(file->getSubFolder(name));
  EXPECT_EQ(utf8(name), "a");
  // Nothing of a was begun, so this call steps over x and the nested inner/y as one piece.
  // beginValues then works on b, the folder returned last.
  ASSERT_TRUE(file->getSubFolder(name));
  EXPECT_EQ(utf8(name), "b");
  file->beginValues();
  ASSERT_TRUE(file->getValue(name, read));
  EXPECT_EQ(utf8(name), "z");
  // Leaving b's values skips the rest of b too, and ends the root's folders.
  EXPECT_FALSE(file->getSubFolder(name));
  file->commit();
}

TEST_F(ProfileFileTest, SubstitutionReplacesRangesOfThePathInTurn) {
  const auto file = create_instance<IProfileSrc>(kFileProfileSrcClsid);
  const auto path = query<IProfileSrcPath>(file);
  file->setPath(u"/t/abcdef");
  // Positions count from 0 and are taken in list order. In /t/abcdef, {6, 2} is de and gives
  // /t/abcXYf; {3, 1} is a and gives /t/XYbcXYf. Going from the back keeps position 3 valid. The
  // entry without a range and {12, 1}, past the ten characters there are by then, change nothing.
  path->setPlaceholders({{6, 2}, {3, 1}, {kNoProfilePathRange, 1}, {12, 1}});
  path->substitute(u"XY");
  URL where;
  path->url(where);
  EXPECT_EQ(utf8(where.fullPathName()), "/t/XYbcXYf");
}

TEST_F(ProfileFileTest, EmptyNamesLiveInMemoryOnly) {
  {
    const auto profile = open();
    // A leading or doubled slash makes a folder with an empty name. In the file that name would
    // end a list, so such values are left out of the save while their sibling a/c is written.
    profile->setValue(u"/x", kSource, Value(1));
    profile->setValue(u"a//b", kSource, Value(2));
    profile->setValue(u"a/c", kSource, Value(3));
    profile->save();
    EXPECT_EQ(value(*profile, u"/x"), "1");
    profile->save();
    EXPECT_EQ(value(*profile, u"/x"), "1");
  }
  const auto again = open();
  EXPECT_EQ(value(*again, u"a/c"), "3");
  EXPECT_EQ(value(*again, u"a//b"), "<none>");
}

TEST_F(ProfileFileTest, NestingPastTheLimitIsRefused) {
  std::string text(kBom);
  constexpr int kDepth = kMaxStoredValueDepth + 2;
  // Written by hand, since a source refuses to nest this deep. A level opens a folder f, ends its
  // values and starts its folder list; the second loop closes both and ends the parent's list. The
  // braces balance, so the depth is what gets refused.
  text += "{{\"\"},{";
  for (int level = 0; level < kDepth; ++level) text += "{\"f\",{\"\"},{";
  text += "{\"\"}";
  for (int level = 0; level < kDepth; ++level) text += "}},{\"\"}";
  text += "}}";
  folder.write("p.prf", text);
  EXPECT_TRUE(raised<ProfileSrcException>([&] { open(); }));
}

TEST_F(ProfileFileTest, ASourceWritesOnlyWhatItCanReadBack) {
  // An empty name would end its list, and a reader refuses a file that nests too deep: either would make the whole
  // file unreadable. The folders left open are closed with the file.
  const auto writer = source();
  writer->openWrite();
  writer->putValue(u"kept", Value(1), true);
  // A refused call leaves the writer usable: what was put before and after these failures still
  // reaches the file.
  EXPECT_TRUE(raised<IllegalArgumentException>([&] { writer->putValue(u"", Value(2), true); }));
  EXPECT_TRUE(raised<IllegalArgumentException>([&] { writer->putSubFolder(u""); }));
  EXPECT_TRUE(raised<IllegalStateException>([&] { writer->endSubFolder(); }));
  writer->putSubFolder(u"closed");
  writer->endSubFolder();
  EXPECT_TRUE(raised<IllegalStateException>([&] { writer->endSubFolder(); }));
  std::u16string deepest;
  // Exactly kMaxStoredValueDepth nested folders are accepted and one more is refused, so deep
  // lands in the innermost f. `deepest` gathers the same path for the lookup.
  for (int level = 0; level < kMaxStoredValueDepth; ++level) {
    writer->putSubFolder(u"f");
    deepest += u"f/";
  }
  EXPECT_TRUE(raised<IllegalStateException>([&] { writer->putSubFolder(u"g"); }));
  writer->putValue(u"deep", Value(3), true);
  writer->commit();

  const auto profile = open();
  EXPECT_EQ(value(*profile, u"kept"), "1");
  EXPECT_EQ(profile->getValueCount(), 1u);
  // The folder closed was put too, but it holds nothing and isn't counted.
  EXPECT_EQ(profile->getFolderCount(), 1u);
  EXPECT_EQ(value(*profile, WString(deepest + u"deep").c_str()), "3");
}

TEST_F(ProfileFileTest, AFileCutShortAnywhereIsRefusedAndNotWrittenOver) {
  {
    const auto profile = open();
    profile->setValue(u"top", kSource, Value(1));
    profile->setValue(u"Dir/Conf", kSource, Value(u"x"));
    profile->setValue(u"Dir/Deep/Flag", kSource, Value(true));
    profile->setValue(u"After", kSource, Value(2));
  }
  const std::string whole = folder.read("p.prf");
  // Starts with the byte order mark alone and ends one byte short of the whole, so a missing last
  // brace must be noticed too.
  for (size_t length = kBom.size(); length < whole.size(); ++length) {
    const std::string cut = whole.substr(0, length);
    folder.write("p.prf", cut);
    EXPECT_TRUE(raised<ProfileSrcException>([&] { open(); })) << length;
    // init and setValue pass on the broken file. The failure comes from save, which has to read
    // the file before it may replace it.
    const auto profile = create_instance<IProfile>(kProfileBaseClsid);
    profile->init(source().get(), kSource);
    profile->setValue(u"new", kSource, Value(3));
    EXPECT_TRUE(raised<ProfileSrcException>([&] { profile->save(); })) << length;
    EXPECT_EQ(folder.read("p.prf"), cut) << length;
    // Without a source the release has nothing to save to, so the failed save isn't tried again.
    profile->detachSource(kSource);
  }
}

TEST_F(ProfileFileTest, AProfileWhoseFileGrewTooLargeToHoldIsReleasedWithoutWritingIt) {
  constexpr uint64_t kTooLarge = uint64_t{1} << 40;
  auto profile = open();
  profile->setValue(u"v", kSource, Value(1));
  folder.write("p.prf", "");
  // Sets the length to 2^40 bytes without writing content, which takes little space where the file
  // system supports sparse files.
  std::filesystem::resize_file(folder.path("p.prf"), kTooLarge);
  EXPECT_ANY_THROW(open());
  // The save that the release makes can't read the file, which the release survives.
  profile = nullptr;
  EXPECT_EQ(std::filesystem::file_size(folder.path("p.prf")), kTooLarge);
}

TEST_F(ProfileFileTest, AFileThatCantBeOpenedIsNotSavedOver) {
  {
    const auto profile = open();
    profile->setValue(u"keep", kSource, Value(1));
  }
  const auto profile = create_instance<IProfile>(kProfileBaseClsid);
  const auto file = source();
  profile->init(file.get(), kSource);
  {
    // Held without read sharing, the file can't be read.
    const auto holder = file_system().openURL(folder.url("p.prf"), kOpenRead);
    // The profile has no changes yet, and save still raises because it needs the file's content.
    EXPECT_TRUE(raised<ProfileSrcException>([&] { profile->save(); }));
  }
  // A failed read must not count as an empty file. The same profile reads again now that the
  // holder is gone; going on from an empty tree would lose keep.
  profile->setValue(u"new", kSource, Value(2));
  profile->save();
  const auto again = open();
  EXPECT_EQ(value(*again, u"keep"), "1");
  EXPECT_EQ(value(*again, u"new"), "2");
}

TEST_F(ProfileFileTest, AFileThatIsThereButCantBeOpenedIsRefusedAndNotWrittenOver) {
  // Lets waits pass at once, so the refused opens below don't slow the test.
  const SkippedSleeps clock;
  for (const char* name : {"p.prf", "q.prf"}) {
    const auto profile = open(name);
    profile->setValue(u"v", kSource, Value(1));
  }
  const std::string before = folder.read("p.prf");
  const auto file = source();
  const auto profile = open("q.prf");
  profile->setValue(u"v", kSource, Value(2));
  {
    // An opening that lets nobody else read it.
    const auto holder = file_system().openURL(folder.url("p.prf"), kOpenRead);
    EXPECT_TRUE(raised<ProfileSrcException>([&] { file->openRead(); }));
    EXPECT_TRUE(raised<ProfileSrcException>([&] { open(); }));
    const auto holdsQ = file_system().openURL(folder.url("q.prf"), kOpenRead);
    EXPECT_TRUE(raised<ProfileSrcException>([&] { profile->save(); }));
  }
  // The holder is gone, but this source failed to read the file and still refuses to replace
  // content it hasn't seen. With another path it writes again.
  EXPECT_TRUE(raised<ProfileSrcException>([&] { file->openWrite(); }));
  EXPECT_EQ(folder.read("p.prf"), before);
  // Once it can be read, the save that failed is made.
  profile->save();
  EXPECT_EQ(value(*open("q.prf"), u"v"), "2");
  file->setPath(WString(folder.url("r.prf").content()));
  file->writeEmpty();
  EXPECT_EQ(folder.read("r.prf"), std::string(kBom) + std::string(kEmptyProfile));
}

TEST_F(ProfileFileTest, AProfileThatCantBeReadTellsWhichFileAndWhyInTheMessagesLanguage) {
  std::filesystem::create_directory(folder.path("folder.prf"));
  ASSERT_EQ(::mkfifo(folder.path("pipe.prf").c_str(), 0600), 0);
  for (const char* name : {"folder.prf", "pipe.prf"}) {
    for (const char16_t* language : {u"en_US", u"ru_RU"}) {
      // The language belongs to the thread, so it is reset before the checks. The text is taken
      // while the language is still in force.
      current_thread()->setResourceLocale(Locale(language));
      const std::string text = utf8(caught<ProfileSrcException>([&] { open(name); }).descr());
      current_thread()->resetResourceLocale();
      EXPECT_NE(text.find(folder.path(name).string()), std::string::npos) << text;
      const std::string words = std::u16string_view(language) == u"en_US" ? "can't be read" : "Не удается прочитать";
      EXPECT_NE(text.find(words), std::string::npos) << text;
      // And what is wrong with the file, after the colon.
      EXPECT_GT(text.size(), text.find(": ") + 2) << text;
    }
  }
}

TEST_F(ProfileFileTest, AProfileThatWasOnlyReadIsNotWrittenAgainAndAChangedOneIs) {
  // A save puts a new file at the path, so a changed device and inode pair reveals a write even
  // where the bytes are equal.
  const auto identity = [&] {
    struct stat found {};
    EXPECT_EQ(::stat(folder.path("p.prf").c_str(), &found), 0);
    return std::pair{found.st_dev, found.st_ino};
  };
  {
    const auto profile = open();
    profile->setValue(u"v", kSource, Value(1));
  }
  // The scope above left p.prf~ behind. Once removed, it would come back if the profile that is
  // just read began a save.
  std::filesystem::remove(folder.path("p.prf~"));
  const auto before = identity();
  {
    const auto profile = open();
    EXPECT_EQ(value(*profile, u"v"), "1");
    profile->save();
  }
  EXPECT_EQ(identity(), before);
  EXPECT_FALSE(folder.has("p.prf~"));
  {
    const auto profile = open();
    profile->setValue(u"v", kSource, Value(2));
    profile->save();
    // Set after save(), so the release has to write the file a second time.
    profile->setValue(u"w", kSource, Value(3));
  }
  EXPECT_TRUE(folder.has("p.prf~"));
  const auto profile = open();
  EXPECT_EQ(value(*profile, u"v"), "2");
  EXPECT_EQ(value(*profile, u"w"), "3");
}

TEST_F(ProfileFileTest, AWriteDoesNotReplaceAFileThatChangedSinceItWasRead) {
  source()->writeEmpty();
  const auto file = source();
  // Reading gives the source the state of the file that its next write is checked against.
  file->openRead();
  file->commit();
  {
    const auto other = open();
    other->setValue(u"theirs", kSource, Value(1));
  }
  const std::string theirs = folder.read("p.prf");
  file->openWrite();
  file->putValue(u"mine", Value(2), true);
  // openWrite and putValue still pass; the change is noticed at commit, before the file is
  // replaced.
  EXPECT_TRUE(raised<ProfileSrcException>([&] { file->commit(); }));
  EXPECT_EQ(folder.read("p.prf"), theirs);
  // Nor is anything of the write left beside it.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("p.prf_")) << entry.path();
  }

  // Read again, it may write.
  file->openRead();
  file->commit();
  // No values are put, so this replaces theirs with the empty profile, which is allowed now that
  // the source has read it.
  file->openWrite();
  file->commit();
  EXPECT_EQ(folder.read("p.prf"), std::string(kBom) + std::string(kEmptyProfile));
}

TEST_F(ProfileFileTest, WritingEmptyReplacesWhateverIsThere) {
  const auto file = source();
  file->openRead();
  file->commit();
  {
    const auto other = open();
    other->setValue(u"theirs", kSource, Value(1));
  }
  // The source's view of the file is as outdated as in the test above, but writeEmpty doesn't
  // depend on it.
  file->writeEmpty();
  EXPECT_EQ(folder.read("p.prf"), std::string(kBom) + std::string(kEmptyProfile));
}

TEST_F(ProfileFileTest, ADestroyedProfileThatCantSaveDoesNotThrow) {
  auto profile = open();
  profile->setValue(u"v", kSource, Value(1));
  // Stays open past the release, so that the save made there fails. The failure must stay inside,
  // since an exception leaving a destructor normally ends the program.
  const auto other = file_system().openURL(folder.url("p.prf_"), kOpenWrite | kShareRead);
  profile = nullptr;
  EXPECT_FALSE(folder.has("p.prf"));
}

}  // namespace
}  // namespace vorn::test
