#include <algorithm>
#include <cstdlib>

#include <vorn/script/hashed_name_lookup.h>
#include <vorn/script/name_lookup.h>
#include <vorn/text/compare.h>

namespace vorn {
namespace {

// How to read the names of each kind of member.
struct PropNames {
  using Strings = IContextDefPropNameStrings;
  static constexpr auto kCount = &IContextDefBase::getNProps;
  static constexpr auto kText = &IContextDefBase::getPropName;
  static constexpr auto kString = &Strings::getPropNameString;
};

struct MethodNames {
  using Strings = IContextDefMethodNameStrings;
  static constexpr auto kCount = &IContextDefBase::getNMethods;
  static constexpr auto kText = &IContextDefBase::getMethodName;
  static constexpr auto kString = &Strings::getMethodNameString;
};

/// Calls `take` with every name and the number of its member, in their order.
template <class Names>
void for_each_name(IContextDefBase& def, auto take) {
  const auto walk = [&]<class Source>(Source& source, auto nameOf, auto toString) {
    const int32_t count = (def.*Names::kCount)();
    for (int32_t member = 0; member < count; ++member) {
      for (int32_t alias = 0; const auto* name = (source.*nameOf)(member, alias); ++alias) take(toString(name), member);
    }
  };
  if (const auto strings = query<typename Names::Strings>(&def)) {
    walk(*strings, Names::kString, [](const WString* name) { return *name; });
  } else {
    walk(def, Names::kText, [](const char16_t* name) { return WString(name); });
  }
}

template <class Names>
int32_t scan(IContextDefBase& def, std::u16string_view name) {
  const int32_t count = (def.*Names::kCount)();
  for (int32_t member = 0; member < count; ++member) {
    for (int32_t alias = 0; const char16_t* text = (def.*Names::kText)(member, alias); ++alias) {
      if (equal_nocase(text, name)) return member;
    }
  }
  return kNoMember;
}

using SortedNames = std::vector<std::pair<WString, int32_t>>;

template <class Names>
SortedNames sorted_names(IContextDefBase& def) {
  constexpr auto kName = &SortedNames::value_type::first;
  SortedNames names;
  for_each_name<Names>(def, [&](WString name, int32_t member) { names.emplace_back(std::move(name), member); });
  // A stable sort leaves the first of equal names in front.
  std::ranges::stable_sort(names, OrderNocase(), kName);
  names.erase(std::ranges::unique(names, CompareNocase(), kName).begin(), names.end());
  names.shrink_to_fit();
  return names;
}

int32_t find_sorted(const SortedNames& names, std::u16string_view name) noexcept {
  size_t first = 0;
  size_t last = names.size();
  while (first < last) {
    const size_t middle = (first + last) / 2;
    const int order = compare_nocase(names[middle].first, name);
    if (order == 0) return names[middle].second;
    if (order < 0) {
      first = middle + 1;
    } else {
      last = middle;
    }
  }
  return kNoMember;
}

template <class Names>
void build_hashed(auto& cache, IContextDefBase& def) {
  if (cache.built) return;
  for_each_name<Names>(def, [&](WString name, int32_t member) { cache.members.try_emplace(std::move(name), member); });
  cache.built = true;
}

int32_t find_hashed(const auto& members, std::u16string_view name) {
  const auto found = members.find(name);
  return found == members.end() ? kNoMember : found->second;
}

}  // namespace

void _ContextDefCached::initPropsCache(IContextDefBase* def) {
  if (!props_.built) props_ = {sorted_names<PropNames>(*def), true};
}

void _ContextDefCached::initMethodsCache(IContextDefBase* def) {
  if (!methods_.built) methods_ = {sorted_names<MethodNames>(*def), true};
}

int32_t _ContextDefCached::findProp(IContextDefBase* def, std::u16string_view name) {
  if (!props_.built) {
    requireOnDemand();
    initPropsCache(def);
  }
  return find_sorted(props_.entries, name);
}

int32_t _ContextDefCached::findMethod(IContextDefBase* def, std::u16string_view name) {
  if (!methods_.built) {
    requireOnDemand();
    initMethodsCache(def);
  }
  return find_sorted(methods_.entries, name);
}

void _ContextDefCached::requireOnDemand() const noexcept {
  if (rule_ != ContextDefCachedRules::BuiltOnDemand) std::abort();
}

void ContextDefHashCached::initPropsCache(IContextDefBase* def) { build_hashed<PropNames>(props_, *def); }

void ContextDefHashCached::initMethodsCache(IContextDefBase* def) { build_hashed<MethodNames>(methods_, *def); }

int32_t ContextDefHashCached::findProp(IContextDefBase* def, std::u16string_view name) {
  initPropsCache(def);
  return find_hashed(props_.members, name);
}

int32_t ContextDefHashCached::findMethod(IContextDefBase* def, std::u16string_view name) {
  initMethodsCache(def);
  return find_hashed(methods_.members, name);
}

int32_t ContextDefNoncached::findProp(IContextDefBase* def, std::u16string_view name) {
  return scan<PropNames>(*def, name);
}

int32_t ContextDefNoncached::findMethod(IContextDefBase* def, std::u16string_view name) {
  return scan<MethodNames>(*def, name);
}

}  // namespace vorn
