#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/values/interfaces.h>

// What a script sees of an object: properties and methods, numbered from 0. A caller finds a member by its name once
// and then uses the number. docs/script_types.md shows how to write such an object.

namespace vorn {

class TypeDomainPattern;
struct ContextValueInfo;
struct ContextVariantInfo;

/// The answer of a lookup that found nothing.
inline constexpr int32_t kNoMember = -1;

/// The answer for a call variant that isn't described.
inline constexpr int32_t kNoVariant = -1;

/// The operations of a definition.
///
/// A member's names are numbered by `alias`: English, Russian, then any others, up to the first null. They live as long
/// as the definition. Lookup takes any of them in any letter case, and the first member with the name wins.
struct VORN_API IContextDefBase : IUnknown {
  virtual int32_t getNProps() = 0;
  virtual const char16_t* getPropName(int32_t prop, int32_t alias) = 0;
  virtual bool isPropReadable(int32_t prop) = 0;
  virtual bool isPropWritable(int32_t prop) = 0;
  virtual int32_t findProp(std::u16string_view name) = 0;

  virtual int32_t getNMethods() = 0;
  virtual const char16_t* getMethodName(int32_t method, int32_t alias) = 0;
  virtual int32_t getNParams(int32_t method) = 0;
  virtual bool isParamIn(int32_t method, int32_t param) = 0;
  /// Whether the method may assign to the argument.
  virtual bool isParamOut(int32_t method, int32_t param) = 0;
  /// Whether the parameter has a default, which is then assigned to `out` unless that is null.
  virtual bool getParamDefValue(int32_t method, int32_t param, GenericValue* out) = 0;
  virtual bool hasRetVal(int32_t method) = 0;
  virtual int32_t findMethod(std::u16string_view name) = 0;
};

/// The members of a type, shared by all its objects.
struct VORN_API IContextDef : IContextDefBase {
  static constexpr GUID kIid = "fd7b6cc1-dc8e-11d2-b8d0-008048da0335"_guid;
};

/// An object with members. It can be passed as a definition, but doesn't answer a query for one.
///
/// False means that there is no such member or that it can't be used that way. Bad arguments throw ContextException.
struct VORN_API IContext_ : IContextDef {
  static constexpr GUID kIid = "fd7b6cc2-dc8e-11d2-b8d0-008048da0335"_guid;

  /// Borrowed; may be the object itself. Null if its members are its own.
  virtual IContextDef* getIContextDef() = 0;

  virtual bool getPropVal(int32_t prop, GenericValue& out) = 0;
  virtual bool setPropVal(int32_t prop, const GenericValue& value) = 0;

  /// `result` is null when the caller doesn't want one.
  virtual bool call(int32_t method, GenericValue* result, Arguments& args) = 0;
};

/// What development tools show about the members of a definition, which answers a query for it. The records are in
/// <vorn/script/context_info.h>.
struct VORN_API IContextDefExt : IUnknown {
  static constexpr GUID kIid = "d74e91c1-6f7c-4d4f-a8c8-6c109bdaa941"_guid;

  /// Other modules give the first two their meaning. A property can only be deprecated.
  enum class Category : int32_t { First = 0, Second = 1, Deprecated = 2 };

  virtual bool isCollection() = 0;
  virtual void getCollectionItemInfo(ContextValueInfo& info) = 0;
  virtual bool propIndexAccessDisabled(int32_t prop) = 0;
  virtual void getPropInfo(int32_t prop, ContextValueInfo& info) = 0;
  virtual void getMethodReturnInfo(int32_t method, ContextValueInfo& info) = 0;

  /// With a null `info`, the number of call variants. Otherwise appends the parameters of one and answers its number.
  /// kNoVariant if there is nothing to describe.
  virtual int32_t getCtrParamInfos(int32_t variant, ContextVariantInfo* info) = 0;
  virtual int32_t getMethodParamInfos(int32_t method, int32_t variant, ContextVariantInfo* info) = 0;
  virtual int32_t getEventParamInfos(int32_t event, ContextVariantInfo* info) = 0;

  /// An object that describes the type of the member's value, or null.
  virtual InterfacePtr<IUnknown> getPropContextDefBase(int32_t prop) = 0;
  virtual InterfacePtr<IUnknown> getMethodReturnContextDefBase(int32_t method) = 0;

  /// Whether the member supplies a default type, which is then stored in `types`.
  virtual bool isPropDefaultTypeProvider(int32_t prop, TypeDomainPattern& types) = 0;
  virtual bool isMethodDefaultTypeProvider(int32_t method, TypeDomainPattern& types) = 0;

  virtual bool getPropCatagory(int32_t prop, Category category) = 0;
  virtual bool getMethodCatagory(int32_t method, Category category) = 0;
};

/// Offered by the class of a type that hands out its definition on request.
struct VORN_API IContextDefProvider : IUnknown {
  static constexpr GUID kIid = "00ec4d5f-6d00-46a3-810c-4bee968aabe7"_guid;

  /// Stores a counted pointer.
  virtual void getContextDef(IContextDef** out) = 0;
};

/// Offered by a definition that keeps its names as strings, so that a name cache shares them instead of copying.
struct VORN_API IContextDefPropNameStrings : IUnknown {
  static constexpr GUID kIid = "ae29fc40-54c7-42c0-9fb1-c8211f2bed34"_guid;

  /// Null past the last alias.
  virtual const WString* getPropNameString(int32_t prop, int32_t alias) = 0;
};

struct VORN_API IContextDefMethodNameStrings : IUnknown {
  static constexpr GUID kIid = "6da79b45-f9ca-44eb-b9fd-f246f00bc96d"_guid;

  virtual const WString* getMethodNameString(int32_t method, int32_t alias) = 0;
};

/// Null if `object`, a raw pointer or an InterfacePtr, is null or lacks the interface.
InterfacePtr<IValue> query_value(const auto& object) { return query<IValue>(object); }
InterfacePtr<IContext_> query_context(const auto& object) { return query<IContext_>(object); }

/// An object of the class from the current process; null if there is no process or it can't make one.
VORN_API InterfacePtr<IValue> create_value_object(const GUID& clsid);

}  // namespace vorn
