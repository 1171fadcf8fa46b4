/*
 * Tests storage elements as URLs that the file-system service opens, finds, moves and removes.
 * SetUp() registers a scheme, mount() turns a host file into a root URL, and at() appends an
 * element's name to it; the helpers then go through the service, not through a storage handle.
 * Several tests edit the host's raw bytes between closing a handle and mounting, and exempt that
 * file from the reader's check in TearDown(). Others bring in a second process, threads or memory
 * files.
 */
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <tsu/utf8.h>
#include <vorn/base/io/file_stat.h>
#include <vorn/errors/file_exception.h>
#include <vorn/scom/instances.h>
#include <vorn/storage/storage_exception.h>
#include <vorn/storage/storage_scheme.h>
#include <vorn/streams/memory_file.h>
#include <vorn/threads/current.h>

#include "storage_fixture.h"
#include "support/child_process.h"
#include "support/clocks.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;

// The static put() and get() here take URLs and hide those of StorageTest, so a test that works on
// a storage handle has to write StorageTest::put.
class Scheme : public StorageTest {
 protected:
  void SetUp() override {
    scheme_ = create_instance<IStorageScheme>(kStorage64SchemeClsid);
    files().registerScheme(scheme_);
  }

  static IFileSystem& files() { return *current_file_system_service(); }

  // Writes the host only if it is missing, so a file that a test has prepared or damaged is
  // mounted as it stands. Each call adds a mount of its own, even for the same host.
  URL mount(std::string_view name, uint32_t mode = kOpenReadWrite | kOpenKeep | kShareReadWrite) {
    path(name);
    if (!folder_.has(name)) folder_.write(name, "");
    return scheme_->mountURL(folder_.url(name).content(), mode, 512);
  }

  static URL at(const URL& root, const char16_t* name) { return URL(root.content() + name); }
  /// The text after the root, which may hold reserved symbols.
  static WString name_of(const URL& url) {
    const std::u16string_view text = url.content();
    return WString(text.substr(text.find_last_of(u'/') + 1));
  }

  static void put(const URL& url, std::string_view bytes) {
    const auto file = files().openURL(url, kOpenWrite | kOpenTruncate);
    write_bytes(file.get(), bytes);
    file->flush();
  }
  static std::string get(const URL& url) { return read_rest(files().openURL(url, kOpenRead | kShareRead).get()); }

  // A search already stands on its first match, so the name is taken before next(). If nothing
  // matches, the search is null and the result empty.
  static std::vector<WString> found(const URL& url, const char16_t* mask = u"*") {
    std::vector<WString> names;
    for (auto search = files().findFile(url, mask); search;) {
      names.push_back(name_of(search->url()));
      if (!search->next()) break;
    }
    return names;
  }

  InterfacePtr<IStorageScheme> scheme_;
};

/// The example of the scheme's header, word for word.
void store_hello(const URL& host) {
  IFileSystem* const files = current_file_system_service();
  const auto scheme = create_instance<IStorageScheme>(kStorage64SchemeClsid);
  files->registerScheme(scheme);
  const URL root = scheme->mountURL(host.content(), kOpenReadWrite | kOpenKeep, 512);
  const auto element = files->openURL(URL(root.content() + u"a"), kOpenWrite);
  element->write("hello", 5);
  element->flush();
  // The element is still held here and is released only at the end of the function, after the
  // unmount.
  scheme->unmount(root);
}

using SchemeExample = StorageTest;

// Uses the plain fixture because store_hello() registers a scheme of its own. Reading back through
// a storage handle shows that the bytes reached the host file and not just the scheme.
TEST_F(SchemeExample, StoresAsTheHeaderSays) {
  folder_.write("s", "");
  path("s");
  store_hello(folder_.url("s"));
  const auto storage = handle();
  storage->open(host("s").get(), 0);
  EXPECT_EQ(StorageTest::get(storage.get(), u"a"), "hello");
}

