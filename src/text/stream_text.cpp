#include <iterator>
#include <optional>
#include <utility>

#include <unicode/utf16.h>

#include <vorn/base/com/guid_forms.h>
#include <vorn/text/c_strings.h>
#include <vorn/text/characters.h>
#include <vorn/text/number_text.h>
#include <vorn/text/stream_text.h>

namespace vorn {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kEscapeMark = u'\\';
constexpr int kEscapeDigits = 4;

void write_integer(IWriter* out, bool negative, uint64_t magnitude) {
  if (!negative && magnitude < 10) {
    out->write(static_cast<char16_t>(u'0' + magnitude));
    return;
  }
  char16_t text[std::size("-18446744073709551615")];
  char16_t* first = std::end(text);
  for (; magnitude != 0; magnitude /= 10) *--first = static_cast<char16_t>(u'0' + magnitude % 10);
  if (negative) *--first = u'-';
  out->write(first, static_cast<size_t>(std::end(text) - first));
}

/// Collects a quoted string so that it reaches the writer in few calls, and no escape is split between two.
class QuotedPieces {
 public:
  explicit QuotedPieces(IWriter* out) : out_(out) { units_[size_++] = kQuote; }

  void add(char16_t unit) {
    if (U16_IS_SURROGATE(unit)) return addEscape(unit);
    makeRoom(1);
    if (unit == kQuote) units_[size_++] = kQuote;
    units_[size_++] = unit;
  }

  void finish() {
    makeRoom(1);
    units_[size_++] = kQuote;
    out_->write(units_, size_);
  }

 private:
  static constexpr size_t kPieceSize = 64;

  void addEscape(char16_t unit) {
    makeRoom(2 + kEscapeDigits);
    units_[size_++] = kQuote;
    units_[size_++] = kEscapeMark;
    for (int shift = 4 * (kEscapeDigits - 1); shift >= 0; shift -= 4) {
      units_[size_++] = for_xdigit((unit >> shift) & 0xF);
    }
  }

  void makeRoom(size_t count) {
    if (size_ + count > kPieceSize) out_->write(units_, std::exchange(size_, 0));
  }

  IWriter* out_;
  size_t size_ = 0;
  char16_t units_[kPieceSize + 1];  // A doubled quotation mark may overhang.
};

std::optional<char16_t> read_escaped_unit(IReader* in) {
  int unit = 0;
  for (int i = 0; i < kEscapeDigits; ++i) {
    const int value = xdigit(in->read());
    if (value < 0) return std::nullopt;
    unit = unit * 16 + value;
  }
  return static_cast<char16_t>(unit);
}

/// Reads a quoted string. `takeRun()` moves the units before the next quotation mark and `takeUnit(unit)` stores one
/// more; both answer false when there is no room.
bool read_quoted(IReader* in, auto takeRun, auto takeUnit) {
  if (read_after_spaces(in) != kQuote) return false;
  while (takeRun() && in->read() == kQuote) {
    const char16_t next = in->peek();
    if (next != kQuote && next != kEscapeMark) return true;
    in->read();
    const std::optional<char16_t> unit = next == kQuote ? kQuote : read_escaped_unit(in);
    if (!unit || !takeUnit(*unit)) break;
  }
  return false;
}

/// The states of the floating-point scanner, named after what it has just taken, and its two results.
enum class Scan : uint8_t { Start, Sign, Integer, Fraction, Letter, ExponentSign, Exponent, Accept, Fail };

Scan scan_step(Scan state, char16_t unit) {
  using enum Scan;
  static constexpr Scan kSteps[][5] = {
      // digit, minus, point, exponent letter, anything else
      {Integer, Sign, Fraction, Fail, Fail},        // Start
      {Integer, Fail, Fraction, Fail, Fail},        // Sign
      {Integer, Accept, Fraction, Letter, Accept},  // Integer
      {Fraction, Accept, Accept, Letter, Accept},   // Fraction
      {Exponent, ExponentSign, Fail, Fail, Fail},   // Letter
      {Exponent, Fail, Fail, Fail, Fail},           // ExponentSign
      {Exponent, Accept, Accept, Accept, Accept},   // Exponent
  };
  const auto& [onDigit, onMinus, onPoint, onLetter, otherwise] = kSteps[static_cast<size_t>(state)];
  if (is_ascii_digit(unit)) return onDigit;
  switch (unit) {
    case u'-':
      return onMinus;
    case u'.':
      return onPoint;
    case u'e':
    case u'E':
      return onLetter;
    default:
      return otherwise;
  }
}

}  // namespace

