#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <halvo/memory.h>
#include <tsu/export.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/strings.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/threads/current.h>
#include <vorn/threads/semaphore.h>

namespace vorn {

class BoolFormat;
class DateFormat;
class ExceptionsCount;
class Locale;
class NumericFormat;
class Process;
class ThreadGroup;
class TimeZone;
struct ExecModuleSecurityContext;

/// Thrown to end a thread's body early. Any other exception that leaves a started body ends the process.
struct VORN_API ThreadDeath {};

/// A unit of work that runs once, or at every tick of a timer, on a system thread that the runner of its pool type
/// supplies. Derive from it and override `run`, or see create_thread. Make it with `new` and hold it in a counting
/// pointer: it holds itself from its start to its end.
///
/// The settings, the safe mode, the security context and the thread-local data have no lock. They belong to the code
/// that runs as this thread.
class VORN_API Thread : public Refcountable<Thread> {
 public:
  enum State : int32_t {
    kNew = 0,
    kRunning = 1,
    kFinished = 2,
    kEndedEarly = 3,  ///< By an exception, or because the start was refused.
  };

  /// Any other value names a pool too: see set_thread_mode.
  enum PoolType : int32_t {
    kWorkItems = 0,  ///< No pool: the work items and timers of the platform.
    kDefaultPool = 6,
    kFallbackPool = 7,  ///< Serves every type that has no pool of its own.
  };

  /// Names one piece of data in every thread. The default value names none.
  struct TLSIndex {
    uint64_t generation = UINT64_MAX;
    uint64_t slot = UINT64_MAX;

    bool operator==(const TLSIndex&) const = default;
  };

  class VORN_API TLSData : public halvo::Allocated {
   public:
    virtual ~TLSData() = default;
  };

  Thread() : Thread(kDefaultPool) {}
  explicit Thread(PoolType poolType);
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  virtual ~Thread();

  /// The body.
  virtual void run() {}

  /// Blocks the calling thread, which is this one, until `other` has ended. A thread with a user interface overrides
  /// it to stay responsive.
  virtual void wait(Thread* other);

  virtual void doStart();
  virtual void doStartTimer();
  virtual bool isProcess() const { return false; }
  virtual bool isServerProcess() const { return false; }
  virtual bool isUIThread() const { return false; }

  /// Runs the body for the caller's root process; only the first call counts. When the caller has no running process
  /// the start is refused: the thread is then ended early and interrupted.
  void start() { doStart(); }

  /// Like `start`, but runs the body one interval after the start and after each run, until `stopTimer` or
  /// ThreadDeath.
  void startTimer() { doStartTimer(); }

  /// Ends a timer. Unless its own body calls, waits for a run in progress: on a pool, for at most two seconds.
  void stopTimer();

  /// In milliseconds. A change counts from the next tick.
  uint32_t getTimerInterval() const noexcept { return timerInterval_; }
  void setTimerInterval(uint32_t milliseconds) noexcept { timerInterval_ = milliseconds; }

  /// Waits for the end of a running thread; returns at once in any other state, and to the thread itself.
  void join();

  bool isAlive() const noexcept;
  State state() const noexcept { return state_; }
  PoolType poolType() const noexcept { return poolType_; }

  /// The process that waits for this thread; null unless the thread is running.
  Process* rootProcess() const noexcept { return rootProcess_; }

  /// Raised, for good, when the thread has ended.
  ISemaphore* semaphore() noexcept { return &finished_; }

  /// Counts the living exceptions that were made on this thread.
  ExceptionsCount* exceptionsCount() const noexcept;

  /// Asks the body to stop. Nothing happens unless the body polls.
  void interrupt() noexcept;
  bool isInterrupted() const noexcept;

  /// Reads and clears the current thread's flag; false without a current thread.
  static bool interrupted() noexcept;

  static void sleep(uint32_t milliseconds) noexcept;
  static void yield() noexcept;

  /// The system's ID of the calling thread.
  static uint64_t getId() noexcept;
  static uint64_t getOSId() noexcept { return getId(); }

  /// That of the thread that loaded the module.
  static uint64_t getMainThreadId() noexcept;

  /// For runners, which make the thread and its process current first: the whole body, one tick, the end of a timer.
  void threadMain();
  void timerMain();
  void timerMainEnd();

  /// For a runner that can't get a system thread: ends this one like a refused start.
  void refuse() noexcept;

  /// A thread may override six settings of its process. Without an override the `get` functions ask the current
  /// process, which must exist, and the `own` functions give null.
  Locale getResourceLocale() const;
  const Locale* ownResourceLocale() const noexcept { return resourceLocale_.get(); }
  void setResourceLocale(const Locale& locale);
  void resetResourceLocale() noexcept;

  NumericFormat getNumericFormat() const;
  const NumericFormat* ownNumericFormat() const noexcept { return numericFormat_.get(); }
  void setNumericFormat(const NumericFormat& format);
  void resetNumericFormat() noexcept;

