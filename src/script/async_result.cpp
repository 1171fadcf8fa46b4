#include <vorn/scom/instances.h>
#include <vorn/script/async_result.h>

namespace vorn {

InterfacePtr<IAsyncResult> create_async_result_object() { return create_instance<IAsyncResult>(kAsyncResultClsid); }

bool call_old_async_as_new(IContext_* context, int32_t method, GenericValue* result, Arguments& args, bool flag) {
  const InterfacePtr<IAsyncResult> promise = create_async_result_object();
  if (!promise) return false;

  Value callback = promise->callback(flag);
  Arguments withCallback{&callback};
  withCallback.insert(withCallback.end(), args.begin(), args.end());
  if (!context->call(method, nullptr, withCallback)) return false;

  if (result) result->assign(promise);
  return true;
}

}  // namespace vorn
