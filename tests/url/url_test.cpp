/*
 * Checks the operations of URL as a value: building, combining, finding relative ways, comparing,
 * showing and storing. Texts are parsed by the rules of their scheme, and a text that cannot be
 * parsed is kept as it is, so the tables mix both kinds. A second argument of true makes the
 * constructor split off a fragment. Views meant for display hide the login, and the text of a file
 * exception has to hide it in the same way.
 */
#include <vorn/errors/file_exception.h>

#include "net_test.h"
#include "support/list_storage.h"

namespace vorn {
namespace {

using UrlTest = test::NetTest;
using Texts = std::pair<const char16_t*, const char16_t*>;

// Two inputs and what comes of them, except in the table of typed texts, where right and result
// are both outcomes.
struct Operation {
  const char16_t* left;
  const char16_t* right;
  const char16_t* result;
};

TEST_F(UrlTest, IsBuiltFromASchemeAndItsSpecificText) {
  EXPECT_EQ(URL(u"NET", u"h/p").content(), u"net://h/p");
  EXPECT_EQ(URL(WString(u"net"), u"h/p#f", true).fragment(), u"f");
  EXPECT_EQ(URL(u"", std::u16string(u"net://h/p")).host(), u"h");
  // A separate scheme that is not registered leaves the URL empty, while the same scheme inside a
  // full text keeps the text and only leaves it unparsed.
  EXPECT_TRUE(URL(u"zz", u"h/p").empty());
  EXPECT_FALSE(URL(u"zz://h/p").parsed());
  EXPECT_FALSE(URL(static_cast<const char16_t*>(nullptr)).parsed());
}

TEST_F(UrlTest, IsPreparedFromWhatAUserTypes) {
  const Operation cases[] = {
      // The text, then the result without and with the check of the path.
      {u"", u"", u""},
      {u" net://h", u" net://h", u" net://h"},
      {u" /x", u"file:///x", u"file:///x"},
      {u"C:\\x", u"file://C:\\x", u"file://C:\\x"},
      {u"\\\\srv\\x", u"file://\\\\srv\\x", u"file://\\\\srv\\x"},
      {u" a/b", u"file://a/b", u"a/b"},
  };
  for (const auto& [text, unchecked, checked] : cases) {
    EXPECT_EQ(URL::prepareURL(text, false).content(), unchecked);
    EXPECT_EQ(URL::prepareURL(text, true).content(), checked);
  }
}

TEST_F(UrlTest, Combines) {
  // A name replaces the last segment of the base and drops its query and fragment. "?q" replaces
  // only the query, and "#f" keeps the query and replaces the fragment. A base that cannot be
  // parsed, as with zz, gives way to the other text.
  const Operation cases[] = {
      {u"net://h/a/b", u"c", u"net://h/a/c"},
      {u"net://h", u"c;p", u"net://h/c;p"},
      {u"net://h/a/b?p", u"?q", u"net://h/a/b?q"},
      {u"net://h/a/b?p#old", u"#f", u"net://h/a/b?p#f"},
      {u"net://h/a/b#old", u"c", u"net://h/a/c"},
      {u"net://h/d/f", u"/a/x", u"net://h//a/x"},
      {u"net://h/a/b", u"//x/y", u"net://h///x/y"},
      {u"net://h/a/b", u"net://g/c", u"net://g/c"},
      {u"net://h/a/b", u" ", u"net://h/a/b"},
      {u"", u"c", u"c"},
      {u"zz://h/a", u"c", u"c"},
      {u"a/b", u"c", u"a/c"},
      {u"file:///a/b", u"c;d", u"file:///a/c;d"},
      {u"file:///a/b", u"D:/c", u"file://D:/c"},
      {u"file://C:/a", u"\\\\srv\\share\\c", u"file://\\\\srv\\share\\c"},
  };
  for (const auto& [base, other, result] : cases) {
    EXPECT_EQ(URL(base, true).combine(URL(other, true)).content(), result);
  }

  const URL base(u"net://h/a/b");
  // Here the whole path of the base counts as a folder, so b stays, where combine would replace
  // it.
  EXPECT_EQ(base.combinePath(URL(u"c")).content(), u"net://h/a/b/c");
  EXPECT_TRUE(base.combine(URL(u"file:///c")).broken());
}

TEST_F(UrlTest, FindsTheWayToAnother) {
  // Segments are compared without regard to case. From a/b/c.txt to A/d/e.txt only the first is
  // shared, so the way leaves b with one ".." and goes on with d/e.txt. If the target lies below
  // the whole base path, the way is just the rest, "c". Another host or scheme gives the full
  // target.
  const Operation cases[] = {
      {u"net://h/a/b/c.txt", u"net://H/A/d/e.txt?q", u"../d/e.txt?q"},
      {u"net://h/a/b/c/d", u"net://h/x", u"../../../x"},
      {u"net://h/a/b", u"net://h/a/b/c", u"c"},
      {u"net://h/a/b", u"net://h/a/b", u""},
      {u"net://h/a", u"net://g/a", u"net://g/a"},
      {u"net://h/a", u"file:///a", u"file:///a"},
      {u"net://h/a", u"", u"net://h/a"},
  };
  for (const auto& [base, target, way] : cases) EXPECT_EQ(URL(base).getRelativeURL(URL(target)).content(), way);
}

TEST_F(UrlTest, ComparesByTheRulesOfItsScheme) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool equal;
    bool equalBase;
  };
  // The file schemes ignore case, Cyrillic letters included, while net does not even for the host.
  // equalBase leaves out the fragment. Texts that cannot be parsed are not normalised first, so
  // "a/./b" and "a/b" differ.
  const Case cases[] = {
      {u"NET://h/a", u"net://h/./a", true, true},
      {u"net://H/a", u"net://h/a", false, false},
      {u"net://h/a#x", u"net://h/a#y", false, true},
      {u"file:///Я/x/../A", u"FILE:///я/a", true, true},
      {u"sfile:///a#x", u"sfile:///A#X", false, true},
      {u"file:///a", u"sfile:///a", false, false},
      {u"file:///a|", u"file:///A|", false, false},
      {u"zz://a", u"zz://a", true, true},
      {u"a/./b", u"a/b", false, false},
      {u"a#x", u"a#y", false, true},
  };
  for (const auto& [a, b, equal, equalBase] : cases) {
    // Without the flag the # would not start a fragment and equalBase would have nothing to leave
    // out.
    EXPECT_EQ(URL(a, true).equal(URL(b, true)), equal) << testing::PrintToString(WString(a));
    EXPECT_EQ(URL(a, true).equalBase(URL(b, true)), equalBase) << testing::PrintToString(WString(a));
  }
}

