#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>
#include <utility>

#include <vorn/base/com/uncounted_store.h>
#include <vorn/values/primitives.h>
#include <vorn/values/type.h>

namespace vorn {
namespace detail {

// The script value of each native value, without a reference.
inline IValue* value_of(std::same_as<bool> auto value) { return create_boolean_value(value); }
inline IValue* value_of(NumericInteger auto value) { return create_numeric_value(value); }
inline IValue* value_of(std::floating_point auto value) { return create_numeric_value(static_cast<double>(value)); }
inline IValue* value_of(const std::same_as<Numeric> auto& value) { return create_numeric_value(value); }
inline IValue* value_of(const char16_t* text) { return create_string_value(text); }
inline IValue* value_of(const WString& text) { return create_string_value(text); }
inline IValue* value_of(std::u16string_view text) { return create_string_value(WString(text)); }
inline IValue* value_of(const Date& date) { return create_date_value(date); }

template <class T, class Native>
bool payload_equals(IValue& value, const Native& native) {
  const T* payload = payload_of<T>(value);
  return payload && *payload == native;
}

inline bool holds(IValue& value, std::same_as<bool> auto flag) { return payload_equals<bool>(value, flag); }
inline bool holds(IValue& value, NumericInteger auto number) { return payload_equals<Numeric>(value, number); }
inline bool holds(IValue& value, const std::same_as<Numeric> auto& n) { return payload_equals<Numeric>(value, n); }
inline bool holds(IValue& value, const char16_t* text) { return payload_equals<WString>(value, text); }
inline bool holds(IValue& value, std::u16string_view text) { return payload_equals<WString>(value, text); }
inline bool holds(IValue& value, const Date& date) { return payload_equals<Date>(value, date); }

}  // namespace detail

/// What becomes a primitive value: a bool, an integer, a double, a Numeric, a UTF-16 text or a Date.
template <class T>
concept NativeValue = !std::same_as<T, std::nullptr_t> && requires(const T& native) { detail::value_of(native); };

/// The same without double, which is too inexact to compare.
template <class T>
concept ComparableNativeValue = NativeValue<T> && !std::floating_point<T>;

/// How deeply stored values may nest. Past it, writing and reading both throw ListStreamException.
inline constexpr int32_t kMaxStoredValueDepth = 512;

/// One level of a stored record inside another, while it is written or read. Objects inside objects and records that
/// nest by themselves share the one bound: the level past kMaxStoredValueDepth throws ListStreamException.
class VORN_API StoredNesting {
 public:
  StoredNesting();
  ~StoredNesting();
  StoredNesting(const StoredNesting&) = delete;
  StoredNesting& operator=(const StoredNesting&) = delete;
};

/// A holder of one script value, through which any two kinds of holder work together. `Value` is the usual kind.
///
/// A holder is destroyed through its own class.
class VORN_API GenericValue {
 public:
  /// Null means Undefined. A holder may convert what it is given.
  virtual void setIValue(IValue* value) = 0;
  virtual InterfacePtr<IValue> getIValue() const = 0;
  /// The same, borrowed: it lives while the holder holds it. Never null.
  virtual IValue* _getIValue() const = 0;

  void clear() { setIValue(create_undefined_value()); }

  void assign(const NativeValue auto& native) { setNewIValue(detail::value_of(native)); }
  void assign(const GenericValue& source) { source.setIValueTo(*this); }
  void assign(IValue* value) { setIValue(value); }
  /// The object's IValue; Undefined if it is null or has none.
  void assign(IUnknown* object) { setIValue(query<IValue>(object).get()); }
  void assign(std::nullptr_t) { clear(); }
  template <class T>
  void assign(const InterfacePtr<T>& object) {
    assign(object.get());
  }

  /// No comparison converts: a holder of the text "5" does not equal 5.
  bool equals(IValue* value) const { return equals0(value); }
  bool equals(const GenericValue& other) const { return other.equalsTo(*this); }
  bool equals(const ComparableNativeValue auto& native) const { return detail::holds(*_getIValue(), native); }

  int32_t hashCode() const { return hashCode0(); }
  Type type() const { return type0(); }

  /// The views of IValue.
  bool getBoolean(bool& out) const { return _getIValue()->getBoolean(out); }
  bool getNumeric(Numeric& out) const { return _getIValue()->getNumeric(out); }
  bool getString(WString& out) const { return _getIValue()->getString(out); }
  bool getDate(Date& out) const { return _getIValue()->getDate(out); }

  /// Writes the value's record (docs/formats/values.md). An object that has no stored form loses its data, which
  /// kSerializeErrorEvent reports. Throws TypeException for the Type value of an unknown type.
  void serialize(IOutPersistenceStorage* storage) const;

  /// Reads one record. An unknown type reads as Undefined; an unknown kind of record, or an error, leaves `target` as
  /// it was.
  static void deserialize(IInPersistenceStorage* storage, GenericValue& target);

  /// The record as text, such as `{"N",12.5}`. For the text that a user should see, there is to_string().
  void toString(WString& out) const;
  static void fromString(std::u16string_view text, GenericValue& target);

 protected:
  GenericValue() = default;
  GenericValue(const GenericValue&) = default;
  GenericValue& operator=(const GenericValue&) = default;
  ~GenericValue() = default;

  virtual void setIValueTo(GenericValue& target) const = 0;
  /// setIValue() of a value that is static or new, with no reference yet, as the primitive values are made.
  virtual void setNewIValue(IValue* value);
  virtual bool equals0(IValue* value) const = 0;
  /// `other.equals0` of the held value.
  virtual bool equalsTo(const GenericValue& other) const = 0;
  virtual int32_t hashCode0() const = 0;
  virtual Type type0() const = 0;

