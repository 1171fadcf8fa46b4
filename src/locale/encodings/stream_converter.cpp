#include <algorithm>
#include <bit>
#include <cstring>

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

/// Decodes the well-formed UTF-8 characters of one and two bytes at the start of the source, which is all of most
/// English and Russian text, in half the time that ICU takes. Stops at anything else.
void widen_short_utf8(const char*& source, const char* sourceEnd, char16_t*& target, const char16_t* targetEnd) {
  using Bytes [[gnu::vector_size(8)]] = uint8_t;
  using Units [[gnu::vector_size(16)]] = uint16_t;
  constexpr ptrdiff_t kStep = sizeof(Bytes);
  constexpr uint64_t kTopBits = 0x8080'8080'8080'8080;

  const char* in = source;
  char16_t* out = target;
  while (sourceEnd - in >= kStep && targetEnd - out >= kStep) {
    Bytes bytes;
    std::memcpy(&bytes, in, sizeof bytes);
    if ((std::bit_cast<uint64_t>(bytes) & kTopBits) == 0) {
      const Units units = __builtin_convertvector(bytes, Units);
      std::memcpy(out, &units, sizeof units);
      in += kStep;
      out += kStep;
    } else if (bytes[0] < 0x80) {
      *out++ = static_cast<char16_t>(*in++);
    } else if (bytes[0] >= 0xC2 && bytes[0] <= 0xDF && (bytes[1] & 0xC0) == 0x80) {
      *out++ = static_cast<char16_t>((bytes[0] & 0x1F) << 6 | (bytes[1] & 0x3F));
      in += 2;
    } else {
      break;
    }
  }
  source = in;
  target = out;
}

/// Encodes the characters below U+0800 at the start of the source as UTF-8, which is all of most English and Russian
/// text, without ICU's cost per call. Stops at anything else.
void narrow_short_utf8(const char16_t*& source, const char16_t* sourceEnd, char*& target, const char* targetEnd) {
  using Units [[gnu::vector_size(16)]] = uint16_t;
  using Bytes [[gnu::vector_size(8)]] = uint8_t;
  constexpr ptrdiff_t kStep = sizeof(Bytes);
  constexpr char16_t kFirstOfTwoBytes = 0x80;
  constexpr char16_t kFirstOfThreeBytes = 0x800;

  const char16_t* in = source;
  char* out = target;
  while (sourceEnd - in >= kStep && targetEnd - out >= kStep) {
    Units units;
    std::memcpy(&units, in, sizeof units);
    const Units wide = units >= kFirstOfTwoBytes;
    if (std::bit_cast<__int128>(wide) != 0) break;
    const Bytes bytes = __builtin_convertvector(units, Bytes);
    std::memcpy(out, &bytes, sizeof bytes);
    in += kStep;
    out += kStep;
  }
  for (; in != sourceEnd && out != targetEnd; ++in) {
    if (*in < kFirstOfTwoBytes) {
      *out++ = static_cast<char>(*in);
    } else if (*in < kFirstOfThreeBytes && targetEnd - out >= 2) {
      *out++ = static_cast<char>(0xC0 | *in >> 6);
      *out++ = static_cast<char>(0x80 | (*in & 0x3F));
    } else {
      break;
    }
  }
  source = in;
  target = out;
}

}  // namespace

struct StreamConverter::State final : Refcountable<State> {
  explicit State(std::u16string_view encoding)
      : converter(clone_converter(encoding)), name(widen_icu_name(canonical_name(converter))) {}

  /// Converts through `convert`, ucnv_toUnicode or ucnv_fromUnicode. When this is UTF-8 and ICU holds nothing back,
  /// which `holdsNothing` tells, `quick` takes what it can of the start first. Gives false when there is more to write.
  template <class From, class To>
  bool convertQuickly(auto convert, auto quick, auto holdsNothing, const From** source, size_t length, To** target,
                      size_t capacity) {
    if (source && !mayHoldOutput && ucnv_getType(converter.get()) == UCNV_UTF8 && holdsNothing()) {
      const From* const sourceStart = *source;
      const To* const targetStart = *target;
      quick(*source, sourceStart + std::min(length, kMaxPiece), *target, targetStart + std::min(capacity, kMaxPiece));
      length -= static_cast<size_t>(*source - sourceStart);
      capacity -= static_cast<size_t>(*target - targetStart);
      // ICU would find nothing to do.
      if (length == 0) return true;
    }
    mayHoldOutput = !convert_piece(converter, convert, source, length, target, capacity);
    return !mayHoldOutput;
  }

  IcuConverter converter;
  const WString name;
  bool mayHoldOutput = false;  ///< The last conversion ran out of room.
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
  return state().convertQuickly(
      ucnv_toUnicode, widen_short_utf8, [this] { return pending() == 0; }, source, length, target, capacity);
}

bool StreamConverterToUnicode::flushSubstituting(char16_t** target, size_t capacity) {
  State& own = state();
  own.mayHoldOutput = !convert_piece<char>(own.converter, ucnv_toUnicode, nullptr, 0, target, capacity);
  return !own.mayHoldOutput;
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
  return state().convertQuickly(
      ucnv_fromUnicode, narrow_short_utf8, [this] { return pending() == 0; }, source, length, target, capacity);
}

size_t StreamConverterFromUnicode::maxCharSize() const noexcept {
  return static_cast<size_t>(ucnv_getMaxCharSize(state().converter.get()));
}

size_t StreamConverterFromUnicode::pending() const noexcept {
  UErrorCode status = U_ZERO_ERROR;
  return static_cast<size_t>(ucnv_fromUCountPending(state().converter.get(), &status));
}

}  // namespace vorn
