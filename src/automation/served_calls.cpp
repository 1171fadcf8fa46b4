/*
 * Carries out a method call made with VARIANT arguments: they become values, the method runs in
 * its context, then the result and the arguments given by reference are converted back. The first
 * failure ends the call with its HRESULT, and a failed conversion also reports the argument's
 * index. Nothing is rolled back, so results written before a late failure stay written.
 */
#include "automation/served_calls.h"

#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>

#include <vorn/automation/com_safe_array.h>
#include <vorn/automation/excepinfo.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/variant.h>

#include "automation/conversions.h"

namespace vorn {
namespace {

constexpr size_t kFewParameters = 4;

/// The argument list of a call, whose storage the thread keeps for its next call. A call made while this one runs
/// gets storage of its own.
class ReusedArguments {
 public:
  ReusedArguments() noexcept : spare_(spare()), args_(std::exchange(spare_, Arguments())) {}
  ~ReusedArguments() {
    // The pointers lead to values of the finished call; only the capacity may be kept for the next
    // one.
    args_.clear();
    // A nested call may have left storage of its own here, and the larger one stays: 8 slots
    // replace 4, but 4 do not replace 8.
    if (spare_.capacity() < args_.capacity()) spare_ = std::move(args_);
  }
  ReusedArguments(const ReusedArguments&) = delete;
  ReusedArguments& operator=(const ReusedArguments&) = delete;

  Arguments& get() noexcept { return args_; }

 private:
  static Arguments& spare() noexcept {
    thread_local Arguments kept;
    return kept;
  }

  /// The thread's own.
  Arguments& spare_;
  // Declared after spare_, because its initializer reads through that reference.
  Arguments args_;
};

/// Writes back what the call did to an argument given by reference.
void write_back(VARIANT& argument, const Value& before, const Value& after) {
  VARIANT& target = innermost_variant(argument);
  // The same object before and after means that the method did not replace the value. An array may
  // still have changed inside, so its contents are written out again.
  if (before._getIValue() == after._getIValue()) {
    if (!(target.vt & VT_ARRAY)) return;
    if (const auto array = query<ICOMSafeArray>(after._getIValue())) array->toVariant(target);
    return;
  }
  OwnedVariant converted;
  value_to_variant_val(after, converted.get());
  variant_to_ref_copy(converted.get(), argument);
}

}  // namespace

void describe_thread_death(EXCEPINFO* excepinfo) {
  if (!excepinfo) return;
  *excepinfo = EXCEPINFO{};
  excepinfo->wCode = kThreadDeathCode;
  excepinfo->bstrSource = SysAllocString(u"");
  excepinfo->bstrDescription = SysAllocString(u"");
}

void describe_exception(const Exception& e, EXCEPINFO* excepinfo) { fill_excepinfo(e, excepinfo); }

HRESULT invoke_context_method(IContext_& context, int32_t method, std::span<VARIANT* const> arguments, bool typeCache,
                              const InvokeOutputs& out) {
  const int32_t count = context.getNParams(method);
  // Calls have few parameters; these stay off the heap for them.
  using Values = boost::container::small_vector<Value, kFewParameters>;
  // A negative count is taken as no parameters.
  Values values(static_cast<size_t>(std::max(count, 0)));
  for (UINT i = 0; i < values.size(); ++i) {
    VARIANT* argument = i < arguments.size() ? arguments[i] : nullptr;
    // VT_ERROR marks an omitted argument, so it is treated like one missing at the end. With three
    // parameters and two arguments, index 2 takes its default or the call fails.
    if (!argument || argument->vt == VT_ERROR) {
      if (context.getParamDefValue(method, static_cast<int32_t>(i), &values[i])) continue;
      out.argumentError(i);
      return DISP_E_PARAMNOTOPTIONAL;
    }
    if (const HRESULT hr = converting([&] { variant_to_value(*argument, values[i], 0, typeCache); }); failed(hr)) {
      out.argumentError(i);
      return hr;
    }
  }

  // What each argument given by reference held before the call; the others are never written back.
  Values snapshot;
  for (UINT i = 0; i < values.size() && i < arguments.size(); ++i) {
    if (!arguments[i] || !(arguments[i]->vt & VT_BYREF)) continue;
    // Sized only when a by-reference argument turns up; the write-back loop tests the same flag
    // before it reads an entry.
    if (snapshot.empty()) snapshot.resize(values.size());
    snapshot[i] = values[i];
  }
  ReusedArguments reused;
  Arguments& args = reused.get();
  args.reserve(values.size());
  // The method assigns through these pointers, which is how write-back sees the changes. `values`
  // must not be resized from here on.
  for (Value& value : values) args.push_back(&value);
  Value result;
  const bool function = context.hasRetVal(method);
  if (const HRESULT hr = serving(out, [&] { return context.call(method, function ? &result : nullptr, args); });
      failed(hr))
    return hr;

  if (out.result && function) {
    if (const HRESULT hr = converting([&] { value_to_variant_val(result._getIValue(), *out.result); }); failed(hr)) {
      out.argumentError(kResultArgument);
      return hr;
    }
  }
  for (UINT i = 0; i < values.size() && i < arguments.size(); ++i) {
    VARIANT* argument = arguments[i];
    if (!argument || !(argument->vt & VT_BYREF)) continue;
    if (const HRESULT hr = converting([&] { write_back(*argument, snapshot[i], values[i]); }); failed(hr)) {
      out.argumentError(i);
      return hr;
    }
  }
  return S_OK;
}

}  // namespace vorn
