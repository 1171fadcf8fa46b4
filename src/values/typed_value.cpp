/*
 * Makes values conform to a domain of types when they are assigned or when the domain changes. A
 * value whose type the domain has is only reshaped to the qualifiers: rounded, cut, padded or
 * stripped of a date part. Any other value goes through a fixed list of conversions, and the first
 * that succeeds wins. If none does, the stored pointer becomes null. Comparison, hashing and type
 * queries therefore go through _getIValue() and not through the stored pointer.
 */
#include <algorithm>

#include <halvo/vector.h>
#include <vorn/locale/current_formats.h>
#include <vorn/numeric/digit_counts.h>
#include <vorn/values/binary_data.h>
#include <vorn/values/typed_value.h>

namespace vorn {
namespace {

bool fits(const Numeric& number, const NumericQualifiers& shape) {
  if (shape.positive() && number.sign() < 0) return false;
  // A length of zero puts no limit on digits, but the sign was still checked above.
  if (shape.length() == 0) return true;
  const DigitCounts digits(number);
  return digits.integer <= shape.integerLength() && digits.fraction <= shape.precision();
}

Numeric largest_number(const NumericQualifiers& shape) {
  // With 3 integer digits and 2 fraction digits this makes six nines and overwrites the one at
  // index 3, giving 999.99.
  CString nines(shape.length() + 1, '9');
  nines[shape.integerLength()] = '.';
  return Numeric::parse(nines.view());
}

Numeric adjust(const Numeric& number, const NumericQualifiers& shape) {
  if (shape.positive() && number.sign() < 0) return 0;
  if (shape.length() == 0) return number;
  // Rounding comes before the check because it can carry into a new digit: 999.996 rounded up to
  // two places is 1000.00, too long for three integer digits, and becomes 999.99. A negative
  // number gets the same limit with a minus sign.
  Numeric rounded = number.round(static_cast<int>(shape.precision()), current_round_mode());
  if (fits(rounded, shape)) return rounded;
  return number.sign() < 0 ? -largest_number(shape) : largest_number(shape);
}

bool fits(const WString& text, const StringQualifiers& shape) { return shape.fit(text.size()) == text.size(); }

WString adjust(WString text, const StringQualifiers& shape) {
  if (fits(text, shape)) return text;
  if (text.size() > shape.length()) return text.substr(0, shape.length());
  // A text that doesn't fit and isn't too long is shorter than a fixed length, so it is filled up
  // with spaces.
  text.resize(shape.length(), u' ');
  return text;
}

/// A fraction of a second alone is no reason to change a date.
bool fits(const Date& date, const DateQualifiers& shape) {
  const uint64_t ticks = date.getTicks();
  switch (shape.fractions()) {
    case DateQualifiers::kDate:
      // A time of day below one second counts as none, so half a second past midnight stays. Ticks
      // beyond the maximum are accepted unchanged.
      return ticks > Date::kMaxTicks || ticks % kTicksPerDay < kTicksPerSecond;
    case DateQualifiers::kTime:
      // A pure time lies on the first day, 1 January of year 1, which is also where adjust() puts
      // it.
      return ticks < kTicksPerDay;
    default:
      return true;
  }
}

Date adjust(const Date& date, const DateQualifiers& shape) {
  switch (shape.fractions()) {
    case DateQualifiers::kDate:
      return date.begOfDay();
    case DateQualifiers::kTime:
      return Date(1, 1, 1, date.getHour(), date.getMinute(), date.getSecond());
    default:
      return date;
  }
}

/// `value` itself if it has the shape, so that the usual assignment creates nothing.
template <class Payload>
InterfacePtr<IValue> reshape(IValue& value, const auto& shape) {
  const auto& payload = *static_cast<const Payload*>(value.getDataPtr());
  return fits(payload, shape) ? &value : detail::value_of(adjust(payload, shape));
}

/// BinaryData cut to its length, or padded with zeros to a fixed one.
InterfacePtr<IValue> reshape_binary(IValue& value, const BinaryQualifiers& shape) {
  const InterfacePtr<IBinaryDataValue> binary = query_binary_data_value(&value);
  if (!binary) return &value;
  const uint64_t size = binary->size();
  const uint64_t length = shape.fit(size);
  if (length == size) return &value;
  halvo::Vector<char> bytes(static_cast<size_t>(length));
  // The smaller of the two sizes, so neither the source nor the new buffer is overrun. Bytes past
  // it remain zero.
  const size_t kept = static_cast<size_t>(std::min(size, length));
  if (const char* memory = binary->memoryData()) {
    std::copy_n(memory, kept, bytes.begin());
  } else {
    // Data that isn't held in memory is read from its start through a stream.
    const InterfacePtr<IFileEx> stream = binary->openStreamForRead(0, 0);
    stream->seek(0, SeekOrigin::Begin);
    read_fully(stream.get(), bytes.data(), kept);
  }
  return query<IValue>(create_binary_data_val(bytes.data(), bytes.size()));
}

/// For a value of a type that the domain has.
InterfacePtr<IValue> reshape(IValue& value, TypeCode code, const TypeDomain& domain) {
  switch (code) {
    case TypeCode::Number:
      return reshape<Numeric>(value, domain.getNumericQualifiers());
    case TypeCode::String:
      return reshape<WString>(value, domain.getStringQualifiers());
    case TypeCode::Date:
      return reshape<Date>(value, domain.getDateQualifiers());
    case TypeCode::Object:
      // The Object code is shared by many types, and of these only BinaryData has qualifiers.
      return value.getIType()->getCLSID() == kBinaryDataTypeId ? reshape_binary(value, domain.getBinaryQualifiers())
                                                               : &value;
    default:
      return &value;
  }
}

/// Gives a value as one of another type; null if the domain lacks that type or the value has no such view.
using Conversion = InterfacePtr<IValue> (*)(IValue& value, const TypeDomain& domain);

InterfacePtr<IValue> as_boolean(IValue& value, const TypeDomain& domain) {
  bool flag = false;
  if (!domain.contains(kBooleanTypeId) || !value.getBoolean(flag)) return nullptr;
  return create_boolean_value(flag);
}

InterfacePtr<IValue> as_number(IValue& value, const TypeDomain& domain) {
  Numeric number;
  if (!domain.contains(kNumberTypeId) || !value.getNumeric(number)) return nullptr;
  // A converted value must meet the qualifiers as well, so it is adjusted here and not by a later
  // reshape().
  return create_numeric_value(adjust(number, domain.getNumericQualifiers()));
}

InterfacePtr<IValue> as_string(IValue& value, const TypeDomain& domain) {
  WString text;
  if (!domain.contains(kStringTypeId) || !value.getString(text)) return nullptr;
  return create_string_value(adjust(std::move(text), domain.getStringQualifiers()));
}

InterfacePtr<IValue> as_date(IValue& value, const TypeDomain& domain) {
  Date date;
  if (!domain.contains(kDateTypeId) || !value.getDate(date)) return nullptr;
  return create_date_value(adjust(date, domain.getDateQualifiers()));
}

struct Fallbacks {
  TypeCode code;
  // Unused places are null and end the search.
  Conversion conversions[3];
};

/// The kinds of value that a domain can hold, each with what is tried, in order, when the domain lacks its type.
constexpr Fallbacks kFallbacks[] = {
    {TypeCode::String, {as_date, as_number, as_boolean}},
    {TypeCode::Number, {as_string, as_boolean}},
    {TypeCode::Boolean, {as_string, as_number}},
    {TypeCode::Date, {as_string}},
    {TypeCode::Object, {as_string}},
    {TypeCode::Type, {as_string}},
    {TypeCode::Null, {}},
};

/// Null if the domain has no place for the value.
InterfacePtr<IValue> convert(IValue& value, const TypeDomain& domain) {
  if (domain.empty()) return &value;
  IType* type = value.getIType();
  const TypeCode code = type ? type->getTypeCode() : TypeCode::Undefined;
  const auto* fallbacks = std::ranges::find(kFallbacks, code, &Fallbacks::code);
  // Undefined has no row, so an undefined value, or one without a type, leaves here with null.
  // That is why `type` can be used below without a check.
  if (fallbacks == std::end(kFallbacks)) return nullptr;
  if (domain.contains(type->getCLSID())) return reshape(value, code, domain);

  // For a domain of Number and Boolean, a string is tried as a number first, and as a boolean only
  // if that fails.
  for (const Conversion conversion : fallbacks->conversions) {
    if (!conversion) break;
    if (InterfacePtr<IValue> converted = conversion(value, domain)) return converted;
  }
  return nullptr;
}

}  // namespace

void TypedValue::setIValue(IValue* value) {
  if (!value) value = create_undefined_value();
  // The value already held has been through the conversion, so setting it again does nothing.
  if (value != value_.get()) value_ = convert(*value, domain_);
}

void TypedValue::setDomain(TypeDomain domain) {
  domain_ = std::move(domain);
  // The old value is dropped, not converted; changeDomain() is the one that carries it over.
  value_.reset();
}

void TypedValue::changeDomain(TypeDomain domain) {
  // Converted before the move, while `domain` is still usable and the current value is still read
  // under the old domain.
  value_ = convert(*_getIValue(), domain);
  domain_ = std::move(domain);
}

void TypedValue::setIValueTo(GenericValue& target) const { target.setIValue(_getIValue()); }
bool TypedValue::equals0(IValue* value) const { return _getIValue()->isEqual(value); }
// Hands this side's value to the other object, which does the comparison.
bool TypedValue::equalsTo(const GenericValue& other) const { return call_equals0(other, _getIValue()); }
int32_t TypedValue::hashCode0() const { return _getIValue()->hashCode(); }
Type TypedValue::type0() const { return Type(_getIValue()->getIType()); }

}  // namespace vorn
