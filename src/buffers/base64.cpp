#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include <vorn/base/io/file.h>
#include <vorn/base/io/reader.h>
#include <vorn/base/io/writer.h>
#include <vorn/buffers/base64.h>

namespace vorn {
namespace {

constexpr size_t kGroupBytes = 3;
constexpr size_t kGroupUnits = 4;
constexpr char16_t kPadding = u'=';
constexpr std::u16string_view kLineBreak = u"\r\n";

/// Files are coded in blocks of this many bytes.
constexpr size_t kBlockBytes = 4096 * kGroupBytes;

/// Line breaks are applied to one run of text at a time, so its size decides whether a full last line ends with one.
constexpr size_t kRunBytes = 256 * kGroupBytes;
constexpr size_t kRunUnits = 256 * kGroupUnits;

struct Alphabet {
  static constexpr uint8_t kNoDigit = 64;

  constexpr explicit Alphabet(std::u16string_view digits)
      : digit62(static_cast<uint8_t>(digits[62])), digit63(static_cast<uint8_t>(digits[63])) {
    for (size_t bits = 0; bits < pairs.size(); ++bits) pairs[bits] = {digits[bits >> 6], digits[bits & 63]};
    values.fill(kNoDigit);
    for (uint8_t value = 0; value < kNoDigit; ++value) values[digits[value]] = value;
  }

  uint8_t valueOf(char16_t unit) const { return unit < values.size() ? values[unit] : kNoDigit; }

