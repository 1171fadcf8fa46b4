/*
 * Exercises a tree of named values and folders through IProfile and the IProfileFolder views it
 * hands out: walking paths, converting on read, defaults, updates, deletion, stale views and
 * copying of objects. All tests but the last work on the fixture's own profile; the last one
 * shares the process's profile service between threads. Many checks rest on a read that finds
 * nothing leaving its output variable alone, so the variables start with a recognisable value.
 */
#include <thread>

#include <vorn/calendar/date.h>
#include <vorn/host/settings/profile.h>
#include <vorn/numeric/numeric.h>
#include <vorn/objects/fixed_collection.h>
#include <vorn/scom/instances.h>
#include <vorn/values/value.h>

#include "support/process_test.h"
#include "support/script.h"

namespace vorn::test {
namespace {

// Passed wherever a write asks for a source; no test here reads it back.
constexpr GUID kSource = "6a0e0bb4-8a41-4b8e-9f0a-5d2f1b6a3c01"_guid;

std::string shown(const WString& text) { return utf8(text); }
std::string shown(const Value& value) { return utf8(to_string(value)); }

class ProfileTreeTest : public ProcessTest {
 protected:
  // GoogleTest constructs the fixture anew for each test, so each test makes its own instance and
  // can count values and folders from zero.
  InterfacePtr<IProfile> profile = create_instance<IProfile>(kProfileBaseClsid);

