#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

#include <vorn/calendar/date.h>
#include <vorn/numeric/numeric.h>
#include <vorn/values/interfaces.h>
#include <vorn/values/term.h>

// The seven primitive types. Their values are immutable, so threads may share them.

namespace vorn {

struct SCOM_ClassRegistrar;

inline constexpr GUID kUndefinedTypeId = "ee8d3e7c-f930-4a76-8aad-4ff9083a6ea6"_guid;
inline constexpr GUID kNullTypeId = "af40a278-63bc-478e-91a8-19e0d16b10b5"_guid;
inline constexpr GUID kBooleanTypeId = "5d4125ad-f6e7-4313-be32-f71d0ab60915"_guid;
inline constexpr GUID kNumberTypeId = "b0be78f2-0ee6-4d31-a3bb-77dd32ba5bec"_guid;
inline constexpr GUID kStringTypeId = "9b6abf8b-0173-48e5-b0a0-83b21fcf63c5"_guid;
inline constexpr GUID kDateTypeId = "aae38c48-a877-411c-a6d3-fbaa1f83c4bd"_guid;
inline constexpr GUID kTypeTypeId = "d47d59f8-73f0-481c-8b5e-f6384c0a4804"_guid;

inline constexpr Term kUndefinedTerm{u"Undefined", u"Неопределено"};
inline constexpr Term kNullTerm{u"Null"};
inline constexpr Term kBooleanTerm{u"Boolean", u"Булево"};
inline constexpr Term kNumberTerm{u"Number", u"Число"};
inline constexpr Term kStringTerm{u"String", u"Строка"};
inline constexpr Term kDateTerm{u"Date", u"Дата"};
inline constexpr Term kTypeTerm{u"Type", u"Тип"};
inline constexpr Term kTrueTerm{u"True", u"Истина"};
inline constexpr Term kFalseTerm{u"False", u"Ложь"};

/// The whole numbers whose Number values are static.
inline constexpr int32_t kFirstSmallInteger = -128;
inline constexpr int32_t kLastSmallInteger = 1023;

namespace detail {

VORN_API extern IValue* const kUndefinedValue;

template <NumericInteger T>
constexpr bool is_small_integer(T value) noexcept {
  if constexpr (std::is_signed_v<T>) {
    return static_cast<int64_t>(value) >= kFirstSmallInteger && static_cast<int64_t>(value) <= kLastSmallInteger;
  } else {
    return static_cast<uint64_t>(value) <= static_cast<uint64_t>(kLastSmallInteger);
  }
}

/// `value` lies from kFirstSmallInteger to kLastSmallInteger.
VORN_API IValue* small_integer_value(int32_t value) noexcept;

}  // namespace detail

// Each function gives either a static value or a new one that has no reference yet, so hand the result to a holder at
// once. Static are Undefined, Null, the Booleans, the empty string, the empty date, the whole numbers from
// kFirstSmallInteger to kLastSmallInteger given as an integer or a Numeric, and 0.0.

inline IValue* create_undefined_value() noexcept { return detail::kUndefinedValue; }
VORN_API IValue* create_null_value() noexcept;
VORN_API IValue* create_boolean_value(bool value) noexcept;

[[nodiscard]] VORN_API IValue* create_numeric_value(const Numeric& value);
[[nodiscard]] VORN_API IValue* create_numeric_value(double value);
template <NumericInteger T>
[[nodiscard]] IValue* create_numeric_value(T value) {
  if (detail::is_small_integer(value)) return detail::small_integer_value(static_cast<int32_t>(value));
  return create_numeric_value(Numeric(value));
}

[[nodiscard]] VORN_API IValue* create_string_value(WString text);
/// Null is the empty text.
[[nodiscard]] inline IValue* create_string_value(const char16_t* text) { return create_string_value(WString(text)); }

[[nodiscard]] VORN_API IValue* create_date_value(const Date& date);

/// The type of the values whose payload is a `T`.
template <class T>
  requires std::same_as<T, bool> || std::same_as<T, Numeric> || std::same_as<T, WString> || std::same_as<T, Date>
inline constexpr TypeCode kTypeCodeOf = std::same_as<T, bool>      ? TypeCode::Boolean
                                        : std::same_as<T, Numeric> ? TypeCode::Number
                                        : std::same_as<T, WString> ? TypeCode::String
                                                                   : TypeCode::Date;

/// The payload of a Boolean, Number, String or Date value, as `T` chooses; null for a value of any other type.
template <class T>
const T* payload_of(IValue& value) {
  IType* type = value.getIType();
  return type && type->getTypeCode() == kTypeCodeOf<T> ? static_cast<const T*>(value.getDataPtr()) : nullptr;
}

/// Makes the primitive types known to a new process, by GUID and by both names.
VORN_API void register_basic_types(SCOM_ClassRegistrar* registrar);

}  // namespace vorn
