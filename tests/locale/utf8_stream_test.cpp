/*
 * Compares the library's streaming UTF-8 converter with a plain ICU converter on random input,
 * call by call. Both get the same pieces of bytes and the same room for output, and after each
 * call they must agree on the result, the bytes consumed and the text produced.
 */
#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <vorn/locale/stream_converter.h>

namespace vorn {
namespace {

// Mixes characters of one to four bytes with a lone lead byte, a stray continuation byte, an
// overlong pair and half an emoji. Neighbouring fragments may join, as D0 and 80 do into one valid
// character.
std::string random_bytes(std::minstd_rand& random) {
  constexpr std::string_view kParts[] = {"plain text ", "a",    "Ёж",   "привет",   "€",
                                         "😀",          "\xD0", "\x80", "\xC1\xBF", "\xF0\x9F"};
  std::string bytes;
  for (size_t count = random() % 30; count > 0; --count) bytes += kParts[random() % std::size(kParts)];
  return bytes;
}

TEST(Utf8Stream, EveryCallGivesWhatIcuAloneWouldGive) {
  constexpr size_t kRoom = 40;
  std::minstd_rand random;
  for (int round = 0; round < 3000; ++round) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::LocalUConverterPointer reference(ucnv_open("UTF-8", &status));
    // Both converters live for a whole round, since a character split between two pieces is
    // completed from state they carry over.
    StreamConverterToUnicode converter(u"UTF-8");

    const std::string bytes = random_bytes(random);
    for (const char* next = bytes.data(); next != bytes.data() + bytes.size();) {
      // Length and capacity can both be 0. The position advances by what was consumed, so bytes
      // left over for lack of room are offered again.
      const size_t length = std::min<size_t>(random() % 60, bytes.data() + bytes.size() - next);
      const size_t capacity = random() % kRoom;
      char16_t expected[kRoom], actual[kRoom];
      char16_t *expectedEnd = expected, *actualEnd = actual;
      const char* expectedNext = next;

      // ICU functions do nothing when they are handed a failure, so an overflow from the previous
      // piece has to be cleared first.
      status = U_ZERO_ERROR;
      ucnv_toUnicode(reference.getAlias(), &expectedEnd, expected + capacity, &expectedNext, next + length, nullptr,
                     false, &status);
      ASSERT_EQ(converter.widen(&next, length, &actualEnd, capacity), status != U_BUFFER_OVERFLOW_ERROR) << round;
      ASSERT_EQ(next - bytes.data(), expectedNext - bytes.data()) << round;
      ASSERT_EQ(std::u16string(actual, actualEnd), std::u16string(expected, expectedEnd)) << round;
    }
  }
}

}  // namespace
}  // namespace vorn
