#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/script/context.h>

namespace vorn {

struct VORN_API IFunctionParam : IUnknown {
  static constexpr GUID kIid = "fc169580-6b38-4dd4-88a5-59476342a37b"_guid;

  virtual bool isIn() = 0;
  virtual bool isOut() = 0;
  virtual bool getDefValue(GenericValue* out) = 0;
};

/// Something to call, on its own. The operations are those of one method of an IContext_.
struct VORN_API IFunction : IUnknown {
  static constexpr GUID kIid = "5c5d250b-4722-4cc1-ad87-2c658faab881"_guid;

  virtual bool hasRetVal() = 0;
  virtual int32_t getNParams() = 0;

  /// Borrowed; null if there is no such parameter. The first call must not run on two threads at once.
  virtual IFunctionParam* getParam(int32_t param) = 0;

  virtual bool call(GenericValue* result, Arguments& args) = 0;
};

/// A `weak` function doesn't keep the context alive, so it must not outlive it. Throws IllegalArgumentException if the
/// context has no definition or no such method.
VORN_API InterfacePtr<IFunction> context_method_to_function(IContext_* context, int32_t method, bool weak);
VORN_API InterfacePtr<IFunction> context_method_to_function(IContext_* context, std::u16string_view name, bool weak);

}  // namespace vorn
