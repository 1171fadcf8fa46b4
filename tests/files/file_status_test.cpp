/*
 * Checks what a search of the file system reports about names, sizes, modes and times, and what
 * can be changed through the result. A found entry doubles as a cursor: next() moves the same
 * object on, and once it has returned false the entry describes nothing. Tests therefore search
 * again when they want fresh values from disk, and keep the old entry when they want to see how it
 * behaves after its file is gone. The last test covers the conversion between dates and
 * 100-nanosecond counts.
 */
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <tsu/utf8.h>
#include <vorn/base/io/file_stat.h>
#include <vorn/files/file_times.h>

#include "support/child_process.h"
#include "support/disk_test.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::UnorderedElementsAreArray;

class FileStatus : public test::DiskTest {
 protected:
  template <class Interface = IFileStat>
  InterfacePtr<Interface> find(std::string_view name, const char16_t* mask = nullptr) {
    return query<Interface>(file_system().findFile(scratch.url(name), mask).get());
  }

  std::vector<std::string> namesMatching(const char16_t* mask) {
    std::vector<std::string> names;
    // next() moves this same object, so the pointer is kept while it returns true and becomes null
    // to end the loop. A search that finds nothing gives null at once.
    for (auto entry = find({}, mask); entry; entry = entry->next() ? entry : nullptr) {
      const std::string path(tsu::to_utf8(entry->url().fullPathName()).view());
      // Cuts off the scratch folder and one separator, leaving the bare name.
      names.push_back(path.substr(scratch.path().native().size() + 1));
    }
    return names;
  }
};

TEST_F(FileStatus, WildcardsIgnoreCaseAndPlainNamesDoNot) {
  for (const char* name : {"a.txt", "B.TXT", "ab.txt.bak", "a", "Ж😀", "x;1#@[%41]"}) scratch.write(name, "");
  // A mask with wildcards ignores case, also for Cyrillic, while "b.txt" without any must match
  // exactly. "a.*" also takes "a", which has no dot. "*t*t*?" wants two t's with something after
  // the second, which only "ab.txt.bak" has. "?" stands for a whole emoji, although that is two
  // UTF-16 units.
  const std::pair<const char16_t*, std::vector<std::string>> cases[] = {
      {u"*", {".", "..", "a.txt", "B.TXT", "ab.txt.bak", "a", "Ж😀", "x;1#@[%41]"}},
      {u"*.txt", {"a.txt", "B.TXT"}},
      {u"a.*", {"a.txt", "a"}},
      {u"*t*t*?", {"ab.txt.bak"}},
      {u"ж?", {"Ж😀"}},
      {u"B.TXT", {"B.TXT"}},
      {u"b.txt", {}},
  };
  for (const auto& [mask, names] : cases) EXPECT_THAT(namesMatching(mask), UnorderedElementsAreArray(names));
}

TEST_F(FileStatus, AnOddNameNeverGivesTheURLOfAnotherFile) {
  // Decoys hold five bytes and odd files three, so the size tells which one was reached. Each
  // decoy sits where a careless conversion would lead: "d/a" if the space is trimmed, "x" if the
  // backslash separates folders, the U+FFFD name if the broken byte is replaced.
  for (const char* decoy : {"d/a", "d/axb", "d/a\uFFFDb", "x"}) scratch.write(decoy, "decoy");
  for (const char* odd : {"d/a?b", "d/a*b", "d/a|b", "d/a:b", "d/..\\x", "d/a ",
                          "d/a\xFF"
                          "b"}) {
    scratch.write(odd, "odd");
  }
  std::vector<URL> odd;
  for (auto entry = find("d", u"*"); entry; entry = entry->next() ? entry : nullptr) {
    if (entry->size() == 3) odd.push_back(entry->url());
  }
  EXPECT_EQ(odd.size(), 7u);
  for (const URL& url : odd) {
    const auto found = file_system().findFile(url);
    // Finding nothing is acceptable for a name that no URL can express; finding a decoy is not.
    EXPECT_TRUE(!found || found->size() == 3) << tsu::to_utf8(url.content()).view();
  }
}

