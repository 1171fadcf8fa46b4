#pragma once

#include <utility>
#include <vector>

#include <vorn/script/context.h>
#include <vorn/values/term.h>
#include <vorn/values/type_domain_pattern.h>

// The records that IContextDefExt fills.

namespace vorn {

/// Describes a property, the result of a method or the items of a collection.
struct ContextValueInfo {
  WString englishName;
  WString russianName;
  TypeDomainPattern types;
  bool noType = false;                ///< No types were given: the value may be of any.
  InterfacePtr<IUnknown> typeDetail;  ///< More about the types, from the definitions of other modules.
};

struct ContextParamInfo {
  ContextParamInfo() = default;
  /// The names of `names`, the English one standing for both when there is no Russian one. Callers give 0 for
  /// `unused`, which is not kept.
  ContextParamInfo(const Term& names, bool required, int32_t /*unused*/, TypeDomainPattern types)
      : englishName(names.english),
        russianName(names.russian ? names.russian : names.english),
        required(required),
        types(std::move(types)) {}

  WString englishName;
  WString russianName;
  bool required = false;
  bool reserved[2] = {};
  TypeDomainPattern types;
};

/// One way to call a method or a constructor.
struct ContextVariantInfo {
  WString englishText;  ///< This module leaves both texts alone.
  WString russianText;
  std::vector<ContextParamInfo> params;

  /// Releases the storage of the texts and keeps that of `params`.
  void clear() {
    englishText = WString();
    russianText = WString();
    params.clear();
  }
};

}  // namespace vorn
