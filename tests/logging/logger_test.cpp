/*
 * Checks what a module logger hands to its backend and when it stays silent. A recording backend
 * is registered under the class id that the logger looks up, so each call ends as a line of text
 * that can be compared. The tests set the backend's threshold to steer the isEnabled answers and
 * then read the recorded lines, which follow the order of the calls. The process itself logs
 * through the same backend, which the trace test uses.
 */
#include <gmock/gmock.h>

#include <vorn/calendar/time_zone.h>
#include <vorn/locale/locale.h>
#include <vorn/logging/logger.h>
#include <vorn/scom/class_map.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::IsEmpty;
using testing::StartsWith;

struct DelayedEvent final : Implements<DelayedEvent, ISCOM_LoggerEvent> {};

// Records what arrives without looking at the threshold. A message below the threshold that still
// shows up therefore proves that the logger passed it on unfiltered.
class Backend final : public Implements<Backend, ISCOM_Logger> {
 public:
  // Level, source and parameters go into the line, while event name and id are kept for the last
  // call only. A null parameter value has to come out as empty text, as in "4 app/Test p=".
  void log(SCOM_LogLevel level, const char* component, const char* category, uint32_t eventId,
           const char16_t* eventName, const SCOM_LogParam* params, uint64_t count, IExceptionObject*) override {
    std::string line = std::to_string(static_cast<int>(level)) + " " + component + "/" + category;
    for (uint64_t i = 0; i < count; ++i) line += " " + utf8(params[i].first) + "=" + utf8(params[i].second);
    lines.push_back(line);
    lastEvent = utf8(eventName) + ":" + std::to_string(eventId);
  }

  // Delayed events are recorded at once through log, so they take their place among the other
  // lines. The returned event is empty, and the tests ask only whether there is one.
  InterfacePtr<ISCOM_LoggerEvent> logDelayed(SCOM_LogLevel level, const char* component, const char* category,
                                             uint32_t eventId, const char16_t* eventName, const SCOM_LogParam* params,
                                             uint64_t count) override {
    log(level, component, category, eventId, eventName, params, count, nullptr);
    return make<DelayedEvent>();
  }

  bool isEnabled(SCOM_LogLevel level, const char*, const char*) override { return level >= threshold; }

  SCOM_LogLevel threshold = SCOM_LogLevel::None;
  std::vector<std::string> lines;
  std::string lastEvent;
};

const SingletonEntry<Backend> kBackendClass{kLoggerBackendClsid};

constexpr SCOM_ModuleLogger kLog{"app", "Test"};

class Logger : public ProcessTest {
 protected:
  // The cast holds because the logger obtains its backend through the class id registered above,
  // and that entry supplies a Backend.
  Backend& backend = static_cast<Backend&>(*kLog.logger());
};

TEST_F(Logger, LeavesTheFilteringToTheBackend) {
  backend.threshold = SCOM_LogLevel::Info;
  EXPECT_THAT((std::vector{kLog.isTraceEnabled(), kLog.isDebugEnabled(), kLog.isInfoEnabled(), kLog.isWarningEnabled(),
                           kLog.isErrorEnabled()}),
              ElementsAre(false, false, true, true, true));

  kLog.logTrace(1, u"e", u"p", u"t");
  kLog.logDebug(1, u"e", u"p", u"d");
  kLog.logInfo(1, u"e", u"p", u"i");
  kLog.logWarning(1, u"e", u"p", u"w");
  kLog.logError(1, u"e", u"p", nullptr);
  EXPECT_TRUE(kLog.logDelayed(SCOM_LogLevel::Info, 7, u"late", nullptr, 0));
  EXPECT_THAT(backend.lines, ElementsAre("0 app/Test p=t", "1 app/Test p=d", "2 app/Test p=i", "3 app/Test p=w",
                                         "4 app/Test p=", "2 app/Test"));
  EXPECT_EQ(backend.lastEvent, "late:7");
}

TEST_F(Logger, ACallIsLoggedWithItsPlace) {
  // The next line computes the place of this call as its own line number minus one, so the two
  // have to stay directly together.
  kLog.logCall(SCOM_LogLevel::Debug, u"connect", {{u"port", u"80"}});
  EXPECT_THAT(backend.lastEvent, EndsWith("logger_test.cpp:" + std::to_string(__LINE__ - 1)));
  EXPECT_THAT(backend.lines, ElementsAre("1 app/Test func=connect port=80"));
}

TEST_F(Logger, IsOffWithoutAProcessOrABackend) {
  const auto expectOff = [](const SCOM_LoggerBase& log) {
    EXPECT_FALSE(log.isErrorEnabled());
    log.logError(1, u"e", u"p", u"v");
    log.logCall(SCOM_LogLevel::Error, u"f");
    EXPECT_FALSE(log.logDelayed(SCOM_LogLevel::Error, 1, u"e", nullptr, 0));
  };
  // At this threshold the backend would accept everything, so an empty record shows that the
  // logger did not reach it.
  backend.threshold = SCOM_LogLevel::Trace;
  expectOff(SCOM_ModuleLogger("app", "Test", kNullGuid));
  // Attaches the thread to no process until the end of the test. It has to come after the first
  // check, which covers a null class id while the process is still there.
  const ThreadAttach outside(nullptr, nullptr);
  expectOff(kLog);
  EXPECT_THAT(backend.lines, IsEmpty());
}

TEST_F(Logger, TheProcessTracesItsSettingsAndLoads) {
  // Done before the threshold drops, so that this call is not among the expected lines and the
  // later one is a real change.
  process().enableCOMInThreads(false);
  backend.threshold = SCOM_LogLevel::Trace;
  const Locale german(u"de_DE");
  process().setLocale(german);
  process().setResourceLocale(german);
  process().setTimeZone(TimeZone::utc());
  process().enableCOMInThreads(true);
  process().loadComponent("absent");

  const std::string call = "0 vornmod/SCOM_ProcessImpl func=";
  // The expected name is rendered in the module's default locale. The time zone line is matched by
  // its beginning alone, which leaves the zone's text open.
  const std::string locale = " locale=" + utf8(german.displayName(Locale::moduleDefault()));
  EXPECT_THAT(backend.lines, ElementsAre(call + "setLocale" + locale, call + "setResourceLocale" + locale,
                                         StartsWith(call + "setTimeZone tz="), call + "enableCOMInThreads enable=true",
                                         call + "loadComponentEx component=absent"));
}

TEST(PointerToString, ShowsAllSixtyFourBits) {
  EXPECT_EQ(pointer_to_string(nullptr), u"0000000000000000");
  // The address needs more than 32 bits, so a truncated conversion would lose 7FAB. It has twelve
  // hex digits and is padded to sixteen.
  EXPECT_EQ(pointer_to_string(reinterpret_cast<void*>(0x7FAB'0000'12CD)), u"00007FAB000012CD");
}

}  // namespace
}  // namespace vorn::test
