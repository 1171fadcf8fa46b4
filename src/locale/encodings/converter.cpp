/*
 * Converts whole texts between UTF-16 and the encodings of EncodingTable through ICU. A Converter
 * works from an index into that table, and each conversion borrows the thread's ICU converter for
 * that index. No state carries over between calls, so a text must not be split inside a character
 * and converted in parts.
 */
#include <vorn/locale/converter.h>
#include <vorn/text/widen.h>

#include "locale/borrowed.h"
#include "locale/encodings/encoding_table.h"
#include "locale/icu_text.h"

namespace vorn {
namespace {

constexpr int32_t kStackBytes = 8192;

/// A thread's own converter. ICU resets it before each whole text.
class ReadyConverter {
 public:
  explicit ReadyConverter(uint32_t index) : index_(index), converter_(EncodingTable::instance().at(index).prototype) {}

  // A shelved converter is reused only for the same table index.
  bool serves(uint32_t index) const noexcept { return index_ == index; }
  UConverter* get() const noexcept { return converter_.get(); }

 private:
  uint32_t index_;
  IcuConverter converter_;
};

/// `convert` is ucnv_fromUChars or ucnv_toUChars.
template <class String, class Source, class Convert>
String convert_whole(uint32_t index, Source source, Convert convert) {
  // ICU counts in int32_t, so a longer source is reported before a converter is borrowed.
  if (source.size() > static_cast<size_t>(INT32_MAX)) check_converted(U_INDEX_OUTOFBOUNDS_ERROR);
  // The destructor returns the converter to the thread's shelf, also when an exception leaves this
  // function.
  const Borrowed<ReadyConverter> converter(index);
  // The size is in units, not bytes: 8192 for char, 4096 for a 2-byte character.
  return icu_output<String, kStackBytes / sizeof(typename String::value_type)>([&](auto* buffer, int32_t capacity) {
    UErrorCode status = U_ZERO_ERROR;
    // When the buffer is too small, ICU still returns the full length needed and sets
    // U_BUFFER_OVERFLOW_ERROR.
    const int32_t length =
        convert(converter->get(), buffer, capacity, source.data(), icu_length(source.size()), &status);
    // The length wraps around when the output passes 2 GB.
    check_converted(length < 0 ? U_INDEX_OUTOFBOUNDS_ERROR : status);
    return length;
  });
}

}  // namespace

// Constant initialization makes these three usable from other static initializers, whatever their
// order.
constinit const Converter Converter::s_systemConverter(EncodingTable::kSystem);
constinit const Converter Converter::s_utf8Converter(EncodingTable::kUtf8);
constinit const Converter Converter::s_asciiConverter(EncodingTable::kAscii);

Converter::Converter(std::u16string_view encoding) : index_(EncodingTable::instance().indexOf(encoding)) {}

Converter::Converter(const char16_t* encoding) : Converter(WString::viewOf(encoding)) {}

WString Converter::name() const { return WString(std::u16string_view(EncodingTable::instance().at(index_).name)); }

CString Converter::narrow(std::u16string_view text) const {
  return convert_whole<CString>(index_, text, ucnv_fromUChars);
}

std::string Converter::narrow_std(std::u16string_view text) const {
  return convert_whole<std::string>(index_, text, ucnv_fromUChars);
}

WString Converter::widen(std::string_view bytes) const { return convert_whole<WString>(index_, bytes, ucnv_toUChars); }

// Returns the signature's length so that the caller can skip it: EF BB BF gives UTF-8 and 3, bytes
// without a signature give 0.
size_t Converter::detectUnicodeSignature(std::string_view bytes, WString& encoding) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  encoding = widen_icu_name(ucnv_detectUnicodeSignature(bytes.data(), icu_length(bytes.size()), &length, &status));
  return static_cast<size_t>(length);
}

WString Converter::standardName(std::u16string_view encoding, EncodingStandard standard) {
  // Indexed by the value of EncodingStandard, so the order must match that enumeration.
  static constexpr const char* kTags[] = {"UTR22", "IBM", "WINDOWS", "JAVA", "IANA", "MIME", ""};
  const auto index = static_cast<size_t>(standard);
  if (index >= std::size(kTags)) return {};
  UErrorCode status = U_ZERO_ERROR;
  return widen_icu_name(ucnv_getStandardName(vorn::narrow(encoding).c_str(), kTags[index], &status));
}

int Converter::compareEncodingNames(std::u16string_view left, std::u16string_view right) {
  // ICU ignores case, hyphens, underscores and spaces here, so "UTF-8" equals "utf8".
  return ucnv_compareNames(vorn::narrow(left).c_str(), vorn::narrow(right).c_str());
}

}  // namespace vorn
