#include <cstdio>
#include <string>

#include <gmock/gmock.h>

#include <tsu/utf8.h>
#include <vorn/errors/file_exception.h>
#include <vorn/storage/storage_exception.h>

#include "storage_fixture.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;

/// Replaces the one occurrence of `from` in `bytes`.
void patch(std::string& bytes, std::string_view from, std::string_view to) {
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(from, at + 1), std::string::npos);
  bytes.replace(at, from.size(), to);
}

/// The stored record of a one-unit name: zero attributes, the unit, the closing zero.
std::string record_of(char name) { return std::string(4, '\0') + name + std::string(5, '\0'); }

InterfacePtr<IStorageFile> opened(const GUID& clsid, IFileEx* file) {
  auto storage = create_instance<IStorageFile>(clsid);
  storage->open(file, 0);
  return storage;
}

TEST(HostileHeader, BoundsTheBlocksThatItsBlockSizeAsksFor) {
  const TestProcess process;
  const struct {
    GUID handle;
    uint64_t blockSize;
  } kCases[] = {{kStorage64FileClsid, 0xFFFFFFFF}, {kStorage32FileClsid, 0x7FFFFF00}};
  for (const auto& c : kCases) {
    const auto model = make<ModelFile>();
    const auto storage = create_instance<IStorageFile>(c.handle);
    storage->create(model.get(), kStorageCreate, c.blockSize);
    StorageTest::put(storage.get(), u"a", "x");
    StorageTest::put(storage.get(), u"b", std::string(3 << 20, 'b'));
    storage->close();
    // The directory, two records, one block of 1 MiB for "a" and one as large as "b".
    EXPECT_LT(model->bytes.size(), (4u << 20) + 70000) << c.blockSize;
    const auto again = opened(c.handle, make<ModelFile>(model->bytes).get());
    EXPECT_EQ(StorageTest::get(again.get(), u"a"), "x");
    EXPECT_EQ(StorageTest::get(again.get(), u"b").size(), 3u << 20);
  }
}

using HostileBlockSize = StorageTest;

TEST_F(HostileBlockSize, GrowsTheFileByABoundedBlockForEachElement) {
  constexpr uint64_t kBound = 64 << 20;
  const struct {
    GUID handle;
    uint64_t blockSize;
    bool onDisk;
  } kCases[] = {{kStorage64FileClsid, 0xFFFFFFFF, false},
                {kStorage64FileClsid, 0xFFFFFFFF, true},
                {kStorage32FileClsid, 0x7FFFFF00, false}};
  for (const auto& c : kCases) {
    const InterfacePtr<IFileEx> file = c.onDisk ? host("s", kOpenReadWrite | kOpenTruncate | kShareReadWrite)
                                                : InterfacePtr<IFileEx>(make<ModelFile>());
    const auto storage = create_instance<IStorageFile>(c.handle);
    storage->create(file.get(), kStorageCreate, c.blockSize);
    for (int i = 0; i < 50; ++i) {
      put(storage.get(), tsu::from_utf8("e" + std::to_string(i)), "x");
      ASSERT_LT(file->seek(0, SeekOrigin::End), kBound) << i << (c.onDisk ? " on disk" : " in memory");
    }
    storage->close();
    const auto again = opened(c.handle, file.get());
    EXPECT_EQ(names(again.get()).size(), 50u);
    EXPECT_EQ(get(again.get(), u"e49"), "x");
  }
}

TEST(HostileHeader, RefusesAPageSizeThatNoFileOfItsFormatHolds) {
  const TestProcess process;
  const auto storage = create_instance<IStorageFile>(kStorage32FileClsid);
  EXPECT_EQ(
      reason_raised<StorageException>([&] { storage->create(make<ModelFile>().get(), kStorageCreate, 0x7FFFFFF0); }),
      StorageError::Overflow);

  const std::string empty("\xFF\xFF\xFF\x7F\xF0\xFF\xFF\x7F", 8);
  EXPECT_EQ(reason_raised<StorageException>(
                [&] { opened(kStorage32FileClsid, make<ModelFile>(empty + std::string(8, '\0')).get()); }),
            StorageError::BadFormat);

  // Another writer's header with such a page size is refused when it is read again.
  const auto model = make<ModelFile>();
  storage->create(model.get(), kStorageCreate, 512);
  StorageTest::put(storage.get(), u"a", "x");
  model->bytes.replace(4, 12, std::string("\xF0\xFF\xFF\x7F\x09\0\0\0\0\0\0\0", 12));
  EXPECT_EQ(reason_raised<StorageException>([&] { storage->list(u"*"); }), StorageError::BadFormat);
}

