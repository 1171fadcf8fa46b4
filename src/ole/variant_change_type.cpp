/*
 * Converts a VARIANT from one type to another in two steps: read() turns the source into a Scalar,
 * and one function per kind of target turns the Scalar into the result. Before that, convert()
 * settles references, plain copies, arrays and null, and replaces an object by the value of its
 * default member when the target isn't an object. A Scalar borrows its text and object, so its
 * source must outlive it. Failures travel up as HRESULT codes, and VariantChangeType builds the
 * result aside and touches the target last.
 */
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <vorn/ole/bstr.h>
#include <vorn/ole/dispatch.h>
#include <vorn/ole/variant.h>
#include <vorn/text/compare.h>
#include <vorn/text/number_text.h>

#include "ole/variant_parts.h"

namespace vorn {
namespace {

using Int128 = __int128;
using UInt128 = unsigned __int128;

// The mantissa has 96 bits, so the largest is 79228162514264337593543950335. It has 29 digits, but
// not every number of 29 digits is below it, which is why parse_decimal checks both limits.
constexpr UInt128 kDecimalLimit = UInt128{1} << 96;
constexpr int kMaxDecimalDigits = 29;
constexpr int64_t kCurrencyScale = 10000;
constexpr double kFirstDate = -657434.0;  // 0100-01-01
constexpr double kDateLimit = 2958466.0;  // 10000-01-01
// Bounds a chain of objects whose default value is again an object; one that returns itself would
// otherwise recurse without end.
constexpr int kMaxDefaultValueDepth = 8;
constexpr int64_t kSecondTicks = 10000;

/// A DECIMAL's value, unpacked.
struct Decimal {
  UInt128 mantissa = 0;
  int scale = 0;
  bool negative = false;
};

/// A source value, read once whatever its VARIANT type.
struct Scalar {
  enum Kind { Empty, Integer, Real, Date, Currency, Exact, Bool, Text, Object } kind = Empty;
  Int128 integer = 0;  // Integer, Currency (in ten-thousandths), Bool (-1 or 0)
  double real = 0;     // Real, Date
  Decimal decimal;     // Exact
  // Borrowed, like the object below: valid only while the VARIANT given to read() keeps its value.
  std::u16string_view text;
  IUnknown* object = nullptr;
};

UInt128 power_of_ten(int exponent) {
  UInt128 power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

/// `value` / 10^`digits`, rounded half to even.
UInt128 divide_rounded(UInt128 value, int digits) {
  if (digits <= 0) return value;
  // 10^38 is the largest power of ten that fits in 128 bits. Beyond it the true quotient is below
  // one half for every value, so 0 is the rounded result.
  if (digits > 38) return 0;
  const UInt128 divisor = power_of_ten(digits);
  const UInt128 quotient = value / divisor;
  const UInt128 remainder = value % divisor;
  const UInt128 half = divisor / 2;
  // A tie goes to the even quotient: 25000 over 4 digits leaves 5000, exactly half, and stays at
  // 2, while 35000 goes from 3 to 4.
  return remainder > half || (remainder == half && (quotient & 1)) ? quotient + 1 : quotient;
}

Decimal unpack(const DECIMAL& d) {
  return {(UInt128{d.Hi32} << 64) | (UInt128{d.Mid32} << 32) | d.Lo32, d.scale, d.sign == DECIMAL_NEG};
}

// The mantissa must already be below kDecimalLimit, since the bits from 96 up are dropped here
// without an error. A negative zero loses its sign.
DECIMAL pack(const Decimal& d) {
  DECIMAL out{};
  out.scale = static_cast<BYTE>(d.scale);
  out.sign = d.negative && d.mantissa != 0 ? DECIMAL_NEG : 0;
  out.Lo32 = static_cast<ULONG>(d.mantissa);
  out.Mid32 = static_cast<ULONG>(d.mantissa >> 32);
  out.Hi32 = static_cast<ULONG>(d.mantissa >> 64);
  return out;
}

bool is_space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view trimmed(std::u16string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

/// The parts of a number text: [sign] digits [. digits] [e [sign] digits], with at least one mantissa digit.
struct NumberText {
  bool negative = false;
  std::u16string_view whole, fraction;
  int64_t exponent = 0;
};

// Succeeds only if the whole trimmed text fits the form. The parts are views into that text, and
// `out` must be fresh, because a field the text doesn't mention isn't reset.
bool split_number(std::u16string_view text, NumberText& out) {
  text = trimmed(text);
  size_t at = 0;
  const auto digits = [&] {
    const size_t from = at;
    while (at < text.size() && is_digit(text[at])) ++at;
    return text.substr(from, at - from);
  };
  if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) out.negative = text[at++] == u'-';
  out.whole = digits();
  if (at < text.size() && text[at] == u'.') {
    ++at;
    out.fraction = digits();
  }
  if (out.whole.empty() && out.fraction.empty()) return false;
  if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
    ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) negative = text[at++] == u'-';
    const std::u16string_view exponent = digits();
    if (exponent.empty()) return false;
    constexpr int64_t kExponentCap = 100000;  // far beyond any double, so that the count can't overflow
    for (const char16_t c : exponent) out.exponent = std::min(out.exponent * 10 + (c - u'0'), kExponentCap);
    if (negative) out.exponent = -out.exponent;
  }
  return at == text.size();
}

/// Reads a number text exactly, rounding half to even past 28 decimals or 29 digits.
HRESULT parse_decimal(std::u16string_view text, Decimal& out) {
  NumberText parts;
  if (!split_number(text, parts)) return DISP_E_TYPEMISMATCH;
  std::u16string digits;
  digits.append(parts.whole).append(parts.fraction);
  const size_t first = digits.find_first_not_of(u'0');
  // The scale counts the decimals left once the exponent is applied: 1.50e-2 has the digits 150,
  // two decimals and exponent -2, so the scale is 4 and the value 0.0150.
  int64_t scale = static_cast<int64_t>(parts.fraction.size()) - parts.exponent;
  out = {0, 0, parts.negative};
  // Zero ends here whatever its exponent, so 0e500 is no overflow. to_bool relies on this when it
  // takes an overflow for a nonzero number.
  if (first == std::u16string::npos) return S_OK;
  std::u16string_view significant = std::u16string_view(digits).substr(first);
  // Digits beyond what a DECIMAL keeps are rounded away; they may only be decimals.
  int64_t drop = std::max<int64_t>(scale - kDecimalMaxScale, 0);
  drop = std::max<int64_t>(drop, static_cast<int64_t>(significant.size()) - kMaxDecimalDigits);
  if (drop > scale) return DISP_E_OVERFLOW;
  // The number of leading digits that survive. For 1e-40 more places are dropped than there are
  // digits, so none is kept and the value becomes zero.
  const size_t kept = drop >= static_cast<int64_t>(significant.size()) ? 0 : significant.size() - drop;
  UInt128 mantissa = 0;
  for (size_t i = 0; i < kept; ++i) mantissa = mantissa * 10 + (significant[i] - u'0');
  if (kept < significant.size()) {
    // Rounding looks at the first dropped digit and whether anything follows it.
    const bool tooFar = drop > static_cast<int64_t>(significant.size());
    const char16_t next = tooFar ? u'0' : significant[kept];
    const bool rest = significant.substr(kept + (tooFar ? 0 : 1)).find_first_not_of(u'0') != std::u16string_view::npos;
    // A 5 with nothing but zeros after it is a tie and raises only an odd mantissa; with a nonzero
    // digit after it, it lies above the half and rounds up.
    if (next > u'5' || (next == u'5' && (rest || (mantissa & 1)))) ++mantissa;
  }
  scale -= drop;
  if (scale < 0) {
    if (scale < -kMaxDecimalDigits) return DISP_E_OVERFLOW;
    const UInt128 factor = power_of_ten(static_cast<int>(-scale));
    if (mantissa > (kDecimalLimit - 1) / factor) return DISP_E_OVERFLOW;
    mantissa *= factor;
    scale = 0;
  }
  // 29 digits can still be too many for 96 bits. 9.9999999999999999999999999999 arrives with 29
  // nines at scale 28, gives up one decimal, and ends as 10^28 at scale 27, which is 10.
  while (mantissa >= kDecimalLimit) {
    if (scale == 0) return DISP_E_OVERFLOW;
    mantissa = divide_rounded(mantissa, 1);
    --scale;
  }
  out.mantissa = mantissa;
  out.scale = static_cast<int>(scale);
  return S_OK;
}

std::u16string widened(std::string_view text) { return {text.begin(), text.end()}; }

/// The decimals of a value, with trailing zeros of the fraction left out.
std::u16string decimal_text(const Decimal& d) {
  std::u16string digits;
  UInt128 rest = d.mantissa;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + static_cast<int>(rest % 10)));
    rest /= 10;
  } while (rest);
  // Pads so that at least one digit stands before the point: mantissa 5 at scale 2 becomes 005 and
  // then 0.05.
  if (digits.size() <= static_cast<size_t>(d.scale)) digits.insert(0, d.scale + 1 - digits.size(), u'0');
  if (d.scale > 0) {
    digits.insert(digits.size() - d.scale, 1, u'.');
    // The point stops the stripping, so zeros of the whole part stay: 2000 at scale 2 goes from
    // 20.00 to "20." and then to 20.
    digits.erase(digits.find_last_not_of(u'0') + 1);
    if (digits.back() == u'.') digits.pop_back();
  }
  if (d.negative && d.mantissa != 0) digits.insert(0, 1, u'-');
  return digits;
}

