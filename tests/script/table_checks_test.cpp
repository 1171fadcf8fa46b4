/*
 * Runs table_problems over small constant type and enumeration tables and compares the returned
 * texts. A table that keeps the rules must give an empty list, and the others each break chosen
 * rules. ElementsAre pins the wording, the number and the order of the reports, so reordering the
 * checks in the library fails these tests too.
 */
#include <gmock/gmock.h>

#include <vorn/script/table_checks.h>

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The three IDs must differ from each other, since equal class IDs within one enumeration are
// themselves reported.
constexpr GUID kTypeId = "5c7a0009-0000-4000-8000-000000000001"_guid;
constexpr GUID kFactoryTypeId = "5c7a0009-0000-4000-8000-000000000002"_guid;
constexpr GUID kFactoryId = "5c7a0009-0000-4000-8000-000000000003"_guid;

// Volume is both a property and a method here, which is allowed because names are compared only
// within one kind of member.
constinit const TypeTable kSound{
    .name = {u"Sound", u"Звук"},
    .id = kTypeId,
    .properties = {{{u"Volume", u"Громкость"}, kNumberTypeId}, {.name = {u"Muted"}, .aliases = {u"Silent"}}},
    .methods = {{{u"Volume", u"Громкость"}}, {{u"Play"}}, {.name = {u"Fade"}, .since = 80300}},
};

// Each clash takes another route: an alias against a name, two second-language names, and two
// names that differ only in case. A report quotes the spelling of the earlier member, so the last
// one says "Stop" and not "stop".
constinit const TypeTable kClashes{
    .name = {u"Clashes"},
    .id = kTypeId,
    .properties = {{{u"Volume", u"Громкость"}}, {.name = {u"Level"}, .aliases = {u"VOLUME"}}},
    .methods = {{{u"Play", u"Играть"}}, {{u"Start", u"ИГРАТЬ"}}, {{u"Stop"}}, {{u"stop"}}},
};

constinit const TypeTable kVersions{
    .name = {u"Versions"},
    .id = kTypeId,
    .methods = {{.name = {u"Second"}, .since = 80306}, {.name = {u"First"}, .since = 80300}, {{u"Plain"}}},
};

// The type has no id, which counts as a null ID. The method does have a second-language name, but
// that does not make up for the null first one.
constinit const TypeTable kNameless{.name = {}, .properties = {{{u""}}}, .methods = {{{nullptr, u"Играть"}}}};

TEST(TableChecksTest, AKeptTableHasNoProblems) {
  // A property and a method may share a name, and members from a version come last.
  EXPECT_THAT(table_problems(kSound), IsEmpty());
}

TEST(TableChecksTest, MembersOfAKindMayNotShareANameInAnyLanguageOrCase) {
  EXPECT_THAT(table_problems(kClashes), ElementsAre(R"(property 1 has the name "Volume" of property 0)",
                                                    R"(method 1 has the name "Играть" of method 0)",
                                                    R"(method 3 has the name "Stop" of method 2)"));
}

TEST(TableChecksTest, MembersFromAVersionComeLastOldestFirst) {
  // Method 2 gives no version and so counts as 0. It is reported against 80306 of method 0, not
  // against 80300 of the method directly before it.
  EXPECT_THAT(table_problems(kVersions),
              ElementsAre("method 1 is counted from version 80300 but follows one from 80306",
                          "method 2 is counted from version 0 but follows one from 80306"));
}

TEST(TableChecksTest, TheTypeAndItsMembersHaveEnglishNames) {
  EXPECT_THAT(table_problems(kNameless), ElementsAre("the type has no English name", "the type has no ID",
                                                     "property 0 has no English name", "method 0 has no English name"));
}

enum class Speed { Slow, Fast };

// Fast and Quick share a number without a report because Quick is marked deprecated.
constexpr EnumerationTable kSpeed{
    .name = {u"Speed", u"Скорость"},
    .id = kTypeId,
    .factoryTypeId = kFactoryTypeId,
    .factoryId = kFactoryId,
    .items = {{Speed::Slow, {u"Slow", u"Медленно"}},
              {Speed::Fast, {u"Fast", u"Быстро"}},
              {.number = Speed::Fast, .name = {u"Quick"}, .deprecated = true}},
};

// Crawl repeats the number of Slow without being deprecated, and the first name of item 2 equals
// the second name of item 0 when case is ignored.
constexpr EnumerationTable kSpeedClashes{
    .name = {u"Speed"},
    .id = kTypeId,
    .factoryTypeId = kTypeId,
    .factoryId = kNullGuid,
    .items = {{Speed::Slow, {u"Slow", u"Медленно"}}, {Speed::Slow, {u"Crawl"}}, {Speed::Fast, {u"МЕДЛЕННО"}}},
};

constexpr EnumerationTable kEmpty{
    .name = {nullptr}, .id = kTypeId, .factoryTypeId = kFactoryTypeId, .factoryId = kFactoryId};

TEST(TableChecksTest, AnEnumerationMayGiveANumberAnOldName) { EXPECT_THAT(table_problems(kSpeed), IsEmpty()); }

TEST(TableChecksTest, AnEnumerationsItemsAndClassesDiffer) {
  // The name clash of item 2 is expected before the number clash of item 1, so the reports are not
  // simply in item order.
  EXPECT_THAT(table_problems(kSpeedClashes),
              ElementsAre("a class ID of the enumeration is null", "two class IDs of the enumeration are the same",
                          R"(item 2 has the name "Медленно" of item 0)", "item 1 has the number of item 0"));
  EXPECT_THAT(table_problems(kEmpty),
              ElementsAre("the enumeration has no English name", "the enumeration has no items"));
}

}  // namespace
}  // namespace vorn::test
