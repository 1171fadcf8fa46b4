#include "support/enumerations.h"

#include <vorn/functions/enumerations/error_category.h>
#include <vorn/functions/enumerations/text_encoding.h>
#include <vorn/functions/fill_checking.h>

#include "support/process_test.h"

namespace vorn {
namespace {

using EnumerationsTest = test::ProcessTest;

TEST_F(EnumerationsTest, EachHasItsItemsUnderBothNames) {
  test::expect_enumeration({u"ErrorCategory", u"КатегорияОшибки"}, 26);
  test::expect_enumeration(kTextEncodingTerm, 5);
  test::expect_enumeration({u"FillChecking", u"ПроверкаЗаполнения"}, 2);
}

TEST_F(EnumerationsTest, NumbersAreNotAlwaysPositions) {
  EXPECT_TRUE(is_undefined_value(enum_value(kErrorCategoryTypeId, 24)));
  EXPECT_EQ(to_string(enum_value(kErrorCategoryTypeId, 26)), u"All errors");
  EXPECT_EQ(to_string(enum_value(kTextEncodingTypeId, 8)), u"OEM");
}

TEST_F(EnumerationsTest, ItemsShowInTheUsersLanguage) {
  EXPECT_EQ(to_string(enum_value(kFillCheckingTypeId, FillChecking::ShowError)), u"Show error");
  process().setScriptVariant(kRussian);
  EXPECT_EQ(to_string(enum_value(kTextEncodingTypeId, TextEncoding::System)), u"Системная");
}

}  // namespace
}  // namespace vorn
