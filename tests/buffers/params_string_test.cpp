/*
 * Compares two readers of "name=value" parameter strings, a map that looks names up and an
 * iterator that walks the pairs. parsed() and iterated() print what each reader found in the same
 * "name<value>" form, so one table row can hold both results for a text.
 */
#include <gtest/gtest.h>

#include <vorn/buffers/params_string.h>

#include "support/printers.h"

namespace vorn {
namespace {

WString parsed(const char16_t* text) {
  const ParamsWString params(text);
  // A rejected text is not kept, which is how an error shows here. Parameters surviving a
  // rejection would give the second message, which no row expects.
  if (params.paramsString() != text) return params.paramsCount() == 0 ? u"error" : u"error with parameters";
  // The stale entry would show up in the result if names() added to the vector instead of
  // replacing its content.
  halvo::Vector<WString> names = {u"stale"};
  params.names(names);
  WString pairs;
  for (const WString& name : names) pairs += name + u'<' + params.param(name) + u'>';
  return pairs;
}

WString iterated(const char16_t* text) {
  WString pairs;
  for (ParamsIterator it(text); it.next();) pairs += it.name() + u'<' + it.value() + u'>';
  return pairs;
}

TEST(ParamsString, TheTwoReadersDifferOnlyAtTheEdges) {
  // Columns are the text, the map's result and the iterator's. The map lists names in sorted order
  // and keeps the first of a=1;A=2, while the iterator keeps the order of the text and both pairs.
  const char16_t* const cases[][3] = {
      {nullptr, u"", u""},
      {u" c= 'it''s' ; B = \"x;y\";a=1; ", u"a<1>B<x;y>c<it's>", u"c<it's>B<x;y>a<1>"},
      {u"ЧЦ_1=x=\"y;_=\"\"\"\"", u"_<\">ЧЦ_1<x=\"y>", u"ЧЦ_1<x=\"y>_<\">"},
      {u"a=1;A=2", u"a<1>", u"a<1>A<2>"},
      {u"a=;b=", u"a<>b<>", u"a<>b<>"},
      {u"a=1;;b=2", u"a<1>", u"a<1>"},
      {u"a=1; 2b=3", u"a<1>", u"a<1>2b<3>"},
      {u"a=1;b=\"x", u"error", u"a<1>b<x>"},
      {u"a=1;b", u"error", u"a<1>"},
      {u"a=1 b=2", u"error", u""},
      {u"a='1'2", u"error", u""},
      {u"a x=1", u"error", u""},
  };
  for (const auto& [text, map, sequence] : cases) {
    EXPECT_EQ(parsed(text), map);
    EXPECT_EQ(iterated(text), sequence);
  }
}

TEST(ParamsString, LooksNamesUpInAnyCase) {
  const ParamsWString params(u"Ширина=16;Empty=");
  WString value;
  EXPECT_TRUE(params.param(u"EMPTY", value));
  EXPECT_TRUE(params.param(u"шИРИНА", value));
  EXPECT_EQ(value, u"16");
  // A failed lookup also clears the value left by the previous one.
  EXPECT_FALSE(params.param(nullptr, value));
  EXPECT_EQ(value, u"");
}

}  // namespace
}  // namespace vorn
