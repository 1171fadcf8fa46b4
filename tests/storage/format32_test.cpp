#include <filesystem>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include <vorn/errors/exception.h>
#include <vorn/errors/file_exception.h>
#include <vorn/storage/storage_exception.h>
#include <vorn/storage/storage_scheme.h>

#include "storage_fixture.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

class Format32 : public StorageTest {
 protected:
  InterfacePtr<IStorageFile> fresh32(std::string_view name) {
    unchecked(name);
    auto storage = create_instance<IStorageFile>(kStorage32FileClsid);
    storage->create(host(name, kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), kStorageCreate, 512);
    return storage;
  }

  void expectReaderAgrees(std::string_view name, const std::vector<std::pair<std::string, std::string>>& elements) {
    const ReaderListing listing = read_with_reader(path(name), "oxstg");
    EXPECT_TRUE(listing.ok) << listing.error;
    EXPECT_EQ(listing.elements, elements);
  }
};

TEST_F(Format32, KeepsPagesOfItsOwnLayout) {
  auto storage = fresh32("s");
  EXPECT_EQ(folder_.read("s"), std::string("\xFF\xFF\xFF\x7F\x00\x02\x00\x00", 8) + std::string(8, '\0'));
  put(storage.get(), u"a", "hello");
  storage->close();
  // Header, a directory page of 512 bytes, the record and a data page of 512 bytes; digits in lower case.
  EXPECT_EQ(fileSize("s"), 16u + (31 + 512) + (31 + 26) + (31 + 512));
  EXPECT_THAT(folder_.read("s"), testing::HasSubstr("\r\n00000005 00000200 7fffffff \r\n"));
  expectReaderAgrees("s", {{"a", "hello"}});

  const auto scheme = create_instance<IStorageScheme>(kStorage32SchemeClsid);
  current_file_system_service()->registerScheme(scheme);
  const URL root = scheme->mountURL(folder_.url("s").content(), kOpenReadWrite | kShareReadWrite, 512);
  EXPECT_EQ(root.content(), u"oxstg://c:/1/");
  EXPECT_EQ(read_rest(current_file_system_service()->openURL(URL(u"oxstg://c:/1/a"), kOpenRead).get()), "hello");
}

TEST_F(Format32, ListsRemovesAndCopiesAsTheOthers) {
  const auto storage = fresh32("s");
  for (const char16_t* name : {u"c", u"a", u"B"})
    put(storage.get(), name, std::string(700, static_cast<char>(name[0])));
  EXPECT_THAT(names(storage.get()), ElementsAre(u"a", u"B", u"c"));
  storage->remove(u"a");
  storage->rename(u"c", u"d");
  storage->copyTo(host("copy", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), 64);
  unchecked("copy");
  expectReaderAgrees("s", {{"B", std::string(700, 'B')}, {"d", std::string(700, 'c')}});
  expectReaderAgrees("copy", {{"B", std::string(700, 'B')}, {"d", std::string(700, 'c')}});
  storage->remove(u"*");
  EXPECT_EQ(fileSize("s"), 16u);
}

TEST_F(Format32, RefusesPositionsPastItsRange) {
  const auto storage = fresh32("s");
  const auto file = query<IFileEx>(storage->openElement(u"e", kOpenReadWrite | kOpenTruncate | kShareReadWrite));
  write_bytes(file.get(), "start");
  file->seek(0x7FFFFFFF, SeekOrigin::Begin);
  EXPECT_EQ(reason_raised<StorageException>([&] { write_bytes(file.get(), "x"); }), StorageError::Overflow);
  file->seek(int64_t{1} << 32, SeekOrigin::Begin);
  EXPECT_EQ(reason_raised<StorageException>([&] { file->setEOF(); }), StorageError::Overflow);
  EXPECT_EQ(get(storage.get(), u"e"), "start");
}

