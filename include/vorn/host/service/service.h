#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/errors/exception.h>

// Runs a host program's long-lived application as a service or as a console program.
//
// In service mode the program stays in the foreground: SIGTERM stops it (another is ignored until run_service
// returns), and when NOTIFY_SOCKET is set the service manager hears of its progress ("STATUS=…" and
// "EXTEND_TIMEOUT_USEC=…" while starting, "READY=1", "STOPPING=1"). Errors go to the system log. In console mode
// Ctrl+C, SIGQUIT, SIGHUP or SIGTERM stops it (a further Ctrl+C or SIGTERM is ignored until run_service returns), and
// a line on standard output tells of the start and of the stop.

namespace vorn {

struct IServiceHost;

/// Implemented by the host program.
struct IServiceApplication : IUnknown {
  static constexpr GUID kIid = "c031849b-6b50-4bc5-9442-cdf9eee91b8b"_guid;

  /// The service's name: the identity of its log records.
  virtual const WString& serviceName() = 0;
  /// The name shown in the console's lines.
  virtual const WString& displayName() = 0;
  /// Does the application's work and returns when it has finished. Call the host's reportRunning() once started.
  virtual void run() = 0;
  /// Asks run() to finish; 1 when the request was taken. Comes on another thread than run().
  virtual uint32_t stop() = 0;
  /// The callback for its progress, until detachHost().
  virtual void attachHost(IServiceHost* host) = 0;
  virtual void detachHost(IServiceHost* host) = 0;
};

/// What the application reports. Wait hints are in milliseconds. Late calls, after the run, do nothing.
struct IServiceHost : IUnknown {
  static constexpr GUID kIid = "54ed118c-5ffd-45a6-a30b-16e9d2e0b962"_guid;

  virtual void reportStartPending(uint32_t waitHint) = 0;
  /// A stop that came while the application was starting takes effect now.
  virtual void reportRunning() = 0;
  virtual void reportStopPending(uint32_t waitHint) = 0;
  virtual void reportStopped() = 0;
};

/// The states of a runner.
enum ServiceState : uint32_t {
  kServiceStopped = 1,
  kServiceStartPending = 2,
  kServiceStopPending = 3,
  kServiceRunning = 4,
};

/// Runs one application, in service or console mode. Its operations may come on any thread.
struct IServiceRunner : IUnknown {
  static constexpr GUID kIid = "46846b65-aaea-4361-8e70-f2465474e03c"_guid;

  /// Once, on a thread of the process that the application works for.
  virtual void setApplication(IServiceApplication* application) = 0;
  /// Runs the application to its end. Its failure is reported, then raised as ApplicationException.
  virtual void run() = 0;
  /// Stops a running application: the result of its stop(), or 0. A stop that comes before the application has
  /// reported running, while it starts or before its run has begun, waits for that report.
  virtual uint32_t stop() = 0;
  /// Until run() is over.
  virtual void waitFinished() = 0;
  /// Detaches the application.
  virtual void cleanup() = 0;
  virtual void setStatus(uint32_t state, uint32_t waitHint) = 0;
  /// Reports the failure, if any, and moves to kServiceStopped.
  virtual void finish(IExceptionObject* failure) = 0;
  virtual void reportError(IExceptionObject* cause) = 0;
  virtual void registerControlHandler(const WString& name) = 0;
  virtual void unregisterControlHandler() = 0;
  virtual ~IServiceRunner() = default;
};

inline constexpr GUID kServiceRunnerClsid = "6023d4fe-13d8-474d-85af-e79b2cdf383f"_guid;
inline constexpr GUID kConsoleServiceRunnerClsid = "509892c7-8913-4382-9a83-d332a15d858d"_guid;

/// Runs the application until it has finished: in service mode when `asService`, else in console mode. Null raises
/// IllegalArgumentException. In console mode the application's failure reaches the caller as ApplicationException; in
/// service mode it is logged, and the call returns.
VORN_API void run_service(IServiceApplication* application, bool asService);

/// The failure of a service application.
class VORN_API ApplicationException : public ExceptionOf<ApplicationException> {
 public:
  static constexpr GUID kClsid = "d517e600-543f-4355-8b81-d4689be348bf"_guid;

  explicit ApplicationException(IExceptionObject* inner = nullptr);
  /// The general text, then the detail on a line of its own.
  explicit ApplicationException(const WString& detail);
};

}  // namespace vorn
