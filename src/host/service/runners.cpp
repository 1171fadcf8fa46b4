#include <atomic>
#include <source_location>
#include <string>

#include <vorn/base/com/implements.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/description.h>
#include <vorn/errors/exception_class.h>
#include <vorn/errors/tech_log.h>
#include <vorn/host/console/console.h>
#include <vorn/host/programs/version.h>
#include <vorn/host/service/service.h>
#include <vorn/logging/logger.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/text/widen.h>

#include "errors/assert_argument.h"
#include "host/service/service_runner.h"
#include "platform/console/control_signals.h"
#include "platform/service/service_manager.h"
#include "platform/system_error.h"
#include "platform/threads/thread.h"

namespace vorn {
namespace host {
namespace {

constexpr SCOM_ModuleLogger kLog{"ServiceApplicationSupport"};

constexpr char16_t kProductTitle[] = u"Mirqon";
#if defined(__aarch64__)
constexpr char16_t kProcessorText[] = u" (arm64) ";
#else
constexpr char16_t kProcessorText[] = u" (x86-64) ";
#endif
constexpr uint32_t kMicrosecondsPerMillisecond = 1000;
constexpr char16_t kNotifySocketVariable[] = u"NOTIFY_SOCKET";

/// The description of the exception, then of each of its causes, a line each.
WString describe_exception_chain(IExceptionObject* cause) {
  WString text;
  for (InterfacePtr<IExceptionObject> each(cause); each; each = each->exception()->inner()) {
    if (each.get() != cause) text += u'\n';
    text += each->exception()->descr();
  }
  return text;
}

/// Hands the console's control events to a runner, once.
class ConsoleStopHandler final : public Implements<ConsoleStopHandler, IOxConsoleEventHandler> {
 public:
  explicit ConsoleStopHandler(IServiceRunner* runner) : runner_(runner) {}

  void detach() { static_cast<void>(runner_.take()); }

  uint32_t handle(uint32_t /*event*/) override {
    const InterfacePtr<IServiceRunner> runner = runner_.take();
    return runner && runner->stop() == 1 ? 1 : 0;
  }

 private:
  RunnerLink<IServiceRunner> runner_;
};

/// Takes SIGTERM as the stop control for as long as the service runs; ignores the other signals.
class ServiceControlHandler final : public Implements<ServiceControlHandler, IOxConsoleEventHandler> {
 public:
  explicit ServiceControlHandler(IServiceRunner* runner) : runner_(runner) {}

  void detach() { static_cast<void>(runner_.take()); }

  uint32_t handle(uint32_t event) override {
    if (event != kConsoleEventShutdown) return 0;
    if (const InterfacePtr<IServiceRunner> runner = runner_.get()) runner->stop();
    return 1;
  }

 private:
  RunnerLink<IServiceRunner> runner_;
};

/// Keeps one handler registered with the console for a runner.
template <class Handler>
class HandlerSlot {
 public:
  bool empty() const {
    const ExclusiveLock lock(mutex_);
    return !handler_;
  }

  void install(IServiceRunner* runner) {
    auto handler = make<Handler>(runner);
    {
      const ExclusiveLock lock(mutex_);
      assert_state(!handler_, u"m_stopHandler == nullptr");
      handler_ = handler;
    }
    ox_console_register_handler(handler.get());
  }

  void remove() {
    InterfacePtr<Handler> handler;
    {
      const ExclusiveLock lock(mutex_);
      handler = std::exchange(handler_, nullptr);
    }
    if (!handler) return;
    handler->detach();
    ox_console_revoke_handler(handler.get());
  }

 private:
  mutable IMutexImpl mutex_;
  InterfacePtr<Handler> handler_;
};

/// Runs the application as a service of the system's service manager.
class WindowsServiceRunner final : public ImplementsAggregatable<WindowsServiceRunner, ServiceRunnerBase> {
 public:
  ~WindowsServiceRunner() override { cleanup(); }