  DateFormat getDateFormat() const;
  const DateFormat* ownDateFormat() const noexcept { return dateFormat_.get(); }
  void setDateFormat(const DateFormat& format);
  void resetDateFormat() noexcept;

  BoolFormat getBoolFormat() const;
  const BoolFormat* ownBoolFormat() const noexcept { return boolFormat_.get(); }
  void setBoolFormat(const BoolFormat& format);
  void resetBoolFormat() noexcept;

  TimeZone getTimeZone() const;
  const TimeZone* ownTimeZone() const noexcept { return timeZone_.get(); }
  void setTimeZone(const TimeZone& zone);
  void resetTimeZone() noexcept;

  int32_t getBeginningOfCentury() const;
  const int32_t* ownBeginningOfCentury() const noexcept { return centuryStart_ ? &*centuryStart_ : nullptr; }
  void setBeginningOfCentury(int32_t year) noexcept { centuryStart_ = year; }
  void resetBeginningOfCentury() noexcept { centuryStart_.reset(); }

  /// Enters safe mode under a name, or leaves it.
  void setSafeMode(const WString& name, bool on);
  bool getSafeMode() const noexcept { return safeMode_; }

  /// The name of the safe mode; empty outside it.
  const WString& getSpName() const noexcept { return safeModeName_; }

  /// Tells `setSafeMode` the thread-local slot of the statistics in which to measure safe mode; 0 for none.
  void setStatisticTlsIndex(uint32_t index) noexcept { statisticTlsIndex_ = index; }

  /// Never null: a thread that was given no context has one that guards nothing.
  const ExecModuleSecurityContext* getExecModuleSecurityContext() const noexcept;

  /// Keeps a copy; null returns to the default.
  void setExecModuleSecurityContext(const ExecModuleSecurityContext* context);

  /// An index that is valid in every thread.
  static TLSIndex allocTLS();

  /// Each thread deletes its data of a freed index when the slot is next used, or when the thread is destroyed.
  static void freeTLS(const TLSIndex& index);

  /// Null when the thread has no data for the index.
  TLSData* getTLSValue(const TLSIndex& index);

  /// Takes over `data`, which may be null, and deletes what it replaces.
  void setTLSValue(const TLSIndex& index, TLSData* data);

  /// Deletes all thread-local data and the security context.
  void clearTLSData() noexcept { destroyThreadState(); }

 protected:
  void destroyThreadState() noexcept;

 private:
  friend class AttachedThread;
  friend class CallingThread;
  friend class Process;
  friend class ProcessThread;
  friend class ThreadJob;

  enum class Schedule { Once, Timer };

  struct TLSEntry {
    uint64_t generation = UINT64_MAX;
    std::unique_ptr<TLSData> data;
  };

  void startForCaller(Schedule schedule);
  void handToRunner(SCOM_Process* process, Schedule schedule);

  /// Under the lock: registers with a process and becomes running; false when the process accepts no threads.
  bool enter(Process* process);
  void becomeRunning(Process* root) noexcept;

  /// Ends the thread, which may be gone when the call returns.
  void leave(State state) noexcept;

  /// Runs the body, and says how it ended.
  State runAndCatch();

  mutable IMutexImpl mutex_;
  ISemaphoreOneTimeImpl finished_;
  const PoolType poolType_;
  std::atomic<State> state_ = kNew;
  std::atomic<Process*> rootProcess_ = nullptr;
  std::atomic<uint32_t> timerInterval_ = 0;
  std::shared_ptr<ThreadGroup> group_;  ///< The one that this thread is registered in.
  uint64_t timer_ = 0;
  bool interrupted_ = false;

  bool safeMode_ = false;
  uint32_t statisticTlsIndex_ = 0;
  WString safeModeName_;
  std::unique_ptr<Locale> resourceLocale_;
  std::unique_ptr<NumericFormat> numericFormat_;
  std::unique_ptr<DateFormat> dateFormat_;
  std::unique_ptr<BoolFormat> boolFormat_;
  std::unique_ptr<TimeZone> timeZone_;
  std::optional<int32_t> centuryStart_;
  SharedPtr<ExecModuleSecurityContext> securityContext_;
  std::vector<TLSEntry> localData_;
  SharedPtr<ExceptionsCount> exceptionsCount_;
};

/// A service through which a host wraps the body of every thread of its process.
struct IThreadBodyInterceptor : IUnknown {
  static constexpr GUID kIid = "bc05567a-bae4-4be3-b0b5-c00552732cc6"_guid;

  /// Called in place of `thread->run()`.
  virtual void runBody(Thread* thread) = 0;
};

/// Waits until the caller holds the only reference to `thread`; false when `milliseconds` pass first.
VORN_API bool wait_unique(Thread* thread, uint32_t milliseconds);

/// In safe mode these throw CtorException and ContextException.
VORN_API void throw_if_safe_mode_ctor();
VORN_API void throw_if_safe_mode_context();

}  // namespace vorn
