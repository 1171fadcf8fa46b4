#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <vorn/scom/class_map.h>
#include <vorn/script/circular_references.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

class Checker final : public Implements<Checker, ICircularReferenceChecker> {
 public:
  static inline std::string calls;

  bool check(IUnknown*, const WString& text) override {
    calls += "check ";
    return text == u"circle";
  }
  void firstReaction() override { calls += "first "; }
  void secondReaction() override { calls += "second "; }
};
const ClassEntry<Checker> kCheckerClass{kCircularReferenceCheckerClsid};

using CircularReferencesTest = ProcessTest;

// Reactions can't be turned off again, so they are turned on in a program of their own, each time the test runs.
TEST_F(CircularReferencesTest, ReactionsAddUp) {
  const auto run = [](const WString& text) {
    Checker::calls.clear();
    const bool found = check_circular_reference(nullptr, text);
    return Checker::calls + (found ? "found" : "not found");
  };
  const auto reactions = [&] {
    EXPECT_EQ(run(u"circle"), "not found");
    set_usecheck_circular_reference(CheckDestination::SecondReaction);
    EXPECT_EQ(run(u"circle"), "check second found");
    set_usecheck_circular_reference(CheckDestination::FirstReaction);
    EXPECT_EQ(run(u"circle"), "check first second found");
    EXPECT_EQ(run(u"tree"), "check not found");
    registrar().revokeClass(kCircularReferenceCheckerClsid);
    EXPECT_EQ(run(u"circle"), "not found");
    std::_Exit(testing::Test::HasFailure() ? 1 : 0);
  };
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(reactions(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn::test
