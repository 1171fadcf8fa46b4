/*
 * Runs storages on host files under each mix of cache, preallocation and unbuffered elements, and
 * checks that what one handle writes is what another reads. File sizes are checked to the byte,
 * and the last test fails the host's calls one at a time to see that a handle stays usable.
 */
#include <string>
#include <tuple>

#include <gmock/gmock.h>

#include <vorn/errors/exception.h>

#include "storage_fixture.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

class HostFiles : public StorageTest, public testing::WithParamInterface<std::tuple<uint32_t, uint32_t>> {};

// Three flag sets times two element modes give six runs.
INSTANTIATE_TEST_SUITE_P(, HostFiles,
                         testing::Combine(testing::Values(0u, kStorageCached, kStorageCached | kStoragePreallocate),
                                          testing::Values(0u, kStorageUnbuffered)));

TEST_P(HostFiles, KeepWhatElementsHold) {
  const auto [flags, unbuffered] = GetParam();
  auto storage = fresh("s", 256, flags);
  put(storage.get(), u"before", "b");
  std::string expected;
  {
    const auto file = query<IFileEx>(storage->openElement(u"e", kOpenReadWrite | kOpenTruncate | unbuffered));
    EXPECT_EQ(compare_with_element_model(file.get(), 7, 600), "");
    file->seek(0, SeekOrigin::Begin);
    expected = read_rest(file.get());
  }
  // Written once the element's handle is gone: if its blocks overlapped those of "e", the
  // comparison after reopening would show it.
  put(storage.get(), u"next", "n");
  storage = nullptr;
  const auto reopened = handle();
  // Flags are 0 whatever flags wrote the file, so the stored form can't depend on them.
  reopened->open(host("s").get(), 0);
  EXPECT_EQ(get(reopened.get(), u"e"), expected);
  EXPECT_EQ(get(reopened.get(), u"before"), "b");
}

TEST_F(StorageTest, GrowsAPreallocatedFileInStepsAndCutsItBack) {
  auto storage = fresh("s", 512, kStorageCached | kStoragePreallocate);
  put(storage.get(), u"a", "hello");
  EXPECT_EQ(fileSize("s"), 0x1000000u);
  storage = nullptr;
  // Header, directory block, record of "a" (20 bytes, then 6 for the name) and data block, each
  // block behind a 55-byte header: 66259 bytes.
  EXPECT_EQ(fileSize("s"), 20u + (55 + 65536) + (55 + 26) + (55 + 512));
}

TEST_F(StorageTest, WritesThroughItsCache) {
  const auto storage = fresh("s", 512, kStorageCached);
  put(storage.get(), u"a", "first");
  const auto other = handle();
  other->open(host("s").get(), 0);
  EXPECT_EQ(get(other.get(), u"a"), "first");
  put(storage.get(), u"a", "second");
  put(storage.get(), u"b", "new");
  EXPECT_EQ(get(other.get(), u"b"), "new");
}

TEST_F(StorageTest, GoesOnAfterAHostCallThatFailed) {
  // Each call on the host fails in turn. A handle whose storage couldn't be made holds none; one that holds a storage
  // takes a change again, and a preallocated file has grown in a step.
  for (const auto& [clsid, flags] :
       {std::pair<GUID, uint32_t>(kStorage64FileClsid, kStorageCached | kStoragePreallocate),
        std::pair<GUID, uint32_t>(kStorage32FileClsid, kStorageCached)}) {
    for (uint64_t call = 0;; ++call) {
      SCOPED_TRACE(testing::Message() << (clsid == kStorage32FileClsid ? "oxstg " : "oxstg64 ") << call);
      const auto model = make<ModelFile>();
      const auto host = make<FaultyFile>(model, Faults{.failAt = call});
      const auto storage = create_instance<IStorageFile>(clsid);
      bool made = false;
      try {
        storage->create(host.get(), kStorageCreate | flags, 512);
        // Tells a failure in create from one in the put, after which the handle must still work.
        made = true;
        put(storage.get(), u"a", "hello");
      } catch (const Exception&) {
        // The failure of the call tried.
      }
      // The first number that the run never reaches ends the loop, so no call count is needed.
      if (!host->hasFailed()) break;
      if (!made) {
        EXPECT_TRUE(raised<Exception>([&] { storage->list(u"*"); }));
        continue;
      }
      put(storage.get(), u"b", std::string(600, 'b'));
      EXPECT_EQ(get(storage.get(), u"b"), std::string(600, 'b'));
      if (flags & kStoragePreallocate) {
        // The storage is still open, so the file isn't cut back yet.
        EXPECT_EQ(model->bytes.size() % 0x1000000, 0u);
      }
    }
  }
}

}  // namespace
}  // namespace vorn::test