TEST_F(Scheme, RefusesAWriteOnAnElementOpenForReadingAtOnce) {
  const URL root = mount("s");
  put(at(root, u"e"), "old");
  {
    // The reader is released at the end of this block, before the element is opened again to show
    // that its old content survived.
    const auto reader = files().openURL(at(root, u"e"), kOpenRead);
    EXPECT_EQ(reason_raised<FileException>([&] { write_bytes(reader.get(), "new!"); }), FileError::Access);
  }
  EXPECT_EQ(get(at(root, u"e")), "old");
}

// Three mounts of one host share a root: two by mount() and one by a URL with a query. Two
// unmounts therefore leave the element readable, and the third ends the root.
TEST_F(Scheme, MountsAHostOnceAndServesItsElements) {
  const URL root = mount("s");
  EXPECT_EQ(root.content(), u"oxstg64://c:/1/");
  EXPECT_EQ(fileSize("s"), 20u);
  put(at(root, u"name.txt"), "hello");
  // Names are matched without regard to case.
  EXPECT_EQ(get(at(root, u"NAME.txt")), "hello");
  EXPECT_EQ(mount("s").content(), root.content());
  EXPECT_EQ(scheme_->mountURL(folder_.url("s").content() + u"?NoSortedCheck", kOpenReadWrite | kShareReadWrite, 512)
                .content(),
            root.content());
  EXPECT_TRUE(scheme_->hostURL(root).equal(folder_.url("s")));
  scheme_->unmount(root);
  scheme_->unmount(root);
  EXPECT_EQ(get(at(root, u"name.txt")), "hello");
  scheme_->unmount(root);
  // After the last unmount the root has no host, and opening an element under it fails as a bad
  // path.
  EXPECT_TRUE(scheme_->hostURL(root).empty());
  EXPECT_EQ(reason_raised<FileException>([&] { get(at(root, u"name.txt")); }), FileError::BadPath);
}

TEST_F(Scheme, ParsesElementURLs) {
  const URL url(u"oxstg64://c:/1/name.txt");
  EXPECT_EQ(url.fileName(), u"name.txt");
  EXPECT_EQ(url.ext(), u"txt");
  EXPECT_FALSE(url.broken());
  EXPECT_EQ(tsu::to_utf8(URL(u"oxstg64://c:/1/").normalize().content()), "oxstg64://c:/1/");
  EXPECT_EQ(tsu::to_utf8(URL(u"oxstg64://c:/1/a#b").normalize().content()), "oxstg64://c:/1/a#b");
  const URL odd(u"oxstg64://c:/1x/name");
  EXPECT_TRUE(odd.broken());
  // With a root 1 in place, "c:/1x/" must still not be taken for it. A search answers null for
  // such a URL, while an open raises.
  mount("s");
  EXPECT_FALSE(files().findFile(odd));
  EXPECT_EQ(reason_raised<FileException>([&] { files().openURL(odd, kOpenRead); }), FileError::BadPath);
}

// Mounting an empty host has to write the storage's beginning into it, which a mode without
// writing can't do. The file stays empty, so the reader must not be run on it.
TEST_F(Scheme, RefusesAnEmptyHostThatItMayNotWrite) {
  folder_.write("empty", "");
  unchecked("empty");
  EXPECT_EQ(reason_raised<StorageException>([&] { mount("empty", kOpenRead | kShareReadWrite); }),
            StorageError::BadFormat);
}

