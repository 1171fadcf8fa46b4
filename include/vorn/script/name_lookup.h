#pragma once

#include <string_view>
#include <utility>
#include <vector>

#include <vorn/script/context.h>

// How a definition answers findProp() and findMethod() from its own names: it holds one of these classes (or
// ContextDefHashCached) and passes itself. None takes a lock, so build the caches before other threads see them.

namespace vorn {

enum class ContextDefCachedRules : int32_t {
  BuiltByOwner = 0,  ///< A lookup in a cache that isn't built stops the process.
  BuiltOnDemand = 1,
};

/// Binary search in sorted copies of the names.
class VORN_API _ContextDefCached {
 public:
  _ContextDefCached() = default;
  explicit _ContextDefCached(ContextDefCachedRules rule) noexcept : rule_(rule) {}

  /// Do nothing if the cache is built. After the members have changed, reset it first.
  void initPropsCache(IContextDefBase* def);
  void initMethodsCache(IContextDefBase* def);

  void resetPropsCache() noexcept { props_ = {}; }
  void resetMethodsCache() noexcept { methods_ = {}; }

  int32_t findProp(IContextDefBase* def, std::u16string_view name);
  int32_t findMethod(IContextDefBase* def, std::u16string_view name);

 private:
  struct Cache {
    std::vector<std::pair<WString, int32_t>> entries;
    bool built = false;
  };

  void requireOnDemand() const noexcept;

  Cache props_;
  Cache methods_;
  ContextDefCachedRules rule_ = ContextDefCachedRules::BuiltByOwner;
};

/// Reads the names anew for every lookup; for small or changing definitions.
class VORN_API ContextDefNoncached {
 public:
  static int32_t findProp(IContextDefBase* def, std::u16string_view name);
  static int32_t findMethod(IContextDefBase* def, std::u16string_view name);
};

}  // namespace vorn