  void setStatus(uint32_t state, uint32_t waitHint) override {
    ServiceRunnerBase::setStatus(state, waitHint);
    const std::string extension =
        "EXTEND_TIMEOUT_USEC=" + std::to_string(uint64_t{waitHint} * kMicrosecondsPerMillisecond);
    switch (state) {
      case kServiceStartPending:
        ++checkPoint_;
        notify("STATUS=Starting\n" + extension);
        break;
      case kServiceStopPending:
        ++checkPoint_;
        notify("STOPPING=1\n" + extension);
        break;
      case kServiceRunning:
        notify("READY=1");
        break;
      default:
        break;
    }
  }

  void reportError(IExceptionObject* cause) override {
    assert_argument(cause != nullptr, u"cause != 0");
    platform::log_service_error(narrow(serviceName()).c_str(), narrow(describe_exception_chain(cause)).c_str());
  }

  /// The stop control stays taken until the run is over, as the service manager's handler does: a second SIGTERM
  /// while the application winds down finds the runner stopping, rather than ending the program.
  void run() override {
    running_ = true;
    const ScopeExit over([this] {
      running_ = false;
      control_.remove();
    });
    ServiceRunnerBase::run();
  }

  void registerControlHandler(const WString& /*name*/) override { control_.install(this); }

  void cleanup() override {
    ServiceRunnerBase::cleanup();
    if (!running_) control_.remove();
  }

 private:
  /// A manager that can't take the message at once misses it; the run goes on, and the tech log tells.
  static void notify(const std::string& message) {
    if (const uint32_t error = platform::notify_service_manager(message)) {
      log_os_error(u"sendto", kNotifySocketVariable, 0, error);
    }
  }

  std::atomic<uint32_t> checkPoint_ = 0;  ///< Kept, and told to nobody: the service manager has no use for it.
  std::atomic<bool> running_ = false;
  HandlerSlot<ServiceControlHandler> control_;
};

/// Runs the application in the console until Ctrl+C.
class ConsoleServiceRunner final : public ImplementsAggregatable<ConsoleServiceRunner, ServiceRunnerBase> {
 public:
  ~ConsoleServiceRunner() override { cleanup(); }

  void setStatus(uint32_t state, uint32_t waitHint) override {
    ServiceRunnerBase::setStatus(state, waitHint);
    if (state != kServiceRunning && state != kServiceStopped) return;
    IConsole* const console = this_console();
    if (!console) return;
    IWriter* const out = console->out();
    for (const std::u16string_view piece :
         {std::u16string_view(kProductTitle), std::u16string_view(kProcessorText), std::u16string_view(u" (")}) {
      out->write(piece);
    }
    out->write(get_module_version_string() + getVersionSuffix());
    out->write(u") ");
    out->write(displayName());
    out->write(state == kServiceRunning ? u" started. Ctrl+C to exit." : u" stopped.");
    out->write(u'\n');
    out->flush();
  }

  void reportError(IExceptionObject* cause) override {
    ServiceRunnerBase::reportError(cause);
    if (IConsole* const console = this_console()) {
      IWriter* const err = console->err();
      err->write(describe_exception_chain(cause));
      err->write(u'\n');
      err->flush();
    }
  }

  void cleanup() override {
    ServiceRunnerBase::cleanup();
    unregisterControlHandler();
  }

  void registerControlHandler(const WString& /*name*/) override { stopHandler_.install(this); }
  void unregisterControlHandler() override { stopHandler_.remove(); }

 private:
  static IConsole* this_console() {
    IConsoleService* const service = current_service<IConsoleService>();
    return service ? service->threadConsole() : nullptr;
  }

