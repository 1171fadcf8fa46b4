/*
 * Checks type patterns, which are sets of type ids with qualifiers, and the domains resolved from
 * them. Resolving replaces a registered provider's id by the types of its own pattern, so the
 * domain tests run in a process, while the tests of qualifiers and patterns need none. A pattern
 * keeps its resolved result until it changes, and its copies share that result, also across
 * threads.
 */
#include <functional>
#include <thread>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/scom/class_map.h>
#include <vorn/threads/current.h>
#include <vorn/values/type_domain.h>
#include <vorn/values/value.h>

#include "support/list_storage.h"
#include "support/process_test.h"
#include "support/type_patterns.h"

namespace vorn {
namespace {

using test::pattern_of;
using testing::ElementsAre;
using TypeDomainTest = test::ProcessTest;

constexpr GUID kUnknownTypeId = "00000001-0000-0000-0000-000000000000"_guid;
constexpr GUID kAmountTypeId = "0000000a-0000-0000-0000-000000000000"_guid;
constexpr GUID kBrokenProviderId = "0000000a-0000-0000-0000-000000000001"_guid;

// A registered type that stands for Number or Null. The pattern is a member, so the pointer handed
// out is valid only while the object lives.
struct AmountType final : Implements<AmountType, ITypeDomainPatternProvider> {
  const TypeDomainPattern* getPattern() override { return &pattern; }