  /// Let a holder reach the protected operations of a holder of another class.
  static void call_setIValueTo(const GenericValue& source, GenericValue& target) { source.setIValueTo(target); }
  static bool call_equals0(const GenericValue& holder, IValue* value) { return holder.equals0(value); }
  static bool call_equalsTo(const GenericValue& a, const GenericValue& b) { return a.equalsTo(b); }
  static int32_t call_hashCode0(const GenericValue& holder) { return holder.hashCode0(); }
  static Type call_type0(const GenericValue& holder) { return holder.type0(); }
};

/// The reading half of a holder that simply points to its value, which is never null.
class VORN_API DirectValue : public GenericValue {
 public:
  InterfacePtr<IValue> getIValue() const final { return value_; }

  IValue* _getIValue() const noexcept final { return value_; }

  // As in GenericValue, without the virtual calls and the counting.
  bool equals(IValue* value) const { return value_->isEqual(value); }
  bool equals(const DirectValue& other) const { return value_->isEqual(other.value_); }
  bool equals(const GenericValue& other) const { return call_equalsTo(other, *this); }
  bool equals(const ComparableNativeValue auto& native) const { return detail::holds(*value_, native); }
  int32_t hashCode() const { return value_->hashCode(); }
  Type type() const { return Type(value_->getIType()); }
  bool getBoolean(bool& out) const { return value_->getBoolean(out); }
  bool getNumeric(Numeric& out) const { return value_->getNumeric(out); }
  bool getString(WString& out) const { return value_->getString(out); }
  bool getDate(Date& out) const { return value_->getDate(out); }

 protected:
  explicit DirectValue(IValue* value) noexcept : value_(value) {}
  ~DirectValue() = default;

  // The static values and those in the UncountedStore count nothing, so they are neither counted up nor down.

  /// `value`, or Undefined for null, with a reference that the caller owns.
  static IValue* acquire(IValue* value) noexcept {
    if (!value) return create_undefined_value();
    if (!UncountedStore::holds(value)) value->AddRef();
    return value;
  }

  /// Drops such a reference.
  static void release(IValue* value) noexcept {
    if (!UncountedStore::holds(value) && value != create_undefined_value()) {
      static_cast<void>(InterfacePtr<IValue>::adopt(value));
    }
  }

  IValue* value_;

 private:
  void setIValueTo(GenericValue& target) const final;
  bool equals0(IValue* value) const final;
  bool equalsTo(const GenericValue& other) const final;
  int32_t hashCode0() const final;
  Type type0() const final;
};

/// The owning holder. It is never empty: a new or moved-from one holds Undefined.
///
///     Value price = Numeric::parse("19.99");
///     Value name = u"Чай";
class VORN_API Value final : public DirectValue {
 public:
  Value() noexcept : DirectValue(create_undefined_value()) {}
  Value(std::nullptr_t) noexcept : Value() {}
  Value(const NativeValue auto& native) : Value(detail::value_of(native)) {}
  Value(IValue* value) noexcept : DirectValue(acquire(value)) {}
  /// The object's IValue; Undefined if it is null or has none.
  Value(IUnknown* object) : Value(query<IValue>(object).get()) {}
  template <class T>
  Value(const InterfacePtr<T>& object) : Value(object.get()) {}
  Value(const GenericValue& source) : Value() { call_setIValueTo(source, *this); }

  Value(const Value& other) noexcept : Value(other.value_) {}
  Value(Value&& other) noexcept : DirectValue(other.take()) {}
  ~Value() { release(value_); }

  Value& operator=(const Value& other) noexcept {
    hold(other.value_);
    return *this;
  }

  /// Does nothing if both hold the same object.
  Value& operator=(Value&& other) noexcept {
    if (value_ != other.value_) release(std::exchange(value_, other.take()));
    return *this;
  }

  void setIValue(IValue* value) noexcept override { hold(value); }

  /// Gives the value away and holds Undefined.
  InterfacePtr<IValue> detachIValue() noexcept { return InterfacePtr<IValue>::adopt(take()); }

  /// A holder of Undefined that outlives every caller.
  static const Value& undefined() noexcept;

  friend void swap(Value& a, Value& b) noexcept { std::swap(a.value_, b.value_); }

 private:
  IValue* take() noexcept { return std::exchange(value_, create_undefined_value()); }

  /// Since nothing here throws, the new value needs no owner while it is handed over. Defined in the library, so that
  /// the class's virtual table is the library's alone, and a call through a holder that the library guesses to be a
  /// Value finds the function that it guessed.
  void setNewIValue(IValue* value) noexcept override;

  void hold(IValue* value) noexcept {
    if (value != value_) release(std::exchange(value_, acquire(value)));
  }
};

/// A holder that borrows its first value, which the lender keeps alive, and owns whatever is assigned to it later.
class VORN_API WeakValue final : public DirectValue {
 public:
  /// `value` must not be null.
  explicit WeakValue(IValue* value) noexcept : DirectValue(value) {}
  WeakValue(const WeakValue&) = default;
  WeakValue& operator=(const WeakValue&) = default;

  void setIValue(IValue* value) noexcept override;

 private:
  Value owned_;
};

/// Stands for an argument that was not given when a call is passed on. It is undefined, yet not equal to Undefined.
VORN_API const Value& proceed_call_unspecified_value() noexcept;

VORN_API bool is_undefined_value(const GenericValue& value);
VORN_API bool is_null_or_undefined_value(const GenericValue& value);

/// The value as a user should see it; empty if it has no text.
VORN_API WString to_string(const GenericValue& value);

}  // namespace vorn
