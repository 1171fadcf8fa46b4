#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>

// The outcome of work that completes later: a result, an error, or cancellation. Any thread may call any operation.
//
//     InterfacePtr<IPromise> promise = create_promise();
//     hand_to_consumer(promise->future());
//     if (promise->start()) promise->setSucceeded(compute());

namespace vorn {

struct IExceptionObject;
struct IFuture;

struct IFutureContinuation : IUnknown {
  static constexpr GUID kIid = "7163e786-1d20-4996-89c7-cfce1111bd43"_guid;

  /// Runs without any lock of `future`, so it may call back into it.
  virtual void onComplete(IFuture* future) = 0;
};

/// Once complete, a future never changes. The result and the error are borrowed from it.
struct IFuture : IUnknown {
  static constexpr GUID kIid = "cbe85087-d4a8-4018-ac8a-7c12cd34dfa4"_guid;

  /// True if this call cancelled the future. Work under way is not stopped; its outcome is refused.
  virtual bool cancel() = 0;
  virtual bool isCancelled() = 0;
  virtual bool isDone() = 0;
  virtual bool isSucceeded() = 0;

  /// Null unless the future has failed.
  virtual IExceptionObject* error() = 0;

  /// Waits for the result. Throws ThreadException: Cancelled, Execution with the error as its cause, or Timeout.
  virtual IUnknown* get(uint32_t milliseconds) = 0;
  virtual IUnknown* get() = 0;

  /// Continuations run once, in the order of adding, on the thread that completes the future. An Exception from one
  /// is dropped there; anything else goes to that thread's caller. A complete future runs the continuation at once.
  virtual void addContinuation(IFutureContinuation* continuation) = 0;

  /// Has no effect on a complete future, whose continuations may still be about to run.
  virtual void removeContinuation(IFutureContinuation* continuation) = 0;
};

/// The producer's side of a future. An operation that comes in the wrong state changes nothing and answers false.
struct IPromise : IUnknown {
  static constexpr GUID kIid = "f0d503a8-47ba-4300-9e1f-36117a41effa"_guid;

  /// Borrowed; it is this same object.
  virtual IFuture* future() = 0;

  /// Marks pending work as running.
  virtual bool start() = 0;

  /// Only running work can succeed.
  virtual bool setSucceeded(IUnknown* result) = 0;
  virtual bool setFailed(IExceptionObject* error) = 0;
};

using FutureList = halvo::Vector<InterfacePtr<IFuture>>;

/// Completes with the outcome of one of its children. `cancel` asks each child to cancel, and tells whether the group
/// ended up cancelled. The children don't keep the group alive.
struct IGroupFuture : IFuture {
  using Base = IFuture;
  static constexpr GUID kIid = "26fc93e3-3101-4ea0-a795-d7862755d75a"_guid;

  virtual const FutureList& futures() = 0;
};

[[nodiscard]] VORN_API InterfacePtr<IPromise> create_promise();

/// `result` may be null.
[[nodiscard]] VORN_API InterfacePtr<IFuture> create_succeeded_future(IUnknown* result);

/// Throws IllegalArgumentException for a null error.
[[nodiscard]] VORN_API InterfacePtr<IFuture> create_failed_future(IExceptionObject* error);

/// Unlike a promise that was cancelled, this future is not `isDone`.
[[nodiscard]] VORN_API InterfacePtr<IFuture> create_cancelled_future();

/// These take the outcome of the first, and of the last, child to complete. A group without children has succeeded
/// with a null result. A null child throws IllegalArgumentException.
[[nodiscard]] VORN_API InterfacePtr<IGroupFuture> create_any_complete_group_future(const FutureList& futures);
[[nodiscard]] VORN_API InterfacePtr<IGroupFuture> create_all_complete_group_future(const FutureList& futures);

}  // namespace vorn
