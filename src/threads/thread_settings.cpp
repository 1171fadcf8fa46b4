/*
 * Holds the settings a thread can have of its own. Locale, formats, time zone and century start
 * are optional copies; while one is absent, its getter asks the current process on every call, so
 * changes there show through. That process is the one current for the caller, not one stored in
 * the thread object. Safe mode and the security context live here too, and none of these accessors
 * takes a lock.
 */
#include <tsu/immortal.h>
#include <vorn/calendar/time_zone.h>
#include <vorn/errors/exceptions.h>
#include <vorn/locale/bool_format.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/security_context.h>
#include <vorn/threads/thread.h>

#include "threads/limits/thread_statistics.h"
#include "threads/slots.h"

namespace vorn {
namespace {

// Never destroyed, so pointers to it stay valid during static destruction. Its address also serves
// `setExecModuleSecurityContext` as the sign for "no context of its own".
const ExecModuleSecurityContext& default_security_context() noexcept {
  static const tsu::Immortal<ExecModuleSecurityContext> kUnguarded;
  return *kUnguarded;
}

// A system thread without a current Thread is not in safe mode.
bool in_safe_mode() noexcept {
  const Thread* thread = current_thread();
  return thread && thread->getSafeMode();
}

}  // namespace

// Returns a copy, which a later set or reset can't invalidate.
Locale Thread::getResourceLocale() const {
  return resourceLocale_ ? *resourceLocale_ : current_process()->getResourceLocale();
}
void Thread::setResourceLocale(const Locale& locale) { resourceLocale_ = std::make_unique<Locale>(locale); }
void Thread::resetResourceLocale() noexcept { resourceLocale_.reset(); }

NumericFormat Thread::getNumericFormat() const {
  return numericFormat_ ? *numericFormat_ : current_process()->getNumericFormat();
}
void Thread::setNumericFormat(const NumericFormat& format) { numericFormat_ = std::make_unique<NumericFormat>(format); }
void Thread::resetNumericFormat() noexcept { numericFormat_.reset(); }

DateFormat Thread::getDateFormat() const { return dateFormat_ ? *dateFormat_ : current_process()->getDateFormat(); }
void Thread::setDateFormat(const DateFormat& format) { dateFormat_ = std::make_unique<DateFormat>(format); }
void Thread::resetDateFormat() noexcept { dateFormat_.reset(); }

BoolFormat Thread::getBoolFormat() const { return boolFormat_ ? *boolFormat_ : current_process()->getBoolFormat(); }
void Thread::setBoolFormat(const BoolFormat& format) { boolFormat_ = std::make_unique<BoolFormat>(format); }
void Thread::resetBoolFormat() noexcept { boolFormat_.reset(); }

TimeZone Thread::getTimeZone() const { return timeZone_ ? *timeZone_ : current_process()->getTimeZone(); }
void Thread::setTimeZone(const TimeZone& zone) { timeZone_ = std::make_unique<TimeZone>(zone); }
void Thread::resetTimeZone() noexcept { timeZone_.reset(); }

int32_t Thread::getBeginningOfCentury() const {
  return centuryStart_ ? *centuryStart_ : static_cast<int32_t>(current_process()->getBeginningOfCentury());
}

void Thread::setSafeMode(const WString& name, bool on) {
  safeMode_ = on;
  safeModeName_ = on ? name : WString();

  ThreadStatistics* statistics = threadSlots.statistics;
  // The flag and name above change in any case; statistics hear of it only when an index was set
  // and the calling system thread has them in its slot.
  if (statisticTlsIndex_ == 0 || !statistics) return;
  if (on) {
    statistics->enterSafeMode(safeModeName_);
  } else {
    statistics->leaveSafeMode();
  }
}

void throw_if_safe_mode_ctor() {
  if (in_safe_mode()) throw CtorException(load_own_wstring("IDS_ERROR_SAFEMODE"));
}

void throw_if_safe_mode_context() {
  if (in_safe_mode()) throw ContextException(load_own_wstring("IDS_ERROR_SAFEMODE"));
}

const ExecModuleSecurityContext* Thread::getExecModuleSecurityContext() const noexcept {
  return securityContext_ ? securityContext_.get() : &default_security_context();
}

// Null or the default drops the thread's own context, and passing back the present one changes
// nothing. Any other context is copied, so the caller keeps its object and later changes to it
// have no effect here.
void Thread::setExecModuleSecurityContext(const ExecModuleSecurityContext* context) {
  if (!context || context == &default_security_context()) {
    securityContext_.reset();
  } else if (context != securityContext_.get()) {
    securityContext_ = SharedPtr<ExecModuleSecurityContext>::make(*context);
  }
}

}  // namespace vorn
