#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <sys/mman.h>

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

/// Counters that a child and its parent both see, for what the child has completed before it is killed.
class SharedCounters {
 public:
  explicit SharedCounters(size_t count)
      : count_(count),
        values_(static_cast<std::atomic<uint32_t>*>(
            mmap(nullptr, count * sizeof(uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))) {
    if (values_ == MAP_FAILED) throw std::runtime_error("no shared memory");
  }
  SharedCounters(const SharedCounters&) = delete;
  SharedCounters& operator=(const SharedCounters&) = delete;
  ~SharedCounters() { munmap(values_, count_ * sizeof(uint32_t)); }

  std::atomic<uint32_t>& operator[](size_t i) { return values_[i]; }
  void clear() {
    for (size_t i = 0; i < count_; ++i) values_[i] = 0;
  }

 private:
  size_t count_;
  std::atomic<uint32_t>* values_;
};

class KilledWriter : public StorageTest, public testing::WithParamInterface<std::vector<Level>> {
 protected:
  static constexpr int kNames = 6;

  static WString name(int k) { return WString(u"w") + static_cast<char16_t>(u'0' + k); }
  /// What the writer puts in element `k` at `level` the `version`th time in round `round`.
  static std::string content(int round, size_t level, int k, uint32_t version) {
    const auto seed = static_cast<uint32_t>(((round * 8 + level) * kNames + k) * 1000 + version);
    return random_bytes(seed % 7 * 450 + seed % 13, seed);
  }

  /// Rewrites elements at every level, in pieces, through a buffer or not, and counts each that it completes, until
  /// the process ends.
  [[noreturn]] static void rewrite(Nest& nest, size_t depth, int round, SharedCounters& done) {
    std::mt19937 steps(round);
    for (;;) {
      const size_t level = steps() % depth;
      const int k = static_cast<int>(steps() % kNames);
      std::atomic<uint32_t>& count = done[level * kNames + k];
      const std::string bytes = content(round, level, k, count + 1);
      const uint32_t share = steps() % 2 == 0 ? 0 : kShareReadWrite;
      const auto file = nest.at(level).openElement(name(k), kOpenWrite | kOpenTruncate | share);
      for (size_t at = 0; at < bytes.size();) {
        const size_t piece = std::min<size_t>(bytes.size() - at, 1 + steps() % 700);
        file->write(bytes.data() + at, piece);
        at += piece;
      }
      file->flush();
      ++count;
    }
  }

  /// A process that comes later finds each element of a level as the last complete write left it, or on its way to
  /// the next; and each element takes a new content, and goes.
  static void check(IStorageFile& storage, int round, size_t level, SharedCounters& done) {
    const std::vector<WString> listed = names(&storage, u"w*");
    // An entry that an interrupted change left twice is one element.
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << round << " " << level;
    for (int k = 0; k < kNames; ++k) {
      const uint32_t count = done[level * kNames + k];
      const bool isListed = std::ranges::count(listed, name(k)) > 0;
      EXPECT_TRUE(isListed || count == 0) << round << " " << level << " " << k;
      if (!isListed) continue;
      const std::string bytes = get(&storage, name(k));
      const std::string next = content(round, level, k, count + 1);
      EXPECT_TRUE((count > 0 && bytes == content(round, level, k, count)) || next.starts_with(bytes))
          << round << " " << level << " " << k << ": " << bytes.size() << " bytes after " << count;
    }
    EXPECT_EQ(get(&storage, u"a"), std::string(700, 'a')) << round << " " << level;
    for (int k = 0; k < kNames; ++k) {
      const std::string bytes = std::string(50 + 211 * k, static_cast<char>('r' + k));
      put(&storage, name(k), bytes);
      EXPECT_EQ(get(&storage, name(k)), bytes) << round << " " << level << " " << k;
      storage.remove(name(k).c_str());
    }
    EXPECT_THAT(names(&storage, u"w*"), testing::IsEmpty()) << round << " " << level;
  }
};

INSTANTIATE_TEST_SUITE_P(
    , KilledWriter,
    testing::Values(std::vector<Level>{},
                    std::vector<Level>{{kStorage64FileClsid, kKept, 0, "oxstg64"},
                                       {kStorage64FileClsid, kKept | kShareReadWrite, 0, "oxstg64"}},
                    std::vector<Level>{{kStorage32FileClsid, kKept, kStorageCached, "oxstg"},
                                       {kStorage64FileClsid, kKept | kStorageUnbuffered, 0, "oxstg64"}}));

TEST_P(KilledWriter, LeavesEveryElementListedReadableRewritableAndRemovable) {
  const std::vector<Level>& levels = GetParam();
  const size_t depth = levels.size() + 1;
  // Blocks that the writer had begun may stay behind, holding bytes of no chain.
  unchecked("s");
  SharedCounters done(depth * kNames);
  std::mt19937 random(57);
  for (int round = 0; round < 24; ++round) {
    done.clear();
    {
      std::optional<Nest> nest;
      std::optional<std::thread> worker;
      ChildProcess writer([&](int64_t request) -> int64_t {
        if (request == 1) {
          worker.emplace([&] { rewrite(*nest, depth, round, done); });
          return 0;
        }
        const bool create = round == 0;
        const int32_t mode = kOpenReadWrite | (create ? kOpenTruncate : kOpenKeep) | kShareReadWrite;
        nest.emplace(host("s", mode).get(), levels, create);
        for (size_t level = 0; create && level < depth; ++level) put(&nest->at(level), u"a", std::string(700, 'a'));
        return 0;
      });
      ASSERT_EQ(writer.ask(0), 0) << round;
      ASSERT_EQ(writer.ask(1), 0) << round;
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
      writer.kill();
    }
    Nest reopened(host("s").get(), levels, false);
    for (size_t level = 0; level < depth; ++level) check(reopened.at(level), round, level, done);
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