TEST(HostileHeader, GivesABlockSizeOfZeroBlocksAsLargeAsEachWrite) {
  const TestProcess process;
  for (const GUID& clsid : {kStorage64FileClsid, kStorage32FileClsid}) {
    const auto model = make<ModelFile>();
    const auto first = create_instance<IStorageFile>(clsid);
    first->create(model.get(), kStorageCreate, 0);
    const auto second = opened(clsid, model.get());
    StorageTest::put(first.get(), u"b", "bee");
    // The second reads the storage again, and its directory grows by blocks of the write's size.
    for (const char16_t* name : {u"a", u"c", u"d"}) StorageTest::put(second.get(), name, std::string(1000, 'x'));
    StorageTest::put(first.get(), u"e", "");
    const auto again = opened(clsid, make<ModelFile>(model->bytes).get());
    EXPECT_THAT(StorageTest::names(again.get()), ElementsAre(u"a", u"b", u"c", u"d", u"e"));
    EXPECT_EQ(StorageTest::get(again.get(), u"b"), "bee");
    EXPECT_EQ(StorageTest::get(again.get(), u"d"), std::string(1000, 'x'));
  }
}

TEST(HostileHeader, RefusesAFileShorterThanItsBlocksSay) {
  const TestProcess process;
  for (const GUID& clsid : {kStorage64FileClsid, kStorage32FileClsid}) {
    const auto model = make<ModelFile>();
    const auto storage = create_instance<IStorageFile>(clsid);
    storage->create(model.get(), kStorageCreate, 512);
    StorageTest::put(storage.get(), u"a", "hello");
    storage->close();
    const size_t header = clsid == kStorage64FileClsid ? 20 : 16;
    for (const size_t cut : {header - 1, header + 1, header + 100}) {
      EXPECT_EQ(
          reason_raised<StorageException>([&] { opened(clsid, make<ModelFile>(model->bytes.substr(0, cut)).get()); }),
          StorageError::BadFormat)
          << cut;
    }
    // The data block of "a" comes last: the storage opens, but neither lists nor opens the element. A block's header
    // bytes don't count when its end is compared with the file's.
    const size_t blockHeader = clsid == kStorage64FileClsid ? 55 : 31;
    const auto cutShort =
        opened(clsid, make<ModelFile>(model->bytes.substr(0, model->bytes.size() - blockHeader - 1)).get());
    EXPECT_EQ(reason_raised<StorageException>([&] { StorageTest::names(cutShort.get()); }), StorageError::BadFormat);
    EXPECT_EQ(reason_raised<FileException>([&] { cutShort->openElement(u"a", kOpenRead); }), FileError::FileNotFound);
  }
}

TEST(HostileHeader, LeavesADirectoryThatItCannotReadAgainAsItWas) {
  const TestProcess process;
  const auto model = make<ModelFile>();
  const auto storage = StorageTest::handle();
  storage->create(model.get(), kStorageCreate, 64);
  StorageTest::put(storage.get(), u"a", "eh");
  // Another writer's revision, over a directory block whose header is damaged.
  const std::string intact = model->bytes;
  model->bytes[12] = '\x40';
  model->bytes[20] = 'x';
  EXPECT_EQ(reason_raised<FileException>([&] { storage->openElement(u"b", kOpenWrite); }), FileError::FileNotFound);
  EXPECT_EQ(reason_raised<StorageException>([&] { storage->list(u"*"); }), StorageError::BadFormat);
  model->bytes[20] = '\r';
  StorageTest::put(storage.get(), u"b", "bee");
  EXPECT_EQ(StorageTest::get(storage.get(), u"a"), "eh");
  EXPECT_EQ(StorageTest::get(storage.get(), u"b"), "bee");
  EXPECT_GT(model->bytes.size(), intact.size());
}

/// A 64-bit block header: CR LF, the three fields in hexadecimal, CR LF.
std::string block_header(uint64_t length, uint64_t size, uint64_t next) {
  char text[56];
  snprintf(text, sizeof text, "\r\n%016llX %016llX %016llX \r\n", static_cast<unsigned long long>(length),
           static_cast<unsigned long long>(size), static_cast<unsigned long long>(next));
  return text;
}

/// A chain of `count` blocks of one byte each from `offset`, holding `bytes` (zeros beyond them).
std::string one_byte_blocks(uint64_t offset, size_t count, const std::string& bytes) {
  std::string chain;
  for (size_t i = 0; i < count; ++i) {
    const uint64_t next = i + 1 < count ? offset + 56 * (i + 1) : UINT64_MAX;
    chain += block_header(i == 0 ? bytes.size() : 0, 1, next) + (i < bytes.size() ? bytes[i] : '\0');
  }
  return chain;
}

