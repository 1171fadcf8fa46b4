/*
 * Checks what profiles write to their sources and how the changes of several writers to one file
 * are merged. A test typically changes p.prf through one or two profiles and then reads the result
 * through a newly opened one. A profile saves on save() and also when its last reference goes, so
 * the inner scopes and the order of releases decide who writes first. WriteRecorder replaces the
 * file where the calls that a source receives are what matters.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>
#include <vorn/values/value.h>

#include "host/profile_fixture.h"

namespace vorn::test {
namespace {

// A value is set under an ID, and a source is attached under one or more. Which of these match
// decides whether the source is given the value.
constexpr GUID kFirst = "5d7c7f61-0e9a-4b1f-93b1-6a1de0c4e501"_guid;
constexpr GUID kSecond = "5d7c7f61-0e9a-4b1f-93b1-6a1de0c4e502"_guid;

/// A source that holds nothing and tells what it is asked to write.
class WriteRecorder final : public Implements<WriteRecorder, IProfileSrc> {
 public:
  std::vector<std::string> calls;

  void setPath(const WString&) override {}
  void setDefaultPath(const WString&) override {}
  void reset() override {}
  void openRead() override {}
  // Each write starts a new record, so `calls` tells of the last save alone.
  void openWrite() override { calls.clear(); }
  void commit() override {}
  void beginValues() override {}
  // False at the first call ends the reading, so the profile finds no values to merge;
  // getSubFolder does the same for folders.
  bool getValue(WString&, GenericValue&) override { return false; }
  void putValue(const WString& name, const GenericValue&, bool) override { calls.push_back("put " + utf8(name)); }
  void removeValue(const WString& name) override { calls.push_back("remove " + utf8(name)); }
  void beginSubFolders() override {}
  bool getSubFolder(WString&) override { return false; }
  void putSubFolder(const WString& name) override { calls.push_back("folder " + utf8(name)); }
  void endSubFolder() override { calls.push_back("end"); }
  void removeSubFolder(const WString& name) override { calls.push_back("remove folder " + utf8(name)); }
  void removeFile() override {}
  void writeEmpty() override {}
};

class ProfileSourcesTest : public ProfileFileFixture {
 protected:
  /// A profile of one source, attached under each of `ids`, not loaded.
  InterfacePtr<IProfile> attached(std::initializer_list<GUID> ids, const InterfacePtr<IProfileSrc>& file) {
    // The same source object is attached under each ID, which is how one file comes to serve
    // several of them.
    auto profile = create_instance<IProfile>(kProfileBaseClsid);
    for (const GUID& id : ids) profile->init(file.get(), id);
    return profile;
  }

  // The profile comes back loaded: tests read its values without calling load().
  InterfacePtr<IProfile> open(const GUID& id = kFirst) { return open_specific_profile(folder.url("p.prf"), id); }
};

TEST_F(ProfileSourcesTest, TwoWritersOfOneFileKeepEachOthersValues) {
  auto first = open(kFirst);
  auto second = open(kSecond);
  first->setValue(u"a", kFirst, Value(1));
  second->setValue(u"b", kSecond, Value(2));
  // Releasing the profile saves it. The second one was opened before `a` was in the file, so its
  // own save has to read the file again and keep `a` beside its `b`.
  first = nullptr;
  second = nullptr;
  const auto both = open();
  EXPECT_EQ(value(*both, u"a"), "1");
  EXPECT_EQ(value(*both, u"b"), "2");
}

TEST_F(ProfileSourcesTest, ChangesHereWinAndRemovalsThereAreFollowed) {
  {
    // The scope ends the writer's life, and so saves the file, before `here` opens it.
    const auto writer = open();
    for (const char16_t* name : {u"kept", u"changed", u"removed", u"deleted"}) writer->setValue(name, kFirst, Value(0));
    writer->setValue(u"f/v", kFirst, Value(0));
  }
  const auto here = open();
  here->setValue(u"changed", kFirst, Value(1));
  here->deleteValue(u"deleted");
  {
    const auto there = open();
    there->deleteValue(u"removed");
    // Both writers touched `changed`, and `here` saves last with a change of its own, so its 1
    // stays. `removed` and the folder f weren't changed there, so these deletions are followed.
    there->deleteValue(u"changed");
    there->deleteFolder(u"f");
  }
  here->save();
  EXPECT_EQ(value(*here, u"kept"), "0");
  EXPECT_EQ(value(*here, u"changed"), "1");
  EXPECT_EQ(value(*here, u"removed"), "<none>");
  EXPECT_EQ(value(*here, u"deleted"), "<none>");
  EXPECT_FALSE(here->getFolder(u"f"));

  // Reads the file itself, since the checks above see only what `here` holds in memory. The file
  // still had `deleted` when `here` saved, so the save had to take it out.
  const auto after = open();
  EXPECT_EQ(value(*after, u"changed"), "1");
  EXPECT_EQ(value(*after, u"deleted"), "<none>");
}

TEST_F(ProfileSourcesTest, ChangesBelowTheRootAndDeletionsWinAgainAtEverySave) {
  const auto here = open();
  here->setValue(u"top", kFirst, Value(1));
  here->setValue(u"f/inner", kFirst, Value(1));
  here->setValue(u"gone", kFirst, Value(1));
  here->save();
  // The deletion is saved once here and the other writer then brings the value back. The last save
  // must remove it a second time, although nothing was deleted in between.
  here->deleteValue(u"gone");
  here->save();
  // Another writer saves between two saves that change nothing here.
  {
    const auto there = open();
    there->setValue(u"top", kFirst, Value(2));
    there->setValue(u"f/inner", kFirst, Value(2));
    there->setValue(u"gone", kFirst, Value(2));
  }
  here->save();
  // Clean after the first save, the root's value takes the other writer's; the one inside a folder and the deletion
  // are still this profile's changes.
  EXPECT_EQ(value(*here, u"top"), "2");
  const auto after = open();
  EXPECT_EQ(value(*after, u"top"), "2");
  EXPECT_EQ(value(*after, u"f/inner"), "1");
  EXPECT_EQ(value(*after, u"gone"), "<none>");
}

TEST_F(ProfileSourcesTest, ADeletionThatEmptiesAFolderIsSaved) {
  // Each entry names the one value that is saved and a way to delete it: by its path, with its
  // folder, or by index through a folder's own object. The last two change an inner folder only,
  // and the save of the root must still notice.
  const std::pair<const char16_t*, std::function<void(IProfile&)>> kDeletions[] = {
      {u"f/a", [](IProfile& profile) { profile.deleteValue(u"f/a"); }},
      {u"f/g/a", [](IProfile& profile) { profile.deleteFolder(u"f/g"); }},
      {u"f/g/a", [](IProfile& profile) { profile.getFolder(u"f")->deleteFolderAt(0); }},
      {u"f/g/a", [](IProfile& profile) { profile.getFolder(u"f/g")->deleteValueAt(0); }},
  };
  for (const auto& [path, deletion] : kDeletions) {
    // Each round starts without a file, so nothing is left over from the one before.
    std::filesystem::remove(folder.path("p.prf"));
    const auto profile = open();
    profile->setValue(path, kFirst, Value(1));
    profile->save();
    deletion(*profile);
    profile->save();
    const auto after = open();
    EXPECT_EQ(value(*after, path), "<none>") << utf8(path);
    // Deleting the only value must leave no empty f or f/g behind in the file.
    EXPECT_EQ(after->getFolderCount(), 0u) << utf8(path);
    // With its only source detached, `after` has nothing to write to when it is released.
    after->detachSource(kFirst);
  }
}

TEST_F(ProfileSourcesTest, AFolderMadeAgainAfterItsDeletionHoldsOnlyWhatIsPutInItSince) {
  // What is done once the saved folder g, which holds b, is deleted; and what the file then holds under g.
  const std::pair<std::function<void(IProfile&)>, const char*> kAfterwards[] = {
      {[](IProfile& profile) { profile.setValue(u"G/x", kFirst, Value(2)); }, "x"},
      {[](IProfile& profile) { profile.setValue(u"g/h/x", kFirst, Value(2)); }, "h"},
      {[](IProfile& profile) { profile.createFolder(u"g", kFirst); }, "<none>"},
      {[](IProfile& profile) {
         profile.createFolder(u"g", kFirst);
         profile.deleteFolder(u"g");
       },
       "<none>"},
      {[](IProfile& profile) {
         profile.createFolder(u"g", kFirst);
         profile.setValue(u"g/x", kFirst, Value(2));
       },
       "x"},
  };
  for (const auto& [afterwards, holds] : kAfterwards) {
    std::filesystem::remove(folder.path("p.prf"));
    const auto profile = open();
    profile->setValue(u"g/b", kFirst, Value(1));
    profile->save();
    profile->deleteFolder(u"g");
    afterwards(*profile);
    // The second save meets the folder clean.
    for (int saves = 0; saves < 2; ++saves) profile->save();
    EXPECT_EQ(value(*profile, u"g/b"), "<none>") << holds;
    const auto after = open();
    EXPECT_EQ(value(*after, u"g/b"), "<none>") << holds;
    // The one thing that g holds.
    WString name(u"<none>");
    if (const auto g = after->getFolder(u"g"); g && !g->getValueNameAt(0, name) && g->getFolderCount() > 0) {
      name = g->getFolderAt(0)->getName();
    }
    EXPECT_EQ(utf8(name), holds);
    after->detachSource(kFirst);
  }

  // Once saved in its place, the new folder takes in what another writer puts in it.
  std::filesystem::remove(folder.path("p.prf"));
  const auto here = open();
  here->setValue(u"g/b", kFirst, Value(1));
  here->save();
  here->deleteFolder(u"g");
  here->setValue(u"g/x", kFirst, Value(2));
  here->save();
  // This profile is a temporary, released at the end of the statement, so g/c is in the file
  // before the next line saves.
  open(kSecond)->setValue(u"g/c", kSecond, Value(3));
  // If g were still written as a replacement for the deleted folder, this save would drop g/c.
  here->save();
  const auto after = open();
  // The three values are joined to one text: none for b, 2 for x and 3 for c.
  EXPECT_EQ(value(*after, u"g/b") + value(*after, u"g/x") + value(*after, u"g/c"), "<none>23");
  after->detachSource(kFirst);
}

TEST_F(ProfileSourcesTest, ASourceHearsOfEachDeletionButOfAFolderWrittenInItsPlace) {
  const auto recorder = make<WriteRecorder>();
  const auto profile = create_instance<IProfile>(kProfileBaseClsid);
  // The recorder is attached without a load, and nothing is saved before the deletions. The source
  // must be told of them all the same.
  profile->init(recorder.get(), kFirst);
  for (const char16_t* path : {u"v", u"g/b", u"h/b"}) profile->setValue(path, kFirst, Value(1));
  profile->deleteValue(u"v");
  profile->deleteFolder(u"g");
  profile->deleteFolder(u"h");
  profile->setValue(u"g/x", kFirst, Value(2));
  profile->save();
  // g was deleted and made again, so it is written as a folder with x in it and "end" to close it,
  // with no "remove folder g". h was not made again, so its removal is passed on.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"remove v", "folder g", "put x", "end", "remove folder h"}));
  profile->detachSource(kFirst);
}

TEST_F(ProfileSourcesTest, AFolderThatAnotherWriterRemovedStaysRemovedUnlessItChangedHereSince) {
  // What the other writer removes of what this one saved: the folder, its last value, or a folder inside it.
  const std::pair<const char16_t*, const char16_t*> kRemovals[] = {
      {u"g/b", u"g"}, {u"g/b", u"g/b"}, {u"g/h/b", u"g/h"}, {u"g/h/b", u"g"}};
  // When this one changes the value again: never, before the other writer's save, after it.
  for (const int changed : {0, 1, 2}) {
    for (const auto& [path, removed] : kRemovals) {
      std::filesystem::remove(folder.path("p.prf"));
      const auto here = open();
      here->setValue(path, kFirst, Value(1));
      here->save();
      // This change isn't saved yet when the other writer removes the value, and it must survive
      // that removal.
      if (changed == 1) here->setValue(path, kFirst, Value(2));
      {
        // The other writer's deletion reaches the file at the end of this scope, so a change made
        // below comes after it.
        const auto there = open(kSecond);
        if (std::u16string_view(removed) == path) {
          there->deleteValue(removed);
        } else {
          there->deleteFolder(removed);
        }
      }
      if (changed == 2) here->setValue(path, kFirst, Value(2));
      here->save();
      const std::string expected = changed == 0 ? "<none>" : "2";
      // Checked here and in the file: with no change of its own, this profile must drop the value
      // from memory too, not just leave it out of the save.
      EXPECT_EQ(value(*here, path), expected) << utf8(removed) << ", changed " << changed;
      const auto after = open();
      EXPECT_EQ(value(*after, path), expected) << utf8(removed) << ", changed " << changed;
      after->detachSource(kFirst);
      here->detachSource(kFirst);
    }
  }
}

TEST_F(ProfileSourcesTest, AValueHeldOnlyInMemoryKeepsWhatAnotherWriterSavedUnderItsName) {
  // Under an ID that the file isn't attached under, as a default or as a value, in the root and in a folder; and in
  // the letters that the other writer gave the name.
  struct Held {
    // The name as this profile writes it. `theirs` is the same name in the other writer's letters,
    // and `folder` is where the name is looked up afterwards.
    const char16_t* path;
    const char16_t* theirs;
    const char16_t* folder;
  };
  for (const Held& held : {Held{u"b", u"B", u""}, Held{u"f/b", u"F/B", u"f"}}) {
    const char16_t* path = held.path;
    for (const GUID& id : {kProfileSrcNull, kSecond}) {
      for (const bool isDefault : {false, true}) {
        std::filesystem::remove(folder.path("p.prf"));
        // Opened before the other writer saves 49, so this profile first meets that value when it
        // saves.
        const auto here = open();
        here->setValue(u"own", kFirst, Value(1));
        {
          const auto there = open();
          there->setValue(held.theirs, kFirst, Value(49));
        }
        if (isDefault) {
          here->setDefault(path, id, Value(7));
        } else {
          here->setValue(path, id, Value(7));
        }
        // This value belongs to the attached ID, so the save has something to write while b is
        // held in memory only.
        here->setValue(u"own", kFirst, Value(2));
        here->save();
        const auto after = open();
        EXPECT_EQ(value(*after, path), "49") << utf8(path) << (isDefault ? ", a default" : ", a value");
        WString name;
        // In the root `own` comes first and b is at 1; in f, b is the only value, at 0. The name
        // must come back as the other writer spelled it, not as this profile did.
        after->getFolder(held.folder)->getValueNameAt(held.folder[0] ? 0 : 1, name);
        EXPECT_EQ(utf8(name), "B") << utf8(path);
        EXPECT_EQ(value(*after, u"own"), "2");
        after->detachSource(kFirst);
        // The writer's own reads are as they were: its value, or the default that the file's value replaced.
        EXPECT_EQ(value(*here, path), isDefault ? "49" : "7") << utf8(path);
        here->detachSource(kFirst);
      }
    }
  }
}

TEST_F(ProfileSourcesTest, OnlyTheSourcesOwnValuesAreWritten) {
  {
    // The file is attached under the null ID as well, and that is why a default set under that ID
    // is written. The default under kFirst is not, nor is a value under kSecond, which has no
    // source here, nor a folder without values.
    const auto profile = attached({kFirst, kProfileSrcNull}, source("p.prf"));
    profile->load();
    profile->setDefault(u"shared default", kProfileSrcNull, Value(1));
    profile->setDefault(u"own default", kFirst, Value(2));
    profile->setValue(u"stranger", kSecond, Value(3));
    profile->createFolder(u"empty", kFirst);
    profile->setValue(u"mine", kFirst, Value(4));
  }
  // The profile above was saved by its release at the end of the scope, without a call of save().
  const auto again = open();
  EXPECT_EQ(value(*again, u"shared default"), "1");
  EXPECT_EQ(value(*again, u"own default"), "<none>");
  EXPECT_EQ(value(*again, u"stranger"), "<none>");
  EXPECT_EQ(value(*again, u"mine"), "4");
  EXPECT_FALSE(again->getFolder(u"empty"));
}

TEST_F(ProfileSourcesTest, ASourceAttachedAfterValuesWereSetIsGivenThem) {
  const auto profile = create_instance<IProfile>(kProfileBaseClsid);
  profile->setValue(u"top", kFirst, Value(1));
  profile->setValue(u"f/inner", kFirst, Value(2));
  profile->setDefault(u"shared default", kProfileSrcNull, Value(3));
  // Saved with no source, nothing is written and nothing becomes clean.
  profile->save();
  const auto file = source("p.prf");
  profile->init(file.get(), kFirst);
  // The shared default is set under the null ID, so it is written only if the file is attached
  // under that ID too.
  profile->init(file.get(), kProfileSrcNull);
  profile->save();
  const auto after = open();
  EXPECT_EQ(value(*after, u"top"), "1");
  EXPECT_EQ(value(*after, u"f/inner"), "2");
  EXPECT_EQ(value(*after, u"shared default"), "3");
}

TEST_F(ProfileSourcesTest, ASourceIsReadOncePerLoad) {
  {
    const auto writer = open();
    writer->setValue(u"v", kFirst, Value(1));
  }
  const auto profile = attached({kFirst, kSecond}, source("p.prf"));
  profile->load();
  {
    const auto writer = open();
    writer->setValue(u"v", kFirst, Value(2));
  }
  // The source was read by the first load, so this one doesn't go back to the file, and v stays 1
  // although the file now says 2.
  profile->load();
  EXPECT_EQ(value(*profile, u"v"), "1");
  profile->detachSource(kFirst);
  // Only after unload() does a load read the file again. The source is still attached under
  // kSecond, so detaching kFirst doesn't keep it from being read.
  profile->unload();
  profile->load();
  EXPECT_EQ(value(*profile, u"v"), "2");

  // Detaching the last ID leaves what was read.
  profile->detachSource(kSecond);
  EXPECT_EQ(value(*profile, u"v"), "2");
}

TEST_F(ProfileSourcesTest, ARelocatedSourceJoinsTheFoldersThatAreThere) {
  {
    const auto own = open();
    own->setValue(u"f/x", kFirst, Value(1));
    const auto other = open_specific_profile(folder.url("dir/XXXX.prf"), kSecond);
    other->setValue(u"f/y", kSecond, Value(2));
  }
  const auto profile = attached({kFirst}, source("p.prf"));
  const auto moving = source("dir/XXXX.prf");
  const WString path = WString(folder.url("dir/XXXX.prf").fullPathName());
  // Marks the four characters XXXX by start and length. The path ends in "XXXX.prf", eight
  // characters, so they start at its length minus 8: in a path of 20 characters, at 12.
  query<IProfileSrcPath>(moving)->setPlaceholders({{static_cast<uint32_t>(path.length() - 8), 4}});
  profile->init(moving.get(), kSecond);
  profile->load();

  profile->relocateSources(u"unknown", Value(u"abcd"));
  profile->relocateSources(u"key", Value(u"abcd"));
  // Ties the key to kSecond, the ID under which the moving source is attached.
  profile->registerSourceKey(u"key", kSecond);
  profile->relocateSources(u"KEY", Value(u"abcd"));
  EXPECT_EQ(profile->getFolderCount(), 1u);

  profile->relocateSources(u"key", Value(u"abcd"));
  // Both files have a folder f. The count stays one because the second file's value joins the f
  // that is there instead of making another, and x from the first file is kept beside y.
  EXPECT_EQ(profile->getFolderCount(), 1u);
  EXPECT_EQ(value(*profile, u"f/x"), "1");
  EXPECT_EQ(value(*profile, u"f/y"), "2");
}

}  // namespace
}  // namespace vorn::test