// Without a precision, to_chars gives the shortest text that reads back as the same double. That
// takes at most 24 characters, so the buffer suffices and `error` needs no check.
std::u16string real_text(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return widened({buffer, static_cast<size_t>(end - buffer)});
}

HRESULT parse_real(std::u16string_view text, double& out) {
  NumberText parts;
  // Only the form is checked here; the parts aren't used. string_tod does the conversion, from a
  // copy because a view needn't end in a null character.
  if (!split_number(text, parts)) return DISP_E_TYPEMISMATCH;
  const std::u16string terminated(text);
  out = string_tod(terminated.c_str());
  return std::isinf(out) ? DISP_E_OVERFLOW : S_OK;
}

/// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
constexpr int64_t days_from_civil(int64_t year, unsigned month, unsigned day) {
  // Years are made to start in March, so that a leap day comes last and one formula gives the
  // month offsets. January 2000 becomes month 10, counting March as 0, of 1999.
  year -= month <= 2;
  // An era is 400 years, or 146097 days. Division cuts toward zero, so negative years are shifted
  // first to get the floor: year -1 falls in era -1.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// The inverse of days_from_civil, with the same years from March. The two must stay in step, since
// parse_date uses them as a round trip.
void civil_from_days(int64_t days, int64_t& year, unsigned& month, unsigned& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes the leap days out before dividing by 365. The last term keeps the era's final day,
  // 146096, in year 399 instead of starting a year 400.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shifted = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  month = shifted < 10 ? shifted + 3 : shifted - 9;
  year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2);
}