  TypeDomainPattern pattern = pattern_of(uR"({"N",10,2,1},{"L"})");
};

// Registered as a pattern provider below but implements another interface, so resolving it must
// yield nothing.
struct BrokenProvider final : Implements<BrokenProvider, IEmptyCheck> {
  bool isDefaultValue() override { return true; }
};

const ClassEntry<AmountType> kAmountClass{kAmountTypeId, {.categories = {ITypeDomainPatternProvider::kIid}}};
const ClassEntry<BrokenProvider> kBrokenClass{kBrokenProviderId, {.categories = {ITypeDomainPatternProvider::kIid}}};

TEST(QualifiersTest, NormaliseAndMerge) {
  // Precision can't exceed the length, and length 0, which means no limit, carries no precision.
  EXPECT_EQ(NumericQualifiers(5, 7).precision(), 5U);
  EXPECT_EQ(NumericQualifiers(0, 3).precision(), 0U);
  EXPECT_EQ(NumericQualifiers(100, 100).integerLength(), 0U);
  EXPECT_FALSE(StringQualifiers(0, StringQualifiers::kFixed).isFixed());
  // Only the two low bits count, and neither set means both date and time: 4 becomes 3, and 6
  // becomes 2.
  EXPECT_EQ(DateQualifiers(4).fractions(), 3);
  EXPECT_EQ(DateQualifiers(6).fractions(), 2);

  // Merging keeps the larger integer part and the larger precision: 8 and 1 integer digits with
  // precisions 2 and 4 give 8 + 4 = 12. The total is capped, so 60 + 30 gives 64.
  EXPECT_EQ(NumericQualifiers::merge({10, 2, true}, {5, 4, true}), NumericQualifiers(12, 4, true));
  EXPECT_EQ(NumericQualifiers::merge({10, 2, true}, {}), NumericQualifiers());
  EXPECT_EQ(NumericQualifiers::merge({60, 0}, {30, 30}), NumericQualifiers(64, 30));
  const StringQualifiers fixed(5, StringQualifiers::kFixed);
  EXPECT_EQ(StringQualifiers::merge(fixed, fixed), fixed);
  EXPECT_EQ(StringQualifiers::merge(fixed, StringQualifiers(3)), StringQualifiers(5));
  EXPECT_EQ(StringQualifiers::merge(fixed, {}), StringQualifiers());
  EXPECT_EQ(DateQualifiers::merge(DateQualifiers(1), DateQualifiers(2)).fractions(), 3);
}

TEST(TypeDomainPatternTest, KeepsASetInGuidOrder) {
  // Undefined, the null id and the repeated Number are not stored, which is why a pattern made
  // from Undefined alone still equals Undefined below.
  TypeDomainPattern pattern{kNumberTypeId, kUndefinedTypeId, kStringTypeId, kNullGuid, kNumberTypeId};
  EXPECT_THAT(pattern.types(), ElementsAre(kStringTypeId, kNumberTypeId));
  EXPECT_EQ(pattern.hash(), 0x9b6abf8bU * 5 + 0xb0be78f2U);
  EXPECT_TRUE(TypeDomainPattern(kUndefinedTypeId) == kUndefinedTypeId);
  EXPECT_FALSE(pattern == kStringTypeId);

  int calls = 0;
  EXPECT_TRUE(pattern.find([&](const GUID&) { return ++calls == 1; }));
  EXPECT_EQ(calls, 1);
  EXPECT_THROW(pattern.forEach(std::function<void(const GUID&)>()), std::bad_function_call);

  const TypeDomainPattern copy = pattern;
  // Adds even ids from 40 down to 2, so each goes in ahead of the previous one; the odd 15 must
  // stay absent and the earlier copy unchanged.
  for (uint32_t i = 20; i > 0; --i) pattern.addType(GUID{2 * i});
  EXPECT_TRUE(pattern.contains(GUID{14}));
  EXPECT_FALSE(pattern.contains(GUID{15}));
  EXPECT_EQ(copy.size(), 2U);
}

TEST(TypeDomainPatternTest, QualifiersCountOnlyForItsTypes) {
  TypeDomainPattern pattern(kStringTypeId);
  pattern.setNumericQualifiers({3, 1});
  EXPECT_EQ(pattern, TypeDomainPattern(kStringTypeId));
  EXPECT_FALSE(pattern.hasEqualQualifier(TypeDomainPattern(), kNumberTypeId));
  EXPECT_TRUE(pattern.hasEqualQualifier(TypeDomainPattern(), kBooleanTypeId));
  pattern.setStringQualifiers(StringQualifiers(3));
  EXPECT_NE(pattern, TypeDomainPattern(kStringTypeId));

  // Number arrives here for the first time, so it takes 2,2,1 as given; the qualifiers set while
  // it was absent must not widen it. The string is of variable length because only one side is
  // fixed.
  pattern.merge(pattern_of(uR"({"N",2,2,1},{"S",7,0},{"D","T"},{"R",4,0})"));
  pattern.merge(pattern);
  EXPECT_EQ(pattern, pattern_of(uR"({"N",2,2,1},{"S",7,1},{"D","T"},{"R",4,0})"));
}

TEST(TypeDomainPatternTest, Subsets) {
  // A number fits only if both its integer part and its precision do: 10,2 has 8 integer digits,
  // as has 11,3, but 10,3 has only 7. Anything unqualified fits the empty pattern, while the empty
  // pattern doesn't fit {"B"}.
  const struct {
    std::u16string_view a, b;
    bool subset;
  } cases[] = {
      {u"", u"", true},
      {u"", uR"({"B"})", false},
      {uR"({"B"})", u"", true},
      {uR"({"B"})", uR"({"B"},{"L"})", true},
      {uR"({"B"},{"T"})", uR"({"B"},{"L"})", false},
      {uR"({"N",10,2,0})", u"", false},
      {uR"({"N",10,2,1})", uR"({"N",11,3,0})", true},
      {uR"({"N",10,2,0})", uR"({"N",10,3,0})", false},
      {uR"({"N",10,2,0})", uR"({"N",10,2,1})", false},
      {uR"({"S",10,1})", uR"({"S"})", false},
      {uR"({"S"})", uR"({"S",10,1})", true},
      {uR"({"S"})", uR"({"S",10,0})", false},
      {uR"({"R",4,0})", uR"({"R",5,0})", true},
      {uR"({"R",6,0})", uR"({"R",5,0})", false},
      {uR"({"D","T"})", uR"({"D"})", true},
      {uR"({"D"})", uR"({"D","D"})", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pattern_of(c.a).isSubset(pattern_of(c.b)), c.subset) << &c - cases;
}

TEST(TypeDomainPatternTest, StoresEveryKindOfEntry) {
  TypeDomainPattern pattern{kNullTypeId, kBooleanTypeId, kNumberTypeId,     kStringTypeId,
                            kDateTypeId, kTypeTypeId,    kBinaryDataTypeId, kUnknownTypeId};
  const auto entries = [&] {
    std::u16string text(test::serialized(pattern).view());
    // Drops line breaks and other control characters, so the comparison doesn't depend on the
    // layout.
    std::erase_if(text, [](char16_t unit) { return unit < u' '; });
    return WString(std::u16string_view(text));
  };
  EXPECT_EQ(entries(),
            uR"({"Pattern",{"#",00000001-0000-0000-0000-000000000000},)"
            uR"({"B"},{"R"},{"S"},{"D"},{"L"},{"N"},{"T"}})");

  // Length 0 discards the precision 3, hence "N",0,0,1 in the text.
  pattern.setNumericQualifiers({0, 3, true});
  pattern.setStringQualifiers(StringQualifiers(50));
  pattern.setBinaryQualifiers(BinaryQualifiers(16, BinaryQualifiers::kFixed));
  pattern.setDateQualifiers(DateQualifiers(DateQualifiers::kTime));
  EXPECT_EQ(entries(),
            uR"({"Pattern",{"#",00000001-0000-0000-0000-000000000000},)"
            uR"({"B"},{"R",16,0},{"S",50,1},{"D","T"},{"L"},{"N",0,0,1},{"T"}})");

  for (const TypeDomainPattern& written : {pattern, TypeDomainPattern(kNumberTypeId), TypeDomainPattern()}) {
    // Starts with a type that none of the written patterns has, so the read must replace the
    // contents and not add to them. The same type is put back before the binary read.
    TypeDomainPattern read(kAmountTypeId);
    test::read_text(test::serialized(written), [&](ListInStream& in) { read.deserialize(in); });
    EXPECT_EQ(read, written);
    read.addType(kAmountTypeId);
    test::read_binary(test::write_binary([&](ListOutStream& out) { written.serialize(out); }),
                      [&](ListInStream& in) { read.deserialize(in); });
    EXPECT_EQ(read, written);
  }
}

TEST(TypeDomainPatternTest, ReadsWhatOtherVersionsWrote) {
  // Unknown kinds and surplus fields are skipped, repeats collapse, and values are normalised on
  // reading: precision 7 is cut to 5, and a fixed string of length 0 becomes an unqualified one.
  EXPECT_EQ(pattern_of(uR"({"Number",5,7,0,{"x"}},{"?",1},{""},{"D","TD"},{"S",0,0},{"B",1},{"B"},)"
                       uR"({"#",ee8d3e7c-f930-4a76-8aad-4ff9083a6ea6})"),
            pattern_of(uR"({"B"},{"S"},{"D"},{"N",5,5,0})"));

  TypeDomainPattern pattern(kDateTypeId);
  EXPECT_THROW(
      test::read_text(uR"({"Pattern",{"T"},{"B"},{"N",x}})", [&](ListInStream& in) { pattern.deserialize(in); }),
      ListStreamException);
  // A failed read is not rolled back: the old Date is gone, and the types read before the bad
  // number stay, Number included.
  EXPECT_THAT(pattern.types(), ElementsAre(kBooleanTypeId, kNumberTypeId, kTypeTypeId));
}

TEST_F(TypeDomainTest, ResolvesProvidersAndDropsUnknownTypes) {
  TypeDomainPattern pattern{kAmountTypeId, kBrokenProviderId, kUnknownTypeId};
  EXPECT_THAT(TypeDomain(pattern).types(), ElementsAre(kNullTypeId, kNumberTypeId));
  EXPECT_EQ(TypeDomain(pattern).getNumericQualifiers(), NumericQualifiers(10, 2, true));

  // Number now comes both directly and through the provider, so the qualifiers merge: max(8, 1) +
  // max(2, 4) = 12 digits, and the flag is lost because only one side has it.
  pattern.merge(pattern_of(uR"({"N",5,4,0})"));
  EXPECT_EQ(TypeDomain(pattern).getNumericQualifiers(), NumericQualifiers(12, 4));
  EXPECT_TRUE(TypeDomain(TypeDomainPattern(kUnknownTypeId)).empty());
  EXPECT_TRUE(TypeDomain(kUndefinedTypeId).empty());

  // Takes the process away from this thread until the end of the scope; even a primitive type
  // can't be resolved then.
  const ThreadAttach noProcess(nullptr, nullptr);
  EXPECT_THROW(TypeDomain{TypeDomainPattern(kNumberTypeId)}, IllegalStateException);
}

TEST_F(TypeDomainTest, IsASnapshotUntilThePatternChanges) {
  TypeDomainPattern pattern(kAmountTypeId);
  TypeDomain domain(pattern);
  // Must stay in this domain: the pattern's kept result still has two types below.
  domain.addType(kDateTypeId);
  ASSERT_TRUE(registrar().revokeClass(kAmountTypeId));
  // Adding a type the pattern already has is no change, so the result from before the class was
  // revoked stays, and the copy takes it along.
  pattern.addType(kAmountTypeId);
  const TypeDomainPattern copy = pattern;
  EXPECT_EQ(TypeDomain(pattern).size(), 2U);

  // Setting qualifiers counts as a change even with default values. The pattern resolves anew and
  // finds no class, while the copy keeps its result.
  pattern.setDateQualifiers({});
  EXPECT_TRUE(TypeDomain(pattern).empty());
  EXPECT_EQ(TypeDomain(copy).size(), 2U);
}

TEST_F(TypeDomainTest, OnlyASingleTypeGivesADefault) {
  TypeDomain domain(kNumberTypeId);
  EXPECT_FALSE(domain.contains(kUndefinedTypeId));
  EXPECT_EQ(domain.defaultType(), Type(TypeCode::Number));
  EXPECT_TRUE(Value(domain.createDefaultValue()).equals(0));

  // With two types the domain also admits Undefined, which becomes the default instead of a choice
  // between them.
  domain.merge(TypeDomain(kDateTypeId));
  EXPECT_TRUE(domain.contains(kUndefinedTypeId));
  EXPECT_EQ(domain.defaultType(), Type(TypeCode::Undefined));
  EXPECT_TRUE(is_undefined_value(Value(domain.createDefaultValue())));
}

TEST_F(TypeDomainTest, ThreadsThatResolveAtOnceShareOneResult) {
  constexpr size_t kThreads = 4;
  for (int round = 0; round < 50; ++round) {
    // Made anew in each round, so that no result exists yet when the threads start.
    const TypeDomainPattern pattern{kAmountTypeId, kStringTypeId};
    TypeDomain domains[kThreads];
    {
      // Leaving this block joins the threads, so the domains are read only after every write to
      // them is done.
      std::vector<std::jthread> threads;
      for (TypeDomain& domain : domains) {
        threads.emplace_back([&, copy = pattern] {
          // A new thread has no process of its own, and resolving without one throws.
          const ThreadAttach attach(nullptr, &process());
          domain = copy;
        });
      }
    }
    for (const TypeDomain& domain : domains) {
      ASSERT_EQ(domain.size(), 3U);
      // Equal addresses, not just equal types, show that the threads ended up with one shared
      // result.
      ASSERT_EQ(domain.begin(), domains[0].begin());
    }
  }
}

}  // namespace
}  // namespace vorn
