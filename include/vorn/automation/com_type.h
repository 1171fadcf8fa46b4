#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include <halvo/vector.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/ole/type_info.h>
#include <vorn/script/context.h>

// What an automation object's type information says about it, read once per interface and shared by every object of
// that interface through the process's type cache.
//
//     InterfacePtr<ICOMType> type = get_com_type(dispatch, true);
//     auto def = query<IContextDef>(type.get());
//     int32_t method = def->findMethod(u"add");

namespace vorn {

/// A property: a variable, or the get and put functions of one DISPID.
struct PropDesc {
  DISPID dispid = DISPID_UNKNOWN;
  /// Never with VT_BYREF.
  SharedPtr<VariantParamType> type;
  /// The enumeration that a type of code kEnumeration refers to.
  GUID enumGuid{};
  WString name;
  WString help;
  bool readOnly = false;
  /// The value is an object, or the member is marked non-browsable.
  bool noBrowse = false;
  bool defaultBind = false;
  /// The DISPID through which the property is set, once `putResolved`.
  DISPID putDispid = DISPID_UNKNOWN;
  bool putResolved = false;
};

struct ParamDesc {
  /// Null when the type information gives none.
  SharedPtr<VariantParamType> type;
  /// kParamIn and kParamOut.
  uint32_t direction = 0;
  /// Declared, or kMissingArgumentValue for an optional parameter without one, else Undefined.
  Value defaultValue;

  static constexpr uint32_t kParamIn = 1;
  static constexpr uint32_t kParamOut = 2;
};

struct MethodDesc {
  /// The interface that declares the function.
  IID iid{};
  DISPID dispid = DISPID_UNKNOWN;
  WString name;
  int64_t paramCount = 0;
  /// -1 for a function that takes any number of arguments.
  int64_t optionalCount = 0;
  bool hasResult = false;
  halvo::Vector<ParamDesc> params;
};

struct COMEnumItem {
  DISPID dispid = DISPID_UNKNOWN;
  /// The help string when the constant has no name.
  WString name;
  SharedPtr<VariantParamType> type;
  Value value;
};

/// An enumeration that members of a type use. Its GUID is made up when the type information gives none.
struct COMEnumDesc : Refcountable<COMEnumDesc> {
  GUID guid{};
  WString name;
  WString help;
  halvo::Vector<COMEnumItem> items;
};

/// The description of an automation object's type. It answers IContextDef over its properties and methods, and
/// IEventDescription over the methods of its source interfaces. Complete and unchanging once made, apart from the put
/// DISPIDs that setPropDesc stores; any thread may read it.
struct VORN_API ICOMType : IUnknown {
  static constexpr GUID kIid = "148423e2-ea7f-470b-bc64-0aa9d91dfcbd"_guid;

  virtual void getTypeName(WString& out) = 0;
  virtual int32_t getEnumCount() = 0;
  /// False past the end.
  virtual bool getEnum(int32_t index, COMEnumDesc& out) = 0;
  virtual bool getPropDesc(int32_t index, PropDesc& out) = 0;
  virtual bool getMethodDesc(int32_t index, MethodDesc& out) = 0;
  virtual const halvo::Vector<IID>& getSourceInterfaces() = 0;
  /// The DISPID of event `index`, and its interface in `iid`.
  virtual DISPID getEventMethod(int32_t index, GUID& iid) = 0;
  /// Whether a property or a method has this DISPID.
  virtual bool hasMember(DISPID id) = 0;
  /// Stores the put DISPID and its resolved flag of `desc` for property `index`, together; the rest of the record
  /// can't change. Nothing past the end.
  virtual void setPropDesc(int32_t index, const PropDesc& desc) = 0;
};

/// The events that an object can raise, numbered from 0. A name is found in any letter case.
struct VORN_API IEventDescription : IUnknown {
  static constexpr GUID kIid = "22f0b15e-a301-4830-8f1c-deea04463729"_guid;

  virtual int32_t getNEvents() = 0;
  /// Null past the last alias.
  virtual const char16_t* getEventName(int32_t event, int32_t alias) = 0;
  virtual int32_t getNEventParams(int32_t event) = 0;
  virtual int32_t findEvent(std::u16string_view name) = 0;
};

/// Lets script procedures handle the events of an object. A procedure is method `method` of `context`.
struct VORN_API IEventSource : IEventDescription {
  static constexpr GUID kIid = "fbeeff3c-3b72-4d9e-89dc-dfef72b19336"_guid;
  using Base = IEventDescription;

  /// Nothing happens for an object that can't deliver the event.
  virtual void attachHandler(int32_t event, IContext_* context, int32_t method) = 0;
  /// Undoes one attachHandler of the same procedure.
  virtual void detachHandler(int32_t event, IContext_* context, int32_t method) = 0;
};

/// A source interface of an object, with its type information when that is known.
struct COMTypeSource {
  IID iid{};
  ITypeInfo* info = nullptr;
};

inline constexpr CLSID kCOMTypeCacheClsid = "61459d87-f10a-48c5-a8f0-f4fcd50b07a8"_guid;

/// The process service that shares type descriptions by interface GUID. Entries stay until the process ends.
struct VORN_API ICOMTypeCache : IUnknown {
  static constexpr GUID kIid = "e8146ef5-5de8-4a52-9f28-94c2dc9f4bdc"_guid;

  /// The description of `key`: the cached one when `useCache`, else one read from `info` and `sources`, which is
  /// kept when `useCache` and the key isn't the null GUID. When two threads describe one key at once, both get the one
  /// stored first. Raises what converting a default value raises.
  virtual void getType(const GUID& key, ITypeInfo* info, const halvo::Vector<COMTypeSource>& sources, bool useCache,
                       InterfacePtr<ICOMType>& out) = 0;
  /// Borrowed; null when the key isn't cached.
  virtual ICOMType* findType(const GUID& key) = 0;
};

/// The description of `dispatch`'s type, from the current process's cache when `useCache`; outside a process it is
/// read afresh. Null for a null object, an object without type information, or one whose class information can't be
/// read.
VORN_API InterfacePtr<ICOMType> get_com_type(IDispatch* dispatch, bool useCache);

}  // namespace vorn