  std::string text(IProfileFolder& folder, const char16_t* path) {
    WString out(u"<none>");
    folder.readValue(path, out);
    return shown(out);
  }
};

TEST_F(ProfileTreeTest, PathsWalkFoldersInAnyLetterCase) {
  profile->setValue(u"Dir/Conf", kSource, Value(u"x"));
  EXPECT_EQ(text(*profile, u"dir/CONF"), "x");
  const auto dir = profile->getFolder(u"DIR");
  ASSERT_TRUE(dir);
  EXPECT_EQ(shown(dir->getName()), "Dir");
  EXPECT_EQ(text(*dir, u"conf"), "x");

  // A trailing '/' is ignored; an empty name between two is a folder of its own.
  profile->setValue(u"a/", kSource, Value(1));
  // The path is "a", then a folder with an empty name, then "b". That is why "a/b" finds nothing
  // below, while the value "a" and the folder "a" live side by side under one name.
  profile->setValue(u"a//b", kSource, Value(2));
  EXPECT_EQ(text(*profile, u"a"), "1");
  EXPECT_EQ(text(*profile, u"a/b"), "<none>");
  EXPECT_EQ(text(*profile, u"a//b"), "2");
  EXPECT_EQ(text(*profile, u""), "<none>");
  // The empty path answers the folder itself, here the root. Its two folders are "Dir" and "a";
  // the value "a" doesn't count.
  EXPECT_EQ(profile->getFolder(u"")->getFolderCount(), 2u);
}

TEST_F(ProfileTreeTest, ReadingConvertsEachValueToTheAskedForForm) {
  profile->setValue(u"big", kSource, Value(Numeric::parse("4294967297.7")));
  profile->setValue(u"neg", kSource, Value(Numeric::parse("-1.9")));
  profile->setValue(u"word", kSource, Value(u"word"));
  profile->setValue(u"flag", kSource, Value(true));

  int32_t number = 99;
  EXPECT_TRUE(profile->readValue(u"big", number));
  // The fraction is dropped and the low 32 bits are kept: 4294967297 is 2^32 + 1, which leaves 1.
  EXPECT_EQ(number, 1);
  EXPECT_TRUE(profile->readValue(u"neg", number));
  // Truncation goes towards zero, so -1.9 gives -1 and not -2.
  EXPECT_EQ(number, -1);
  uint16_t small = 7;
  EXPECT_TRUE(profile->readValue(u"neg", small));
  // The same -1 cut to 16 unsigned bits is 65535.
  EXPECT_EQ(small, 0xFFFF);
  EXPECT_FALSE(profile->readValue(u"word", number));
  // A failed conversion by name leaves the -1 of the earlier read in place; the read by index
  // further down overwrites it with 0 instead.
  EXPECT_EQ(number, -1);
  bool flag = false;
  EXPECT_TRUE(profile->readValue(u"flag", flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(profile->readValue(u"missing", flag));
  EXPECT_EQ(text(*profile, u"flag"), "Yes");

  // By index: the integer forms give 0 for what is no number, the rest answer true.
  ASSERT_EQ(profile->getValueCount(), 4u);
  // Indexes follow the order in which the names were first set: big 0, neg 1, word 2, flag 3.
  profile->readValueAt(2, number);
  EXPECT_EQ(number, 0);
  Date date;
  EXPECT_TRUE(profile->readValueAt(2, date));
  WString name;
  EXPECT_TRUE(profile->getValueNameAt(3, name));
  EXPECT_EQ(shown(name), "flag");
}

TEST_F(ProfileTreeTest, AnIndexPastTheEndAnswersNothing) {
  profile->setValue(u"v", kSource, Value(5));
  // With one value and one folder, index 1 is the first past the end for both kinds.
  profile->createFolder(u"f", kSource);
  int32_t number = 42;
  profile->readValueAt(1, number);
  EXPECT_EQ(number, 42);
  WString name(u"kept");
  Value value(u"kept");
  EXPECT_FALSE(profile->getValueNameAt(1, name));
  EXPECT_FALSE(profile->readValueAt(1, value));
  EXPECT_FALSE(profile->setValueAt(1, Value(1)));
  EXPECT_FALSE(profile->deleteValueAt(7));
  EXPECT_FALSE(profile->getFolderAt(1));
  EXPECT_FALSE(profile->deleteFolderAt(1));
  EXPECT_EQ(shown(name), "kept");
  EXPECT_EQ(profile->getValueCount(), 1u);
  EXPECT_EQ(profile->getFolderCount(), 1u);
}

TEST_F(ProfileTreeTest, DefaultsGoOnlyWhereNothingWasSet) {
  profile->setDefault(u"d", kSource, Value(1));
  profile->setDefault(u"d", kSource, Value(2));
  EXPECT_EQ(text(*profile, u"d"), "2");
  // A set value replaces a default, but the default of 4 that follows doesn't replace the set 3.
  profile->setValue(u"d", kSource, Value(3));
  profile->setDefault(u"d", kSource, Value(4));
  EXPECT_EQ(text(*profile, u"d"), "3");

  // A name deleted earlier comes back as a change, and an Undefined one, which no later default replaces.
  for (const char16_t* path : {u"d", u"f/d"}) {
    profile->setValue(path, kSource, Value(3));
    profile->deleteValue(path);
    profile->setDefault(path, kSource, Value(5));
    profile->setDefault(path, kSource, Value(6));
    // Starts as a number, so that Undefined can only have come from the read.
    Value out(7);
    EXPECT_TRUE(profile->readValue(path, out)) << utf8(path);
    EXPECT_EQ(out.getIValue()->getIType()->getTypeCode(), TypeCode::Undefined) << utf8(path);
  }
}

TEST_F(ProfileTreeTest, UpdateChangesOnlyWhatExists) {
  EXPECT_FALSE(profile->updateValue(u"a/b", Value(1)));
  // A failed update leaves no trace: it doesn't create the folders on its path either.
  EXPECT_FALSE(profile->getFolder(u"a"));
  profile->setValue(u"a/b", kSource, Value(1));
  EXPECT_TRUE(profile->updateValue(u"A/B", Value(2)));
  EXPECT_EQ(text(*profile, u"a/b"), "2");
}

TEST_F(ProfileTreeTest, DeletingKeepsTheOrderOfTheRest) {
  for (const char16_t* name : {u"one", u"two", u"three"}) profile->setValue(name, kSource, Value(name));
  profile->deleteValue(u"ONE");
  WString first;
  profile->getValueNameAt(0, first);
  EXPECT_EQ(shown(first), "two");
  // After "one" is gone, "two" is at 0 and "three" has moved to 1, so this removes "three".
  EXPECT_TRUE(profile->deleteValueAt(1));
  EXPECT_EQ(profile->getValueCount(), 1u);
}

TEST_F(ProfileTreeTest, AViewOfADeletedFolderIsDead) {
  profile->setValue(u"a/b/c", kSource, Value(1));
  const auto a = profile->getFolder(u"a");
  const auto b = profile->getFolder(u"a/b");
  // The empty path names the folder itself, which can't be deleted this way; "a" is still there
  // afterwards.
  profile->deleteFolder(u"");
  EXPECT_TRUE(profile->getFolder(u"a"));
  profile->deleteFolder(u"a");
  EXPECT_FALSE(profile->getFolder(u"a"));
  // Deleting "a" kills the view of "a/b" as well, though only its parent was named.
  for (IProfileFolder* view : {a.get(), b.get()}) {
    EXPECT_EQ(shown(view->getName()), "");
    EXPECT_EQ(view->getValueCount(), 0u);
    EXPECT_EQ(view->getFolderCount(), 0u);
    // A live folder answers itself for the empty path, so null here marks a dead view.
    EXPECT_FALSE(view->getFolder(u""));
    EXPECT_EQ(text(*view, u"c"), "<none>");
    // Writes through a dead view are dropped silently; the root's folder count at the end shows
    // that they don't bring "a" back.
    view->setValue(u"x", kSource, Value(1));
    view->createFolder(u"y", kSource);
    EXPECT_EQ(view->getValueCount(), 0u);
  }
  EXPECT_EQ(profile->getFolderCount(), 0u);
}

TEST_F(ProfileTreeTest, AViewOutlivesItsProfile) {
  profile->setValue(u"a/v", kSource, Value(1));
  const auto a = profile->getFolder(u"a");
  // The view doesn't keep the tree alive: once the profile is released, it behaves like a view of
  // a deleted folder.
  profile = nullptr;
  EXPECT_EQ(a->getValueCount(), 0u);
  a->setValue(u"v", kSource, Value(2));
  EXPECT_FALSE(a->getFolder(u""));
}

TEST_F(ProfileTreeTest, ObjectsAreCopiedInAndOutOrNotKept) {
  const Value array = construct(u"Array");
  call_method(array, u"Add", {1});
  const Value fixed = construct(u"FixedArray", {array});
  profile->setValue(u"fixed", kSource, fixed);
  profile->setValue(u"array", kSource, array);

  Value first;
  Value second;
  ASSERT_TRUE(profile->readValue(u"fixed", first));
  ASSERT_TRUE(profile->readValueAt(0, second));
  EXPECT_EQ(shown(call_method(first, u"Count")), "1");
  // Neither the stored object nor an earlier result is handed out: each of the two reads gives an
  // object of its own.
  EXPECT_NE(first.getIValue(), fixed.getIValue());
  EXPECT_NE(first.getIValue(), second.getIValue());

  // Objects without a copy of their own go through their stored form, both ways.
  Value copied;
  ASSERT_TRUE(profile->readValue(u"array", copied));
  // Changing the original after the read must not show in the copy, which still counts one
  // element.
  call_method(array, u"Add", {2});
  EXPECT_EQ(shown(call_method(copied, u"Count")), "1");
  const Value description = construct(u"UnsafeOperationProtectionDescription");
  set_property(description, u"UnsafeOperationWarnings", false);
  profile->setValue(u"description", kSource, description);
  // Here the original changes between the write and the read, so the false read back shows that
  // the copy was made when the value was stored.
  set_property(description, u"UnsafeOperationWarnings", true);
  ASSERT_TRUE(profile->readValue(u"description", copied));
  EXPECT_EQ(get_property(copied, u"UnsafeOperationWarnings").equals(false), true);

  // An object that can't be copied is stored as Undefined.
  profile->setValue(u"chars", kSource, Value(create_instance<IValue>(kCharsClsid).get()));
  Value kept(u"kept");
  EXPECT_TRUE(profile->readValue(u"chars", kept));
  EXPECT_EQ(kept.type().getTypeCode(), TypeCode::Undefined);
  // The Undefined entry counts too, beside fixed, array and description.
  EXPECT_EQ(profile->getValueCount(), 4u);
}

TEST_F(ProfileTreeTest, TheProcessProfileServesSeveralThreads) {
  IProfile* settings = current_service<IProfile>();
  ASSERT_TRUE(settings);
  const auto work = [&](const char16_t* folder) {
    for (int round = 0; round < 2000; ++round) {
      settings->setValue(WString(folder) + u"/v", kSource, Value(round));
      // The third thread may delete the folder at any moment, so the view can be null here or die
      // before the next calls. The values read are therefore not checked.
      if (const auto view = settings->getFolder(folder)) {
        int32_t value = 0;
        view->readValue(u"v", value);
        view->setValue(u"w", kSource, Value(round));
      }
    }
  };
  std::thread first(work, u"one");
  std::thread second(work, u"two");
  std::thread third([&] {
    for (int round = 0; round < 2000; ++round) {
      // Odd rounds delete and recreate "one", even rounds "two", so both writers keep losing their
      // folder.
      settings->deleteFolder(round % 2 ? u"one" : u"two");
      settings->createFolder(round % 2 ? u"one" : u"two", kSource);
    }
  });
  first.join();
  second.join();
  third.join();
  for (const char16_t* folder : {u"one", u"two"}) {
    if (const auto view = settings->getFolder(folder)) {
      // Only "v" and "w" are ever written, so more than two would mean a duplicated name; fewer is
      // fine after a late deletion.
      EXPECT_LE(view->getValueCount(), 2u);
    }
  }
}

}  // namespace
}  // namespace vorn::test
