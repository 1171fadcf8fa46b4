#pragma once

#include <string_view>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

class Converter;

/// Percent-encoding of the bytes that a text has in some encoding. No text is an error, and '+' means nothing special.
class VORN_API URLEncoder {
 public:
  /// Encodes everything but ASCII letters, digits and "-._~".
  static WString encode(std::u16string_view text, const Converter& converter);
  /// The same, but the delimiters and escapes of a URL stay too.
  static WString encodeURL(std::u16string_view text, const Converter& converter);

  /// Converts each run of escapes as a whole. An invalid escape stays as it is, except that a final '%' is dropped.
  static WString decode(std::u16string_view text, const Converter& converter);
  /// Decodes a URL part by part. Its parameters are always UTF-8, and those named "z" or "Z" stay encoded.
  static WString decodeURLExcrptDZParam(const WString& text, const Converter& converter);
};

}  // namespace vorn
