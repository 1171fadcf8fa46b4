/*
 * Turns the events of a dump into lines that go to two places: the text of an ErrDescr and, when
 * one is set, the tech-log handler. Each public report builds its line first and passes it to
 * report(), which appends it under the description's lock and calls the handler after that lock is
 * released. A slow or failing handler therefore neither blocks other threads that append nor costs
 * the log its line.
 */
#include <vorn/base/sync/lock_guards.h>
#include <vorn/errors/description.h>
#include <vorn/errors/exception.h>
#include <vorn/host/crash/crash_dumps.h>
#include <vorn/resources/texts.h>
#include <vorn/text/printf.h>

#include "host/crash/crash_dump_writer.h"

namespace vorn {
namespace {

// The break goes before a new line, not after the last, so empty text gets none and text that
// already ends in one gets no second.
void new_line(WString& text) {
  if (!text.empty() && text.back() != u'\n') text += u'\n';
}

/// Appends the line to the log and tells the handler, whose own failures of the module's family are dropped.
void report(const WString& line, ErrDescr& errors, const char16_t* event, bool exceptionEvent) {
  {
    const ExclusiveLock guard(errors.lock);
    new_line(errors.text);
    errors.text += line;
  }
  ICrashDumpTechLogSupport* handler = get_handler();
  if (!handler) return;
  try {
    if (exceptionEvent) {
      handler->writeExceptionEvent(event, line);
    } else {
      handler->writeEvent(event, line);
    }
    handler->flush();
  } catch (const Exception&) {  // NOLINT(bugprone-empty-catch): a dump goes on whatever the log does
  }
}

}  // namespace

ErrDescr& dump_error_log() noexcept {
  static ErrDescr log;
  return log;
}

// The text stored under `key` serves as the printf format, with `argument` as its only value; the
// system's detail for `error` follows the message.
void write_call_message(int32_t error, const char* key, const char16_t* argument, WString& out) {
  new_line(out);
  WString message;
  string_printf(message, load_own_wstring(key).c_str(), argument);
  out += message;
  os_detail(error, out);
}

void report_dump_error(const WString& text, ErrDescr& errors) { report(text, errors, u"DumpError", false); }

void report_api_call_error(uint32_t error, const WString& call, ErrDescr& errors) {
  WString text;
  // `text` starts empty, so no break is put in front here; report() separates the line from what
  // `errors` already holds.
  write_call_message(static_cast<int32_t>(error), "IDS_API_CALL_ERROR", call.c_str(), text);
  report(text, errors, u"DumpError", false);
}

void report_dump_created(const WString& path) {
  report(WString(u"Created dump file: ") + path, dump_error_log(), u"DumpError", false);
}

// A disabled dump leaves `external` and `screenshot` out of the line; with both set, an enabled
// one reads "<base name> enabled external screen".
void record_dump_mode(const WString& baseName, bool enabled, bool external, bool screenshot) {
  WString line = baseName;
  if (!enabled) {
    line += u" disabled";
  } else {
    line += u" enabled";
    if (external) line += u" external";
    if (screenshot) line += u" screen";
  }
  report(line, dump_error_log(), u"OSException", true);
}

}  // namespace vorn
