/*
 * Checks percent-encoding and decoding of texts, where a converter decides which bytes stand for a
 * character. The net scheme of the fixture lets the URL decoder recognise where the parameters
 * begin.
 */
#include <vorn/locale/converter.h>
#include <vorn/url/url_encoder.h>

#include "net_test.h"

namespace vorn {
namespace {

using UrlEncoderTest = test::NetTest;
using Texts = std::pair<const char16_t*, const char16_t*>;

TEST_F(UrlEncoderTest, EncodesTheBytesOfEachCharacter) {
  const Texts cases[] = {{u"~x-y_z.9", u"~x-y_z.9"}, {u"a b/%", u"a%20b%2F%25"}, {u"é😀", u"%C3%A9%F0%9F%98%80"}};
  for (const auto& [text, encoded] : cases) EXPECT_EQ(URLEncoder::encode(text, Converter::utf8()), encoded);
  // In this encoding the letter is one byte and gives one escape; in UTF-8 it would give two.
  EXPECT_EQ(URLEncoder::encode(u"Я", Converter(u"windows-1251")), u"%DF");
  // The characters that structure a URL stay, and so does the percent sign, so "%41" is not
  // encoded a second time.
  EXPECT_EQ(URLEncoder::encodeURL(u"/a?b=c d#e%41[]\\", Converter::utf8()), u"/a?b=c%20d#e%41[]%5C");
}

TEST_F(UrlEncoderTest, DecodesRunsOfValidEscapes) {
  // Neighbouring escapes are converted together: C3 and A9 make one letter, while E9 alone is
  // incomplete UTF-8 and gives the replacement character. A percent sign at the very end is
  // dropped, but "%4" stays.
  const Texts cases[] = {{u"%41%c3%A9+", u"Aé+"}, {u"%41%zz%%42", u"A%zz%B"}, {u"100%", u"100"},
                         {u"%41%", u"A"},         {u"x%4", u"x%4"},           {u"%e9", u"\uFFFD"}};
  for (const auto& [text, decoded] : cases) EXPECT_EQ(URLEncoder::decode(text, Converter::utf8()), decoded);
}

TEST_F(UrlEncoderTest, DecodesAUrlExceptItsParameterZ) {
  // Only a parameter named exactly z keeps its escapes, and only if the scheme is known. Empty
  // parameters at either end fall away, and the fragment is decoded in any case.
  const Texts cases[] = {
      {u" net://h/%DF?x=%D0%AF&z=%41&Z&zz=%42", u"net://h/Я?x=Я&z=%41&Z&zz=B"},
      {u"net://h?&a=1&&b=2&", u"net://h?a=1&&b=2"},
      {u"net://h?z=%41#%42", u"net://h?z=%41#B"},
      {u"p?z=%41", u"p?z=A"},
  };
  const Converter cyrillic(u"windows-1251");
  for (const auto& [text, decoded] : cases) EXPECT_EQ(URLEncoder::decodeURLExcrptDZParam(text, cyrillic), decoded);
}

}  // namespace
}  // namespace vorn
