#include <string>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/storage/storage_exception.h>
#include <vorn/storage/storage_scheme.h>

#include "storage_fixture.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

class Prefixed : public StorageTest {
 protected:
  void SetUp() override {
    scheme_ = create_instance<IStorageScheme>(kStorage3264SchemeClsid);
    current_file_system_service()->registerScheme(scheme_);
    folder_.write("prefix", "HELLO");
    query<IStoragePrefix>(scheme_)->setPrefixURL(folder_.url("prefix"));
  }

  URL mount(std::string_view name) {
    unchecked(name);
    if (!folder_.has(name)) folder_.write(name, "");
    return scheme_->mountURL(folder_.url(name).content(), kOpenReadWrite | kOpenKeep | kShareReadWrite, 512);
  }

  InterfacePtr<IStorageScheme> scheme_;
};

TEST_F(Prefixed, WritesThePrefixIntoAnEmptyHost) {
  const URL root = mount("s");
  EXPECT_EQ(root.content(), u"oxstg32-64://c:/1/");
  EXPECT_EQ(folder_.read("s"), "HELLO" + std::string(8, '\xFF') + std::string("\0\2\0\0", 4) + std::string(8, '\0'));
  {
    const auto file = current_file_system_service()->openURL(URL(root.content() + u"a"), kOpenWrite);
    write_bytes(file.get(), "hello");
    file->flush();
  }
  scheme_->unmount(root);
  const ReaderListing listing = read_with_reader(path("s"), "oxstg32-64", 5);
  EXPECT_TRUE(listing.ok) << listing.error;
  EXPECT_THAT(listing.elements, ElementsAre(Pair("a", "hello")));
}

TEST_F(Prefixed, RefusesAHostWithAnotherPrefix) {
  folder_.write("s", "HELLP" + std::string(8, '\xFF') + std::string(12, '\0'));
  EXPECT_EQ(reason_raised<StorageException>([&] { mount("s"); }), StorageError::BadFormat);
  EXPECT_EQ(folder_.read("s").substr(0, 5), "HELLP");
  EXPECT_EQ(fileSize("s"), 25u);
}

TEST_F(Prefixed, OpensThroughAHandleOnlyWithItsPrefix) {
  unchecked("s");
  const auto storage = create_instance<IStorageFile>(kStorage3264FileClsid);
  EXPECT_TRUE(raised<IllegalArgumentException>([&] { query<IStoragePrefix>(storage)->setPrefixURL(URL()); }));
  query<IStoragePrefix>(storage)->setPrefixURL(folder_.url("prefix"));
  // Only the handle of the plain 64-bit format preallocates.
  storage->create(host("s", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(),
                  kStorageCreate | kStorageCached | kStoragePreallocate, 512);
  put(storage.get(), u"x", "data");
  EXPECT_LT(fileSize("s"), 0x1000000u);
  storage->close();
  storage->open(host("s").get(), 0);
  EXPECT_EQ(get(storage.get(), u"x"), "data");
  EXPECT_EQ(folder_.read("s").substr(0, 5), "HELLO");
  EXPECT_TRUE(read_with_reader(path("s"), "oxstg32-64", 5).ok);
}

}  // namespace
}  // namespace vorn::test
