#include <vorn/automation/com_creation.h>
#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_object.h>
#include <vorn/scom/instances.h>
#include <vorn/text/split.h>
#include <vorn/url/safe_mode.h>

namespace vorn {
namespace {

/// Every context, as a creation without a server name asks.
constexpr DWORD kLocalAndRemote =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

CLSID clsid_of(const WString& progId) {
  CLSID clsid{};
  check_hresult(CLSIDFromProgID(progId.c_str(), &clsid));
  return clsid;
}

/// The value of the object's IDispatch.
InterfacePtr<IValue> value_of(IUnknown& object) {
  IDispatch* dispatch = nullptr;
  check_hresult(object.QueryInterface(IDispatch::kIid, reinterpret_cast<void**>(&dispatch)));
  return dispatch_to_value(InterfacePtr<IDispatch>::adopt(dispatch).get(), true);
}

void check_creation(const WString& name, const GUID& clsid) {
  if (auto* safeMode = current_service<ISafeModeContext>()) safeMode->checkObjectCreation(false, name, clsid, {});
}

}  // namespace

InterfacePtr<IValue> create_com_value(const GUID& clsid, const WString& server) {
  // Other computers are reached through an entry point that automation here lacks.
  if (!server.empty()) throw COMException(E_NOTIMPL);
  IUnknown* object = nullptr;
  check_hresult(CoCreateInstance(clsid, nullptr, kLocalAndRemote, IUnknown::kIid, reinterpret_cast<void**>(&object)));
  const auto created = InterfacePtr<IUnknown>::adopt(object);
  OleRun(created.get());
  return value_of(*created);
}

InterfacePtr<IValue> create_com_value(const WString& progId, const WString& server) {
  return create_com_value(clsid_of(progId), server);
}

InterfacePtr<IValue> get_com_value(const WString& name, const WString& progId) {
  const WString trimmed = trim(progId.view());
  const CLSID clsid = trimmed.empty() ? CLSID{} : clsid_of(trimmed);
  check_creation(name, clsid);
  if (!trimmed.empty() && name.empty()) return create_com_value(clsid, {});
  // Binding a file or a moniker needs entry points that automation here lacks.
  throw COMException(E_NOTIMPL);
}

InterfacePtr<IValue> get_active_com_value(const WString& progId) {
  const CLSID clsid = clsid_of(progId);
  IUnknown* active = nullptr;
  check_hresult(GetActiveObject(clsid, nullptr, &active));
  return value_of(*InterfacePtr<IUnknown>::adopt(active));
}

}  // namespace vorn