  /// The two digits in which the alphabets differ.
  uint8_t digit62;
  uint8_t digit63;
  /// The two digits of every 12 bits.
  std::array<std::array<char16_t, 2>, 4096> pairs{};
  std::array<uint8_t, 128> values{};
};

constexpr Alphabet kStandard{u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"};
constexpr Alphabet kUrlSafe{u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"};

const Alphabet& alphabet_for(bool url) { return url ? kUrlSafe : kStandard; }

class Encoder {
 public:
  Encoder(bool url, bool noPadding) : alphabet_(alphabet_for(url)), noPadding_(noPadding) {}

  size_t lengthFor(size_t bytes) const {
    const size_t rest = bytes % kGroupBytes;
    const size_t lastGroup = rest == 0 ? 0 : noPadding_ ? rest + 1 : kGroupUnits;
    return bytes / kGroupBytes * kGroupUnits + lastGroup;
  }

  /// Writes lengthFor(bytes.size()) units.
  void encode(std::string_view bytes, char16_t* out) const {
    const size_t rest = bytes.size() % kGroupBytes;
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    encodeGroups(in, bytes.size() / kGroupBytes, out);
    if (rest == 0) return;

    uint8_t group[kGroupBytes] = {};
    char16_t units[kGroupUnits];
    std::copy_n(in + bytes.size() - rest, rest, group);
    encodeGroups(group, 1, units);
    std::fill(units + rest + 1, std::end(units), kPadding);
    std::copy_n(units, lengthFor(rest), out + lengthFor(bytes.size() - rest));
  }

  /// Hands the text to `write` in pieces, broken into lines.
  template <class Write>
  void encodeLines(std::string_view bytes, int32_t lineLength, size_t& column, Write write) const {
    char16_t run[kRunUnits + kGroupUnits];
    while (!bytes.empty()) {
      // An incomplete last group joins the run before it.
      const size_t count = bytes.size() < kRunBytes + kGroupBytes ? bytes.size() : kRunBytes;
      encode(bytes.substr(0, count), run);
      writeRun({run, lengthFor(count)}, lineLength, column, write);
      bytes.remove_prefix(count);
    }
  }

 private:
  void encodeGroups(const uint8_t* in, size_t groups, char16_t* out) const {
    const auto* const pairs = alphabet_.pairs.data();
    for (; groups != 0; --groups, in += kGroupBytes, out += kGroupUnits) {
      const uint32_t bits = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
      std::memcpy(out, &pairs[bits >> 12], sizeof(*pairs));
      std::memcpy(out + 2, &pairs[bits & 0xFFF], sizeof(*pairs));
    }
  }

  template <class Write>
  static void writeRun(std::u16string_view run, int32_t lineLength, size_t& column, Write& write) {
    const auto width = static_cast<size_t>(lineLength);
    if (lineLength > 0 && column + run.size() > width) {
      for (size_t room = width - std::min(column, width); run.size() >= room; room = width) {
        write(run.substr(0, room));
        write(kLineBreak);
        run.remove_prefix(room);
      }
      column = 0;
    }
    if (!run.empty()) write(run);
    column += run.size();
  }

  const Alphabet& alphabet_;
  bool noPadding_;
};

WString encode_to_string(std::string_view bytes, int32_t lineLength, const Encoder& encoder) {
  const size_t length = encoder.lengthFor(bytes.size());
  WString text;
  if (lineLength <= 0) {
    text.reserve(length);
    encoder.encode(bytes, text.append_space(length));
  } else {
    size_t column = 0;
    text.reserve(length + length / static_cast<size_t>(lineLength) * kLineBreak.size());
    encoder.encodeLines(bytes, lineLength, column, [&](std::u16string_view piece) { text.append(piece); });
  }
  return text;
}

/// Decodes four groups at once in the lanes of a vector.
class StrideDecoder {
 public:
  static constexpr size_t kUnits = 4 * kGroupUnits;
  static constexpr size_t kBytes = 4 * kGroupBytes;
  /// The bytes are stored as two whole words, which reach past them.
  static constexpr size_t kRoom = kBytes / 2 + sizeof(uint64_t);

  explicit StrideDecoder(const Alphabet& alphabet)
      : digit62_(Bytes{} + alphabet.digit62), digit63_(Bytes{} + alphabet.digit63) {}

  /// False, with nothing stored, unless every unit is a digit.
  bool decode(const char16_t* in, uint8_t* out) const {
    Lanes<uint16_t, 2 * kUnits> units;
    std::memcpy(&units, in, sizeof(units));
    const Bytes low = __builtin_convertvector(units, Bytes);
    const Bytes high = __builtin_convertvector(units >> 8, Bytes);
    const Bytes offsets = offsetsOf(low);
    const auto foreign = std::bit_cast<Lanes<uint64_t>>(high | maskOf(offsets == 0));
    if ((foreign[0] | foreign[1]) != 0) return false;
    store(low + offsets, out);
    return true;
  }

 private:
  static_assert(std::endian::native == std::endian::little);

  template <class T, size_t Size = kUnits>
  using Lanes [[gnu::vector_size(Size)]] = T;
  using Bytes = Lanes<uint8_t>;
  using SignedBytes = Lanes<int8_t>;

  /// What must be added to each digit to give its value; 0 for anything else.
  Bytes offsetsOf(Bytes text) const {
    return (inRange(text, 'A', 26) & uint8_t{256 - 'A'}) + (inRange(text, 'a', 26) & uint8_t{256 + 26 - 'a'}) +
           (inRange(text, '0', 10) & (52 - '0')) + (maskOf(text == digit62_) & (62 - digit62_)) +
           (maskOf(text == digit63_) & (63 - digit63_));
  }

  /// Moves the range to the bottom of the signed bytes, where one comparison finds it.
  static Bytes inRange(Bytes text, uint8_t first, int8_t count) {
    const auto moved = std::bit_cast<SignedBytes>(text + static_cast<uint8_t>(0x80 - first));
    return maskOf(moved < static_cast<int8_t>(INT8_MIN + count));
  }

  static Bytes maskOf(auto comparison) { return std::bit_cast<Bytes>(comparison); }

  /// Joins neighbouring values until each half of the vector begins with its 48 bits.
  static void store(Bytes values, uint8_t* out) {
    const auto sixes = std::bit_cast<Lanes<uint16_t>>(values);
    const auto twelves = std::bit_cast<Lanes<uint32_t>>((sixes & 0xFF) << 6 | sixes >> 8);
    const auto groups = std::bit_cast<Lanes<uint64_t>>((twelves & 0xFFFF) << 12 | twelves >> 16);
    const Lanes<uint64_t> halves = groups << 40 | groups >> 32 << 16;
    const uint64_t first = __builtin_bswap64(halves[0]);
    const uint64_t second = __builtin_bswap64(halves[1]);
    std::memcpy(out, &first, sizeof(first));
    std::memcpy(out + kBytes / 2, &second, sizeof(second));
  }

  Bytes digit62_;
  Bytes digit63_;
};

/// Text in memory. It reads as an IReader does, and can also decode many groups at once.
class TextSource {
 public:
  explicit TextSource(std::u16string_view text) : text_(text) {}

  bool eof() const { return text_.empty(); }
  char16_t peek() const { return eof() ? IReader::kEnd : text_.front(); }
  void read() { text_.remove_prefix(1); }

  /// Decodes strides for as long as they fit and hold nothing but digits, and returns the bytes stored. It never fills
  /// `room`.
  size_t readStrides(const Alphabet& alphabet, uint8_t* out, size_t room) {
    const StrideDecoder decoder(alphabet);
    std::u16string_view rest = text_;
    size_t count = 0;
    while (rest.size() >= StrideDecoder::kUnits && room - count >= StrideDecoder::kRoom &&
           decoder.decode(rest.data(), out + count)) {
      rest.remove_prefix(StrideDecoder::kUnits);
      count += StrideDecoder::kBytes;
    }
    text_ = rest;
    return count;
  }

 private:
  std::u16string_view text_;
};

/// Decodes one block from a TextSource or an IReader, never consuming the unit at which it stops.
template <class Source>
class Decoder {
 public:
  Decoder(Source& in, bool url, bool paddingOptional)
      : in_(in), alphabet_(alphabet_for(url)), paddingOptional_(paddingOptional) {}

  /// The number of bytes decoded, which exceeds `capacity` when the last group did not fit; nothing when malformed.
  std::optional<size_t> decode(void* area, size_t capacity) {
    auto* const out = static_cast<uint8_t*>(area);
    size_t count = 0;
    while (count < capacity) {
      if constexpr (std::is_same_v<Source, TextSource>) {
        if (!paddingSeen_) count += in_.readStrides(alphabet_, out + count, capacity - count);
      }
      uint32_t bits = 0;
      const std::optional<size_t> size = readGroup(bits);
      if (!size) return std::nullopt;
      if (*size == 0) break;
      const uint8_t group[] = {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
                               static_cast<uint8_t>(bits)};
      std::copy_n(group, std::min(*size, capacity - count), out + count);
      count += *size;
    }
    return count;
  }

 private:
  /// The number of bytes in the next group, whose 24 bits go to `bits`; 0 where the text ends.
  std::optional<size_t> readGroup(uint32_t& bits) {
    size_t digits = 0;
    for (size_t place = 0; place < kGroupUnits; ++place) {
      const char16_t unit = peekPastLineBreaks();
      const uint32_t value = alphabet_.valueOf(unit);
      if (value != Alphabet::kNoDigit) {
        if (paddingSeen_ && place == kGroupUnits - 1) return std::nullopt;
        bits |= value << (18 - 6 * place);
        ++digits;
      } else if (place == 0) {
        return 0;
      } else if (place == 1) {
        return std::nullopt;
      } else if (unit == kPadding) {
        paddingSeen_ = true;
      } else if (paddingOptional_ && in_.eof()) {
        break;
      } else {
        return std::nullopt;
      }
      in_.read();
    }
    return digits - 1;
  }

  char16_t peekPastLineBreaks() {
    for (;; in_.read()) {
      const char16_t unit = in_.peek();
      if (unit != u'\r' && unit != u'\n') return unit;
    }
  }

  Source& in_;
  const Alphabet& alphabet_;
  bool paddingOptional_;
  bool paddingSeen_ = false;
};

template <class Source, class Write>
bool decode_blocks(Source& in, bool url, Write write) {
  char block[kBlockBytes];
  for (;;) {
    const std::optional<size_t> count = Decoder(in, url, false).decode(block, kBlockBytes);
    // Only a text that goes on after its padding can cross the end of a block.
    if (!count || *count > kBlockBytes) return false;
    if (*count == 0) return true;
    write(block, *count);
  }
}

}  // namespace

void base64_encode_block(const void* data, size_t size, IWriter* out, int32_t lineLength, size_t& column, bool url,
                         bool noPadding) {
  Encoder(url, noPadding)
      .encodeLines({static_cast<const char*>(data), size}, lineLength, column,
                   [out](std::u16string_view piece) { out->write(piece); });
}

int32_t base64_decode_block(IReader* in, void* out, int32_t capacity, bool url, bool paddingOptional) {
  const auto room = static_cast<size_t>(std::max(capacity, 0));
  const std::optional<size_t> count = Decoder(*in, url, paddingOptional).decode(out, room);
  return count ? static_cast<int32_t>(std::min(*count, room)) : -1;
}

void encode_base64(IFile* in, IWriter* out, size_t lineLength, bool url) {
  char block[kBlockBytes];
  size_t column = 0;
  size_t count = 0;
  do {
    count = read_fully(in, block, sizeof(block));
    base64_encode_block(block, count, out, static_cast<int32_t>(lineLength), column, url, false);
  } while (count == sizeof(block));
}

void encode_base64(const void* data, size_t size, IWriter* out, size_t lineLength, bool url) {
  size_t column = 0;
  base64_encode_block(data, size, out, static_cast<int32_t>(lineLength), column, url, false);
}

void encode_base64(std::string_view data, IWriter* out, size_t lineLength, bool url) {
  encode_base64(data.data(), data.size(), out, lineLength, url);
}

WString encode_base64(std::string_view data, size_t lineLength, bool url) {
  return encode_to_string(data, static_cast<int32_t>(lineLength), Encoder(url, false));
}

WString encode_base64url(std::string_view data, bool noPadding) {
  return encode_to_string(data, 0, Encoder(true, noPadding));
}

bool decode_base64(IReader* in, IFile* out, bool url) {
  return decode_blocks(*in, url, [out](const char* bytes, size_t count) { out->write(bytes, count); });
}

bool decode_base64(IReader* in, CString& out, bool url) {
  return decode_blocks(*in, url, [&out](const char* bytes, size_t count) { out.append(bytes, count); });
}

bool decode_base64(std::u16string_view text, CString& out, bool url) {
  if (out.empty()) out.reserve(text.size() / kGroupUnits * kGroupBytes);
  TextSource in(text);
  return decode_blocks(in, url, [&out](const char* bytes, size_t count) { out.append(bytes, count); });
}

bool decode_base64(IReader* in, void* out, size_t& size, bool url) {
  const int32_t count = base64_decode_block(in, out, static_cast<int32_t>(size), url, false);
  if (count < 0) return false;
  size = static_cast<size_t>(count);
  return true;
}

bool decode_base64url(std::u16string_view text, size_t size, CString& out) {
  out.resize(size);
  TextSource in(text);
  return size != 0 && Decoder(in, true, true).decode(out.data(), size) == size;
}

}  // namespace vorn
