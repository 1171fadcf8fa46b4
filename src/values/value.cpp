/*
 * Forwards comparison, hashing and type queries of directly held values, and offers helpers that
 * work on any generic value.
 */
#include <tsu/immortal.h>
#include <vorn/values/value.h>

namespace vorn {

void DirectValue::setIValueTo(GenericValue& target) const { target.setIValue(value_); }
bool DirectValue::equals0(IValue* value) const { return equals(value); }
bool DirectValue::equalsTo(const GenericValue& other) const { return call_equals0(other, value_); }
int32_t DirectValue::hashCode0() const { return hashCode(); }
Type DirectValue::type0() const { return type(); }

// The temporary pointer holds a reference during the call, so a new value that setIValue() doesn't
// keep is released afterwards.
void GenericValue::setNewIValue(IValue* value) { setIValue(InterfacePtr<IValue>(value).get()); }

void Value::setNewIValue(IValue* value) noexcept { hold(value); }

const Value& Value::undefined() noexcept {
  static const tsu::Immortal<Value> value;
  return *value;
}

void WeakValue::setIValue(IValue* value) noexcept {
  // The former value lives until the function returns, so value_ is already replaced when it is
  // released.
  const Value old = std::exchange(owned_, Value(value));
  value_ = owned_._getIValue();
}

bool is_undefined_value(const GenericValue& value) { return value.type().getTypeCode() == TypeCode::Undefined; }

bool is_null_or_undefined_value(const GenericValue& value) {
  const TypeCode code = value.type().getTypeCode();
  return code == TypeCode::Undefined || code == TypeCode::Null;
}

WString to_string(const GenericValue& value) {
  WString text;
  // On failure the result is empty, whatever getString() left in `text`.
  return value.getString(text) ? text : WString();
}

}  // namespace vorn
