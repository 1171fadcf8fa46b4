#pragma once

#include <string_view>

#include <halvo/unordered_map.h>
#include <vorn/script/context.h>
#include <vorn/text/compare.h>

namespace vorn {

/// Like _ContextDefCached of <vorn/script/name_lookup.h>, with hash tables. A lookup builds a table that isn't built.
class VORN_API ContextDefHashCached {
 public:
  void initPropsCache(IContextDefBase* def);
  void initMethodsCache(IContextDefBase* def);

  void resetPropsCache() { props_ = {}; }
  void resetMethodsCache() { methods_ = {}; }

  int32_t findProp(IContextDefBase* def, std::u16string_view name);
  int32_t findMethod(IContextDefBase* def, std::u16string_view name);

 private:
  struct Cache {
    halvo::UnorderedMap<WString, int32_t, HashNocase, CompareNocase> members;
    bool built = false;
  };

  Cache props_;
  Cache methods_;
};

}  // namespace vorn
