#pragma once

#include <vorn/automation/com_type.h>
#include <vorn/ole/dispatch.h>
#include <vorn/scom/class_bundle.h>
#include <vorn/values/term.h>
#include <vorn/values/value.h>

// COMObject, the script value of an automation object. A script makes one with `New COMObject(progId, server)`, and
// every IDispatch or IUnknown that reaches a script becomes one: at most one value lives for each object identity at a
// time, so two values of one object are equal. Its members are the object's, reached through COMContext.
//
// ExternalObject is a type that other modules give values of; this one only names it.

namespace vorn {

inline constexpr CLSID kCOMObjectTypeId = "2319dcf1-f4ee-438d-b16f-6a145d6b9422"_guid;
inline constexpr CLSID kExternalObjectTypeId = "baf0ffd0-369e-43dd-a173-8d3e02efd435"_guid;

VORN_API extern const Term kCOMObjectTypeString;
VORN_API extern const Term kExternalObjectTypeString;

/// What a COMObject holds, for conversions into VARIANTs. Borrowed pointers, each of which may be null.
struct VORN_API ICOMObjectAccess : IUnknown {
  static constexpr GUID kIid = "adff3c7b-8330-474b-8f16-7ca06f6400c2"_guid;

  virtual IDispatch* getDispatch() = 0;
  /// Set only for a value made from an IUnknown.
  virtual IUnknown* getUnknown() = 0;
  virtual ICOMType* getCOMType() = 0;
};

/// The value behind a dispatch object that this module serves for the calling thread's process; otherwise the COMObject
/// of `dispatch`'s identity, made on first sight with its type description from the cache when
/// `typeCache`; null for null.
VORN_API InterfacePtr<IValue> dispatch_to_value(IDispatch* dispatch, bool typeCache = true);

/// The same for an IUnknown; when it answers IDispatch, the value can be called.
VORN_API InterfacePtr<IValue> unknown_to_value(IUnknown* unknown, bool typeCache = true);

/// Registers the COMObject type with a process, among its basic types.
VORN_API void register_com_object_type(SCOM_ClassRegistrar* registrar);

}  // namespace vorn
