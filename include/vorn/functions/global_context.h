#pragma once

#include <vorn/base/com/unknown.h>
#include <vorn/functions/fill_checking.h>
#include <vorn/script/context.h>

// This module's part of the global context of scripts: read-only properties that hand out the system enumerations and
// constant collections, and the global functions StrFind, StrTemplate, FillPropertyValues and the others. A host
// creates the definition and the context by their class IDs, or finds them by the categories of their classes. Both are
// one per process and may be used by any thread.
//
//     #include <vorn/scom/instances.h>
//
//     const auto context = create_instance<IContext_>(kGlobalContextClsid);
//     context->call(context->findMethod(u"СтрНайти"), &result, args);

namespace vorn {

inline constexpr GUID kGlobalContextDefClsid = "c8805b12-cd65-45b4-a4dc-4a69a5f748d2"_guid;
inline constexpr GUID kGlobalContextClsid = "c96430ef-26d9-4b53-87c7-05036a39e73c"_guid;

/// The interfaces, without operations, by which a host recognises the parts of the global context.
template <GUID Iid>
struct VORN_API GlobalContextMark : IUnknown {
  static constexpr GUID kIid = Iid;
};

/// Answered by the global context's definition, and a category of its class.
struct VORN_API IContextDefCacheReset : IUnknown {
  static constexpr GUID kIid = "6533f568-2e85-4db3-9c3a-09f52184fd21"_guid;

  /// Reads the names for lookup again, as the compatibility version now has them. Lookups on other threads meanwhile
  /// keep to the names they started with.
  virtual void resetNameCaches() = 0;
};

/// Answered by an object that keeps some of its properties out of a FillPropertyValues without a list.
struct VORN_API IPropertyFillExclusions : IUnknown {
  static constexpr GUID kIid = "2b7d5102-e9f4-4e38-970d-6ab8c1a1bc0d"_guid;

  /// Adds the names of the properties to be left alone.
  virtual void addExcludedProperties(NameSet& names) = 0;
};

/// Null if `object`, a raw pointer or an InterfacePtr, is null or lacks the interface.
InterfacePtr<IPropertyFillExclusions> query_property_fill_exclusions(const auto& object) {
  return query<IPropertyFillExclusions>(object);
}

}  // namespace vorn