TEST_F(Scheme, FindsAndEnumeratesThroughTheService) {
  const URL root = mount("s");
  for (const char16_t* name : {u"b", u"a#b", u"c", u"ab"}) put(at(root, name), "x");
  // Sorted order, not the order of the puts; '#' comes before 'b', so "a#b" precedes "ab".
  EXPECT_THAT(found(root), ElementsAre(u"a#b", u"ab", u"b", u"c"));
  EXPECT_THAT(found(root, u"a*"), ElementsAre(u"a#b", u"ab"));
  const auto one = files().findFile(at(root, u"B"));
  ASSERT_TRUE(one);
  // The result carries the URL as it was asked for, with "B", although the element was stored as
  // "b".
  EXPECT_EQ(one->url().content(), at(root, u"B").content());
  EXPECT_EQ(one->size(), 1u);
  EXPECT_FALSE(one->next());

  // A removed element doesn't stop the search.
  const auto search = files().findFile(root, u"*");
  ASSERT_TRUE(search->next());
  EXPECT_EQ(name_of(search->url()), u"ab");
  // Removes the very element that the search stands on; next() must go on to "b" without skipping
  // it.
  files().remove(at(root, u"ab"));
  ASSERT_TRUE(search->next());
  EXPECT_EQ(name_of(search->url()), u"b");
  EXPECT_EQ(search->size(), 1u);
  EXPECT_TRUE(search->next());
  EXPECT_FALSE(search->next());
  // A next() that returns false leaves the search on the last match.
  EXPECT_EQ(name_of(search->url()), u"c");
}

/// The name is all of the text after the root, a query included, as an open takes it.
TEST_F(Scheme, NamesTheSameElementInEveryOperationOnAURL) {
  const URL root = mount("s");
  put(at(root, u"a"), "one");
  put(at(root, u"a?x"), "other");
  const auto other = files().findFile(at(root, u"a?x"));
  ASSERT_TRUE(other);
  // The size tells the two elements apart: "other" has 5 bytes, while "one" under the plain name
  // "a" has 3.
  EXPECT_EQ(other->size(), 5u);
  files().move(at(root, u"a?x"), at(root, u"c?d"));
  EXPECT_EQ(get(at(root, u"c?d")), "other");
  files().remove(at(root, u"c?d"));
  EXPECT_THAT(found(root), ElementsAre(u"a"));
  EXPECT_EQ(get(at(root, u"a")), "one");
}

TEST_F(Scheme, ReportsAMalformedDataChainAsAFailureOfItsFile) {
  StorageTest::put(fresh("s").get(), u"a", "hello");
  // The data block of "a" names itself as its successor.
  std::string file = folder_.read("s");
  // The sum without its last two terms is 65692, or 0x1009C, where the data block begins and the
  // value written here. The field lies 2 + 2 * 17 = 36 bytes further on. Sixteen digits replace
  // sixteen, so nothing else moves.
  file.replace(20 + 55 + 65536 + 55 + 26 + 2 + 2 * 17, 16, "000000000001009C");
  folder_.write("s", file);
  unchecked("s");
  const auto found = files().findFile(at(mount("s"), u"a"));
  ASSERT_TRUE(found);
  // The search itself succeeds; the damage shows only when the size is asked for, and then as a
  // FileException, not a StorageException.
  EXPECT_EQ(reason_raised<FileException>([&] { found->size(); }), FileError::Failure);
}

TEST_F(Scheme, LeavesBothNamesWhenTheElementToReplaceIsMalformed) {
  {
    // The block closes the handle before the raw file is read and rewritten.
    const auto storage = fresh("s");
    StorageTest::put(storage.get(), u"a", "hello");
    StorageTest::put(storage.get(), u"b", "world");
  }
  std::string file = folder_.read("s");
  file.replace(20 + 55 + 65536 + 55 + 26 + 2 + 2 * 17, 16, "000000000001009C");
  folder_.write("s", file);
  unchecked("s");
  const URL root = mount("s");
  // Replacing "a" has to deal with its damaged chain. The move must fail before it changes either
  // name, so both remain listed and "b" keeps its content.
  EXPECT_EQ(reason_raised<StorageException>([&] { files().move(at(root, u"b"), at(root, u"a")); }),
            StorageError::BadFormat);
  EXPECT_THAT(found(root), ElementsAre(u"a", u"b"));
  EXPECT_EQ(get(at(root, u"b")), "world");
}

