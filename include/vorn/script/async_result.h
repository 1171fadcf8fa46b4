#pragma once

#include <vorn/script/context.h>
#include <vorn/values/type_ids.h>
#include <vorn/values/value.h>

namespace vorn {

// Another module registers the class of the promise that an asynchronous method returns; its type is
// kAsyncResultTypeId.
inline constexpr GUID kAsyncResultClsid = "e0b2a3b5-b4be-4c3b-88b6-061a8c9b0a63"_guid;

struct VORN_API IAsyncResult : IUnknown {
  static constexpr GUID kIid = "457c64b8-37d0-48d9-b55a-20df0148db4e"_guid;

  /// The operations that only the owning module uses.
  virtual void reserved1() {}
  virtual void reserved2() {}
  virtual void reserved3() {}

  /// What to pass to an operation that takes a callback, so that its end settles this result.
  virtual Value callback(bool flag) = 0;
};

/// Null if the current process lacks the class.
VORN_API InterfacePtr<IAsyncResult> create_async_result_object();

/// Serves an asynchronous method with an older one, `method`, that takes a callback before the same arguments; `flag`
/// goes to IAsyncResult::callback(). False, with `result` as it was, if the class is missing or the method declines.
VORN_API bool call_old_async_as_new(IContext_* context, int32_t method, GenericValue* result, Arguments& args,
                                    bool flag);

}  // namespace vorn
