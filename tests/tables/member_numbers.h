#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <vorn/script/context.h>

#include "support/printers.h"

namespace vorn::test {

/// `number`, the answer of a lookup of `name`; std::logic_error when the lookup found nothing, so that a test that
/// reaches a member by number never silently asks about none.
inline int32_t member_number(int32_t number, std::u16string_view name) {
  if (number == kNoMember) throw std::logic_error("no member " + utf8(name));
  return number;
}

inline int32_t method_number(IContextDefBase& definition, std::u16string_view name) {
  return member_number(definition.findMethod(name), name);
}

inline int32_t prop_number(IContextDefBase& definition, std::u16string_view name) {
  return member_number(definition.findProp(name), name);
}

}  // namespace vorn::test
