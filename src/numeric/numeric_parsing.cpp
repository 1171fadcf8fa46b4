/*
 * Reads decimal numbers from text in memory or from a reader. read() takes optional blanks, a
 * sign, digits and a point with more digits, and stops at the first character that doesn't fit, so
 * no exponent is read. It notes where the digits stand, and assignDigits() then packs them into
 * limbs.
 */
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/reader.h>
#include <vorn/numeric/numeric.h>
#include <vorn/text/characters.h>

#include "numeric/limbs.h"

namespace vorn {
namespace {

// A source gives the next character with peek(), accepts it with advance(), and shows all it accepted with text().

/// Text in memory. A terminator needs no care, since no number contains one.
template <class Ch>
class TextSource {
 public:
  explicit TextSource(const Ch* terminated) noexcept : begin_(terminated) {}
  explicit TextSource(std::basic_string_view<Ch> text) noexcept : begin_(text.data()), size_(text.size()) {}

  // Past the end this gives a zero character, which ends a number just as a terminator does.
  Ch peek() const noexcept { return used_ < size_ ? begin_[used_] : Ch{}; }
  void advance() noexcept { ++used_; }
  std::basic_string_view<Ch> text() const noexcept { return {begin_, used_}; }

 private:
  const Ch* begin_;
  // For terminated text the length is unknown, and this value leaves the stop to the terminator.
  size_t size_ = std::basic_string_view<Ch>::npos;
  size_t used_ = 0;
};

// A reader can't show again what it has given, so the accepted characters are kept here. The first
// 128 need no allocation.
class ReaderSource {
 public:
  explicit ReaderSource(IReader& reader) noexcept : reader_(reader) {}

  char16_t peek() { return reader_.peek(); }

  void advance() {
    // Only digits are looked at again later, so narrowing to char is enough.
    const auto accepted = static_cast<char>(reader_.read());
    if (used_ < short_.size()) {
      short_[used_] = accepted;
    } else {
      // The 129th character moves the text to the vector, which makes any earlier view from text()
      // stale.
      if (long_.empty()) long_.assign(short_.begin(), short_.end());
      long_.push_back(accepted);
    }
    ++used_;
  }

  std::string_view text() const noexcept { return {long_.empty() ? short_.data() : long_.data(), used_}; }

 private:
  static constexpr size_t kShortText = 128;

  IReader& reader_;
  std::array<char, kShortText> short_;
  halvo::Vector<char> long_;
  size_t used_ = 0;
};

template <class Source>
bool accept(Source& source, decltype(source.peek()) expected) {
  if (source.peek() != expected) return false;
  source.advance();
  return true;
}

template <class Source>
void accept_blanks(Source& source) {
  while (is_plain_space(source.peek())) source.advance();
}

/// Where a run of digits stands in the accepted text.
struct DigitRun {
  size_t start = 0;
  size_t size = 0;
};

template <class Source>
DigitRun accept_digits(Source& source) {
  const size_t start = source.text().size();
  while (is_ascii_digit(source.peek())) source.advance();
  return {start, source.text().size() - start};
}

template <class Ch>
Limb limb_of(std::basic_string_view<Ch> digits) noexcept {
  Limb limb = 0;
  for (const Ch digit : digits) limb = limb * 10 + static_cast<Limb>(digit - '0');
  return limb;
}

constexpr size_t kGroup = kLimbDigits;

constexpr size_t limbs_for(size_t digits) noexcept { return (digits + kGroup - 1) / kGroup; }

}  // namespace

// Limbs are written from the top down. For 12.5 the work holds 500000000 and above it 12, with one
// fraction limb.
template <class Ch>
void Numeric::assignDigits(std::basic_string_view<Ch> integer, std::basic_string_view<Ch> fraction, int sign) {
  const size_t fractionCount = limbs_for(fraction.size());
  Scratch<Limb> work(limbs_for(integer.size()) + fractionCount);

  // Groups of nine are counted from the point, so the first of the integer and the last of the fraction may be short.
  Limb* out = work.data() + work.span().size();
  // The first group takes what full groups leave over: ten digits give (10 + 8) % 9 + 1 = 1, and
  // nine give 9.
  for (size_t size = (integer.size() + kGroup - 1) % kGroup + 1; !integer.empty(); size = kGroup) {
    *--out = limb_of(integer.substr(0, size));
    integer.remove_prefix(size);
  }
  while (!fraction.empty()) {
    const auto group = fraction.substr(0, kGroup);
    *--out = limb_of(group) * kPowersOfTen[kGroup - group.size()];
    fraction.remove_prefix(group.size());
  }
  // assign() strips zero limbs at both ends, so leading zeros and an empty text need no care here.
  assign(work.span(), static_cast<int64_t>(fractionCount), sign);
}

template <class Source>
size_t Numeric::read(Source source) {
  accept_blanks(source);
  // After a plus no minus is tried, so at most one sign is taken.
  const bool negative = !accept(source, '+') && accept(source, '-');
  const DigitRun integer = accept_digits(source);
  const DigitRun fraction = accept(source, '.') ? accept_digits(source) : DigitRun{};

  const auto text = source.text();
  assignDigits(text.substr(integer.start, integer.size), text.substr(fraction.start, fraction.size), negative ? -1 : 1);
  // The count covers blanks, sign and point too, and tells the callers where the number ended.
  return text.size();
}

Numeric& Numeric::fromString(const char16_t* text, const char16_t** end) {
  const size_t used = read(TextSource(text));
  if (end) *end = text + used;
  return *this;
}

Numeric& Numeric::fromString(const char* text, const char** end) {
  const size_t used = read(TextSource(text));
  if (end) *end = text + used;
  return *this;
}

Numeric Numeric::parse(std::u16string_view text, size_t* used) {
  Numeric number;
  const size_t accepted = number.read(TextSource(text));
  if (used) *used = accepted;
  return number;
}

Numeric Numeric::parse(std::string_view text, size_t* used) {
  Numeric number;
  const size_t accepted = number.read(TextSource(text));
  if (used) *used = accepted;
  return number;
}

bool Numeric::fromStream(IReader* reader) { return read(ReaderSource(*reader)) != 0; }

void Numeric::fromBinary(IListInStream* in) {
  // The stored form is the decimal text that toBinary() puts.
  CString text;
  in->get(text);
  *this = parse(text);
}

}  // namespace vorn
