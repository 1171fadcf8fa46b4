#pragma once

#include <vorn/base/strings.h>
#include <vorn/ole/objects.h>
#include <vorn/values/value.h>

// Automation objects as script values: made new by class, bound from a name, or the running object of a class. Each
// gives the COMObject of the object's IDispatch. Only objects that this process serves can be reached: a server name,
// and binding by name, need entry points that automation here doesn't have, and fail with E_NOTIMPL. Failures raise
// COMException with their HRESULT; any thread may call these.
//
//     InterfacePtr<IValue> calc = create_com_value(u"Test.Calc", u"");

namespace vorn {

/// A new object of `clsid`, in any context when `server` is empty. No safe-mode check is made: callers make it.
VORN_API InterfacePtr<IValue> create_com_value(const GUID& clsid, const WString& server);
/// The same, the class named by `progId` exactly as written.
VORN_API InterfacePtr<IValue> create_com_value(const WString& progId, const WString& server);

/// An object of `progId` (trimmed), new when `name` is empty, else bound from the file `name`; without a ProgID, the
/// object that the moniker text `name` names. Asks the current process's safe-mode service first.
VORN_API InterfacePtr<IValue> get_com_value(const WString& name, const WString& progId);

/// The running object registered for `progId`.
VORN_API InterfacePtr<IValue> get_active_com_value(const WString& progId);

}  // namespace vorn
