#pragma once

#include <halvo/map.h>
#include <vorn/text/compare.h>
#include <vorn/values/value.h>

namespace vorn {

/// Script values by name, in any letter case.
class ParametersMap : public halvo::Map<WString, Value, OrderNocase> {
 public:
  using map::map;

  /// Assigns the value of that name to `value`. False, leaving `value` alone, if there is none.
  bool parameter(const WString& name, GenericValue& value) const {
    const auto entry = find(name);
    if (entry == end()) return false;
    value.assign(entry->second);
    return true;
  }
};

}  // namespace vorn