// Day 0 of an OLE date, which is -25569 when counted from 1970-01-01. Adding it turns an OLE day
// number into what civil_from_days takes.
constexpr int64_t kOleEpoch = days_from_civil(1899, 12, 30);

bool in_date_range(double date) { return date >= kFirstDate && date < kDateLimit; }

HRESULT date_text(double date, std::u16string& out) {
  double days;
  int64_t ticks;
  if (!ole_date_split(date, days, ticks) || !in_date_range(date)) return DISP_E_OVERFLOW;
  // ole_date_split can round the ticks up to a whole day. It is carried into the date here, and
  // the remainder below then gives 00:00:00.
  int64_t day = static_cast<int64_t>(days) + ticks / kOleTicksPerDay;
  const int64_t seconds = ticks % kOleTicksPerDay / kSecondTicks;
  int64_t year;
  unsigned month, dayOfMonth;
  civil_from_days(day + kOleEpoch, year, month, dayOfMonth);
  // That carry can step past 9999-12-31 although the date itself was in range.
  if (year > 9999) return DISP_E_OVERFLOW;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(year), month, dayOfMonth,
                static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  out = widened(buffer);
  return S_OK;
}

/// Reads "yyyy-mm-dd" with an optional "hh:mm" or "hh:mm:ss" after a space or a 'T'.
bool parse_date(std::u16string_view text, double& out) {
  text = trimmed(text);
  size_t at = 0;
  const auto number = [&](size_t digits, unsigned& value) {
    if (text.size() - at < digits) return false;
    value = 0;
    for (size_t i = 0; i < digits; ++i, ++at) {
      if (!is_digit(text[at])) return false;
      value = value * 10 + (text[at] - u'0');
    }
    return true;
  };
  // Moves on only after a match, so another character can be tried at the same place, as with the
  // space and the 'T' below.
  const auto take = [&](char16_t c) { return at < text.size() && text[at] == c && (++at, true); };
  unsigned year, month, day, hour = 0, minute = 0, second = 0;
  if (!number(4, year) || !take(u'-') || !number(2, month) || !take(u'-') || !number(2, day)) return false;
  if (at < text.size()) {
    if (!take(u' ') && !take(u'T')) return false;
    if (!number(2, hour) || !take(u':') || !number(2, minute)) return false;
    if (take(u':') && !number(2, second)) return false;
  }
  if (at != text.size() || year < 100 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 ||
      second > 59) {
    return false;
  }
  int64_t checkYear;
  unsigned checkMonth, checkDay;
  const int64_t days = days_from_civil(year, month, day);
  civil_from_days(days, checkYear, checkMonth, checkDay);
  // A day that doesn't exist comes back as another one: 2023-02-30 returns as 2023-03-02. This
  // also covers days above 31, which the checks above let through.
  if (checkMonth != month || checkDay != day) return false;
  const double offset = static_cast<double>(days - kOleEpoch);
  const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
  // The fraction of an OLE date counts away from zero, also before the epoch: 06:00 on day -1 is
  // -1.25, not -0.75. ole_date_split reverses this.
  out = offset < 0 ? offset - time : offset + time;
  return true;
}

