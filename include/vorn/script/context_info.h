#pragma once

#include <vector>

#include <vorn/script/context.h>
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

  /// Keeps the storage of `params`.
  void clear() {
    englishText.clear();
    russianText.clear();
    params.clear();
  }
};

}  // namespace vorn
