#include <random>
#include <string>
#include <tuple>

#include <gmock/gmock.h>

#include "storage_fixture.h"

namespace vorn::test {
namespace {

/// What an element must hold: gaps that a write or a longer length leaves read as the fill text.
class ElementModel {
 public:
  std::string bytes;
  uint64_t position = 0;

  void write(std::string_view data) {
    grow(position);
    if (bytes.size() < position + data.size()) bytes.resize(position + data.size());
    bytes.replace(position, data.size(), data);
    position += data.size();
  }
  std::string read(size_t count) {
    if (position >= bytes.size()) return {};
    std::string piece = bytes.substr(position, count);
    position += piece.size();
    return piece;
  }
  void setEOF() {
    grow(position);
    bytes.resize(position);
  }

 private:
  void grow(uint64_t length) {
    static constexpr std::string_view kFill = "<-UNINITIALIZED->";
    // A grown stream repeats the fill text from each 10240-byte piece of growth.
    while (bytes.size() < length) {
      const size_t piece = std::min<uint64_t>(length - bytes.size(), 10240);
      for (size_t i = 0; i < piece; ++i) bytes.push_back(kFill[i % kFill.size()]);
    }
  }
};

/// The same random reads, writes, seeks and cuts on an element and on the model; the first difference, or nothing.
std::string compare_with_element_model(IFileEx* file, uint32_t seed, int steps) {
  ElementModel model;
  std::mt19937 random(seed);
  constexpr size_t kScales[] = {4, 300, 9000, 40000};
  for (int step = 0; step < steps; ++step) {
    const size_t count = 1 + random() % kScales[random() % std::size(kScales)];
    const auto choice = random() % 10;
    if (choice < 3) {
      std::string bytes(count, '\0');
      bytes.resize(read_fully(file, bytes.data(), count));
      const uint64_t at = model.position;
      const std::string expected = model.read(count);
      if (bytes != expected) {
        return "read of " + std::to_string(count) + " at " + std::to_string(at) + " in step " + std::to_string(step) +
               " gave " + std::to_string(bytes.size()) + " bytes for " + std::to_string(expected.size()) + " of " +
               std::to_string(model.bytes.size());
      }
    } else if (choice < 6) {
      const std::string bytes = random_bytes(count, seed + step);
      write_bytes(file, bytes);
      model.write(bytes);
    } else if (choice < 9) {
      model.position = random() % (model.bytes.size() + 2000);
      file->seek(static_cast<int64_t>(model.position), SeekOrigin::Begin);
    } else {
      file->setEOF();
      model.setEOF();
    }
    if (file->seek(0, SeekOrigin::Current) != model.position) return "position at step " + std::to_string(step);
  }
  file->flush();
  file->seek(0, SeekOrigin::Begin);
  return read_rest(file) == model.bytes ? "" : "the final contents differ";
}

class HostFiles : public StorageTest, public testing::WithParamInterface<std::tuple<uint32_t, uint32_t>> {};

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
  put(storage.get(), u"next", "n");
  storage = nullptr;
  const auto reopened = handle();
  reopened->open(host("s").get(), 0);
  EXPECT_EQ(get(reopened.get(), u"e"), expected);
  EXPECT_EQ(get(reopened.get(), u"before"), "b");
}

TEST_F(StorageTest, GrowsAPreallocatedFileInStepsAndCutsItBack) {
  auto storage = fresh("s", 512, kStorageCached | kStoragePreallocate);
  put(storage.get(), u"a", "hello");
  EXPECT_EQ(fileSize("s"), 0x1000000u);
  storage = nullptr;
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

}  // namespace
}  // namespace vorn::test
