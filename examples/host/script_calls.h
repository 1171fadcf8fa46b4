/*
 * Lets C++ code build script objects and use their members by name. Each helper asks the object
 * for its context, turns the name into a number and calls, reads or writes by that number.
 * Arguments travel as pointers into a vector that the helper owns for the length of the call.
 */
#pragma once

#include <string_view>
#include <vector>

#include <vorn/script/context.h>
#include <vorn/script/enumerator.h>
#include <vorn/values/value.h>

// What an interpreter does for `New Type(...)`, `object.Method(...)`, `object.Property` and `For Each`, less its checks
// that the members exist.

namespace script {

using vorn::Value;

// The result points into `values`, which must neither grow nor go away while it is in use.
inline vorn::Arguments holders_of(std::vector<Value>& values) {
  vorn::Arguments arguments;
  for (Value& value : values) arguments.push_back(&value);
  return arguments;
}

inline Value construct(std::u16string_view type, std::vector<Value> values = {}) {
  vorn::Arguments arguments = holders_of(values);
  return vorn::Type(type).ctor(arguments);
}

inline Value call(const Value& object, std::u16string_view method, std::vector<Value> values = {}) {
  const auto context = vorn::query_context(object.getIValue());
  vorn::Arguments arguments = holders_of(values);
  Value result;
  context->call(context->findMethod(method), &result, arguments);
  return result;
}

inline Value property(const Value& object, std::u16string_view name) {
  const auto context = vorn::query_context(object.getIValue());
  Value result;
  context->getPropVal(context->findProp(name), result);
  return result;
}

inline void set_property(const Value& object, std::u16string_view name, const Value& value) {
  const auto context = vorn::query_context(object.getIValue());
  context->setPropVal(context->findProp(name), value);
}

inline void for_each(const Value& collection, auto body) {
  vorn::InterfacePtr<vorn::IEnumValue> items;
  vorn::query<vorn::IEnumValueSource>(collection.getIValue())->createEnumerator(items.put());
  // One Value is reused for each item; an empty collection never reaches `body`.
  for (Value item; items->next(item);) body(item);
}

}  // namespace script
