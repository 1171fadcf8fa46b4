#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// The bodies that give names to encodings.
enum class EncodingStandard : int32_t { UTR22, IBM, Windows, Java, IANA, MIME, Untagged };

/// Converts whole texts between UTF-16 and one byte encoding. Pass it by value; any number of threads may use one at
/// once. Text that arrives in pieces needs a stream converter instead.
class VORN_API Converter {
 public:
  /// Throws ConverterException (BadName) for a name that ICU doesn't know, and for null.
  explicit Converter(std::u16string_view encoding);
  explicit Converter(const char16_t* encoding);

  /// The system code page.
  static const Converter& system() noexcept { return s_systemConverter; }
  static const Converter& utf8() noexcept { return s_utf8Converter; }
  static const Converter& ascii() noexcept { return s_asciiConverter; }

  /// The encoding's name, spelled as it was given.
  WString name() const;

  /// Characters that the encoding lacks become "?". Throws ConverterException (BadData) when ICU gives up.
  CString narrow(std::u16string_view text) const;
  std::string narrow_std(std::u16string_view text) const;

  /// Invalid bytes become ICU's substitution characters. Throws ConverterException (BadData) when ICU gives up.
  WString widen(std::string_view bytes) const;

  /// The size of the byte-order mark that `bytes` begin with, and in `encoding` the encoding that it marks; 0 and the
  /// empty text without one.
  static size_t detectUnicodeSignature(std::string_view bytes, WString& encoding);

  /// What `standard` calls `encoding`; empty when it has no name for it.
  static WString standardName(std::u16string_view encoding, EncodingStandard standard);

  /// Orders names without regard to case, spaces, hyphens and underscores. Aliases are different names.
  static int compareEncodingNames(std::u16string_view left, std::u16string_view right);

  static const Converter s_systemConverter;
  static const Converter s_utf8Converter;
  static const Converter s_asciiConverter;

 private:
  constexpr explicit Converter(uint32_t index) noexcept : index_(index) {}

  uint32_t index_;  ///< In the process-wide table of encoding names.
};

inline WString widen(std::string_view bytes, const Converter& converter) { return converter.widen(bytes); }

}  // namespace vorn
