/*
 * Writes a Numeric as text, either in its shortest canonical form or in a field of fixed width.
 * CanonicalText does the work in its constructor, walking the limbs from the top into a scratch
 * buffer, and the public methods pass on its view.
 */
#include <algorithm>
#include <limits>

#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/writer.h>
#include <vorn/numeric/digit_counts.h>
#include <vorn/numeric/numeric.h>

#include "numeric/limbs.h"

namespace vorn {
namespace {

// The texts 00 to 99 in a row, so that one division yields two digits.
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

/// Writes the lowest `count` digits of `limb`, with leading zeros, and returns their end.
template <class Ch>
Ch* write_digits(Ch* out, Limb limb, int count) noexcept {
  // Works from the right: 123 in five places writes 23, then 01, then a single 0, which gives
  // 00123.
  int left = count;
  for (; left >= 2; left -= 2, limb /= 100) std::copy_n(&kDigitPairs[2 * (limb % 100)], 2, out + left - 2);
  if (left == 1) *out = static_cast<Ch>('0' + limb % 10);
  return out + count;
}

/// The canonical text of a number, without a terminator.
template <class Ch>
class CanonicalText {
 public:
  /// With a `limit`, digits past that many characters may be left out.
  explicit CanonicalText(const Numeric& number, size_t limit = std::numeric_limits<size_t>::max())
      : limbs_(number.limbs()),
        fractionCount_(number.fractionLimbCount()),
        integerCount_(std::max<ptrdiff_t>(std::ssize(limbs_) - fractionCount_, 0)),
        groupCount_(std::min(integerCount_ + std::max<ptrdiff_t>(fractionCount_, 0),
                             static_cast<ptrdiff_t>(limit / kLimbDigits + 2))),
        buffer_(static_cast<size_t>(groupCount_) * kLimbDigits + kSignZeroAndPoint) {
    Ch* out = buffer_.data();
    if (number.sign() < 0) *out++ = '-';
    size_ = static_cast<size_t>(writeMagnitude(out) - buffer_.data());
  }

  std::basic_string_view<Ch> view() noexcept { return {buffer_.data(), size_}; }

 private:
  // Room for the three characters that belong to no group of nine, as in -0.5.
  static constexpr size_t kSignZeroAndPoint = 3;

  Ch* writeMagnitude(Ch* out) const noexcept {
    if (integerCount_ == 0) *out++ = '0';
    for (ptrdiff_t group = 0; group < groupCount_; ++group) {
      // Implied zero limbs lie outside the stored ones. Below them the index goes negative and
      // wraps to a huge value, so a single test covers both sides: 5 * 10^9 is stored as one limb
      // 5, and its second group prints nine zeros.
      const auto index = static_cast<size_t>(integerCount_ + fractionCount_ - 1 - group);
      const Limb limb = index < limbs_.size() ? limbs_[index] : 0;
      if (group == integerCount_) *out++ = '.';
      if (group == 0 && integerCount_ > 0) {
        out = write_digits(out, limb, count_digits(limb));
      } else {
        out = write_digits(out, limb, kLimbDigits);
        // The lowest fraction limb loses its trailing zeros: 500000000 is cut back to 5.
        if (index == 0 && fractionCount_ > 0) out -= count_trailing_zeros(limb);
      }
    }
    return out;
  }

  std::span<const Limb> limbs_;
  ptrdiff_t fractionCount_;
  ptrdiff_t integerCount_;
  // Members are initialised in the order of declaration, so the counts must stand before this one,
  // and this one before the buffer it sizes.
  ptrdiff_t groupCount_;
  Scratch<Ch> buffer_;
  size_t size_;
};

}  // namespace

WString Numeric::toString() const { return WString(CanonicalText<char16_t>(*this).view()); }

void Numeric::toString(CString& out) const { out.assign(CanonicalText<char>(*this).view()); }

void Numeric::toStream(IWriter* writer) const {
  CanonicalText<char16_t> text(*this);
  writer->write(text.view());
}

void Numeric::toBinary(IListOutStream* out) const {
  CString text;
  toString(text);
  out->put(text);
}

void Numeric::digits(char* buffer, unsigned size) const {
  if (size == 0) return;
  // At most size - 1 characters are copied, which leaves room for the terminator. The limit spares
  // the conversion of digits that would be cut off.
  buffer[CanonicalText<char>(*this, size).view().copy(buffer, size - 1)] = '\0';
}

// Writes a sign, `length` digits and, with a precision, a point: -12.5 with length 5 and precision
// 2 gives -012.50. A number too wide for the field gives nines and false. The buffer needs length
// + 3 characters, and the precision must not exceed the length.
bool Numeric::digits(char* buffer, unsigned length, unsigned precision, NumericRoundMode mode) const {
  const Numeric rounded = round(static_cast<int>(precision), mode);
  const unsigned integerWidth = length - precision;
  const unsigned integerDigits = DigitCounts(rounded).integer;
  const bool fits = integerDigits <= integerWidth;

  *buffer = sign_ < 0 ? '-' : '+';
  char* const point = buffer + 1 + integerWidth;
  *std::fill_n(buffer + 1, precision > 0 ? length + 1 : length, fits ? '0' : '9') = '\0';
  if (precision > 0) *point = '.';
  if (fits) {
    CanonicalText<char> text(rounded);
    const std::string_view all = text.view();
    const size_t integerEnd = std::min(all.find('.'), all.size());
    // The copy ends where the canonical text ends, so the zeros filled in before remain on both
    // sides.
    std::ranges::copy(all.substr(integerEnd - integerDigits), point - integerDigits);
  }
  return fits;
}

}  // namespace vorn
