#pragma once

#include <string>
#include <string_view>

#include <vorn/values/type_domain_pattern.h>

#include "support/list_storage.h"

namespace vorn::test {

/// A type description from the entries of its stored form: `pattern_of(uR"({"N",5,2,0},{"B"})")`.
inline TypeDomainPattern pattern_of(std::u16string_view entries) {
  const std::u16string text = uR"({"Pattern")" + std::u16string(entries.empty() ? u"" : u",").append(entries) + u'}';
  TypeDomainPattern pattern;
  deserialize_from(text, pattern);
  return pattern;
}

}  // namespace vorn::test
