#include <optional>

#include <vorn/objects/composite_id_value.h>
#include <vorn/values/type_exception.h>

#include "support/value_checks.h"

namespace vorn::test {
namespace {

constexpr GUID kLow = "7fffffff-0efd-494b-b304-524146082716"_guid;
constexpr GUID kHigh = "80000000-0000-0000-0000-000000000000"_guid;

TEST(CompositeID, OrdersByCodeAndThenByGuid) {
  const CompositeID ascending[] = {CompositeID(-1, kHigh), kNullCompositeID,     CompositeID(2, kHigh),
                                   CompositeID(3),         CompositeID(3, kLow), CompositeID(3, kHigh)};
  for (const CompositeID& a : ascending) {
    for (const CompositeID& b : ascending) {
      EXPECT_EQ(a < b, &a < &b);
      EXPECT_EQ(a == b, &a == &b);
    }
  }
  EXPECT_EQ(CompositeID(5, kNullGuid), CompositeID(5));
  EXPECT_TRUE(CompositeID(7) == 7);
  EXPECT_TRUE(CompositeID(7, kLow) != 7);
  EXPECT_EQ(CompositeID(9).hash(), 9);
  EXPECT_EQ(CompositeID(9, kLow).hash(), INT32_MIN + 4);
}

TEST(CompositeID, ParsesItsTextAndKeepsTheTargetOnFailure) {
  const std::pair<const char16_t*, std::optional<CompositeID>> cases[] = {
      {u"", kNullCompositeID},
      {u" +12", CompositeID(12)},
      {u"-2147483648", CompositeID(INT32_MIN)},
      {u"4294967297", CompositeID(1)},
      {u":7fffffff-0efd-494b-b304-524146082716", CompositeID(kLow)},
      {u"-1:7FFFFFFF-0efd-494b-b304-524146082716 and more", CompositeID(-1, kLow)},
      {u"5:00000000-0000-0000-0000-000000000000", CompositeID(5)},
      {u"12 ", std::nullopt},
      {u"+", std::nullopt},
      {u"  ", std::nullopt},
      {u"1:", std::nullopt},
      {u" :7fffffff-0efd-494b-b304-524146082716", std::nullopt},
      {u"1:7fffffff-0efd-494b-b304-52414608271", std::nullopt},
  };
  constexpr CompositeID kBefore(99, kHigh);
  for (const auto& [text, expected] : cases) {
    CompositeID id = kBefore;
    EXPECT_EQ(from_string(text, id), expected.has_value()) << testing::PrintToString(WString(text));
    EXPECT_EQ(id, expected.value_or(kBefore)) << testing::PrintToString(WString(text));
  }
}

TEST(CompositeID, VectorsAreJoinedBySlashes) {
  halvo::Vector<CompositeID> ids{kNullCompositeID, CompositeID(-2, kLow), CompositeID(3)};
  EXPECT_EQ(to_string(ids), u"0/-2:7fffffff-0efd-494b-b304-524146082716/3");
  EXPECT_TRUE(from_string(u"/1//2/", ids));
  EXPECT_EQ(ids, (halvo::Vector<CompositeID>{CompositeID(1), CompositeID(2)}));
  EXPECT_FALSE(from_string(u"1/x/2", ids));
  EXPECT_EQ(ids, halvo::Vector<CompositeID>{CompositeID(1)});
}

using CompositeIDValueTest = ProcessTest;

TEST_F(CompositeIDValueTest, ReadsEveryListAndWritesItsOwn) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"{7}", u"{7}"},
      {u"{0,00000000-0000-0000-0000-000000000000}", u"{0}"},
      {u"{5,00000000-0000-0000-0000-000000000000}", u"{5,00000000-0000-0000-0000-000000000000}"},
      {u"{-1,80000000-0000-0000-0000-000000000000,{3}}", u"{-1,80000000-0000-0000-0000-000000000000}"},
  };
  for (const auto& [read, written] : cases) EXPECT_EQ(stored_text(loaded(kCompositeIDValueClsid, read)), written);
}

TEST_F(CompositeIDValueTest, IsAComparableValueOfATypeWithoutARegisteredName) {
  const Value value = create_composite_id_val(CompositeID(4, kLow));
  expect_survives_both_encodings(value);
  expect_survives_both_encodings(create_composite_id_val(CompositeID(4)));
  expect_equal_twins(value, copy_of(value));
  EXPECT_FALSE(value.equals(Value(create_composite_id_val(CompositeID(4)))));
  EXPECT_FALSE(value.equals(Value(4)));

  process().setScriptVariant(kRussian);
  EXPECT_EQ(to_string(value), u"CompositeID");
  EXPECT_EQ(presentation_of(value.type()), u"Composite identifier");
  EXPECT_THROW(Type(u"CompositeID"), TypeException);

  Arguments none;
  EXPECT_TRUE(value.type().hasCtor(0));
  EXPECT_FALSE(value.type().hasCtor(1));
  EXPECT_EQ(query<ICompositeIDValue>(value.type().ctor(none))->getCompositeID(), kNullCompositeID);
}

}  // namespace
}  // namespace vorn::test
