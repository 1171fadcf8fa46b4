#pragma once

#include <vorn/base/io/persistence.h>
#include <vorn/scom/instances.h>

namespace vorn {

/// An object of class `clsid` that is yet to be opened on a file. Null if `process` is null or can't give one.
inline InterfacePtr<IStreamAdapter> create_stream_adapter(SCOM_Process* process, const GUID& clsid) {
  return create_instance<IStreamAdapter>(process, clsid);
}

/// The same through the current process.
inline InterfacePtr<IStreamAdapter> create_stream_adapter(const GUID& clsid) {
  return create_instance<IStreamAdapter>(clsid);
}

}  // namespace vorn
