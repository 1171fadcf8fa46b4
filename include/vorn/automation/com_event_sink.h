#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include <vorn/automation/exported_objects.h>
#include <vorn/base/com/implements.h>
#include <vorn/script/context.h>

namespace vorn {

/// Receives the events of an automation object and calls the script procedures attached to them: an event goes to
/// the first procedure attached to its DISPID only, with the event's arguments by position or by parameter number.
/// The calls run in the process of the thread that made the sink. The object that connects the sink changes its
/// handlers; the sink has no lock, so handlers change while no event is delivered.
///
///     const auto sink = make<COMEventSink>(std::span(&eventsIid, 1), true);
///     sink->addHandler(dispid, context, method);
///     point->Advise(sink->asUnknown(), &cookie);
class VORN_API COMEventSink final : public Implements<COMEventSink, IExportedObject, IDispatch> {
 public:
  /// The sink answers for the event interfaces `sources` as for IDispatch. `typeCache` goes to the values of the
  /// events' arguments.
  COMEventSink(std::span<const GUID> sources, bool typeCache);
  ~COMEventSink();

  /// Attaches method `method` of `context` (held counted) to the event `event`.
  void addHandler(DISPID event, IContext_* context, int32_t method);
  /// Detaches the first attachment of that very method and context; false when there is none.
  bool removeHandler(DISPID event, IContext_* context, int32_t method);
  uint64_t handlerCount() const noexcept;

  void* queryOther(const IID& iid);
  void finalRelease();

  /// A sink serves no value: null.
  IValue* getValue() override { return nullptr; }
  SCOM_ProcessData* getProcessData() override;
  Process* getProcess() override;

  /// Describes nothing.
  HRESULT GetTypeInfoCount(UINT* count) override;
  HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
  /// The event whose first handler is the named procedure.
  HRESULT GetIDsOfNames(const IID& reserved, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT Invoke(DISPID member, const IID& reserved, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, UINT* argError) override;

 private:
  class State;
  std::unique_ptr<State> state_;
};

}  // namespace vorn
