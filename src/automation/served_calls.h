#pragma once

#include <algorithm>
#include <span>
#include <string_view>

#include <vorn/automation/com_exception.h>
#include <vorn/errors/exceptions.h>
#include <vorn/ole/dispatch.h>
#include <vorn/script/context.h>
#include <vorn/threads/thread.h>

#include "automation/export_registry.h"

// What the dispatch objects that serve platform code share: the look-up of names, and a call of a method of a platform
// context made from the arguments of an Invoke, with the by-reference arguments written back.

namespace vorn {

/// The outputs that the caller of an Invoke may supply; each is written only when it is there.
struct InvokeOutputs {
  VARIANT* result = nullptr;
  EXCEPINFO* exception = nullptr;
  UINT* argError = nullptr;

  void argumentError(UINT index) const noexcept {
    if (argError) *argError = index;
  }
};

/// Whether a client's DISPPARAMS holds the lists that its counts promise; E_INVALIDARG when one is missing.
inline HRESULT check_params(const DISPPARAMS* params) noexcept {
  if (params && ((params->cArgs && !params->rgvarg) || (params->cNamedArgs && !params->rgdispidNamedArgs))) {
    return E_INVALIDARG;
  }
  return S_OK;
}

/// The argument-error index of a failed result conversion.
inline constexpr UINT kResultArgument = 0xFFFFFFFF;

/// Runs a conversion. A COMException, bare or inside a ContextException as COMSafeArray raises it, gives its
/// HRESULT; success gives S_OK; other exceptions pass on.
template <class Step>
HRESULT converting(Step&& step) {
  try {
    step();
    return S_OK;
  } catch (const COMException& e) {
    return e.hresult();
  } catch (const ContextException& e) {
    const InterfacePtr<IExceptionObject> inner = e.inner();
    const Exception* cause = inner ? inner->exception() : nullptr;
    if (const auto* failure = cause ? cause->as<COMException>() : nullptr) return failure->hresult();
    throw;
  }
}

/// Calls `method` of `context` with the VARIANTs of its parameters, in order; a null or VT_ERROR one takes the
/// parameter's default. `typeCache` goes to the values read. Writes back every argument given by reference whose
/// value the method replaced, and an array that it changed in place.
HRESULT invoke_context_method(IContext_& context, int32_t method, std::span<VARIANT* const> arguments, bool typeCache,
                              const InvokeOutputs& out);

/// Answers GetIDsOfNames in the process of `served`: `look_up` gives the DISPID of one name (empty for a null one), or
/// DISPID_UNKNOWN. A reserved IID other than the null one names nothing, and its names aren't read.
template <class LookUp>
HRESULT ids_of_names(const ServedProcess& served, const IID& reserved, LPOLESTR* names, UINT count, DISPID* ids,
                     LookUp&& look_up) {
  if (count && !ids) return E_POINTER;
  if (reserved != kNullGuid) {
    std::fill_n(ids, count, DISPID_UNKNOWN);
    return DISP_E_UNKNOWNINTERFACE;
  }
  if (count && !names) return E_POINTER;
  return in_process(served, [&] {
    HRESULT result = S_OK;
    for (UINT i = 0; i < count; ++i) {
      ids[i] = look_up(names[i] ? std::u16string_view(names[i]) : std::u16string_view());
      if (ids[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
    }
    return result;
  });
}

/// Runs a platform operation for a client: false from it gives DISP_E_MEMBERNOTFOUND, a platform exception
/// DISP_E_EXCEPTION described in the EXCEPINFO, and ThreadDeath DISP_E_EXCEPTION with kThreadDeathCode.
template <class Operation>
HRESULT serving(const InvokeOutputs& out, Operation&& operation);

void describe_thread_death(EXCEPINFO* excepinfo);
void describe_exception(const Exception& e, EXCEPINFO* excepinfo);

template <class Operation>
HRESULT serving(const InvokeOutputs& out, Operation&& operation) {
  try {
    return operation() ? S_OK : DISP_E_MEMBERNOTFOUND;
  } catch (const ThreadDeath&) {
    describe_thread_death(out.exception);
  } catch (const Exception& e) {
    describe_exception(e, out.exception);
  }
  return DISP_E_EXCEPTION;
}

}  // namespace vorn