TEST_F(UrlTest, UnescapesPrintableAsciiOnly) {
  // Codes such as 0A, 7F and C3 stay escaped, while 7E becomes a tilde. Full-width digits count as
  // hexadecimal ones, so "４Ａ" is 4A, the letter J.
  const Texts cases[] = {{u"%41%42", u"AB"},   {u"%0A%7F%c3", u"%0A%7F%c3"},
                         {u"%4z%7e", u"%4z~"}, {u"a%", u"a"},
                         {u"a%4", u"a4"},      {u"%４Ａ", u"J"}};
  for (const auto& [text, plain] : cases) EXPECT_EQ(URL::unescape(text), plain);
}

TEST_F(UrlTest, IsPresentedNormalisedAndALocalOneAsItsPath) {
  EXPECT_EQ(URL(u"NET://u:pw@h/a/../b").presentation(), u"net://u:pw@h/b");
  // The presentation is normalised before it is shown; secureContent hides the same login but
  // leaves the rest of the text as written.
  EXPECT_EQ(URL(u"NET://u:pw@h/a/../b").securePresentation(), u"net://XXXXX:XXXXX@h/b");
  EXPECT_EQ(URL(u"NET://u:pw@h/a/../b").secureContent(), u"NET://XXXXX:XXXXX@h/a/../b");
  EXPECT_EQ(URL(u"FILE:///d\\f.txt").presentation(), u"/d/f.txt");
  EXPECT_EQ(URL(u"sfile:///d/a|b").presentation(), u"sfile:///d/a|b");
}

TEST_F(UrlTest, NeverShowsTheLoginOfABrokenText) {
  // In a broken text the login is looked for before the first slash that follows "//", up to the
  // last @ there; an @ further on is part of the path. One mask covers a login that could not be
  // divided, two cover a user and password that were parsed.
  const Texts cases[] = {
      {u"zz://u:pw@h/a@b", u"zz://XXXXX@h/a@b"},
      {u"net://u:p&q@h/", u"net://XXXXX@h/"},
      {u"net://u:p@q@h/*", u"net://XXXXX@h/*"},
      {u"net://u:pw@h/*", u"net://XXXXX:XXXXX@h/*"},
      {u"zz://h/u@x", u"zz://h/u@x"},
  };
  for (const auto& [text, shown] : cases) {
    EXPECT_EQ(URL(text).securePresentation(), shown);
    EXPECT_EQ(URL(text).secureContent(), shown);
    EXPECT_EQ(FileException(FileError::BadPath, URL(text)).descr(), u"Invalid path '" + WString(shown) + u'\'');
  }
}

TEST_F(UrlTest, ConvertsItsHostOrKeepsIt) {
  EXPECT_EQ(URL(u"net://u:p@пример.рф:8/я?q").toIDNA().content(), u"net://xn--e1afmkfd.xn--p1ai:8/я?q");
  EXPECT_EQ(URL(u"net://xn--e1afmkfd.xn--p1ai/p").fromIDNA().content(), u"net://пример.рф/p");
  // A label of a host name may have at most 63 characters, so 70 letters cannot be converted, and
  // the URL has to come back unchanged both ways.
  const WString tooLong = u"net://" + WString(70, u'я') + u"/p";
  EXPECT_EQ(URL(tooLong).toIDNA().content(), tooLong);
  EXPECT_EQ(URL(tooLong).fromIDNA().content(), tooLong);
}

TEST_F(UrlTest, IsParsedAnewWhenReadBack) {
  // The scheme is not registered yet, so only the text and the fragment flag can be stored, not
  // any parts.
  const WString stored = test::write_text([](ListOutStream& out) { URL(u"late://h/p#f", true).serialize(out); });
  EXPECT_EQ(stored, u"{\"late://h/p#f\",1}");

  file_system().registerScheme(make<test::NetScheme>(u"late"));
  URL url;
  // The scheme was registered in between, so reading has to parse the text again for the parts to
  // appear. The additional third element must not disturb it.
  test::read_text(u"{\"late://h/p#f\",1,\"more\"}", [&](ListInStream& in) { url.deserialize(in); });
  EXPECT_EQ(test::parts_of(url), u"0=late 1=: 2=// 8=h 13=/ 14=p 19=# 20=f");
}

}  // namespace
}  // namespace vorn