struct IntegerRange {
  // Wide enough for the limits of both int64_t and uint64_t, so one signed comparison serves every
  // integer type.
  Int128 low, high;
};

template <class T>
constexpr IntegerRange range_of() {
  return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

/// A code is read as signed, but takes an unsigned value as well.
constexpr IntegerRange kCodeRange{range_of<int32_t>().low, range_of<uint32_t>().high};

/// An integer type of VARIANT: the values it holds, and how to read one.
struct IntegerType {
  VARTYPE vt;
  IntegerRange range;
  Int128 (*read)(const VARIANT& v);
};

// A row makes a type both a source and a target: read() and convert_scalar() look here before
// their own switch. The order of the rows doesn't matter.
constexpr IntegerType kIntegerTypes[] = {
    {VT_I1, range_of<int8_t>(), [](const VARIANT& v) -> Int128 { return v.cVal; }},
    {VT_UI1, range_of<uint8_t>(), [](const VARIANT& v) -> Int128 { return v.bVal; }},
    {VT_I2, range_of<int16_t>(), [](const VARIANT& v) -> Int128 { return v.iVal; }},
    {VT_UI2, range_of<uint16_t>(), [](const VARIANT& v) -> Int128 { return v.uiVal; }},
    {VT_I4, range_of<int32_t>(), [](const VARIANT& v) -> Int128 { return v.lVal; }},
    {VT_INT, range_of<int32_t>(), [](const VARIANT& v) -> Int128 { return v.lVal; }},
    {VT_UI4, range_of<uint32_t>(), [](const VARIANT& v) -> Int128 { return v.ulVal; }},
    {VT_UINT, range_of<uint32_t>(), [](const VARIANT& v) -> Int128 { return v.ulVal; }},
    {VT_ERROR, kCodeRange, [](const VARIANT& v) -> Int128 { return v.lVal; }},
    {VT_HRESULT, kCodeRange, [](const VARIANT& v) -> Int128 { return v.lVal; }},
    {VT_I8, range_of<int64_t>(), [](const VARIANT& v) -> Int128 { return v.llVal; }},
    {VT_UI8, range_of<uint64_t>(), [](const VARIANT& v) -> Int128 { return v.ullVal; }},
};

const IntegerType* integer_type(VARTYPE vt) {
  const auto found = std::ranges::find(kIntegerTypes, vt, &IntegerType::vt);
  return found == std::end(kIntegerTypes) ? nullptr : found;
}

/// Reads `v`, which is by value, into a scalar; arrays and VT_NULL are left to the caller.
HRESULT read(const VARIANT& v, Scalar& out) {
  if (const IntegerType* type = integer_type(v.vt)) {
    out = {Scalar::Integer, type->read(v)};
    return S_OK;
  }
  switch (v.vt) {
    case VT_EMPTY:
      out.kind = Scalar::Empty;
      break;
    case VT_R4:
      out = {Scalar::Real, 0, v.fltVal};
      break;
    case VT_R8:
      out = {Scalar::Real, 0, v.dblVal};
      break;
    case VT_DATE:
      out = {Scalar::Date, 0, v.date};
      break;
    case VT_CY:
      out = {Scalar::Currency, v.cyVal.int64};
      break;
    case VT_BOOL:
      // Every nonzero boolVal becomes -1, so later code has just two cases to tell apart.
      out = {Scalar::Bool, v.boolVal ? -1 : 0};
      break;
    case VT_DECIMAL:
      out.kind = Scalar::Exact;
      out.decimal = unpack(v.decVal);
      if (out.decimal.scale > kDecimalMaxScale || out.decimal.mantissa >= kDecimalLimit) return DISP_E_OVERFLOW;
      break;
    case VT_BSTR:
      out.kind = Scalar::Text;
      out.text = bstr_view(v.bstrVal);
      break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      out.kind = Scalar::Object;
      out.object = v.punkVal;
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

HRESULT to_decimal(const Scalar& s, Decimal& out);

HRESULT to_real(const Scalar& s, double& out) {
  switch (s.kind) {
    case Scalar::Empty:
      out = 0;
      return S_OK;
    case Scalar::Integer:
    case Scalar::Bool:
      out = static_cast<double>(s.integer);
      return S_OK;
    case Scalar::Real:
    case Scalar::Date:
      out = s.real;
      return S_OK;
    case Scalar::Currency:
      out = static_cast<double>(s.integer) / kCurrencyScale;
      return S_OK;
    case Scalar::Exact:
      // Going through the text leaves the rounding to string_tod; converting the mantissa and then
      // dividing by a power of ten could round twice.
      return parse_real(decimal_text(s.decimal), out);
    case Scalar::Text:
      return parse_real(s.text, out);
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

/// The integer nearest to the value, half to even; false when it lies far beyond every integer type.
HRESULT to_integer(const Scalar& s, Int128& out) {
  switch (s.kind) {
    case Scalar::Empty:
      out = 0;
      return S_OK;
    case Scalar::Integer:
    case Scalar::Bool:
      out = s.integer;
      return S_OK;
    case Scalar::Currency: {
      // Rounds the magnitude and puts the sign back after, so both signs behave alike: 2.5, held
      // as 25000, gives 2, and -3.5 gives -4.
      const UInt128 magnitude = divide_rounded(static_cast<UInt128>(s.integer < 0 ? -s.integer : s.integer), 4);
      out = s.integer < 0 ? -static_cast<Int128>(magnitude) : static_cast<Int128>(magnitude);
      return S_OK;
    }
    case Scalar::Real:
    case Scalar::Date: {
      constexpr double kFar = 0x1p100;
      // Half goes to even in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
      const double rounded = std::nearbyint(s.real);
      // Casting a double that Int128 can't hold is undefined, so far values stop here. The negated
      // comparison catches NaN too, for which any ordering test is false.
      if (!(std::fabs(rounded) < kFar)) return DISP_E_OVERFLOW;
      out = static_cast<Int128>(rounded);
      return S_OK;
    }
    case Scalar::Exact:
    case Scalar::Text: {
      Decimal d;
      if (const HRESULT result = to_decimal(s, d); failed(result)) return result;
      const auto magnitude = static_cast<Int128>(divide_rounded(d.mantissa, d.scale));
      out = d.negative ? -magnitude : magnitude;
      return S_OK;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT to_decimal(const Scalar& s, Decimal& out) {
  switch (s.kind) {
    case Scalar::Empty:
      out = {};
      return S_OK;
    case Scalar::Integer:
    case Scalar::Bool:
    case Scalar::Currency:
      out.negative = s.integer < 0;
      // In 128 bits even the smallest int64_t can be negated, though int64_t has no room for its
      // magnitude.
      out.mantissa = static_cast<UInt128>(out.negative ? -s.integer : s.integer);
      out.scale = s.kind == Scalar::Currency ? 4 : 0;
      return S_OK;
    case Scalar::Real:
    case Scalar::Date:
      if (!std::isfinite(s.real)) return DISP_E_OVERFLOW;
      // The shortest text makes the double 0.1 exactly 0.1 as a DECIMAL; its binary value would
      // bring in a long tail of digits.
      return parse_decimal(real_text(s.real), out);
    case Scalar::Exact:
      out = s.decimal;
      return S_OK;
    case Scalar::Text:
      return parse_decimal(s.text, out);
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

HRESULT to_currency(const Scalar& s, int64_t& out) {
  Int128 value;
  if (s.kind == Scalar::Currency) {
    value = s.integer;
  } else if (s.kind == Scalar::Real || s.kind == Scalar::Date) {
    // Counts in ten-thousandths before to_integer rounds, so 1.5 becomes 15000. Infinity and NaN
    // fail there.
    Scalar scaled = s;
    scaled.real = s.real * kCurrencyScale;
    if (const HRESULT result = to_integer(scaled, value); failed(result)) return result;
  } else {
    Decimal d;
    if (const HRESULT result = to_decimal(s, d); failed(result)) return result;
    UInt128 magnitude = d.mantissa;
    if (d.scale > 4) {
      // Rounds away what lies past four decimals: 1.23455 is 123455 at scale 5, a tie after 12345,
      // and becomes 12346, that is 1.2346.
      magnitude = divide_rounded(magnitude, d.scale - 4);
    } else {
      magnitude *= power_of_ten(4 - d.scale);  // below 2^96 * 10^4, so it fits
    }
    value = d.negative ? -static_cast<Int128>(magnitude) : static_cast<Int128>(magnitude);
  }
  if (value < std::numeric_limits<int64_t>::min() || value > std::numeric_limits<int64_t>::max()) {
    return DISP_E_OVERFLOW;
  }
  out = static_cast<int64_t>(value);
  return S_OK;
}

HRESULT to_bool(const Scalar& s, bool& out) {
  if (s.kind == Scalar::Text) {
    const std::u16string_view text = trimmed(s.text);
    if (equal_nocase(text, u"true") || equal_nocase(text, u"false")) {
      out = equal_nocase(text, u"true");
      return S_OK;
    }
  }
  // Compared directly, since to_decimal refuses NaN and infinity, which count as true here, and
  // rounds a tiny value such as 1e-40 to zero.
  if (s.kind == Scalar::Real || s.kind == Scalar::Date) {
    out = s.real != 0;
    return S_OK;
  }
  if (s.kind == Scalar::Text) {
    Decimal d;
    // An overflow proves a nonzero number, because parse_decimal returns zeros before any range
    // check. It therefore falls through to true; a text that is no number still fails.
    if (const HRESULT result = parse_decimal(s.text, d); result != DISP_E_OVERFLOW) {
      out = d.mantissa != 0;
      return result;
    }
    out = true;
    return S_OK;
  }
  Decimal d;
  if (const HRESULT result = to_decimal(s, d); failed(result)) return result;
  out = d.mantissa != 0;
  return S_OK;
}

HRESULT to_text(const Scalar& s, BSTR& out) {
  std::u16string text;
  switch (s.kind) {
    case Scalar::Empty:
      break;
    case Scalar::Integer: {
      const bool negative = s.integer < 0;
      text = decimal_text({static_cast<UInt128>(negative ? -s.integer : s.integer), 0, negative});
      break;
    }
    case Scalar::Real:
      text = real_text(s.real);
      break;
    case Scalar::Date:
      if (const HRESULT result = date_text(s.real, text); failed(result)) return result;
      break;
    case Scalar::Currency:
    case Scalar::Exact: {
      Decimal d;
      to_decimal(s, d);
      text = decimal_text(d);
      break;
    }
    case Scalar::Bool:
      text = s.integer ? u"True" : u"False";
      break;
    case Scalar::Text:
      text = s.text;
      break;
    default:
      return DISP_E_TYPEMISMATCH;
  }
  // The length is passed along, so null characters inside the text survive. The new string belongs
  // to the caller.
  out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return out ? S_OK : E_OUTOFMEMORY;
}

HRESULT to_date(const Scalar& s, double& out) {
  // A text that isn't a written date may still be a day number: "36526.5" fails in parse_date,
  // goes through to_real and means 2000-01-01 12:00.
  if (s.kind == Scalar::Text && parse_date(s.text, out)) return S_OK;
  if (const HRESULT result = to_real(s, out); failed(result)) return result;
  return in_date_range(out) ? S_OK : DISP_E_OVERFLOW;
}

HRESULT to_float(const Scalar& s, float& out) {
  double value;
  if (const HRESULT result = to_real(s, value); failed(result)) return result;
  // Only finite values are refused as too large; infinity and NaN pass through as their float
  // counterparts.
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
  out = static_cast<float>(value);
  return S_OK;
}

/// The object's interface that `vt` names; null for an empty value or a null object.
HRESULT to_object(const Scalar& s, VARTYPE vt, IUnknown*& out) {
  out = nullptr;
  if (s.kind == Scalar::Empty) return S_OK;
  if (s.kind != Scalar::Object) return DISP_E_TYPEMISMATCH;
  if (!s.object) return S_OK;
  const HRESULT result =
      s.object->QueryInterface(vt == VT_DISPATCH ? IDispatch::kIid : IUnknown::kIid, reinterpret_cast<void**>(&out));
  // On success QueryInterface has added a reference, which the result VARIANT now owns.
  return failed(result) ? DISP_E_TYPEMISMATCH : S_OK;
}

/// Stores the value in a VARIANT of an integer type, or fails with DISP_E_OVERFLOW when the type can't hold it.
HRESULT convert_integer(const Scalar& s, const IntegerType& type, VARIANT& out) {
  Int128 value;
  // An unsigned type can't hold the -1 that a true Scalar carries, and the range check below would
  // refuse it; VT_UI1 gets 255 instead.
  if (s.kind == Scalar::Bool && type.range.low == 0) {
    value = s.integer ? type.range.high : 0;  // true is all ones in every width
  } else if (const HRESULT result = to_integer(s, value); failed(result)) {
    return result;
  }
  if (value < type.range.low || value > type.range.high) return DISP_E_OVERFLOW;
  out.vt = type.vt;
  if (type.vt == VT_UI8) {
    out.ullVal = static_cast<uint64_t>(value);
  } else {
    // Narrow types are stored in the low bytes, which a 64-bit store of the two's complement fills.
    out.llVal = static_cast<int64_t>(value);
    // Clears what the sign extension put above the low four bytes: -1 as VT_I4 leaves FFFFFFFF
    // there and zeros above.
    if (type.vt != VT_I8) std::memset(reinterpret_cast<char*>(&out.llVal) + 4, 0, 4);
  }
  return S_OK;
}

HRESULT convert(const VARIANT& source, VARTYPE vt, VARIANT& out, int depth);

/// The value of an object's default member.
HRESULT default_value(IUnknown* object, VARIANT& out) {
  if (!object) return DISP_E_TYPEMISMATCH;
  IDispatch* dispatch = nullptr;
  if (failed(object->QueryInterface(IDispatch::kIid, reinterpret_cast<void**>(&dispatch)))) {
    return DISP_E_TYPEMISMATCH;
  }
  DISPPARAMS none{};
  VariantInit(&out);
  const HRESULT result =
      dispatch->Invoke(DISPID_VALUE, kNullGuid, 0, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr);
  // Released before the result is examined, so success and failure both give the reference back. A
  // value in `out` is the caller's to clear.
  dispatch->Release();
  return failed(result) ? DISP_E_TYPEMISMATCH : S_OK;
}

HRESULT convert_scalar(const Scalar& s, VARTYPE vt, VARIANT& out) {
  // `out` stays VT_EMPTY until its value is complete, so a failure never leaves a type that claims
  // a string or object.
  VariantInit(&out);
  if (const IntegerType* type = integer_type(vt)) return convert_integer(s, *type, out);
  HRESULT result = S_OK;
  switch (vt) {
    case VT_R4:
      result = to_float(s, out.fltVal);
      break;
    case VT_R8:
      result = to_real(s, out.dblVal);
      break;
    case VT_DATE:
      result = to_date(s, out.date);
      break;
    case VT_CY:
      result = to_currency(s, out.cyVal.int64);
      break;
    case VT_BOOL: {
      bool value = false;
      result = to_bool(s, value);
      out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    }
    case VT_BSTR:
      result = to_text(s, out.bstrVal);
      break;
    case VT_DECIMAL: {
      Decimal d;
      result = to_decimal(s, d);
      if (succeeded(result)) out.decVal = pack(d);
      break;
    }
    case VT_DISPATCH:
    case VT_UNKNOWN:
      result = to_object(s, vt, out.punkVal);
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  if (failed(result)) {
    VariantInit(&out);
    return result;
  }
  // Set after the value, because in VARIANT's layout a DECIMAL overlaps vt and storing one
  // overwrites it.
  out.vt = vt;
  return S_OK;
}

bool is_target_type(VARTYPE vt) {
  if (vt & VT_ARRAY) return ole::is_plain_variant_type(vt);
  // VT_VARIANT as a target asks for a copy of the source in its own type. VT_RECORD is refused as
  // a single value.
  return vt == VT_VARIANT || (vt != VT_RECORD && ole::is_plain_variant_type(vt));
}

HRESULT convert(const VARIANT& source, VARTYPE vt, VARIANT& out, int depth) {
  VariantInit(&out);
  if (source.vt & VT_BYREF) {
    // Holds the value without owning it, so it isn't cleared. It is never by reference itself, so
    // this recursion goes one level deep.
    VARIANT referred;
    if (const HRESULT result = ole::dereference(source, referred); failed(result)) return result;
    return convert(referred, vt, out, depth);
  }
  // Must come before the refusals below: it lets null become null, and an array its own type, as
  // copies.
  if (vt == VT_VARIANT || vt == source.vt) return VariantCopy(&out, &source);
  if (source.vt == VT_NULL || (source.vt & VT_ARRAY) || (vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
  if (vt == VT_NULL || vt == VT_EMPTY) {
    // Equal types were copied above, so the one conversion that succeeds here is from VT_EMPTY to
    // VT_NULL.
    if (source.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out.vt = vt;
    return S_OK;
  }
  Scalar s;
  if (const HRESULT result = read(source, s); failed(result)) return result;
  if (s.kind == Scalar::Object && vt != VT_DISPATCH && vt != VT_UNKNOWN) {
    // The depth starts at 0, so up to eight default values are read in a row; if the eighth is an
    // object too, the conversion fails.
    if (depth >= kMaxDefaultValueDepth) return DISP_E_TYPEMISMATCH;
    VARIANT value;
    if (const HRESULT result = default_value(s.object, value); failed(result)) return result;
    const HRESULT result = convert(value, vt, out, depth + 1);
    // Cleared only after the conversion, whose Scalar may borrow from `value`. The result holds
    // its own copy or reference.
    VariantClear(&value);
    return result;
  }
  return convert_scalar(s, vt, out);
}

}  // namespace

bool ole_date_split(DATE date, double& days, int64_t& ticks) noexcept {
  if (!std::isfinite(date)) return false;
  double whole = std::floor(date);
  double fraction = date - whole;
  // Undoes the split made by floor for negative dates: -1.25 gives -2 and 0.75, which become day
  // -1 and 0.25, or 06:00. A whole negative day is already right.
  if (whole < 0 && fraction != 0) {
    whole += 1;
    fraction = 1 - fraction;
  }
  // `ticks` may end up equal to kOleTicksPerDay when the last second of a day is completed; `days`
  // isn't raised then, so callers must carry it.
  const auto time = static_cast<int64_t>(fraction * static_cast<double>(kOleTicksPerDay));
  // Only a remainder of 9999 ticks completes the second; the rest of it is cut off.
  const int64_t cut = time % kSecondTicks >= kSecondTicks / 2 ? time + 1 : time;
  days = whole;
  ticks = cut - cut % kSecondTicks;
  return true;
}

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT, VARTYPE vt) noexcept {
  if (!target || !source) return E_INVALIDARG;
  if (!is_target_type(vt)) return DISP_E_BADVARTYPE;
  // Built aside, so a failed conversion leaves the target as it was, and target and source may be
  // the same VARIANT.
  VARIANT converted;
  if (const HRESULT result = convert(*source, vt, converted, 0); failed(result)) return result;
  if (const HRESULT result = VariantClear(target); failed(result)) {
    VariantClear(&converted);
    return result;
  }
  // Moves the value by its bytes: the target now owns any string, array or object, so `converted`
  // must not be cleared.
  std::memcpy(target, &converted, sizeof converted);
  return S_OK;
}

// The locale has no effect: numbers and dates are read and written in one fixed form.
HRESULT VariantChangeTypeEx(VARIANT* target, const VARIANT* source, LCID, USHORT flags, VARTYPE vt) noexcept {
  return VariantChangeType(target, source, flags, vt);
}

}  // namespace vorn
