#pragma once

#include <vorn/ole/types.h>

namespace vorn {

struct ITypeInfo;

/// Describes a record type, so that arrays and VARIANTs can make, copy and free its instances.
struct VORN_API IRecordInfo : IUnknown {
  static constexpr GUID kIid = "0000002f-0000-0000-c000-000000000046"_guid;

  virtual HRESULT RecordInit(void* record) = 0;
  virtual HRESULT RecordClear(void* record) = 0;
  virtual HRESULT RecordCopy(void* source, void* target) = 0;
  virtual HRESULT GetGuid(GUID* out) = 0;
  virtual HRESULT GetName(BSTR* out) = 0;
  /// The size of one record in bytes.
  virtual HRESULT GetSize(ULONG* out) = 0;
  virtual HRESULT GetTypeInfo(ITypeInfo** out) = 0;
  virtual HRESULT GetField(void* record, LPCOLESTR name, VARIANT* out) = 0;
  virtual HRESULT GetFieldNoCopy(void* record, LPCOLESTR name, VARIANT* out, void** field) = 0;
  virtual HRESULT PutField(ULONG flags, void* record, LPCOLESTR name, VARIANT* value) = 0;
  virtual HRESULT PutFieldNoCopy(ULONG flags, void* record, LPCOLESTR name, VARIANT* value) = 0;
  virtual HRESULT GetFieldNames(ULONG* count, BSTR* names) = 0;
  virtual bool IsMatchingType(IRecordInfo* other) = 0;
  virtual void* RecordCreate() = 0;
  virtual HRESULT RecordCreateCopy(void* source, void** out) = 0;
  virtual HRESULT RecordDestroy(void* record) = 0;
};

}  // namespace vorn
