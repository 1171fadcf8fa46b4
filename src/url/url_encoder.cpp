/*
 * Turns text into percent escapes and back, with a Converter between UTF-16 and the bytes that the
 * escapes spell. encode() and encodeURL() share one loop and differ only in the characters they
 * leave alone. decode() gathers neighbouring escapes before converting them, and
 * decodeURLExcrptDZParam() applies it to a URL part by part, so that one parameter can stay
 * encoded.
 */
#include <algorithm>
#include <array>

#include <vorn/base/io/url.h>
#include <vorn/buffers/hex.h>
#include <vorn/locale/converter.h>
#include <vorn/url/url_encoder.h>

#include "text/surrogates.h"

namespace vorn {
namespace {

/// Says of each ASCII character whether it stays as it is.
using KeptSet = std::array<bool, 128>;

constexpr KeptSet with(KeptSet set, std::string_view characters) {
  for (const char character : characters) set[static_cast<size_t>(character)] = true;
  return set;
}

constexpr KeptSet kUnreserved = with({}, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~");
// The percent sign is in this set, so encodeURL() leaves existing escapes alone: "%20" stays
// "%20", whereas encode() makes it "%2520".
constexpr KeptSet kURLCharacters = with(kUnreserved, "!#$%&'()*+,/:;=?@[]");

constexpr size_t kEscapeLength = 3;

WString encode_keeping(std::u16string_view text, const Converter& converter, const KeptSet& kept) {
  WString encoded;
  encoded.reserve(text.size());
  while (!text.empty()) {
    const char16_t unit = text[0];
    // A surrogate pair must reach the converter whole, as neither half can be converted by itself.
    const size_t length = character_length(text);
    if (unit < kept.size() && kept[unit]) {
      encoded += unit;
    } else {
      for (const char byte : converter.narrow(text.substr(0, length))) {
        bin_hex(static_cast<uint8_t>(byte), encoded += u'%');
      }
    }
    text.remove_prefix(length);
  }
  return encoded;
}

/// Removes the valid escapes at the start of `text`, and gives their bytes.
CString take_escapes(std::u16string_view& text) {
  CString bytes;
  for (; text.size() >= kEscapeLength && text[0] == u'%'; text.remove_prefix(kEscapeLength)) {
    const int byte = hex_bin(&text[1]);
    // The invalid escape stays in `text`. If no bytes were gathered before it, decode() copies its
    // '%' as an ordinary character and goes on behind it.
    if (byte < 0) break;
    bytes += static_cast<char>(byte);
  }
  return bytes;
}

WString decode_param_pairs(std::u16string_view params) {
  WString decoded;
  while (!params.empty()) {
    const std::u16string_view pair = params.substr(0, params.find(u'&'));
    params.remove_prefix(std::min(pair.size() + 1, params.size()));

    if (!decoded.empty()) decoded += u'&';
    // The pair with this key is copied still encoded: "a=%41&z=%41" becomes "a=A&z=%41".
    if (const std::u16string_view key = pair.substr(0, pair.find(u'=')); key == u"z" || key == u"Z") {
      decoded += pair;
    } else {
      decoded += URLEncoder::decode(pair, Converter::utf8());
    }
  }
  return decoded;
}

}  // namespace

WString URLEncoder::encode(std::u16string_view text, const Converter& converter) {
  return encode_keeping(text, converter, kUnreserved);
}

WString URLEncoder::encodeURL(std::u16string_view text, const Converter& converter) {
  return encode_keeping(text, converter, kURLCharacters);
}

WString URLEncoder::decode(std::u16string_view text, const Converter& converter) {
  WString decoded;
  decoded.reserve(text.size());
  // A lone '%' at the very end is dropped, so "100%" gives "100".
  while (!text.empty() && text != u"%") {
    // A character may take several bytes: in UTF-8, "%C3%A9" is a single letter, which converting
    // byte by byte would destroy.
    if (const CString bytes = take_escapes(text); !bytes.empty()) {
      decoded += converter.widen(bytes);
    } else {
      decoded += text[0];
      text.remove_prefix(1);
    }
  }
  return decoded;
}

WString URLEncoder::decodeURLExcrptDZParam(const WString& text, const Converter& converter) {
  const URL url(text);
  if (url.relative()) return decode(text, converter);
  return decode(url.span(URL::Scheme, URL::Extension), converter) + url.view(URL::ParamsMark) +
         decode_param_pairs(url.view(URL::Params)) + url.view(URL::FragmentMark) +
         decode(url.span(URL::Fragment, URL::Rest), converter);
}

}  // namespace vorn
