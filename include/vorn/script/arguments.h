#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <vorn/values/value.h>

// Reading the arguments of a script call, and refusing them.
//
// `index` counts from 0, and texts show it from 1. Only defined() checks that the argument is there. Methods and
// properties throw ContextException; what has "ctor" in its name is for constructors and throws CtorException.

namespace vorn {

struct IExceptionObject;

inline constexpr GUID kTextEncodingTypeId = "7f714470-06af-4a4a-9c95-462f8ba5e2ed"_guid;

/// The items of the script enumeration.
enum class TextEncoding : int32_t { UTF16 = 1, UTF8 = 2, ANSI = 4, OEM = 8, System = 16 };

/// A `name` follows the text in parentheses.
[[noreturn]] VORN_API void parameter_type_mismatch(size_t index, std::u16string_view name = {});
[[noreturn]] VORN_API void parameter_value_mismatch(size_t index, std::u16string_view name = {});
[[noreturn]] VORN_API void ctor_parameter_type_mismatch(size_t index, std::u16string_view name = {});
[[noreturn]] VORN_API void ctor_parameter_value_mismatch(size_t index, std::u16string_view name = {});

[[noreturn]] VORN_API void property_type_mismatch();
/// `inner` may say what made the value unacceptable.
[[noreturn]] VORN_API void property_value_mismatch(IExceptionObject* inner = nullptr);

/// The texts for an index outside a collection, and for a move that would leave it.
VORN_API WString collect_error_bad_index();
VORN_API WString collect_error_bad_offset();

/// Throw a ContextException with those texts.
[[noreturn]] VORN_API void throw_bad_index();
[[noreturn]] VORN_API void throw_bad_offset();

/// Whether the argument is there and isn't Undefined.
VORN_API bool defined(const Arguments& args, size_t index);

/// The integer part of a Number. Outside 0 to 2^31 - 1 it is a bad index.
VORN_API size_t get_index(const Arguments& args, size_t index);

// These take only an argument of the very type. The forms with a single value are for property setters.

VORN_API WString get_string(const Arguments& args, size_t index);
VORN_API WString get_string_ctor(const Arguments& args, size_t index);
/// Unlike the others, takes any value that has a text.
VORN_API WString get_string(const GenericValue& value);

VORN_API bool get_boolean(const Arguments& args, size_t index);
VORN_API bool get_boolean_ctor(const Arguments& args, size_t index);

/// The number of an item of the enumeration whose type is `enumType`.
VORN_API int32_t get_enum(const Arguments& args, size_t index, const GUID& enumType);
VORN_API int32_t get_enum_ctor(const Arguments& args, size_t index, const GUID& enumType);
VORN_API int32_t get_enum(const GenericValue& value, const GUID& enumType);

/// The name of an encoding: a String as it is, or what a TextEncoding item stands for.
VORN_API WString get_encoding(const Arguments& args, size_t index);
VORN_API WString get_encoding_ctor(const Arguments& args, size_t index);
VORN_API WString get_encoding(const GenericValue& value);

// Unless `strict`, these also take any value that converts. With `undefinedAllowed`, Undefined leaves `out` as it is.

VORN_API void get_string_value(const Arguments& args, size_t index, WString& out, bool strict);
VORN_API void get_boolean_value(const Arguments& args, size_t index, bool& out, bool strict);
VORN_API void get_numeric_value(const Arguments& args, size_t index, Numeric& out, bool strict);
VORN_API void get_date_value(const Arguments& args, size_t index, Date& out, bool strict);

VORN_API void ctor_get_string_value(const Arguments& args, size_t index, WString& out, bool strict,
                                    bool undefinedAllowed);
VORN_API void ctor_get_boolean_value(const Arguments& args, size_t index, bool& out, bool strict,
                                     bool undefinedAllowed);
VORN_API void ctor_get_numeric_value(const Arguments& args, size_t index, Numeric& out, bool strict,
                                     bool undefinedAllowed);
VORN_API void ctor_get_date_value(const Arguments& args, size_t index, Date& out, bool strict, bool undefinedAllowed);

/// Whether `value` is a String, or a Boolean. Only then is `out` set.
VORN_API bool get_from_val(const GenericValue& value, WString& out);
VORN_API bool get_from_val(const GenericValue& value, bool& out);

/// How a bound function of a table (<vorn/script/type_table.h>) gets a parameter of type `T` from the argument with
/// that index: `read` for methods, `readCtor` for constructors. The readers below take what the functions above take;
/// an area may add one for a kind of argument of its own, beside the class that uses it.
template <class T>
struct ArgumentReader;

/// The argument as it is. A `GenericValue&` parameter may also be assigned, for a result through an argument.
template <>
struct ArgumentReader<GenericValue> {
  static GenericValue& read(const Arguments& args, size_t index) { return *args[index]; }
  static GenericValue& readCtor(const Arguments& args, size_t index) { return *args[index]; }
};

/// A String and nothing else, as get_string() takes it; Converted<WString> takes what get_string_value() does.
template <>
struct ArgumentReader<WString> {
  static WString read(const Arguments& args, size_t index) { return get_string(args, index); }
  static WString readCtor(const Arguments& args, size_t index) { return get_string_ctor(args, index); }
};

/// A Boolean and nothing else; Converted<bool> takes any value with a Boolean view.
template <>
struct ArgumentReader<bool> {
  static bool read(const Arguments& args, size_t index) { return get_boolean(args, index); }
  static bool readCtor(const Arguments& args, size_t index) { return get_boolean_ctor(args, index); }
};

/// A Number and nothing else; Converted<Numeric> takes any value with a number view.
template <>
struct ArgumentReader<Numeric> {
  static Numeric read(const Arguments& args, size_t index) {
    Numeric number;
    get_numeric_value(args, index, number, true);
    return number;
  }
  static Numeric readCtor(const Arguments& args, size_t index) {
    Numeric number;
    ctor_get_numeric_value(args, index, number, true, false);
    return number;
  }
};

/// A String, a Boolean, a Number or a Date, or any value that converts to one, as the get_*_value() functions read it
/// when they aren't strict. The readers of `WString`, `bool` and `Numeric` take only the very type.
template <class T>
struct Converted {
  T value{};

