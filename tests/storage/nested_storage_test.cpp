#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/errors/exception.h>

#include "storage_fixture.h"
#include "support/child_process.h"

namespace vorn::test {
namespace {

/// A storage in the element "inner" of the level above: its handle, how that element is opened, and its flags.
struct Level {
  GUID clsid;
  uint32_t elementMode;
  uint32_t flags;
  std::string_view format;
};

constexpr uint32_t kKept = kOpenReadWrite | kOpenKeep;

/// Storages in each other's element "inner", from one on a file down; each level also holds an element "beside".
class Nest {
 public:
  Nest(IFileEx* host, const std::vector<Level>& levels, bool create) {
    storages_.push_back(create_instance<IStorageFile>(kStorage64FileClsid));
    create ? storages_.back()->create(host, kStorageCreate, 64) : storages_.back()->open(host, 0);
    for (const Level& level : levels) {
      if (create) StorageTest::put(storages_.back().get(), u"beside", "b" + std::to_string(storages_.size()));
      elements_.push_back(query<IFileEx>(storages_.back()->openElement(u"inner", level.elementMode)));
      storages_.push_back(create_instance<IStorageFile>(level.clsid));
      if (create) {
        storages_.back()->create(elements_.back().get(), level.flags | kStorageCreate, 128);
      } else {
        storages_.back()->open(elements_.back().get(), level.flags);
      }
    }
  }

  ~Nest() {
    // The storages go before the elements that hold them, the deepest first.
    while (!storages_.empty()) {
      storages_.pop_back();
      if (!elements_.empty()) elements_.pop_back();
    }
  }

  IStorageFile& at(size_t level) { return *storages_.at(level); }
  IStorageFile& deepest() { return *storages_.back(); }

