/*
 * Checks the base64 and hex decoders against each other and against their encoders; a failed check
 * aborts. The input is read twice: as text, which the decoders may refuse so long as they agree,
 * and as bytes, which must survive encoding and decoding.
 */
#include <vorn/buffers/base64.h>
#include <vorn/buffers/hex.h>

#include "fuzzer.h"
#include "support/files.h"
#include "support/text_streams.h"

namespace vorn {
namespace {

using test::reader_of;

/// The decoder of strings takes a short cut that the decoder of readers lacks.
void check_base64_decoders(const WString& text, bool url) {
  CString fromText;
  CString fromReader;
  fuzz::require(decode_base64(text, fromText, url) == decode_base64(reader_of(text).get(), fromReader, url));
  fuzz::require(fromText == fromReader);

  // The length asked for binds whatever the text holds: 5 units ask for 2 bytes and must get
  // exactly 2.
  CString exact;
  decode_base64url(text, text.length() / 2, exact);
  fuzz::require(exact.length() == text.length() / 2);
}

void check_hex_decoders(const WString& text) {
  const auto lenient = make<test::ModelFile>();
  const bool paired = decode_hex(reader_of(text).get(), lenient.get());
  CString strict;
  // Agreement runs one way: what the strict decoder takes the lenient one must take too, while a
  // refusal must leave no bytes behind.
  if (hex_bin(text.c_str(), text.length(), strict)) {
    fuzz::require(paired && strict == lenient->bytes);
  } else {
    fuzz::require(strict.empty());
  }
}

void check_round_trips(std::string_view bytes) {
  CString fromBase64;
  fuzz::require(decode_base64(encode_base64(bytes, bytes.size() % 80), fromBase64) && fromBase64 == bytes);

  CString digits;
  CString fromHex;
  bin_hex(bytes, digits);
  fuzz::require(hex_bin(digits.c_str(), digits.length(), fromHex) && fromHex == bytes);
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vorn::WString text(vorn::fuzz::as_text(data, size));
  vorn::check_base64_decoders(text, false);
  vorn::check_base64_decoders(text, true);
  vorn::check_hex_decoders(text);
  vorn::check_round_trips(vorn::fuzz::as_bytes(data, size));
  return 0;
}