void to_stream(IWriter* out, bool value) { out->write(value ? u'1' : u'0'); }

void to_stream(IWriter* out, int64_t value) {
  const auto bits = static_cast<uint64_t>(value);
  write_integer(out, value < 0, value < 0 ? 0 - bits : bits);
}

void to_stream(IWriter* out, uint64_t value) { write_integer(out, false, value); }

void to_stream(IWriter* out, double value) { out->write(string_dto(value)); }

void to_stream(IWriter* out, std::u16string_view text) {
  QuotedPieces pieces(out);
  for (const char16_t unit : text) pieces.add(unit);
  pieces.finish();
}

void to_stream(IWriter* out, const char16_t* text) { to_stream(out, WString::viewOf(text)); }

void to_stream(IWriter* out, const char16_t* text, size_t count) {
  to_stream(out, std::u16string_view(text, string_nlen(text, count)));
}

void to_stream(IWriter* out, const GUID& value) {
  char16_t text[kGuidTextLength + 1];
  out->write(to_string(value, text), kGuidTextLength);
}

bool from_stream(IReader* in, bool& value) {
  const char16_t unit = read_after_spaces(in);
  if (unit != u'0' && unit != u'1') return false;
  value = unit == u'1';
  return true;
}

bool from_stream(IReader* in, uint64_t& value) {
  char16_t unit = read_after_spaces(in);
  const bool negative = unit == u'-';
  if (negative || unit == u'+') unit = in->read();
  int next = digit(unit);
  if (next < 0) return false;

  auto magnitude = static_cast<uint64_t>(next);
  while ((next = digit(in->peek())) >= 0) {
    in->read();
    magnitude = magnitude * 10 + static_cast<uint64_t>(next);
  }
  value = negative ? 0 - magnitude : magnitude;
  return true;
}

bool from_stream(IReader* in, double& value) {
  constexpr size_t kMaxLength = 30;
  char16_t unit = in->peek();
  for (; is_plain_space(unit); unit = in->peek()) in->read();

  char text[kMaxLength + 1];
  size_t length = 0;
  for (Scan state = scan_step(Scan::Start, unit); state != Scan::Accept; state = scan_step(state, in->peek())) {
    if (state == Scan::Fail) return false;
    text[length++] = static_cast<char>(in->read());
    if (length > kMaxLength) return false;
  }
  text[length] = 0;
  value = string_tod(text, nullptr);
  return true;
}

bool from_stream(IReader* in, float& value) {
  double wide = 0;
  if (!from_stream(in, wide)) return false;
  value = static_cast<float>(wide);
  return true;
}

bool from_stream(IReader* in, WString& text) {
  const auto takeRun = [&] {
    char16_t piece[256];
    size_t count = 0;
    do {
      count = in->read(kQuote, piece, std::size(piece));
      text.append(piece, count);
    } while (count == std::size(piece));
    return true;
  };
  const auto takeUnit = [&](char16_t unit) {
    text.push_back(unit);
    return true;
  };
  text.clear();
  if (read_quoted(in, takeRun, takeUnit)) return true;
  text.clear();
  return false;
}

bool from_stream(IReader* in, char16_t* buffer, size_t size) {
  if (size == 0) return false;
  size_t length = 0;
  const auto takeRun = [&] {
    length += in->read(kQuote, buffer + length, size - length);
    return length < size;
  };
  const auto takeUnit = [&](char16_t unit) {
    buffer[length++] = unit;
    return length < size;
  };
  const bool complete = read_quoted(in, takeRun, takeUnit);
  buffer[complete ? length : 0] = 0;
  return complete;
}

bool from_stream(IReader* in, GUID& value) {
  skip_spaces(in);
  char16_t text[kGuidTextLength + 1] = {};
  return in->read(text, kGuidTextLength) == kGuidTextLength && from_string(text, value);
}

char16_t skip_spaces(IReader* in) {
  char16_t unit = in->peek();
  for (; is_space(unit); unit = in->peek()) in->read();
  return unit;
}

char16_t skip_and_save_spaces(IReader* in, WString& saved) {
  char16_t unit = in->peek();
  for (; is_space(unit); unit = in->peek()) saved.push_back(in->read());
  return unit;
}

char16_t read_after_spaces(IReader* in) {
  char16_t unit = in->read();
  while (is_space(unit)) unit = in->read();
  return unit;
}

}  // namespace vorn
