/*
 * Checks which log level applies to a component and category when several settings could match,
 * and that a snapshot of the settings stays fixed. Levels are set on a configuration object, and
 * the questions go to snapshots taken from it. Order matters in these tests: a setting made after
 * a snapshot shows up in later snapshots only.
 */
#include <gmock/gmock.h>

#include <vorn/logging/log_levels.h>
#include <vorn/scom/instances.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

using enum SCOM_LogLevel;
using testing::ElementsAre;
using testing::Pair;

class LogLevels : public ProcessTest {
 protected:
  /// The lowest level that is enabled.
  static SCOM_LogLevel threshold(ISCOM_LogLevels& levels, const char* component, const char* category) {
    for (const SCOM_LogLevel level : {Trace, Debug, Info, Warning, Error}) {
      if (levels.isEnabled(level, component, category)) return level;
    }
    return None;
  }

  InterfacePtr<ISCOM_LogLevelConfig> config = create_instance<ISCOM_LogLevelConfig>(kLogLevelConfigClsid);
};

// Each target is set twice. For the default the second value holds, Warning; for the others the
// first one holds, whether it is lower than the second, as with "net", or higher, as with "Socket"
// alone. A pair beats a category, a category beats a component, and a component beats the default,
// which is why net/Socket gives Error and not Trace.
TEST_F(LogLevels, TheMostSpecificThresholdWinsAndOnlyTheDefaultCanBeReplaced) {
  for (const SCOM_LogLevel level : {Trace, Warning}) config->setLevel(level, nullptr, nullptr);
  for (const SCOM_LogLevel level : {Trace, Info}) config->setLevel(level, "net", nullptr);
  for (const SCOM_LogLevel level : {Error, Info}) config->setLevel(level, nullptr, "Socket");
  for (const SCOM_LogLevel level : {Debug, Info}) config->setLevel(level, "db", "Socket");

  const struct {
    const char *component, *category;
    SCOM_LogLevel expected;
  } cases[] = {
      {"db", "Socket", Debug}, {"net", "Socket", Error}, {nullptr, "Socket", Error},  {"net", "Other", Trace},
      {"net", nullptr, Trace}, {"db", nullptr, Warning}, {nullptr, nullptr, Warning},
  };
  const auto levels = config->snapshot();
  for (const auto& [component, category, expected] : cases) {
    EXPECT_EQ(threshold(*levels, component, category), expected)
        << testing::PrintToString(std::pair(component, category));
  }
  EXPECT_FALSE(levels->isEnabled(None, "net", nullptr));
}

TEST_F(LogLevels, AViewKeepsWhatItSaw) {
  config->setLevel(Info, "db", nullptr);
  const auto before = config->snapshot();
  config->setLevel(Trace, nullptr, nullptr);
  const auto after = config->snapshot();
  // The configuration is released before the snapshots are read, so they have to stand on their
  // own. The first one still reports None for net/Socket, the state before Trace became the
  // default.
  config.reset();
  EXPECT_EQ(threshold(*before, "net", "Socket"), None);
  EXPECT_EQ(threshold(*after, "net", "Socket"), Trace);
  EXPECT_EQ(threshold(*after, "db", "Socket"), Info);
}

TEST_F(LogLevels, AComponentsCategoriesAreListedInSignedByteOrderUpToTheBrace) {
  config->setLevel(Trace, nullptr, nullptr);
  config->setLevel(Error, "dba", nullptr);
  // As a signed byte D0 is negative, so the Cyrillic name sorts before A. Names that begin with {
  // or a later ASCII character, such as ~, are missing from the list.
  for (const char* category : {"z", "~", "{", "A", "\xD0\xAF"}) config->setLevel(Info, "db", category);

  const auto levels = config->snapshot();
  const ComponentLogLevels db = levels->componentLevels("db");
  EXPECT_EQ(db.component, "db");
  // This is the component's own level: it stays None although the default is Trace. The level of
  // "dba" must not slip in through the shared prefix.
  EXPECT_EQ(db.level, None);
  EXPECT_THAT(db.categories, ElementsAre(Pair("\xD0\xAF", Info), Pair("A", Info), Pair("z", Info)));
  EXPECT_EQ(levels->componentLevels("dba").level, Error);
  EXPECT_EQ(levels->componentLevels(nullptr).component, "");
}

}  // namespace
}  // namespace vorn::test
