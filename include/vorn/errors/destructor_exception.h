#pragma once

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>

namespace vorn {

class Exception;

struct IExceptionHandler : IUnknown {
  static constexpr GUID kIid = "29cd2768-a52e-4858-997b-d21b25652dac"_guid;

  virtual void handle(const Exception& exception) = 0;
};

/// Passes on an exception that a destructor has caught. Without a handler this throws a copy of it as a plain
/// Exception, so the caller must be a place from which that may happen.
VORN_API void destructor_exception(const Exception& exception);

/// The handler serves all threads, and is called without a lock. Null for none.
VORN_API void set_destructor_exception_handler(IExceptionHandler* handler);
VORN_API InterfacePtr<IExceptionHandler> get_destructor_exception_handler();

}  // namespace vorn
