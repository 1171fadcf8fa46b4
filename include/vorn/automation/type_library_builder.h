#pragma once

#include <vorn/ole/type_info.h>
#include <vorn/script/context.h>

// The process service that describes platform classes to automation clients, in a type library held in memory.
//
//     #include <vorn/scom/instances.h>
//
//     auto* builder = current_service<ICOMTypeLibBuilder>();
//     builder->build_type_library();
//     ITypeInfo* info = builder->get_class_type_info(clsid, nullptr);

namespace vorn {

/// Answered by the type object of a class whose objects may be described to automation clients. It has no operations.
struct VORN_API IExportableType : IUnknown {
  static constexpr GUID kIid = "8d7798e8-c86b-456a-b940-111a9b19adbb"_guid;
};

inline constexpr CLSID kCOMTypeLibBuilderClsid = "cf471229-e087-46ba-bb24-abca94593b38"_guid;
/// The type of objects that have nothing to describe: "UnknownObject".
inline constexpr CLSID kUnknownObjectTypeClsid = "b3dcf1b6-3084-49ee-9db9-41b6085c3c89"_guid;
inline constexpr GUID kBuiltTypeLibraryGuid = "227ee694-0844-4b70-a1c4-4c5b5fcba9e7"_guid;
/// The dispatch interface "IOxObject" that the library starts with.
inline constexpr GUID kBaseInterfaceGuid = "db8e6522-91ab-44b1-9c81-39239c7a1d3c"_guid;

/// The member IDs of a described class: method m is m + 1, property p is p + 100001, and ToString is 200002.
inline constexpr MEMBERID kFirstMethodId = 1;
inline constexpr MEMBERID kFirstPropertyId = 100001;
inline constexpr MEMBERID kToStringId = 200002;

struct VORN_API ICOMTypeLibBuilder : IUnknown {
  static constexpr GUID kIid = "b9b2ca7e-1e85-4e4b-8432-b2764bda7f3a"_guid;

  /// Starts a new library with the base interface, dropping the classes described so far. When the standard library
  /// can't be loaded, nothing changes; when the base interface can't be built, there is no library.
  virtual void build_type_library() = 0;
  /// Drops the library, the base interface and the classes described.
  virtual void clear_type_library() = 0;
  /// The dispatch interface of a class, described on the first request from `context` or the type's own definition;
  /// null before the first build, for a type that isn't exportable, has no name or is "UnknownObject", and after a
  /// failed attempt. Borrowed: the library holds it. A failure to describe raises COMTypeException, and the part that
  /// was made stays in the library.
  virtual ITypeInfo* get_class_type_info(const CLSID& clsid, IContextDef* context) = 0;
};

}  // namespace vorn
