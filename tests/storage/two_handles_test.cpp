#include <optional>
#include <string>
#include <tuple>

#include <gmock/gmock.h>

#include <vorn/storage/storage_scheme.h>

#include "storage_fixture.h"
#include "support/child_process.h"

namespace vorn::test {
namespace {

struct Format {
  GUID clsid;
  std::string_view name;
  bool prefixed;
};

constexpr Format kFormats[] = {{kStorage64FileClsid, "oxstg64", false},
                               {kStorage32FileClsid, "oxstg", false},
                               {kStorage3264FileClsid, "oxstg32-64", true}};

/// Where the storage that both handles use lies: in a disk file, or in the element "inner" of the storage in one,
/// which the second handle opens either to read and write or to read alone.
enum class Place { File, SharedElement, ReadElement };

/// A handle on the storage and what it is opened on, going in the order that they must.
struct Opened {
  InterfacePtr<IStorageFile> outer;
  InterfacePtr<IFileEx> element;
  InterfacePtr<IStorageFile> storage;
};

class TwoHandles : public StorageTest, public testing::WithParamInterface<std::tuple<Format, Place, bool>> {
 protected:
  static constexpr uint32_t kShared = kOpenReadWrite | kOpenKeep | kShareReadWrite;

  const Format& format() const { return std::get<0>(GetParam()); }
  Place place() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    // The files are read with their own formats below.
    unchecked("s");
    folder_.write("prefix", "PREFIX");
  }

  /// The first handle makes the storage; a later one opens it, through `outer` when it shares that handle's file.
  Opened open(bool first, const InterfacePtr<IStorageFile>& outer = nullptr) {
    Opened opened;
    opened.storage = create_instance<IStorageFile>(format().clsid);
    if (format().prefixed) query<IStoragePrefix>(opened.storage)->setPrefixURL(folder_.url("prefix"));
    const int32_t mode = kOpenReadWrite | (first ? kOpenTruncate : kOpenKeep) | kShareReadWrite;
    if (place() == Place::File) {
      const auto file = host("s", mode);
      first ? opened.storage->create(file.get(), kStorageCreate, 64) : opened.storage->open(file.get(), 0);
      return opened;
    }
    opened.outer = outer;
    if (!opened.outer) {
      opened.outer = handle();
      first ? opened.outer->create(host("s", mode).get(), kStorageCreate, 64)
            : opened.outer->open(host("s", mode).get(), 0);
    }
    const uint32_t elementMode = first || place() == Place::SharedElement ? kShared : kOpenRead | kShareReadWrite;
    opened.element = query<IFileEx>(opened.outer->openElement(u"inner", elementMode));
    first ? opened.storage->create(opened.element.get(), kStorageCreate, 64)
          : opened.storage->open(opened.element.get(), 0);
    return opened;
  }

  /// The first handle's side, in this process or another: makes the storage with "w" and an empty "z"; then writes
  /// into "z" and keeps it open; then lets it go; then makes "x".
  int64_t firstSide(int64_t step) {
    if (step == 0) {
      first_.emplace(open(true));
      put(first_->storage.get(), u"w", "first");
      put(first_->storage.get(), u"z", "");
    } else if (step == 1) {
      held_ = first_->storage->openElement(u"z", kOpenWrite | kShareReadWrite);
      write_bytes(held_.get(), written_);
    } else if (step == 2) {
      held_ = nullptr;
    } else {
      put(first_->storage.get(), u"x", "made later");
    }
    return step;
  }

  const std::string written_ = random_bytes(57);
  std::optional<Opened> first_;
  InterfacePtr<IFile> held_;
};

std::string case_name(const testing::TestParamInfo<std::tuple<Format, Place, bool>>& info) {
  const Format& format = std::get<0>(info.param);
  const Place place = std::get<1>(info.param);
  std::string name(format.prefixed ? "oxstg3264" : format.name);
  name += place == Place::File ? "File" : place == Place::SharedElement ? "Shared" : "Read";
  return name + (std::get<2>(info.param) ? "TwoProcesses" : "OneProcess");
}

INSTANTIATE_TEST_SUITE_P(, TwoHandles,
                         testing::Combine(testing::ValuesIn(kFormats),
                                          testing::Values(Place::File, Place::SharedElement, Place::ReadElement),
                                          testing::Bool()),
                         case_name);

TEST_P(TwoHandles, SeeEachOthersElementsAndWrites) {
  const bool processes = std::get<2>(GetParam());
  std::optional<ChildProcess> other;
  if (processes) other.emplace([this](int64_t n) { return firstSide(n); });
  const auto step = [&](int64_t n) { ASSERT_EQ(processes ? other->ask(n) : firstSide(n), n); };

  step(0);
  Opened second = open(false, processes ? nullptr : first_->outer);
  EXPECT_THAT(names(second.storage.get()), testing::ElementsAre(u"w", u"z"));
  for (const int64_t n : {1, 2}) {
    step(n);
    const auto listed = second.storage->list(u"z");
    ASSERT_EQ(listed.size(), 1u) << n;
    EXPECT_EQ(listed[0].size, written_.size()) << n;
    EXPECT_EQ(get(second.storage.get(), u"z"), written_) << n;
  }
  step(3);
  EXPECT_THAT(names(second.storage.get()), testing::ElementsAre(u"w", u"x", u"z"));
  EXPECT_EQ(get(second.storage.get(), u"x"), "made later");
  if (place() != Place::ReadElement) {
    write_bytes(second.storage->openElement(u"z", kOpenWrite | kOpenKeep).get(), "tail.");
    put(second.storage.get(), u"y", "from the second");
    if (!processes) {
      EXPECT_EQ(get(first_->storage.get(), u"y"), "from the second");
    }
  }
  second = {};
  first_.reset();
  other.reset();

  const Opened third = open(false);
  EXPECT_EQ(get(third.storage.get(), u"z"), written_ + (place() == Place::ReadElement ? "" : "tail."));
  EXPECT_EQ(get(third.storage.get(), u"w"), "first");
  if (place() == Place::File) {
    const ReaderListing listing = read_with_reader(path("s"), format().name, format().prefixed ? 6 : 0);
    EXPECT_TRUE(listing.ok) << listing.error;
  }
}

}  // namespace
}  // namespace vorn::test
