#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/script/arguments.h>

#include "support/raised.h"
#include "support/script.h"

namespace vorn::test {

/// The text of the script error that a call or a constructor raises, or nothing when it raises none.
using Refusal = std::optional<WString>;

inline Refusal refusal_of(auto action) { return error_of<ContextException>(action); }

inline Refusal refusal_of_call(const Value& object, std::u16string_view method, std::vector<Value> args = {}) {
  return refusal_of([&] { call_method(object, method, ArgumentList(std::move(args))); });
}

inline Refusal refusal_of_new(std::u16string_view type, std::vector<Value> args = {}) {
  return error_of<CtorException>([&] { construct(type, ArgumentList(std::move(args))); });
}

/// The refusal of an argument of the wrong type, or of a wrong value, at this index.
inline Refusal wrong_type(size_t index) {
  return refusal_of([=] { parameter_type_mismatch(index); });
}
inline Refusal wrong_value(size_t index, std::u16string_view name = {}) {
  return refusal_of([=] { parameter_value_mismatch(index, name); });
}

/// The same of a constructor's argument.
inline Refusal wrong_ctor_type(size_t index) {
  return error_of<CtorException>([=] { ctor_parameter_type_mismatch(index); });
}
inline Refusal wrong_ctor_value(size_t index) {
  return error_of<CtorException>([=] { ctor_parameter_value_mismatch(index); });
}

/// The module's text of `key`, as a refusal shows it.
inline Refusal text_of(const char* key) { return load_own_wstring(key); }

}  // namespace vorn::test