  operator const T&() const noexcept { return value; }
};

namespace detail {

inline void read_converted(const Arguments& args, size_t index, WString& out, bool ctor) {
  ctor ? ctor_get_string_value(args, index, out, false, false) : get_string_value(args, index, out, false);
}
inline void read_converted(const Arguments& args, size_t index, bool& out, bool ctor) {
  ctor ? ctor_get_boolean_value(args, index, out, false, false) : get_boolean_value(args, index, out, false);
}
inline void read_converted(const Arguments& args, size_t index, Numeric& out, bool ctor) {
  ctor ? ctor_get_numeric_value(args, index, out, false, false) : get_numeric_value(args, index, out, false);
}
inline void read_converted(const Arguments& args, size_t index, Date& out, bool ctor) {
  ctor ? ctor_get_date_value(args, index, out, false, false) : get_date_value(args, index, out, false);
}

}  // namespace detail

template <class T>
struct ArgumentReader<Converted<T>> {
  static Converted<T> read(const Arguments& args, size_t index) {
    Converted<T> converted;
    detail::read_converted(args, index, converted.value, false);
    return converted;
  }
  static Converted<T> readCtor(const Arguments& args, size_t index) {
    Converted<T> converted;
    detail::read_converted(args, index, converted.value, true);
    return converted;
  }
};

/// An object with the interface `I`, never null. Any other value is of the wrong type.
template <class I>
struct Object : InterfacePtr<I> {};

template <class I>
struct ArgumentReader<Object<I>> {
  static Object<I> read(const Arguments& args, size_t index) {
    Object<I> object = take(args, index);
    if (!object) parameter_type_mismatch(index);
    return object;
  }
  static Object<I> readCtor(const Arguments& args, size_t index) {
    Object<I> object = take(args, index);
    if (!object) ctor_parameter_type_mismatch(index);
    return object;
  }

 private:
  static Object<I> take(const Arguments& args, size_t index) { return {query<I>(args[index]->getIValue())}; }
};

/// An item of the enumeration whose type is `TypeId`, as its number, which `E` may name. Any other value is of the
/// wrong type.
template <const GUID& TypeId, class E = int32_t>
struct Enumerated {
  E value{};

  constexpr operator E() const noexcept { return value; }
};

template <const GUID& TypeId, class E>
struct ArgumentReader<Enumerated<TypeId, E>> {
  static Enumerated<TypeId, E> read(const Arguments& args, size_t index) {
    return {static_cast<E>(get_enum(args, index, TypeId))};
  }
  static Enumerated<TypeId, E> readCtor(const Arguments& args, size_t index) {
    return {static_cast<E>(get_enum_ctor(args, index, TypeId))};
  }
};

/// An index, as get_index() reads it; for methods only.
template <>
struct ArgumentReader<size_t> {
  static size_t read(const Arguments& args, size_t index) { return get_index(args, index); }
};

/// Nothing for an omitted or Undefined argument, and otherwise what `T` reads.
template <class T>
struct ArgumentReader<std::optional<T>> {
  static std::optional<T> read(const Arguments& args, size_t index) {
    return defined(args, index) ? std::optional<T>(ArgumentReader<T>::read(args, index)) : std::nullopt;
  }
  static std::optional<T> readCtor(const Arguments& args, size_t index) {
    return defined(args, index) ? std::optional<T>(ArgumentReader<T>::readCtor(args, index)) : std::nullopt;
  }
};

/// The argument with that index, as a method's or a constructor's parameter of type `T` reads it. For a body that
/// takes `Arguments&`, since it looks at their count, reads one only when it needs it, or checks one before it reads
/// the next.
template <class T>
T read_argument(const Arguments& args, size_t index) {
  return ArgumentReader<T>::read(args, index);
}
template <class T>
T read_ctor_argument(const Arguments& args, size_t index) {
  return ArgumentReader<T>::readCtor(args, index);
}

/// Nothing for an argument that a constructor's call leaves out, and otherwise what `T` reads, even of Undefined.
/// Methods always get their arguments, omitted ones as their defaults, so this is for constructors.
template <class T>
struct Given : std::optional<T> {};

template <class T>
struct ArgumentReader<Given<T>> {
  static Given<T> read(const Arguments& args, size_t index) {
    return index < args.size() ? Given<T>{ArgumentReader<T>::read(args, index)} : Given<T>{};
  }
  static Given<T> readCtor(const Arguments& args, size_t index) {
    return index < args.size() ? Given<T>{ArgumentReader<T>::readCtor(args, index)} : Given<T>{};
  }
};

}  // namespace vorn