  HandlerSlot<ConsoleStopHandler> stopHandler_;
};

const ClassEntry<WindowsServiceRunner> kWindowsServiceRunnerClass{kServiceRunnerClsid};
const ClassEntry<ConsoleServiceRunner> kConsoleServiceRunnerClass{kConsoleServiceRunnerClsid};
const ExceptionClass<ApplicationException> kApplicationExceptionClass;

/// The body of the service thread, which is handed its own runner: another run_service at the same time hands its
/// thread another.
void service_main(IServiceRunner* runner) noexcept {
  try {
    runner->run();
  } catch (const Exception& exception) {
    if (kLog.isDebugEnabled()) {
      const std::source_location place = std::source_location::current();
      kLog.log(SCOM_LogLevel::Debug, place.line(), widen(place.file_name()).c_str(), nullptr, 0,
               exception.object().get());
    }
  } catch (...) {
    // Nothing else may leave the thread; the runner has reported what the application raised.
  }
}

InterfacePtr<IServiceRunner> new_runner(const GUID& clsid) {
  InterfacePtr<IServiceRunner> runner = create_instance<IServiceRunner>(clsid);
  if (!runner) throw ApplicationException();
  return runner;
}

/// Takes the stop signals for a runner from before it has an application until run_service returns, as its run takes
/// them only once it has begun: one that comes while the runner starts stops the application once it runs.
class EarlyStop {
 public:
  EarlyStop(IServiceRunner* runner, bool asService) {
    if (asService) {
      service_.install(runner);
    } else {
      console_.install(runner);
    }
  }
  EarlyStop(const EarlyStop&) = delete;
  EarlyStop& operator=(const EarlyStop&) = delete;
  ~EarlyStop() {
    service_.remove();
    console_.remove();
  }

 private:
  HandlerSlot<ServiceControlHandler> service_;
  HandlerSlot<ConsoleStopHandler> console_;
};

}  // namespace
}  // namespace host

void run_service(IServiceApplication* application, bool asService) {
  assert_argument(application != nullptr, u"app != nullptr");
  // The stop controls stay taken until this call returns: one that comes once the application has stopped, while it
  // winds down or after its run, finds nobody to stop and is ignored, rather than ending the program before the caller
  // goes on.
  using platform::ControlSignal;
  const platform::ControlSignalHold hold =
      asService ? platform::ControlSignalHold{ControlSignal::Terminate}
                : platform::ControlSignalHold{ControlSignal::Interrupt, ControlSignal::Terminate};
  const InterfacePtr<IServiceRunner> runner =
      host::new_runner(asService ? kServiceRunnerClsid : kConsoleServiceRunnerClsid);
  const host::EarlyStop early(runner.get(), asService);
  runner->setApplication(application);
  // The callback and the stop handler hold the runner until they are detached.
  const ScopeExit detach([&] {
    try {
      runner->cleanup();
    } catch (...) {
      // The application has been told already, or can't be.
    }
  });
  if (!asService) {
    runner->run();
    return;
  }
  platform::SystemThread serviceThread;
  if (!serviceThread.start([runner] { host::service_main(runner.get()); })) {
    WString detail;
    os_detail(static_cast<int32_t>(platform::last_error()), detail);
    throw ApplicationException(detail);
  }
  // The run raises its finished event before its thread ends. This thread waits in the join first: a stop signal may
  // come to it, and ThreadSanitizer runs a handler at once only in a blocking call that it knows.
  serviceThread.join();
  runner->waitFinished();
}

ApplicationException::ApplicationException(IExceptionObject* inner)
    : ExceptionOf(load_own_wstring("IDS_ERR_APPLICATION_EXCEPTION"), inner) {}

namespace {

WString application_error_text(const WString& detail) {
  WString text = load_own_wstring("IDS_ERR_APPLICATION_EXCEPTION");
  if (text.empty()) return detail;
  if (!detail.empty()) text += u"\n" + detail;
  return text;
}

}  // namespace

ApplicationException::ApplicationException(const WString& detail) : ExceptionOf(application_error_text(detail)) {}

}  // namespace vorn
