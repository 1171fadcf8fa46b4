#include <initializer_list>
#include <vector>

#include <vorn/collections/map.h>
#include <vorn/formatted/formatted_string.h>

#include "support/key_hash_checks.h"
#include "support/process_test.h"
#include "support/script.h"

namespace vorn::test {
namespace {

using FormattedKeyHashTest = ProcessTest;

Value formatted(const char16_t* markup) { return Value(create_formatted_string(markup)); }

std::vector<Value> formatted(std::initializer_list<const char16_t*> markups) {
  std::vector<Value> values;
  for (const char16_t* markup : markups) values.push_back(formatted(markup));
  return values;
}

// In each family the first two texts are written differently but have one content; each later one differs from the
// first in a unit of text or in one attribute.
const KeyHashFamily kFamilies[] = {
    {"runs split under equal records",
     [] {
       return formatted({u"<b>ab</>", u"<b>a</><b>b</>", u"<b>ac</>", u"<b>abc</>", u"<i>ab</>", u"<b>a</>b", u"ab"});
     }},
    {"levels that change nothing",
     [] {
       return formatted({u"abc", u"a<x>b</>c<b/><imgvalign top>", u"aBc", u"a<b>b</>c"});
     }},
    {"empty texts",
     [] {
       return formatted({u"", u"<b></>", u"<b>", u" "});
     }},
    {"links",
     [] {
       return formatted(
           {u"<link x>ab", u"<link x>a</><link x>b</>", u"<link y>ab", u"<link x>a</>b", u"<link x>a<link y>b"});
     }},
    {"colours",
     [] {
       return formatted({u"<color #ff8000>a", u"<color FF8000xyz>a", u"<color #ff8001>a", u"<bgcolor #ff8000>a",
                         u"<colorstyle 5>a"});
     }},
    {"fonts",
     [] {
       return formatted({u"<fontsize 12><font Arial>a", u"<font Arial><fontsize 12.5>a", u"<fontsize 13><font Arial>a",
                         u"<fontsize 12><font arial>a", u"<fontsize 12><font Arial><fontsize 50%>a",
                         u"<fontsize 12><font Arial><u>a"});
     }},
    {"wrapping, decoration, line height and quotes",
     [] {
       return formatted({u"<wrap word><quote>a", u"<wrap letter><wrap word><quote>a</></></>", u"<wrap letter><quote>a",
                         u"<wrap word><quote><quote>a", u"<wrap word><quote><decorstyle textellipsis>a",
                         u"<wrap word><quote><lineheight 120%>a"});
     }},
    {"inline objects",
     [] {
       return formatted({u"a<img 5/>b<tab>c\nd", u"a<img 5 />b<tab/>c\nd", u"a<img 6/>b<tab>c\nd",
                         u"a<img 5 2/>b<tab>c\nd", u"a<b><img 5/></>b<tab>c\nd", u"a<img 5/>b<lineseparator>c\nd",
                         u"a<img 5/>b<tab>c<tab>d", u"a<img 5/>b<tab>c\n\nd"});
     }},
};

TEST_F(FormattedKeyHashTest, EqualContentHashesAlikeAndEachUnitOrAttributeCounts) {
  expect_key_hashes_follow_equality(kFamilies);
}

TEST_F(FormattedKeyHashTest, AMapFindsAKeyWrittenAnotherWay) {
  const Value map = construct(u"Map");
  const auto pairs = as_interface<IMapValue>(map);
  for (const KeyHashFamily& family : kFamilies) {
    SCOPED_TRACE(family.name);
    pairs->clear();
    const std::vector<Value> values = family.make();
    for (size_t i = 2; i < values.size(); ++i) pairs->insert(values[i], Value(static_cast<int32_t>(i)));
    pairs->insert(values[0], Value(0));
    pairs->insert(values[1], Value(1));
    EXPECT_EQ(pairs->count(), values.size() - 1);
    const InterfacePtr<IKeyAndValue> found = pairs->find(values[1]);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->value().equals(1));
  }
}

}  // namespace
}  // namespace vorn::test