TEST_F(Format32, NeitherPreallocatesNorHandsOutBareElementsOnRequest) {
  unchecked("s");
  const auto storage = create_instance<IStorageFile>(kStorage32FileClsid);
  storage->create(host("s", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(),
                  kStorageCreate | kStorageCached | kStoragePreallocate, 512);
  const auto file = storage->openElement(u"a", kOpenReadWrite | kOpenTruncate | kStorageUnbuffered);
  write_bytes(file.get(), "hello");
  // The header, the directory page and the record page; the data waits in the element's buffer.
  EXPECT_EQ(fileSize("s"), 16u + (31 + 512) + (31 + 26));
  file->flush();
  EXPECT_THAT(folder_.read("s"), testing::HasSubstr("hello"));
}

TEST_F(Format32, KeepsWhatFitsBeforeTheFilePassesItsRange) {
  const auto storage = fresh32("s");
  put(storage.get(), u"a", "hello");
  // The file ends just below its limit, far behind the page of "a".
  std::filesystem::resize_file(folder_.path("s"), 0x7FFFFFF0);
  EXPECT_EQ(reason_raised<StorageException>([&] {
              write_bytes(storage->openElement(u"a", kOpenWrite | kOpenKeep | kShareReadWrite).get(),
                          std::string(600, 'x'));
            }),
            StorageError::Overflow);
  EXPECT_EQ(reason_raised<StorageException>([&] { storage->openElement(u"b", kOpenWrite); }), StorageError::Overflow);
  // The page of "a" took what it could hold, and its length says so.
  const auto reopened = create_instance<IStorageFile>(kStorage32FileClsid);
  reopened->open(host("s").get(), 0);
  EXPECT_EQ(get(reopened.get(), u"a"), "hello" + std::string(507, 'x'));
}

TEST_F(Format32, FlushesItsHostWhenTheLastHolderLetsGo) {
  const auto scheme = create_instance<IStorageScheme>(kStorage32SchemeClsid);
  IFileSystem* const files = current_file_system_service();
  files->registerScheme(scheme);
  const auto model = make<ModelFile>();
  const URL root = scheme->mountFile(model.get(), 512, true);
  auto element = files->openURL(URL(root.content() + u"a"), kOpenWrite);
  write_bytes(element.get(), "hello");
  scheme->unmount(root);
  const int flushed = model->flushes;
  element = nullptr;
  EXPECT_GT(model->flushes, flushed);
  EXPECT_THAT(model->bytes, testing::HasSubstr("hello"));

  // Unmounted by its last holder, a storage flushes its working file and its host at once. Both run even when the
  // first fails, and the failure is raised.
  const auto mountWritten = [&](const InterfacePtr<FaultyFile>& host) {
    const URL mounted = scheme->mountFile(host.get(), 512, false);
    write_bytes(files->openURL(URL(mounted.content() + u"a"), kOpenWrite).get(), "hello");
    return mounted;
  };
  const auto sound = make<FaultyFile>(make<ModelFile>());
  const URL first = mountWritten(sound);
  const uint64_t before = sound->calls();
  scheme->unmount(first);
  EXPECT_EQ(sound->calls(), before + 2);
  const auto failing = make<FaultyFile>(make<ModelFile>(), Faults{.failAt = before});
  const URL second = mountWritten(failing);
  EXPECT_TRUE(raised<FileException>([&] { scheme->unmount(second); }));
  EXPECT_EQ(failing->calls(), before + 2);
}

/// Fields of the data page of "a" in a storage with "a" and "b" of 5 bytes each that lie, as a writer killed between
/// two writes or a hostile file leaves them: each element stays listed, and what can't be read is named.
TEST_F(Format32, TakesPageFieldsThatLie) {
  // The header, the directory page, the record page of "a", then its data page.
  constexpr size_t kDataPage = 16 + (31 + 512) + (31 + 26);
  const struct {
    int field;
    std::string_view digits;
    std::optional<std::string> left;  ///< what "a" reads, or nothing when it is refused as damaged
  } kCases[] = {
      {1, "7fffffff", ""},
      {1, "00000201", "hello" + std::string(507, '\0')},
      {1, "ffffffff", "hello" + std::string(507, '\0')},
      {1, "80000000", "hello" + std::string(507, '\0')},
      {1, "0000000G", std::nullopt},
      {2, "ffffffff", std::nullopt},
      {2, "7fffffff", std::nullopt},
      {3, "80000000", std::nullopt},
      {3, "7ffffffe", std::nullopt},
      {3, "00000268", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.digits);
    {
      const auto storage = fresh32("s");
      put(storage.get(), u"a", "hello");
      put(storage.get(), u"b", "world");
    }
    std::string file = folder_.read("s");
    file.replace(kDataPage + 2 + (c.field - 1) * 9, 8, c.digits);
    folder_.write("s", file);
    const auto storage = create_instance<IStorageFile>(kStorage32FileClsid);
    storage->open(host("s").get(), 0);
    if (c.left) {
      EXPECT_THAT(names(storage.get()), ElementsAre(u"a", u"b"));
      EXPECT_EQ(storage->list(u"a").at(0).size, c.left->size());
      EXPECT_EQ(get(storage.get(), u"a"), *c.left);
    } else {
      EXPECT_EQ(reason_raised<FileException>([&] { storage->openElement(u"a", kOpenRead); }), FileError::FileNotFound);
    }
    EXPECT_EQ(get(storage.get(), u"b"), "world");
    put(storage.get(), u"c", std::string(700, 'c'));
    EXPECT_EQ(get(storage.get(), u"b"), "world");
    EXPECT_EQ(get(storage.get(), u"c"), std::string(700, 'c'));
  }
}

TEST_F(Format32, TellsWhatAnElementHoldsAfterAWriteThatPassedTheRange) {
  const auto storage = fresh32("s");
  put(storage.get(), u"a", "hello");
  std::filesystem::resize_file(folder_.path("s"), 0x7FFFFFF0);
  {
    // Without share bits the element has a buffer in front, which a write of this size passes by.
    const auto file = query<IFileEx>(storage->openElement(u"a", kOpenReadWrite | kOpenKeep));
    file->seek(5, SeekOrigin::Begin);
    EXPECT_EQ(reason_raised<StorageException>([&] { write_bytes(file.get(), std::string(9000, 'x')); }),
              StorageError::Overflow);
    // The page of "a" took what it could hold: the buffer must know it, or what follows lands inside it.
    EXPECT_EQ(file->seek(0, SeekOrigin::End), 512u);
    file->seek(0, SeekOrigin::Begin);
    EXPECT_EQ(read_rest(file.get()), "hello" + std::string(507, 'x'));
    file->seek(0, SeekOrigin::End);
    write_bytes(file.get(), "!");
  }
  std::filesystem::resize_file(folder_.path("s"), 16 + (31 + 512) + (31 + 26) + (31 + 512));
  const auto reopened = create_instance<IStorageFile>(kStorage32FileClsid);
  reopened->open(host("s").get(), 0);
  EXPECT_EQ(get(reopened.get(), u"a"), "hello" + std::string(507, 'x'));
}

TEST_F(Format32, RefusesHostsThatHoldNoStorageOfItsFormat) {
  const std::string empty = std::string("\xFF\xFF\xFF\x7F\x00\x02\x00\x00", 8) + std::string(8, '\0');
  const struct {
    std::string bytes;
    uint64_t size;
    StorageError reason;
  } kCases[] = {
      {empty.substr(0, 15), 15, StorageError::BadFormat},
      {"\x10" + empty.substr(1), 16, StorageError::BadFormat},
      {empty, 0x80000000, StorageError::Overflow},
      {empty, 0x7FFFFFFF + uint64_t{2}, StorageError::Overflow},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    unchecked("h");
    folder_.write("h", c.bytes);
    std::filesystem::resize_file(folder_.path("h"), c.size);
    const auto storage = create_instance<IStorageFile>(kStorage32FileClsid);
    EXPECT_EQ(reason_raised<StorageException>([&] { storage->open(host("h").get(), 0); }), c.reason);
    EXPECT_EQ(reason_raised<StorageException>([&] { storage->open(folder_.url("h").content(), kOpenReadWrite); }),
              c.reason);
    EXPECT_EQ(fileSize("h"), c.size);
  }
}

TEST_F(Format32, CopiesAnEmptyStorageAndNamesInOrderAndReportsTheLastClose) {
  {
    const auto storage = fresh32("s");
    storage->copyTo(host("copy", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), 512);
    unchecked("copy");
  }
  // The header with revision 1, and one directory page whose single entry names no chain.
  const std::string none("\xFF\xFF\xFF\x7F", 4);
  EXPECT_EQ(folder_.read("copy"), none + std::string("\x00\x02\x00\x00\x01", 5) + std::string(7, '\0') +
                                      "\r\n0000000c 0000000c 7fffffff \r\n" + none + none + none);

  // Names out of order: the storage is used unsorted, and its copy is sorted.
  {
    const auto storage = fresh32("u");
    for (const char16_t* name : {u"a", u"b", u"c"}) put(storage.get(), name, "x");
  }
  std::string file = folder_.read("u");
  const size_t a = file.find(std::string("a\0", 2));
  const size_t c = file.find(std::string("c\0", 2));
  file[a] = 'c';
  file[c] = 'a';
  folder_.write("u", file);
  const auto unsorted = create_instance<IStorageFile>(kStorage32FileClsid);
  unsorted->open(host("u").get(), 0);
  EXPECT_THAT(names(unsorted.get()), ElementsAre(u"c", u"b", u"a"));
  unsorted->copyTo(host("sorted", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), 512);
  unchecked("sorted");
  expectReaderAgrees("sorted", {{"a", "x"}, {"b", "x"}, {"c", "x"}});

  // The close of the last holder raises what the host's flush met, and leaves the handle empty.
  const auto sound = make<FaultyFile>(make<ModelFile>());
  const auto storage = create_instance<IStorageFile>(kStorage32FileClsid);
  storage->create(sound.get(), kStorageCreate, 512);
  put(storage.get(), u"a", "hello");
  const uint64_t before = sound->calls();
  storage->close();
  const uint64_t closing = sound->calls() - before;
  EXPECT_GT(closing, 0u);
  for (uint64_t call = 0; call < closing; ++call) {
    // The same calls as before, of which one of the close fails.
    const auto failing = make<FaultyFile>(make<ModelFile>(), Faults{.failAt = before + call});
    storage->create(failing.get(), kStorageCreate, 512);
    put(storage.get(), u"a", "hello");
    EXPECT_TRUE(raised<FileException>([&] { storage->close(); })) << call;
    EXPECT_TRUE(raised<Exception>([&] { storage->list(u"*"); })) << call;
  }
}

}  // namespace
}  // namespace vorn::test
