#include <thread>
#include <vector>

#include <vorn/base/io/list_stream.h>
#include <vorn/errors/exceptions.h>
#include <vorn/functions/regexp_search_result.h>
#include <vorn/scom/instances.h>
#include <vorn/script/context.h>
#include <vorn/values/interfaces.h>
#include <vorn/values/type.h>

#include "global_context_fixture.h"
#include "support/list_storage.h"
#include "support/raised.h"
#include "support/stored_values.h"

namespace vorn {
namespace {

using test::call_method;
using test::get_property;
using RegExpSearchResultTest = test::ProcessTest;

InterfacePtr<IRegExpSearchResultGroup> group(uint64_t start, uint64_t length, const char16_t* text) {
  const InterfacePtr<IRegExpSearchResultGroup> made = create_regexp_search_group();
  made->init(start, length, text);
  return made;
}

/// A match of "b(c)(d)" at 2 in "abcd".
Value match() {
  const auto result = create_instance<IRegExpSearchResult>(kRegExpSearchResultClsid);
  IRegExpSearchResult::Groups groups{group(3, 1, u"c"), group(4, 1, u"d")};
  result->init(2, 3, u"bcd", groups);
  EXPECT_TRUE(groups.empty());
  return Value(result);
}

/// What a script sees of a match or a group.
WString shown(const Value& found) {
  return to_string(get_property(found, u"StartIndex")) + u" " + to_string(get_property(found, u"Длина")) + u" " +
         to_string(get_property(found, u"Value"));
}

std::vector<WString> shown_groups(const Value& result) {
  std::vector<WString> groups;
  for (const Value& item : test::items_of(call_method(result, u"GetGroups"))) groups.push_back(shown(item));
  return groups;
}

TEST_F(RegExpSearchResultTest, ScriptsReadTheFindings) {
  const Value found = match();
  EXPECT_EQ(shown(found), u"2 3 bcd");
  EXPECT_EQ(shown_groups(found), (std::vector<WString>{u"3 1 c", u"4 1 d"}));
  EXPECT_EQ(to_string(found), u"ResultOfSearchByRegularExpression");

  const Value first = call_method(found, u"ПолучитьГруппы");
  const Value second = call_method(found, u"GetGroups");
  EXPECT_NE(first._getIValue(), second._getIValue());
  EXPECT_EQ(test::items_of(first)[0]._getIValue(), test::items_of(second)[0]._getIValue());
}

TEST_F(RegExpSearchResultTest, NewValuesAreEmpty) {
  const Value blank = Value(Type(u"ResultOfSearchByRegularExpression").createIValue());
  EXPECT_EQ(shown(blank), u"0 0 ");
  EXPECT_TRUE(shown_groups(blank).empty());
  EXPECT_FALSE(Type(u"ГруппаРезультатаПоискаПоРегулярномуВыражению").hasCtor(0));
}

TEST_F(RegExpSearchResultTest, StoredFindingsReadBackWithTheirGroups) {
  for (const Value& found :
       std::vector<Value>{match(), Value(Type(u"ResultOfSearchByRegularExpression").createIValue()),
                          Value(group(7, 2, u"xy").get())}) {
    const Value copy = test::stored_and_read(found);
    EXPECT_EQ(shown(copy), shown(found));
    if (found.type().getCLSID() == kRegExpSearchResultTypeId) {
      EXPECT_EQ(shown_groups(copy), shown_groups(found));
    }
    EXPECT_EQ(shown(test::value_from_record(test::serialized(found))), shown(found));
  }
}

TEST_F(RegExpSearchResultTest, AStoredCountIsOnlyABound) {
  const WString stored = test::serialized(match());
  const size_t count = stored.find(u"\"bcd\",2,");
  ASSERT_NE(count, WString::npos) << testing::PrintToString(stored);
  WString huge = stored;
  huge.replace(count + 6, 1, u"18446744073709551615");
  EXPECT_TRUE(test::raised<ListStreamException>([&] { test::value_from_record(huge); }));
}

TEST_F(RegExpSearchResultTest, GetGroupsCalledAsAProcedureWritesNothing) {
  const auto context = query<IContext_>(match().getIValue());
  test::ArgumentList args;
  EXPECT_TRUE(context->call(context->findMethod(u"GetGroups"), nullptr, args));
}

TEST_F(RegExpSearchResultTest, AStoredResultReadsBackOnAThreadWithoutProcess) {
  const WString stored = test::write_text(
      [&](IOutPersistenceStorage* out) { query<ISerializableValue>(match().getIValue())->serialize(out); });
  const auto reader = create_instance<IValueDeserializer>(kRegExpSearchResultTypeId);
  ASSERT_TRUE(reader);
  InterfacePtr<IRegExpSearchResult> copy;
  std::thread([&] {
    test::read_text(stored,
                    [&](IInPersistenceStorage* in) { copy = query<IRegExpSearchResult>(reader->deserialize(in)); });
  }).join();
  ASSERT_TRUE(copy);
  const IRegExpSearchResult::Groups groups = copy->groups();
  ASSERT_EQ(groups.size(), 2U);
  EXPECT_EQ(groups[1]->startIndex(), 4U);
  EXPECT_EQ(groups[1]->value(), u"d");
}

}  // namespace
}  // namespace vorn