TEST(HostileDirectory, ReadsEachBlockOnceHoweverItsEntriesRunIntoEachOthersChains) {
  const TestProcess process;
  constexpr size_t kCount = 1000;
  constexpr uint64_t kBound = 50 * kCount;
  constexpr uint64_t kDirectory = 20;
  // Header chains: every entry starts one block further into one chain, whose first block holds the record of "a";
  // the others read as the empty name, and the last entry is "a", so that the names are in order.
  const uint64_t blocks = kDirectory + 55 + 24 * kCount;
  std::string bytes = std::string(8, '\xFF') + std::string("\0\2\0\0", 4) + std::string(8, '\0');
  bytes += block_header(24 * kCount, 24 * kCount, UINT64_MAX);
  for (size_t i = 0; i < kCount; ++i) {
    const uint64_t head = blocks + 56 * ((i + 1) % kCount);
    std::string entry(24, '\xFF');
    for (int b = 0; b < 8; ++b) entry[b] = static_cast<char>(head >> (8 * b));
    bytes += entry;
  }
  bytes += one_byte_blocks(blocks, kCount, std::string(20, '\0') + std::string("a\0\0\0\0\0", 6));
  const auto opening = make<FaultyFile>(make<ModelFile>(bytes));
  EXPECT_EQ(reason_raised<StorageException>([&] { opened(kStorage64FileClsid, opening.get()); }),
            StorageError::BadFormat);
  EXPECT_LT(opening->calls(), kBound);

  // Data chains: sound elements whose data heads each start one block further into one chain.
  const auto model = make<ModelFile>();
  const auto storage = StorageTest::handle();
  storage->create(model.get(), kStorageCreate, 512);
  for (size_t i = 0; i < kCount; ++i) StorageTest::put(storage.get(), tsu::from_utf8(std::to_string(10000 + i)), "");
  storage->close();
  const uint64_t data = model->bytes.size();
  for (size_t i = 0; i < kCount; ++i) {
    for (int b = 0; b < 8; ++b)
      model->bytes[kDirectory + 55 + 24 * i + 8 + b] = static_cast<char>((data + 56 * i) >> (8 * b));
  }
  model->bytes += one_byte_blocks(data, kCount, "x");
  const auto listing = make<FaultyFile>(model);
  const auto again = opened(kStorage64FileClsid, listing.get());
  const uint64_t before = listing->calls();
  EXPECT_EQ(reason_raised<StorageException>([&] { again->list(u"*"); }), StorageError::BadFormat);
  EXPECT_LT(listing->calls() - before, kBound);
}

TEST(HostileDirectory, CopiesAnEntryLeftTwiceOnce) {
  const TestProcess process;
  const auto model = make<ModelFile>();
  const auto storage = StorageTest::handle();
  storage->create(model.get(), kStorageCreate, 512);
  StorageTest::put(storage.get(), u"a", "eh");
  storage->close();
  // The directory's one entry stands twice, as an interrupted move leaves it.
  model->bytes.replace(20 + 2, 16, "0000000000000030");
  model->bytes.replace(20 + 55 + 24, 24, model->bytes.substr(20 + 55, 24));
  const auto twice = opened(kStorage64FileClsid, model.get());
  const auto target = make<ModelFile>();
  twice->copyTo(target.get(), 512);
  const auto copy = opened(kStorage64FileClsid, target.get());
  EXPECT_THAT(StorageTest::names(copy.get()), ElementsAre(u"a"));
  EXPECT_EQ(StorageTest::get(copy.get(), u"a"), "eh");
}

TEST(HostileHeader, ARevisionThatWrapsStillTellsOtherHandlesOfTheChange) {
  const TestProcess process;
  for (const GUID& clsid : {kStorage64FileClsid, kStorage32FileClsid}) {
    const auto model = make<ModelFile>();
    const auto first = create_instance<IStorageFile>(clsid);
    first->create(model.get(), kStorageCreate, 512);
    // The largest revision, in the last 8 bytes of either header.
    const size_t revision = clsid == kStorage64FileClsid ? 12 : 8;
    model->bytes.replace(revision, 8, std::string(8, '\xFF'));
    first->open(model.get(), 0);
    const auto second = opened(clsid, model.get());
    StorageTest::put(first.get(), u"a", "eh");
    StorageTest::put(second.get(), u"b", "bee");
    StorageTest::put(first.get(), u"c", "sea");
    const auto again = opened(clsid, make<ModelFile>(model->bytes).get());
    EXPECT_THAT(StorageTest::names(again.get()), ElementsAre(u"a", u"b", u"c"));
    EXPECT_EQ(StorageTest::get(again.get(), u"a"), "eh");
  }
}

class NameWithSeparator : public StorageTest {};