TEST_F(Scheme, GoesOnBehindEveryEqualNameWhenTheCurrentEntryMoved) {
  {
    const auto storage = fresh("s");
    for (const char16_t* name : {u"a", u"bee", u"bef", u"c"}) StorageTest::put(storage.get(), name, "x");
  }
  // A second "bee", as a file of another writer may hold.
  std::string file = folder_.read("s");
  // The length is given because the UTF-16 text holds zero bytes, at the first of which a plain
  // literal would end. Both names take 6 bytes, so no offset shifts.
  const std::string bef("b\0e\0f\0", 6);
  ASSERT_NE(file.find(bef), std::string::npos);
  file.replace(file.find(bef), bef.size(), std::string("b\0e\0e\0", 6));
  folder_.write("s", file);
  unchecked("s");

  const URL root = mount("s");
  const auto search = files().findFile(root, u"*");
  ASSERT_TRUE(search);
  ASSERT_TRUE(search->next());
  // The entries are now a, bee, bee, c, and this step reaches the second "bee".
  ASSERT_TRUE(search->next());
  EXPECT_EQ(name_of(search->url()), u"bee");
  // "a2" sorts in front of the current entry and shifts it. The search must find its place again
  // by name and go behind both equal names: landing after the first would give "bee" once more
  // instead of "c".
  put(at(root, u"a2"), "x");
  ASSERT_TRUE(search->next());
  EXPECT_EQ(name_of(search->url()), u"c");
  EXPECT_FALSE(search->next());
}

TEST_F(Scheme, SetsTimesAndAttributesOfAnElementThatStillExists) {
  const URL root = mount("s");
  put(at(root, u"e"), "x");
  const auto search = files().findFile(at(root, u"e"));
  EXPECT_TRUE(search->setModificationTime(Date(2001, 0, 1)));
  EXPECT_EQ(search->modificationTime(), Date(2001, 0, 1));
  EXPECT_TRUE(search->setAttributes(kAttributeReadOnly));
  // The attribute bars opening to write, while the read below still works. The wording of the
  // detail is part of what is tested.
  const auto refusal = caught<FileException>([&] { files().openURL(at(root, u"e"), kOpenWrite); });
  EXPECT_EQ(refusal.reason(), FileError::Access);
  EXPECT_EQ(refusal.detail(), u"The element is read-only, and the open mode kOpenWrite (0x10) writes");
  EXPECT_EQ(get(at(root, u"e")), "x");
  EXPECT_TRUE(search->setAttributes(0));
  files().remove(at(root, u"e"));
  // The search outlives its element. Setting attributes then returns false and doesn't raise.
  EXPECT_FALSE(search->setAttributes(1));
}

TEST_F(Scheme, MeasuresAnElementUnderTheHeaderLock) {
  const URL root = mount("s");
  put(at(root, u"e"), "data");
  const auto search = files().findFile(at(root, u"e"));
  const auto holder = query<ILockableFile>(host("s"));
  // A second handle holds byte 0 of the host, so size() can't get its lock and gives up with
  // FileError::Lock. Once the byte is free, the same search answers.
  holder->lock(0, 1);
  {
    // Static, so the clock outlives the override that refers to it. The override itself ends with
    // this block.
    static HandClock clock;
    clock.skippedWait = 20000;
    const platform::ClockOverride shortWaits(clock);
    EXPECT_EQ(reason_raised<FileException>([&] { search->size(); }), FileError::Lock);
  }
  holder->unlock(0, 1);
  EXPECT_EQ(search->size(), 4u);
}

