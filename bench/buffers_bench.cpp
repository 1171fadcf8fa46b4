/*
 * Times Base64 coding of a mebibyte against OpenSSL's block functions, and building a text of ten
 * million units in small pieces against QString. Inputs are prepared before the timed loops, while
 * each round makes its output anew.
 */
#include <QString>
#include <memory>
#include <string>

#include <openssl/evp.h>

#include <vorn/buffers/base64.h>
#include <vorn/buffers/string_buffers.h>

#include "comparison.h"
#include "support/files.h"

namespace vorn::bench {
namespace {

constexpr size_t kBytes = 1 << 20;
// Each started group of three bytes takes four digits: 1,048,576 bytes make 349,526 groups and
// 1,398,104 digits, the last two of them padding.
constexpr size_t kDigits = (kBytes + 2) / 3 * 4;
constexpr std::u16string_view kPiece = u"twenty units of text";
constexpr size_t kPieces = 10'000'000 / kPiece.size();

const unsigned char* unsigned_data(const std::string& bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

void encode_ours(benchmark::State& state) {
  const std::string bytes = test::random_bytes(kBytes);
  for (auto _ : state) benchmark::DoNotOptimize(encode_base64(bytes, 0));
}

void encode_peer(benchmark::State& state) {
  const std::string bytes = test::random_bytes(kBytes);
  for (auto _ : state) {
    // EVP_EncodeBlock writes a terminating zero after the digits, hence the extra byte.
    const auto text = std::make_unique_for_overwrite<unsigned char[]>(kDigits + 1);
    benchmark::DoNotOptimize(EVP_EncodeBlock(text.get(), unsigned_data(bytes), kBytes));
  }
}

void decode_ours(benchmark::State& state) {
  const WString text = encode_base64(test::random_bytes(kBytes), 0);
  for (auto _ : state) {
    CString bytes;
    benchmark::DoNotOptimize(decode_base64(text, bytes));
  }
}

void decode_peer(benchmark::State& state) {
  const WString wide = encode_base64(test::random_bytes(kBytes), 0);
  // Base64 digits are ASCII, so narrowing each unit loses nothing.
  const std::string text(wide.begin(), wide.end());
  for (auto _ : state) {
    // EVP_DecodeBlock writes three bytes for every four digits and turns padding into zero bytes,
    // so the buffer needs 1,048,578 bytes, two more than the data.
    const auto bytes = std::make_unique_for_overwrite<unsigned char[]>(kDigits / 4 * 3);
    benchmark::DoNotOptimize(EVP_DecodeBlock(bytes.get(), unsigned_data(text), kDigits));
  }
}

void append_ours(benchmark::State& state) {
  for (auto _ : state) {
    const auto buffer = create_string_buffer();
    for (size_t i = 0; i < kPieces; ++i) buffer->append(kPiece);
    benchmark::DoNotOptimize(buffer->length());
  }
}

void append_peer(benchmark::State& state) {
  for (auto _ : state) {
    QString text;
    for (size_t i = 0; i < kPieces; ++i) text.append(QStringView(kPiece.data(), kPiece.size()));
    benchmark::DoNotOptimize(text.size());
  }
}

const Comparison kEncode{"base64/encode", 1.0, encode_ours, encode_peer};
const Comparison kDecode{"base64/decode", 1.0, decode_ours, decode_peer};
const Comparison kAppend{"buffer/append", 1.0, append_ours, append_peer};

}  // namespace
}  // namespace vorn::bench