TEST_F(FileStatus, DescribesNothingAfterTheLastEntry) {
  scratch.write("f", "12345");
  const auto status = find("f");
  EXPECT_EQ(status->size(), 5u);
  EXPECT_FALSE(status->next());
  // The entry is spent after the failed next(), so queries, another step and changes all raise.
  EXPECT_EQ(failureOf([&] { status->size(); }), FileError::Failure);
  EXPECT_THROW(status->next(), FileException);
  EXPECT_THROW(status->setModificationTime(Date(2001, 1, 1)), FileException);
  // The name comparison still works on a spent entry, and it ignores case.
  EXPECT_TRUE(query<IFileStatMatch>(status.get())->describes(scratch.url("F")));
  EXPECT_FALSE(query<IFileStatMatch>(status.get())->describes(scratch.url("g")));

  const auto root = file_system().findFile(URL(u"file", u"/"));
  EXPECT_FALSE(root->next());
  EXPECT_NE(root->attributes() & kAttributeFolder, 0u);
}

TEST_F(FileStatus, LinksAreDescribedByTheirTargetsIfTheyHaveOne) {
  fs::create_directory_symlink(".", scratch.path("live"));
  fs::create_symlink("nowhere", scratch.path("dead"));
  // In octal this is 040600, a folder that its owner may read and write. The dead link has no
  // target to ask and is reported as a regular file, 0100600.
  EXPECT_EQ(find<IFileStatPosix>("live")->mode(), 0x4180u);
  EXPECT_EQ(find<IFileStatPosix>("dead")->mode(), 0x8180u);
}

TEST_F(FileStatus, ReadOnlyIsThePermissionToWrite) {
  scratch.write("f", "");
  fs::permissions(scratch.path("f"), fs::perms{0764});
  // 0x8100 is 0100400, without the owner's write bit. Making the file read-only clears the write
  // bits of all and keeps the others, 0764 to 0544; lifting it gives write back to the owner only,
  // 0744.
  EXPECT_TRUE(find<IFileStatPosix>("f")->setMode(0x8100));
  EXPECT_EQ(fs::status(scratch.path("f")).permissions(), fs::perms{0544});
  const auto status = find("f");
  EXPECT_EQ(status->attributes(), kAttributeReadOnly);
  EXPECT_TRUE(status->setAttributes(0));
  EXPECT_EQ(fs::status(scratch.path("f")).permissions(), fs::perms{0744});

  fs::remove(scratch.path("f"));
  // A file that has vanished is reported by false, not by an exception.
  EXPECT_FALSE(status->setAttributes(kAttributeReadOnly));
  EXPECT_EQ(query<IFileStatPosix>(status.get())->mode(), 0x8100u);
}

TEST_F(FileStatus, TimesAreSetOneByOneInWholeSeconds) {
  scratch.write("f", "");
  const Date written(2001, 2, 3, 4, 5, 6);
  const Date read(1999, 12, 31);
  const auto status = find("f");
  // The 700 milliseconds are dropped, not rounded up, so the time read back equals the whole
  // second. Setting the access time next must leave this one as it is.
  EXPECT_TRUE(status->setModificationTime(written + DateSpan(700 * kTicksPerMillisecond)));
  EXPECT_TRUE(find<IFileStatPosix>("f")->setAccessTime(read));
  EXPECT_EQ(find("f")->modificationTime(), written);
  EXPECT_EQ(find<IFileStatPosix>("f")->accessTime(), read);
  EXPECT_FALSE(status->setCreationTime(written));

  fs::remove(scratch.path("f"));
  EXPECT_FALSE(status->setModificationTime(read));
  EXPECT_EQ(status->modificationTime(), written);
}

TEST(FileTimes, CountFrom1601) {
  constexpr uint64_t kUnixEpoch = 116'444'736'000'000'000;
  EXPECT_EQ(filetime_to_date(0), Date(1601, 1, 1));
  // One tick short of a second after 1970 still gives 1970 exactly, as the fraction is cut off.
  EXPECT_EQ(filetime_to_date(kUnixEpoch + 9'999'999), Date(1970, 1, 1));
  uint64_t time = 0;
  EXPECT_TRUE(date_to_filetime(Date(1970, 1, 1), time));
  EXPECT_EQ(time, kUnixEpoch);
  EXPECT_FALSE(date_to_filetime(Date(), time));

  // The time zone belongs to the whole process, so it is changed in a child to leave the other
  // tests alone. In TZ the sign counts westwards: "EAST-3" is three hours ahead of UTC, which
  // makes the epoch 03:00 local time.
  test::ChildProcess threeHoursEast([&](int64_t) {
    ::setenv("TZ", "EAST-3", 1);
    ::tzset();
    const Date local = filetime_to_local_date(kUnixEpoch);
    return local == Date(1970, 1, 1, 3) && local_date_to_filetime(local, time) && time == kUnixEpoch;
  });
  EXPECT_EQ(threeHoursEast.ask(), 1);
}

}  // namespace
}  // namespace vorn