TEST_F(Scheme, MovesAndCopiesWithinAndBetweenStorages) {
  const URL one = mount("one");
  const URL two = mount("two");
  put(at(one, u"x"), "ex");
  put(at(one, u"y"), "why");
  // Set before the moves, to show further down that the creation time travels with the element
  // into the other storage.
  files().findFile(at(one, u"x"))->setCreationTime(Date(2000, 5, 6));

  files().move(at(one, u"x"), at(one, u"y"));
  EXPECT_THAT(found(one), ElementsAre(u"y"));
  EXPECT_EQ(get(at(one, u"y")), "ex");
  // Source and target are the same element here, as names ignore case. The move must change the
  // spelling and not remove the element as its own target.
  files().move(at(one, u"y"), at(one, u"Y"));
  EXPECT_THAT(found(one), ElementsAre(u"Y"));

  files().move(at(one, u"y"), at(two, u"z"));
  EXPECT_THAT(found(one), ElementsAre());
  EXPECT_EQ(get(at(two, u"z")), "ex");
  EXPECT_EQ(files().findFile(at(two, u"z"))->creationTime(), Date(2000, 5, 6));

  // Written straight to the folder and not named through path(), since this is no storage for the
  // reader to walk.
  folder_.write("plain", "disk bytes");
  files().copy(folder_.url("plain"), at(two, u"plain"));
  EXPECT_EQ(get(at(two, u"plain")), "disk bytes");
  EXPECT_EQ(reason_raised<StorageException>([&] { files().move(at(two, u"gone"), at(two, u"q")); }),
            StorageError::FileNotFound);
}

TEST_F(Scheme, SharesAHostWithAnotherProcess) {
  constexpr uint32_t kShared = kOpenReadWrite | kShareReadWrite;
  folder_.write("s", "");
  path("s");
  // The child is started before this process mounts, and mounts the host itself at each request.
  // Its answers are the reasons of the failures, passed as integers; a request that raised nothing
  // would have no reason to return.
  ChildProcess other([&](int64_t request) -> int64_t {
    const URL root = scheme_->mountURL(folder_.url("s").content(), kShared, 512);
    const URL element(root.content() + u"a");
    if (request == 0) return static_cast<int64_t>(*reason_raised<FileException>([&] { get(element); }));
    return static_cast<int64_t>(*reason_raised<FileException>([&] { files().remove(element); }));
  });
  const URL root = scheme_->mountURL(folder_.url("s").content(), kShared, 512);
  put(at(root, u"a"), "held");
  // Opened without a share flag and kept until both requests are answered. Reading from the other
  // process then fails as a sharing violation, removing as denied access.
  const auto held = files().openURL(at(root, u"a"), kOpenReadWrite);
  EXPECT_EQ(other.ask(0), static_cast<int64_t>(FileError::Sharing));
  EXPECT_EQ(other.ask(1), static_cast<int64_t>(FileError::Access));
}

TEST_F(Scheme, KeepsTheMountsOfTwoFilesApart) {
  const auto first = create_memory_file();
  const auto second = create_memory_file();
  const URL a = scheme_->mountFile(first.get(), 512, false);
  const URL b = scheme_->mountFile(second.get(), 512, true);
  EXPECT_NE(a.content(), b.content());
  // Mounting the same file again gives the same root and counts as a second mount, hence the two
  // unmounts below. The equally named element in the other file must be untouched by them.
  EXPECT_EQ(scheme_->mountFile(first.get(), 512, false).content(), a.content());
  put(at(a, u"e"), "first");
  put(at(b, u"e"), "second");
  scheme_->unmount(a);
  scheme_->unmount(a);
  EXPECT_EQ(get(at(b, u"e")), "second");
}

TEST_F(Scheme, MountsAndUnmountsFromSeveralThreads) {
  // This mount is kept throughout, so the threads' 80 mounts and unmounts don't bring the count to
  // zero. The root thus keeps its number, on which the URL written out at the end relies.
  mount("s");
  const WString host = folder_.url("s").content();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has to be attached to the test's process before it uses the service.
      const ThreadAttach attached(nullptr, &process_.process());
      for (int i = 0; i < 20; ++i) {
        const URL root = scheme_->mountURL(host, kOpenReadWrite | kShareReadWrite, 512);
        // One name per thread, 'a' to 'd', so the threads compete for the mount and the directory
        // but not for an element.
        const WString name(1, static_cast<char16_t>(u'a' + t));
        put(at(root, name.c_str()), "x");
        scheme_->unmount(root);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(found(URL(u"oxstg64://c:/1/")), ElementsAre(u"a", u"b", u"c", u"d"));
}

}  // namespace
}  // namespace vorn::test
