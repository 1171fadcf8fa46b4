/*
 * Decodes the same bytes twice, once with unrestricted reads and once in small pieces, and
 * requires equal results whenever the first is well-formed text.
 */
#include <optional>

#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/text_file_reader.h>
#include <vorn/errors/io_exception.h>

#include "fuzzer.h"
#include "support/files.h"
#include "support/test_process.h"

namespace vorn {
namespace {

constexpr const char16_t* kEncodings[] = {u"UTF-8", u"UTF-16LE", u"UTF-32BE", u"windows-1251"};

/// Nothing when the bytes can't be decoded.
std::optional<WString> decode(std::string_view bytes, const char16_t* encoding, size_t readLimit, size_t step) {
  const auto reader = create_text_file_reader();
  const auto text = create_string_buffer();
  const auto file = make<test::FaultyFile>(make<test::ModelFile>(bytes), test::Faults{.maxRead = readLimit});
  reader->open(file.get(), encoding, true);
  try {
    while (!reader->eof()) fuzz::require(reader->read(text.get(), step) != 0);
  } catch (const IOException& failure) {
    fuzz::require(failure.reason() == IOError::CharConversion);
    return std::nullopt;
  }
  return text->str();
}

bool is_well_formed(const std::optional<WString>& text) {
  // A refused text, or one holding either of these substitute characters, doesn't count as
  // well-formed, so the two passes may then differ.
  return text && text->find_first_of(u"\uFFFD\x1A") == WString::npos;
}

}  // namespace
}  // namespace vorn

/// The first byte chooses the encoding and the size of the file's reads, which may not change a well-formed text.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  if (size == 0) return 0;
  const test::TestProcess process;
  const std::string_view bytes = fuzz::as_bytes(data + 1, size - 1);
  const char16_t* const encoding = kEncodings[data[0] % std::size(kEncodings)];
  const auto whole = decode(bytes, encoding, SIZE_MAX, IReader::kAll);
  // The quotient sets the limit of a file read, from 1 to 8, apart from the encoding. For example,
  // 13 picks UTF-16LE (13 % 4 = 1) and a limit of 1 + 13 / 4 % 8 = 4.
  const auto piecewise = decode(bytes, encoding, 1 + data[0] / std::size(kEncodings) % 8, 3);
  fuzz::require(!is_well_formed(whole) || whole == piecewise);
  return 0;
}
