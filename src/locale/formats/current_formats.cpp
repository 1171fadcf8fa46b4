/*
 * Finds the formats that apply to the running code: the thread's own first, then those of the
 * process, and with neither the ones of the module's default locale.
 */
#include <vorn/locale/current_formats.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

namespace vorn {
namespace {

template <class Format>
Format current_format(const Format* (Thread::*ofThread)() const noexcept, Format (SCOM_Process::*ofProcess)()) {
  const Thread* thread = current_thread();
  // Null means either no thread or a thread without a format of its own; both fall through to the
  // process.
  if (const Format* own = thread ? (thread->*ofThread)() : nullptr) return *own;
  SCOM_Process* process = current_process();
  return process ? (process->*ofProcess)() : Format(Locale::moduleDefault());
}

}  // namespace

NumericFormat current_numeric_format() {
  return current_format(&Thread::ownNumericFormat, &SCOM_Process::getNumericFormat);
}

DateFormat current_date_format() { return current_format(&Thread::ownDateFormat, &SCOM_Process::getDateFormat); }

BoolFormat current_bool_format() { return current_format(&Thread::ownBoolFormat, &SCOM_Process::getBoolFormat); }

// Threads have no say in rounding, unlike in the formats above.
NumericRoundMode current_round_mode() {
  SCOM_Process* process = current_process();
  return process ? process->getRoundMode() : NumericRoundMode::Round15as20;
}

}  // namespace vorn
