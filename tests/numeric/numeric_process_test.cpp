#include <array>

#include "numeric_fixtures.h"
#include "support/list_storage.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using NumericInProcess = test::ProcessTest;

TEST_F(NumericInProcess, RoundsInTheModeOfTheProcess) {
  EXPECT_EQ((2.5_n).round(0), 3);
  process().setRoundMode(NumericRoundMode::Round15as10);
  EXPECT_EQ((2.5_n).round(0), 2);
  std::array<char, 5> text{};
  (2.25_n).digits(text.data(), 2, 1);
  EXPECT_STREQ(text.data(), "+2.2");
}

TEST_F(NumericInProcess, AnErrorKeepsItsCodeAcrossBorders) {
  const NumericException error(NumericError::DivideByZero);
  EXPECT_EQ(error.descr(), u"Division by zero");
  EXPECT_EQ(NumericException(NumericError{4}).descr(), u"");
  EXPECT_THAT([&] { error.object()->rethrow(); }, fails_with(NumericError::DivideByZero));

  NumericException copy;
  test::read_text(test::serialized(error), [&](IInPersistenceStorage* storage) { copy.deserialize(storage); });
  EXPECT_EQ(copy.reason(), NumericError::DivideByZero);
}

}  // namespace
}  // namespace vorn
