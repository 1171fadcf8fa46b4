#include <string>

#include <gmock/gmock.h>

#include <vorn/errors/file_exception.h>
#include <vorn/storage/storage_exception.h>

#include "storage_fixture.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using StorageFile = StorageTest;

TEST_F(StorageFile, KeepsAnElementAcrossReopening) {
  auto storage = fresh("s");
  put(storage.get(), u"a", "hello");
  storage->close();
  // Header, a directory block of 64 KiB, the element's record and one data block of 512 bytes.
  EXPECT_EQ(fileSize("s"), 20u + (55 + 65536) + (55 + 26) + (55 + 512));

  storage = handle();
  storage->open(host("s").get(), 0);
  EXPECT_EQ(get(storage.get(), u"a"), "hello");
  EXPECT_EQ(get(storage.get(), u"A"), "hello");
}

TEST_F(StorageFile, ListsInNameOrderAndRemovesToTheHeader) {
  const auto storage = fresh("s");
  for (const char16_t* name : {u"b", u"A", u"c"}) put(storage.get(), name, "x");
  EXPECT_THAT(names(storage.get()), ElementsAre(u"A", u"b", u"c"));
  storage->remove(u"*");
  EXPECT_THAT(names(storage.get()), IsEmpty());
  EXPECT_EQ(fileSize("s"), 20u);
}

}  // namespace
}  // namespace vorn::test
