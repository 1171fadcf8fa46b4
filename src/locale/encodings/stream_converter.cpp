#include <vorn/locale/stream_converter.h>

#include "locale/encodings/encoding_table.h"
#include "locale/icu_text.h"

namespace vorn {
namespace {

/// ICU refuses longer ranges.
constexpr size_t kMaxPiece = 0x3FFFFFFF;

IcuConverter clone_converter(std::u16string_view encoding) {
  EncodingTable& table = EncodingTable::instance();
  return table.at(encoding.empty() ? EncodingTable::kSystem : table.indexOf(encoding)).prototype;
}

const char* canonical_name(const IcuConverter& converter) {
  UErrorCode status = U_ZERO_ERROR;
  return ucnv_getName(converter.get(), &status);
}

/// `convert` is ucnv_toUnicode or ucnv_fromUnicode. Gives false when there is more to write.
template <class From, class To, class Convert>
bool convert_piece(const IcuConverter& converter, Convert convert, const From** source, size_t length, To** target,
                   size_t capacity) {
  const bool flush = !source;
  const From nothing{};
  const From* noSource = &nothing;
  if (flush) {
    source = &noSource;
    length = 0;
  }
  UErrorCode status = U_ZERO_ERROR;
  convert(converter.get(), target, *target + std::min(capacity, kMaxPiece), source,
          *source + std::min(length, kMaxPiece), nullptr, flush, &status);
  check_converted(status);
  return status != U_BUFFER_OVERFLOW_ERROR && length <= kMaxPiece;
}

}  // namespace

struct StreamConverter::State final : Refcountable<State> {
  explicit State(std::u16string_view encoding)
      : converter(clone_converter(encoding)), name(widen_icu_name(canonical_name(converter))) {}

  IcuConverter converter;
  const WString name;
};

StreamConverter::StreamConverter(std::u16string_view encoding) : state_(SharedPtr<State>::make(encoding)) {}
StreamConverter::StreamConverter(const StreamConverter&) noexcept = default;
StreamConverter& StreamConverter::operator=(const StreamConverter&) noexcept = default;
StreamConverter::~StreamConverter() = default;

const WString& StreamConverter::name() const noexcept { return state_->name; }

const char16_t* StreamConverter::signature() const noexcept {
  switch (ucnv_getType(state_->converter.get())) {
    case UCNV_UTF8:
    case UCNV_UTF16_BigEndian:
    case UCNV_UTF16_LittleEndian:
    case UCNV_UTF32_BigEndian:
    case UCNV_UTF32_LittleEndian:
    case UCNV_SCSU:
    case UCNV_BOCU1:
      return u"\uFEFF";
    default:
      return nullptr;
  }
}

void StreamConverter::reset() noexcept { ucnv_reset(state_->converter.get()); }

bool StreamConverterToUnicode::widen(const char** source, size_t length, char16_t** target, size_t capacity) {
  // ICU itself would substitute for the cut character and report nothing.
  if (!source && pending() != 0) {
    reset();
    check_converted(U_TRUNCATED_CHAR_FOUND);
  }
  return convert_piece(state().converter, ucnv_toUnicode, source, length, target, capacity);
}

bool StreamConverterToUnicode::flushSubstituting(char16_t** target, size_t capacity) {
  return convert_piece<char>(state().converter, ucnv_toUnicode, nullptr, 0, target, capacity);
}

size_t StreamConverterToUnicode::pending() const noexcept {
  UErrorCode status = U_ZERO_ERROR;
  return static_cast<size_t>(ucnv_toUCountPending(state().converter.get(), &status));
}

StreamConverterFromUnicode::StreamConverterFromUnicode(std::u16string_view encoding) : StreamConverter(encoding) {
  // ICU's converters of these two names would write a byte-order mark whether it is wanted or not.
  if (name() == u"UTF-16" || name() == u"UTF-32") state().converter = clone_converter(name() + u"LE");
}

bool StreamConverterFromUnicode::narrow(const char16_t** source, size_t length, char** target, size_t capacity) {
  return convert_piece(state().converter, ucnv_fromUnicode, source, length, target, capacity);
}

size_t StreamConverterFromUnicode::maxCharSize() const noexcept {
  return static_cast<size_t>(ucnv_getMaxCharSize(state().converter.get()));
}

size_t StreamConverterFromUnicode::pending() const noexcept {
  UErrorCode status = U_ZERO_ERROR;
  return static_cast<size_t>(ucnv_fromUCountPending(state().converter.get(), &status));
}

}  // namespace vorn
