#include <algorithm>

#include <halvo/vector.h>
#include <tsu/immortal.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/host/console/console.h>

#include "platform/console/control_signals.h"

namespace vorn {
namespace {

uint32_t event_of(platform::ControlSignal signal) noexcept {
  switch (signal) {
    case platform::ControlSignal::Interrupt:
    case platform::ControlSignal::Quit:
      return kConsoleEventInterrupt;
    case platform::ControlSignal::HangUp:
      return kConsoleEventClose;
    case platform::ControlSignal::Terminate:
      return kConsoleEventShutdown;
  }
  return 0;
}

/// The handlers, sorted by address, and the signals that reach them.
class HandlerRegistry {
 public:
  static HandlerRegistry& instance() {
    // Destroyed at unload, which restores the signals' previous dispositions.
    static HandlerRegistry registry;
    return registry;
  }

  void add(IOxConsoleEventHandler* handler) {
    const ExclusiveLock lock(mutex_);
    const auto place = std::lower_bound(handlers_.begin(), handlers_.end(), handler);
    if (place == handlers_.end() || *place != handler) handlers_.insert(place, handler);
  }

  void remove(IOxConsoleEventHandler* handler) {
    const ExclusiveLock lock(mutex_);
    const auto place = std::lower_bound(handlers_.begin(), handlers_.end(), handler);
    if (place != handlers_.end() && *place == handler) handlers_.erase(place);
  }

 private:
  HandlerRegistry() = default;

  /// Tells every handler; the references keep a handler that is revoked meanwhile alive until it has answered.
  static bool dispatch(platform::ControlSignal signal) noexcept {
    HandlerRegistry& registry = instance();
    halvo::Vector<InterfacePtr<IOxConsoleEventHandler>> copy;
    try {
      const SharedLock lock(registry.mutex_);
      copy.assign(registry.handlers_.begin(), registry.handlers_.end());
    } catch (...) {
      return false;
    }
    bool handled = false;
    for (const InterfacePtr<IOxConsoleEventHandler>& handler : copy) {
      try {
        handled = handler->handle(event_of(signal)) == 1 || handled;
      } catch (...) {
        // A handler that fails has not handled the event; the others still hear it.
      }
    }
    return handled;
  }

  IRWMutexSimpleImpl mutex_;
  halvo::Vector<IOxConsoleEventHandler*> handlers_;
  platform::ControlSignals signals_{&HandlerRegistry::dispatch};  // Last: it starts once the rest exists.
};

}  // namespace

void ox_console_register_handler(IOxConsoleEventHandler* handler) { HandlerRegistry::instance().add(handler); }

void ox_console_revoke_handler(IOxConsoleEventHandler* handler) { HandlerRegistry::instance().remove(handler); }

}  // namespace vorn
