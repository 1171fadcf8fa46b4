#include <algorithm>
#include <unordered_map>
#include <vector>

#include <halvo/memory.h>
#include <vorn/automation/com_event_sink.h>

#include "automation/export_registry.h"
#include "automation/served_calls.h"

namespace vorn {

class COMEventSink::State : public halvo::Allocated {
 public:
  State(std::span<const GUID> sources, bool typeCache)
      : served(nullptr), sources(sources.begin(), sources.end()), typeCache(typeCache) {}

  struct Handler {
    InterfacePtr<IContext_> context;
    int32_t method;
  };
  using Handlers = std::vector<Handler, halvo::Allocator<Handler>>;

  DISPID findEvent(std::u16string_view name) const {
    for (const auto& [event, list] : handlers) {
      if (!list.empty() && list.front().context->findMethod(name) == list.front().method) return event;
    }
    return DISPID_UNKNOWN;
  }

  HRESULT deliver(DISPID member, WORD flags, DISPPARAMS* params, const InvokeOutputs& out);

  ServedProcess served;
  std::vector<GUID, halvo::Allocator<GUID>> sources;
  std::unordered_map<DISPID, Handlers, std::hash<DISPID>, std::equal_to<>,
                     halvo::Allocator<std::pair<const DISPID, Handlers>>>
      handlers;
  uint64_t handlerCount = 0;
  bool typeCache;
};

COMEventSink::COMEventSink(std::span<const GUID> sources, bool typeCache)
    : state_(std::make_unique<State>(sources, typeCache)) {}

COMEventSink::~COMEventSink() = default;

void COMEventSink::addHandler(DISPID event, IContext_* context, int32_t method) {
  state_->handlers[event].push_back({InterfacePtr<IContext_>(context), method});
  ++state_->handlerCount;
}

bool COMEventSink::removeHandler(DISPID event, IContext_* context, int32_t method) {
  const auto entry = state_->handlers.find(event);
  if (entry == state_->handlers.end()) return false;
  State::Handlers& list = entry->second;
  const auto found = std::ranges::find_if(list, [&](const State::Handler& handler) {
    return handler.context.get() == context && handler.method == method;
  });
  if (found == list.end()) return false;
  list.erase(found);
  --state_->handlerCount;
  return true;
}

uint64_t COMEventSink::handlerCount() const noexcept { return state_->handlerCount; }

void* COMEventSink::queryOther(const IID& iid) {
  if (std::ranges::find(state_->sources, iid) == state_->sources.end()) return nullptr;
  AddRef();
  return static_cast<IDispatch*>(this);
}

void COMEventSink::finalRelease() {
  const ProcessCallScope scope(state_->served);
  state_->handlers.clear();
}

SCOM_ProcessData* COMEventSink::getProcessData() { return state_->served.data(); }
Process* COMEventSink::getProcess() { return state_->served.process(); }

HRESULT COMEventSink::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT COMEventSink::GetTypeInfo(UINT /*index*/, LCID /*lcid*/, ITypeInfo** /*out*/) { return E_NOTIMPL; }

HRESULT COMEventSink::GetIDsOfNames(const IID& reserved, LPOLESTR* names, UINT count, LCID /*lcid*/, DISPID* ids) {
  return ids_of_names(state_->served, reserved, names, count, ids,
                      [&](std::u16string_view name) { return state_->findEvent(name); });
}

HRESULT COMEventSink::Invoke(DISPID member, const IID& reserved, LCID /*lcid*/, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  if (reserved != kNullGuid) return DISP_E_UNKNOWNINTERFACE;
  if (const HRESULT hr = check_params(params); failed(hr)) return hr;
  // The handler may detach itself and drop the last other reference to the sink.
  const InterfacePtr<COMEventSink> self(this);
  return in_process(state_->served, [&] {
    return state_->deliver(member, flags, params, {result, exception, argError});
  });
}

HRESULT COMEventSink::State::deliver(DISPID member, WORD flags, DISPPARAMS* params, const InvokeOutputs& out) {
  const auto entry = handlers.find(member);
  if (entry == handlers.end()) return DISP_E_MEMBERNOTFOUND;
  if (entry->second.empty()) return S_OK;
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  // A copy, so that the context stays while the call removes the handler.
  const Handler handler = entry->second.front();

  const int32_t count = std::max(handler.context->getNParams(handler.method), 0);
  const UINT given = params ? params->cArgs : 0;
  const UINT named = params ? std::min(params->cNamedArgs, given) : 0;
  std::vector<VARIANT*> arguments(static_cast<size_t>(count), nullptr);
  for (UINT i = 0; i < arguments.size(); ++i) {
    if (named == 0) {
      if (i < given) arguments[i] = &params->rgvarg[given - 1 - i];
      continue;
    }
    // A named argument's DISPID is the number of its parameter.
    const auto at = std::find(params->rgdispidNamedArgs, params->rgdispidNamedArgs + named, static_cast<DISPID>(i));
    if (at != params->rgdispidNamedArgs + named) arguments[i] = &params->rgvarg[at - params->rgdispidNamedArgs];
  }
  return invoke_context_method(*handler.context, handler.method, arguments, typeCache, out);
}

}  // namespace vorn
