#pragma once

#include <cstdint>

#include <vorn/ole/dispatch.h>
#include <vorn/script/enumerator.h>
#include <vorn/values/value.h>

// Platform values and enumerators served to automation clients, and the clients' enumerators used by platform code.
// Each wrapped object has one wrapper while that lives: handing the same object out twice gives the same wrapper.
// A wrapper keeps its value and its process data alive, and every call that reaches it runs in that process; once the
// process accepts no more threads, calls answer RPC_E_DISCONNECTED. All of these may be called from any thread.

namespace vorn {

class Process;
class SCOM_ProcessData;

/// Fired through the process when it exports its first object, and when its last exported object is released. Both
/// may come many times in a process's life.
inline constexpr GUID kCOMStartExport = "07cdc738-6315-4737-833c-6546b9ab3049"_guid;
inline constexpr GUID kCOMStopExport = "a7857300-d220-4cdf-be3b-55c4cb16dc0c"_guid;

/// Answered by the dispatch objects that this module serves. Pointers are borrowed.
struct VORN_API IExportedObject : IUnknown {
  static constexpr GUID kIid = "e7210190-61f4-11d4-941d-008048da11f9"_guid;

  /// The value served; null for an event sink.
  virtual IValue* getValue() = 0;
  virtual SCOM_ProcessData* getProcessData() = 0;
  /// The process object that calls enter; null when the object was made outside one.
  virtual Process* getProcess() = 0;
};

/// Answered by the IEnumVARIANT that serves a platform enumerator. Pointers are borrowed.
struct VORN_API IExportedEnum : IUnknown {
  static constexpr GUID kIid = "63a77a01-6778-11d4-941d-008048da11f9"_guid;

  virtual IEnumValue* getEnum() = 0;
  virtual SCOM_ProcessData* getProcessData() = 0;
  virtual Process* getProcess() = 0;
};

/// Answered by the platform enumerator that reads a client's IEnumVARIANT.
struct VORN_API IVariantEnumHolder : IUnknown {
  static constexpr GUID kIid = "63a77a00-6778-11d4-941d-008048da11f9"_guid;

  /// Reads `source` from now on, holding it counted; `identity`, its IUnknown, is compared only.
  virtual void attach(IEnumVARIANT* source, IUnknown* identity, bool typeCache) = 0;
  /// Borrowed.
  virtual IEnumVARIANT* getEnumVariant() = 0;
};

/// The dispatch object that serves `value` for the process of `data` (null: the calling thread's). Null for null.
VORN_API InterfacePtr<IDispatch> value_to_dispatch(IValue* value, SCOM_ProcessData* data = nullptr);

/// The IEnumVARIANT that serves `enumerator` likewise.
VORN_API InterfacePtr<IEnumVARIANT> enumvalue_to_enumvariant(IEnumValue* enumerator, SCOM_ProcessData* data = nullptr);

/// The value behind a dispatch object that this module serves for the calling thread's process; null for any other
/// object, which comes back to scripts as a COMObject (<vorn/automation/com_object.h>).
VORN_API InterfacePtr<IValue> exported_value(IDispatch* object);

/// The platform enumerator behind an IEnumVARIANT served for the calling thread's process, or one that reads the
/// client's enumerator, the same one for the same client object while it lives. `typeCache` goes to the values
/// read. Null for null.
VORN_API InterfacePtr<IEnumValue> enumvariant_to_enumvalue(IEnumVARIANT* enumerator, bool typeCache = true);

/// How many values and enumerators the calling thread's process serves.
VORN_API uint64_t com_exported_count();

}  // namespace vorn
