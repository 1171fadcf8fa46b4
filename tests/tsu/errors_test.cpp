/*
 * Pins the texts of errors: a class's description stands in for a missing message, and a system
 * text ends with its code.
 */
#include <stdexcept>

#include <gmock/gmock.h>

#include <tsu/errors.h>
#include <tsu/system_error.h>

namespace tsu {
namespace {

using testing::MatchesRegex;

TEST(ErrorBase, FallsBackOnTheDescriptionOfItsClass) {
  EXPECT_STREQ(ErrorBase().what(), "Generic TSU error");
  EXPECT_STREQ(IllegalState().what(), "Illegal state");
  EXPECT_STREQ(NotSupported().what(), "Functionality not supported");
  EXPECT_STREQ(NotSupported("No wings").what(), "No wings");
}

TEST(SystemErrorText, EndsWithTheSignedCode) {
  EXPECT_THAT(system_error_text(2), MatchesRegex(R"(.+ \[Error code = 2\])"));
  // The code is printed as a signed 32-bit number: 0x8007000E is 2147942414, and less 4294967296
  // that is -2147024882.
  EXPECT_THAT(system_error_text(0x8007000E), MatchesRegex(R"(.+ \[Error code = -2147024882\])"));
}

TEST(SystemErrorText, ThrowsForACodeWithoutText) {
  EXPECT_THAT([] { system_error_text(0x12345678); },
              testing::ThrowsMessage<std::runtime_error>("Failed to retrieve error message string"));
}

}  // namespace
}  // namespace tsu