TEST_F(NameWithSeparator, IsRefusedAndReachesNoOtherElement) {
  const auto storage = fresh("s");
  put(storage.get(), u"b", "bee");
  for (const char16_t* name : {u"a/b", u"..\\b", u"/b", u"b/"}) {
    EXPECT_EQ(reason_raised<FileException>([&] { storage->openElement(name, kOpenWrite | kOpenTruncate); }),
              FileError::BadPath)
        << tsu::to_utf8(name).c_str();
  }
  EXPECT_EQ(reason_raised<FileException>([&] { storage->rename(u"b", u"c/b"); }), FileError::BadPath);
  EXPECT_THAT(names(storage.get()), ElementsAre(u"b"));
  EXPECT_EQ(get(storage.get(), u"b"), "bee");
}

TEST_F(NameWithSeparator, StoredStaysAFlatNameOfItsOwn) {
  {
    const auto storage = fresh("s");
    put(storage.get(), u"a", "eh");
    put(storage.get(), u"b", "bee");
  }
  // "a" becomes "/" in its record; the directory stays in order.
  std::string bytes = folder_.read("s");
  patch(bytes, record_of('a'), record_of('/'));
  folder_.write("s", bytes);
  unchecked("s");
  const auto storage = handle();
  storage->open(host("s").get(), 0);
  EXPECT_THAT(names(storage.get()), ElementsAre(u"/", u"b"));
  EXPECT_EQ(reason_raised<FileException>([&] { storage->openElement(u"/", kOpenRead); }), FileError::BadPath);
  EXPECT_EQ(get(storage.get(), u"b"), "bee");
  storage->rename(u"/", u"a");
  EXPECT_EQ(get(storage.get(), u"a"), "eh");
  storage->rename(u"a", u"z");
  storage->remove(u"z");
  EXPECT_THAT(names(storage.get()), ElementsAre(u"b"));
}

class DirectoryGrowth : public StorageTest {};

TEST_F(DirectoryGrowth, TakesTheBlockSizeOnceAnotherHandleHasChangedIt) {
  const auto first = fresh("s", 512);
  const auto second = handle();
  second->open(host("s").get(), 0);
  put(first.get(), u"a", "x");
  first->remove(u"a");
  ASSERT_EQ(fileSize("s"), 20u);
  // The second reads the storage again, and its directory starts in a block of the storage's block size.
  put(second.get(), u"b", "y");
  EXPECT_EQ(fileSize("s"), 20u + (55 + 512) + (55 + 26) + (55 + 512));
  second->remove(u"b");
  put(second.get(), u"c", "z");
  EXPECT_EQ(fileSize("s"), 20u + (55 + 512) + (55 + 26) + (55 + 512));
  // A handle that has read the storage itself starts its directory in a block of 65536 bytes.
  second->remove(u"c");
  const auto third = handle();
  third->open(host("s").get(), 0);
  put(third.get(), u"d", "w");
  EXPECT_EQ(fileSize("s"), 20u + (55 + 65536) + (55 + 26) + (55 + 512));
}

class OutOfOrder : public StorageTest {
 protected:
  /// A storage whose directory holds a, b, c, e, d in this order.
  void SetUp() override {
    {
      const auto storage = fresh("s");
      for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) put(storage.get(), name, "data");
    }
    std::string bytes = folder_.read("s");
    patch(bytes, record_of('d'), record_of('#'));
    patch(bytes, record_of('e'), record_of('d'));
    patch(bytes, record_of('#'), record_of('e'));
    folder_.write("s", bytes);
    unchecked("s");
  }

  std::vector<WString> found(const WString& parameter) {
    const auto storage = handle();
    storage->open(folder_.url("s").content() + parameter, kOpenReadWrite | kShareReadWrite);
    std::vector<WString> result;
    for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"}) {
      if (!storage->list(name).empty()) result.push_back(name);
    }
    return result;
  }
};

TEST_F(OutOfOrder, IsSearchedInHalvesWithoutTheSortedCheck) {
  // Between c and the last entry, the search probes e and then c again, and so misses d.
  EXPECT_THAT(found(u"?NoSortedCheck"), ElementsAre(u"a", u"b", u"c", u"e"));
  EXPECT_THAT(found(u""), ElementsAre(u"a", u"b", u"c", u"d", u"e"));
}

TEST_F(OutOfOrder, CountsAnEntryWithoutElementAsTheEmptyName) {
  {
    const auto storage = fresh("t");
    for (const char16_t* name : {u"b", u"c"}) put(storage.get(), name, "");
  }
  // The second entry loses its header chain: b and then the empty name are out of order.
  std::string bytes = folder_.read("t");
  bytes.replace(20 + 55 + 24, 8, std::string(8, '\xFF'));
  folder_.write("t", bytes);
  unchecked("t");
  const auto storage = handle();
  storage->open(host("t").get(), 0);
  put(storage.get(), u"a", "");
  EXPECT_THAT(names(storage.get()), ElementsAre(u"b", u"a"));
}

}  // namespace
}  // namespace vorn::test