 private:
  std::vector<InterfacePtr<IStorageFile>> storages_;
  std::vector<InterfacePtr<IFileEx>> elements_;
};

/// The bytes of the element "inner" at each level of the storage in `host`, read one level at a time.
std::vector<std::string> inner_bytes(IFileEx* host, const std::vector<Level>& levels) {
  std::vector<std::string> result;
  auto storage = create_instance<IStorageFile>(kStorage64FileClsid);
  storage->open(host, 0);
  for (const Level& level : levels) {
    result.push_back(StorageTest::get(storage.get(), u"inner"));
    storage = create_instance<IStorageFile>(level.clsid);
    storage->open(make<ModelFile>(result.back()).get(), 0);
  }
  return result;
}

using Nested = StorageTest;

class NestedKinds : public StorageTest, public testing::WithParamInterface<std::vector<Level>> {};

INSTANTIATE_TEST_SUITE_P(, NestedKinds,
                         testing::Values(
                             // Buffered elements, as openElement gives them.
                             std::vector<Level>{{kStorage64FileClsid, kKept, 0, "oxstg64"},
                                                {kStorage64FileClsid, kKept, 0, "oxstg64"},
                                                {kStorage64FileClsid, kKept, 0, "oxstg64"}},
                             // A bare element under a cache, a 32-bit storage with an element that shares, and a
                             // cache over a buffer.
                             std::vector<Level>{
                                 {kStorage32FileClsid, kKept | kStorageUnbuffered, kStorageCached, "oxstg"},
                                 {kStorage64FileClsid, kKept | kShareReadWrite, 0, "oxstg64"},
                                 {kStorage64FileClsid, kKept, kStorageCached, "oxstg64"}}));

TEST_P(NestedKinds, KeepWhatTheirElementsHoldAtEveryLevel) {
  const std::vector<Level>& levels = GetParam();
  std::string expected;
  {
    Nest nest(host("s", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), levels, true);
    const auto file = query<IFileEx>(nest.deepest().openElement(u"e", kOpenReadWrite | kOpenTruncate));
    EXPECT_EQ(compare_with_element_model(file.get(), 11, 300), "");
    file->seek(0, SeekOrigin::Begin);
    expected = read_rest(file.get());
  }
  const std::vector<std::string> inner = inner_bytes(host("s").get(), levels);
  Nest reopened(host("s").get(), levels, false);
  EXPECT_EQ(get(&reopened.deepest(), u"e"), expected);
  for (size_t level = 0; level < levels.size(); ++level) {
    EXPECT_EQ(get(&reopened.at(level), u"beside"), "b" + std::to_string(level + 1));
    // The independent reader checks each storage that an element holds.
    const std::string name = "inner" + std::to_string(level);
    folder_.write(name, inner[level]);
    unchecked(name);
    const ReaderListing listing = read_with_reader(folder_.path(name).string(), levels[level].format);
    EXPECT_TRUE(listing.ok) << level << ": " << listing.error;
  }
}

class NestedFaults : public StorageTest, public testing::WithParamInterface<std::vector<Level>> {};

INSTANTIATE_TEST_SUITE_P(, NestedFaults,
                         testing::Values(std::vector<Level>{{kStorage64FileClsid, kKept, 0, "oxstg64"},
                                                            {kStorage64FileClsid, kKept, 0, "oxstg64"}},
                                         std::vector<Level>{{kStorage32FileClsid, kKept, kStorageCached, "oxstg"},
                                                            {kStorage32FileClsid, kKept | kShareReadWrite, 0, "oxstg"}},
                                         std::vector<Level>{{kStorage64FileClsid, kKept | kStorageUnbuffered,
                                                             kStorageCached, "oxstg64"},
                                                            {kStorage32FileClsid, kKept | kShareReadWrite, 0, "oxstg"},
                                                            {kStorage64FileClsid, kKept, kStorageCached, "oxstg64"}}));

TEST_P(NestedFaults, KeepWhatWasCompleteWhenAWriteFailsAtAnyCall) {
  const std::vector<Level>& levels = GetParam();
  std::string made;
  {
    const auto model = make<ModelFile>();
    {
      Nest nest(model.get(), levels, true);
      put(&nest.deepest(), u"a", std::string(300, 'a'));
    }
    made = model->bytes;
  }
  for (uint64_t call = 0;; ++call) {
    const auto model = make<ModelFile>(made);
    const auto file = make<FaultyFile>(model, Faults{.failAt = call});
    bool failed = false;
    bool kept = false;
    {
      std::optional<Nest> nest;
      try {
        nest.emplace(file.get(), levels, false);
        put(&nest->deepest(), u"b", std::string(700, 'b'));
      } catch (const Exception&) {
        failed = true;
      }
      // The handles that saw the failure go on working, at every level.
      if (nest && file->hasFailed()) {
        put(&nest->deepest(), u"c", std::string(500, 'c'));
        put(&nest->at(1), u"c", std::string(90, 'c'));
        kept = true;
      }
    }
    const auto after = make<ModelFile>(model->bytes);
    Nest reopened(after.get(), levels, false);
    EXPECT_EQ(get(&reopened.deepest(), u"a"), std::string(300, 'a')) << "call " << call;
    for (size_t level = 0; level < levels.size(); ++level) {
      EXPECT_EQ(get(&reopened.at(level), u"beside"), "b" + std::to_string(level + 1)) << "call " << call;
    }
    // A failure that nothing raised can only be that of a header at the end of a change, which the next change
    // writes again: the element is whole.
    if (!failed) {
      EXPECT_EQ(get(&reopened.deepest(), u"b"), std::string(700, 'b')) << "call " << call;
    }
    if (kept) {
      EXPECT_EQ(get(&reopened.deepest(), u"c"), std::string(500, 'c')) << "call " << call;
      EXPECT_EQ(get(&reopened.at(1), u"c"), std::string(90, 'c')) << "call " << call;
    }
    if (!file->hasFailed()) break;
  }
}

TEST_F(Nested, SeeWhatAnotherHandleWroteInAnElementThatBothShare) {
  const uint32_t shared = kKept | kShareReadWrite;
  const auto first = fresh("s");
  const auto second = handle();
  second->open(host("s").get(), 0);
  const auto one = handle();
  one->create(query<IFileEx>(first->openElement(u"inner", shared)).get(), 0, 64);
  const auto two = handle();
  two->open(query<IFileEx>(second->openElement(u"inner", shared)).get(), 0);
  put(one.get(), u"x", std::string(1000, 'x'));
  EXPECT_EQ(get(two.get(), u"x"), std::string(1000, 'x'));
  put(two.get(), u"y", std::string(3000, 'y'));
  put(one.get(), u"x", "short");
  EXPECT_THAT(names(one.get()), testing::ElementsAre(u"x", u"y"));
  EXPECT_EQ(get(one.get(), u"y"), std::string(3000, 'y'));
  EXPECT_EQ(get(two.get(), u"x"), "short");
}

TEST_F(Nested, SeeWhatAnotherHandleOnTheSameElementFileWrote) {
  for (const uint32_t mode : {kKept, kKept | kStorageUnbuffered}) {
    const auto outer = fresh("s");
    const auto element = query<IFileEx>(outer->openElement(u"inner", mode));
    const auto one = handle();
    one->create(element.get(), 0, 64);
    const auto two = handle();
    two->open(element.get(), 0);
    put(one.get(), u"x", std::string(1000, 'x'));
    put(two.get(), u"y", std::string(3000, 'y'));
    put(one.get(), u"z", std::string(500, 'z'));
    for (IStorageFile* storage : {one.get(), two.get()}) {
      EXPECT_THAT(names(storage), testing::ElementsAre(u"x", u"y", u"z")) << mode;
      EXPECT_EQ(get(storage, u"y"), std::string(3000, 'y')) << mode;
      EXPECT_EQ(get(storage, u"z"), std::string(500, 'z')) << mode;
    }
  }
}

TEST_F(Nested, ServeThreadsAtEveryLevelAtOnce) {
  const std::vector<Level> levels = {{kStorage64FileClsid, kKept, 0, "oxstg64"},
                                     {kStorage64FileClsid, kKept | kShareReadWrite, 0, "oxstg64"}};
  Nest nest(host("s", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), levels, true);
  constexpr int kThreads = 4;
  const auto name = [](int t) { return WString(1, static_cast<char16_t>(u'a' + t)); };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Every other thread writes two levels further up than the last one.
    threads.emplace_back([&, t] {
      const auto file = nest.at(t % 2 == 0 ? 0 : 2).openElement(name(t), kOpenReadWrite | kOpenTruncate);
      for (int i = 0; i < 30; ++i) write_bytes(file.get(), std::string(41, static_cast<char>('a' + t)));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(get(&nest.at(t % 2 == 0 ? 0 : 2), name(t)), std::string(41 * 30, static_cast<char>('a' + t)));
  }
}

TEST_F(Nested, KeepWhatWasCompleteAtEveryLevelWhenTheWriterDies) {
  const std::vector<Level> levels = {{kStorage64FileClsid, kKept, 0, "oxstg64"},
                                     {kStorage64FileClsid, kKept | kShareReadWrite, 0, "oxstg64"}};
  // A block that the writer had begun may stay behind, holding bytes of no chain.
  unchecked("s");
  for (const int pause : {0, 3, 15, 40}) {
    std::optional<Nest> nest;
    std::optional<std::thread> worker;
    ChildProcess writer([&](int64_t request) -> int64_t {
      if (request == 0) {
        nest.emplace(host("s", kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), levels, true);
        for (size_t level = 0; level <= levels.size(); ++level) put(&nest->at(level), u"a", std::string(700, 'a'));
        return 0;
      }
      // Writes at every level until the parent ends the process.
      worker.emplace([&] {
        for (int i = 0;; ++i) {
          const auto name = WString(u"b") + static_cast<char16_t>(u'a' + i % 20);
          put(&nest->at(i % (levels.size() + 1)), name, random_bytes(100 + 397 * (i % 11), i));
        }
      });
      return 0;
    });
    ASSERT_EQ(writer.ask(0), 0);
    ASSERT_EQ(writer.ask(1), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    writer.kill();
    {
      Nest reopened(host("s").get(), levels, false);
      for (size_t level = 0; level <= levels.size(); ++level) {
        EXPECT_EQ(get(&reopened.at(level), u"a"), std::string(700, 'a')) << pause << " " << level;
        // Every level takes changes again, from its free list and at the end of its file.
        for (int i = 0; i < 25; ++i) {
          const auto name = WString(u"c") + static_cast<char16_t>(u'a' + i % 20);
          put(&reopened.at(level), name, std::string(50 + 211 * (i % 7), 'c'));
        }
      }
    }
    Nest reopened(host("s").get(), levels, false);
    for (size_t level = 0; level <= levels.size(); ++level) {
      EXPECT_EQ(get(&reopened.at(level), u"a"), std::string(700, 'a')) << pause << " " << level;
      for (int i = 5; i < 25; ++i) {
        const auto name = WString(u"c") + static_cast<char16_t>(u'a' + i % 20);
        EXPECT_EQ(get(&reopened.at(level), name), std::string(50 + 211 * (i % 7), 'c')) << pause << " " << level;
      }
    }
  }
}

/// The calls that writes into an element `depth` levels down make on the file at the bottom.
uint64_t calls_of_nested_writes(int depth) {
  const auto file = make<FaultyFile>(make<ModelFile>(), Faults{});
  const std::vector<Level> levels(depth - 1, Level{kStorage64FileClsid, kKept, 0, "oxstg64"});
  Nest nest(file.get(), levels, true);
  const auto element =
      query<IFileEx>(nest.deepest().openElement(u"e", kOpenReadWrite | kOpenTruncate | kShareReadWrite));
  const std::string bytes = random_bytes(2000);
  write_bytes(element.get(), bytes);
  const uint64_t before = file->calls();
  for (int i = 0; i < 10; ++i) {
    element->seek(i * 150, SeekOrigin::Begin);
    element->write(bytes.data(), 100);
  }
  return file->calls() - before;
}

TEST_F(Nested, CostEachLevelAboutTheSame) {
  const uint64_t one = calls_of_nested_writes(1);
  const uint64_t twelve = calls_of_nested_writes(12);
  // Each level adds about what the first one costs; a level that multiplied the writes of the one above would take
  // thousands of times as many.
  EXPECT_LT(twelve, 24 * one) << one << " " << twelve;
}

}  // namespace
}  // namespace vorn::test
