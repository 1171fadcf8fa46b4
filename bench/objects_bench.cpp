/*
 * Times three jobs on binary and stored values: turning the hex text of 16 MiB into bytes against
 * OpenSSL, hashing and comparing two equal 100 MiB files against plain reads, and storing and
 * restoring 100,000 numbers against Qt's data stream. Inputs are prepared before the timed loops.
 * Each iteration checks its result and calls SkipWithError on a mismatch, so wrong output is not
 * reported as a normal time. The functions for our side hold a TestProcess for as long as they
 * run.
 */
#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QVariant>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <openssl/crypto.h>
#include <unistd.h>

#include <vorn/base/io/file_system.h>
#include <vorn/buffers/hex.h>
#include <vorn/collections/array.h>
#include <vorn/objects/binary_data.h>
#include <vorn/objects/value_storage.h>

#include "comparison.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/script.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr size_t kHexBytes = 16 << 20;
constexpr size_t kFileBytes = 100 << 20;
constexpr size_t kBlock = 64 << 10;
constexpr int32_t kNumberCount = 100'000;

/// The bytes as upper-case pairs, each followed by `separator`.
std::string pairs_of(std::string_view bytes, char separator) {
  std::string text;
  // Each byte takes two digits and a separator, so the text never has to grow.
  text.reserve(bytes.size() * 3);
  for (const char byte : bytes) {
    const char16_t* digits = bin_hex(static_cast<uint8_t>(byte));
    text += static_cast<char>(digits[0]);
    text += static_cast<char>(digits[1]);
    text += separator;
  }
  // Drops the separator after the last pair: the bytes 0A and FF with a space give "0A FF". The
  // input must not be empty, as pop_back needs a character to remove.
  text.pop_back();
  return text;
}

void hex_ours(benchmark::State& state) {
  const test::TestProcess process;
  const std::string narrow = pairs_of(test::random_bytes(kHexBytes), ' ');
  // The text is plain ASCII, so copying it character by character gives valid UTF-16.
  const std::u16string text(narrow.begin(), narrow.end());
  for (auto _ : state) {
    const InterfacePtr<IBinaryDataValue> value = create_binary_data_val(text.c_str());
    if (value->size() != kHexBytes) state.SkipWithError("the bytes did not arrive whole");
  }
}

void hex_peer(benchmark::State& state) {
  // OpenSSL's parser skips colons between pairs but not spaces, hence a separator other than in
  // hex_ours.
  const std::string text = pairs_of(test::random_bytes(kHexBytes), ':');
  for (auto _ : state) {
    // Starting from zero makes a refused text fail the size check below as well. The returned
    // pointer is then null, which OPENSSL_free accepts.
    long size = 0;
    unsigned char* bytes = OPENSSL_hexstr2buf(text.c_str(), &size);
    if (static_cast<size_t>(size) != kHexBytes) state.SkipWithError("the bytes did not arrive whole");
    OPENSSL_free(bytes);
  }
}

/// Two equal files on disk.
struct TwoFiles {
  TwoFiles() {
    // With equal contents a comparison has to go through both files to the end; a difference would
    // let it stop early.
    const std::string bytes = test::random_bytes(kFileBytes);
    folder.write("a", bytes);
    folder.write("b", bytes);
  }

  test::ScratchFolder folder;
};

void file_hash_ours(benchmark::State& state) {
  const test::TestProcess process;
  const TwoFiles files;
  for (auto _ : state) {
    const Value a = create_binary_data_val_ex(query<IFileEx>(file_system().openURL(files.folder.url("a"), 8)).get());
    const Value b = create_binary_data_val_ex(query<IFileEx>(file_system().openURL(files.folder.url("b"), 8)).get());
    // Equal hashes alone do not prove equal contents, so equals() follows them. The peer does the
    // same with byte_sum_of and same_bytes.
    if (a.hashCode() != b.hashCode() || !a.equals(b)) state.SkipWithError("the files differ");
  }
}

// Adds up the bytes as signed values, modulo 2^32. The sum is unsigned so that wrapping is well
// defined: the bytes 01 and FF add 1 and 4294967295, which gives 0.
int32_t byte_sum_of(int file) {
  std::string block(kBlock, '\0');
  uint32_t sum = 0;
  off_t offset = 0;
  // pread takes its own offset and leaves the file position alone, so same_bytes can read the same
  // descriptors again without a seek. Zero at the end of the file stops the loop; a negative count
  // would pass as true, so it needs its own exit.
  while (const ssize_t got = pread(file, block.data(), block.size(), offset)) {
    if (got < 0) break;
    for (ssize_t i = 0; i < got; ++i) sum += static_cast<uint32_t>(static_cast<int8_t>(block[static_cast<size_t>(i)]));
    offset += got;
  }
  return static_cast<int32_t>(sum);
}

bool same_bytes(int a, int b) {
  std::string blockA(kBlock, '\0');
  std::string blockB(kBlock, '\0');
  // A file of 100 MiB makes 1600 full blocks. The next pair of reads gets zero bytes from both
  // files, and that ends the loop with true.
  for (off_t offset = 0;; offset += static_cast<off_t>(kBlock)) {
    const ssize_t gotA = pread(a, blockA.data(), kBlock, offset);
    const ssize_t gotB = pread(b, blockB.data(), kBlock, offset);
    if (gotA != gotB || std::memcmp(blockA.data(), blockB.data(), static_cast<size_t>(gotA)) != 0) return false;
    if (gotA <= 0) return true;
  }
}

void file_hash_peer(benchmark::State& state) {
  const TwoFiles files;
  for (auto _ : state) {
    const int a = open(files.folder.path("a").c_str(), O_RDONLY);
    const int b = open(files.folder.path("b").c_str(), O_RDONLY);
    if (byte_sum_of(a) != byte_sum_of(b) || !same_bytes(a, b)) state.SkipWithError("the files differ");
    close(a);
    close(b);
  }
}

void value_storage_ours(benchmark::State& state) {
  const test::TestProcess process;
  const InterfacePtr<IValueArray> array = create_value_array();
  for (int32_t i = 0; i < kNumberCount; ++i) array->insert(static_cast<uint64_t>(i), Value(i * 7));
  const Value numbers(array);
  for (auto _ : state) {
    const Value storage = test::construct(u"ValueStorage", {numbers});
    const Value copy = test::call_method(storage, u"Get");
    // Only the number of elements is compared, not their values, which keeps the check cheap
    // beside the copy.
    if (query<IValueArray>(copy.getIValue())->count() != kNumberCount) state.SkipWithError("the array was not stored");
  }
}

void value_storage_peer(benchmark::State& state) {
  QVariantList numbers;
  for (int32_t i = 0; i < kNumberCount; ++i) numbers.append(i * 7);
  for (auto _ : state) {
    QByteArray bytes;
    {
      // The inner scope ends the writing stream before another one reads the same bytes.
      QDataStream out(&bytes, QIODevice::WriteOnly);
      out << numbers;
    }
    QDataStream in(bytes);
    QVariantList copy;
    in >> copy;
    if (copy.size() != kNumberCount) state.SkipWithError("the list was not stored");
  }
}

const Comparison kHex{"binary/hex", 1.0, hex_ours, hex_peer};
const Comparison kFileHash{"binary/file-hash", 1.0, file_hash_ours, file_hash_peer};
const Comparison kValueStorage{"storage/value-storage", 1.5, value_storage_ours, value_storage_peer};

}  // namespace
}  // namespace vorn::bench
