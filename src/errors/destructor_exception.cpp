/*
 * Hands an exception to the handler set for the process, or throws it on when there is none. A
 * lock guards the handler pointer only, not the handler's run.
 */
#include <tsu/immortal.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/destructor_exception.h>
#include <vorn/errors/exception.h>

namespace vorn {
namespace {

constinit IRWMutexSimpleImpl handlerMutex;
constinit tsu::Immortal<InterfacePtr<IExceptionHandler>> currentHandler;

}  // namespace

void destructor_exception(const Exception& exception) {
  // This reference keeps the handler alive during the call, even if another thread replaces it.
  const InterfacePtr<IExceptionHandler> handler = get_destructor_exception_handler();
  // Copies just the Exception part; a derived class's type is lost.
  if (!handler) throw Exception(exception);
  handler->handle(exception);
}

void set_destructor_exception_handler(IExceptionHandler* handler) {
  InterfacePtr<IExceptionHandler> other(handler);  // Releases the old handler once the lock is free.
  const ExclusiveLock lock(handlerMutex);
  currentHandler->swap(other);
}

InterfacePtr<IExceptionHandler> get_destructor_exception_handler() {
  const SharedLock lock(handlerMutex);
  return *currentHandler;
}

}  // namespace vorn
