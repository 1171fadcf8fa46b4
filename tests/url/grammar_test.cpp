#include <gmock/gmock.h>

#include <vorn/errors/file_exception.h>

#include "net_test.h"

namespace vorn {
namespace {

using test::parts_of;
using GrammarTest = test::NetTest;
using Texts = std::pair<const char16_t*, const char16_t*>;

TEST_F(GrammarTest, ASchemeNameHasMoreThanOneCharacterAndEndsAtAColon) {
  // Leading blanks are skipped. One character before the colon, as in "C:/x", gives no name, which
  // keeps a drive letter from being read as a scheme. A comma cannot be part of a name, so "a,b:x"
  // has none either.
  const Texts cases[] = {{u"net://x", u"net"}, {u"  net://x", u"net"}, {u"a+b-c.d:x", u"a+b-c.d"},
                         {u"C:/x", u""},       {u"a,b:x", u""},        {u":x", u""},
                         {u"net", u""}};
  for (const auto& [text, name] : cases) EXPECT_EQ(WString(SchemeBase::extractSchemeName(text)), name);
}

TEST_F(GrammarTest, DividesTextsIntoParts) {
  const Texts cases[] = {
      {u"net://h", u"0=net 1=: 2=// 8=h"},
      {u" NET://u@h:1/p", u"0=NET 1=: 2=// 3=u 6=@ 8=h 10=: 11=1 13=/ 14=p"},
      {u"net://u:p@[::1]:80/", u"0=net 1=: 2=// 3=u 4=: 5=p 6=@ 7=[ 8=::1 9=] 10=: 11=80 13=/"},
      {u"net://a@b@h", u"0=net 1=: 2=// 3=a 6=@b@ 8=h"},
      {u"net://h/a b/c.d.e; p", u"0=net 1=: 2=// 8=h 13=/a b/ 14=c.d 15=. 16=e 17=;  18=p"},
      {u"net://h/a.b/c#d", u"0=net 1=: 2=// 8=h 13=/a.b/ 14=c#d"},
      {u"net://h?q", u"0=net 1=: 2=// 8=h 17=? 18=q"},
      {u"net:////srv/share/f", u"0=net 1=: 2=// 12=//srv/share 13=/ 14=f"},
      {u"C:/dir/a.txt", u"12=C: 13=/dir/ 14=a 15=. 16=txt"},
      {u"//x/y", u"13=//x/ 14=y"},
      // Broken.
      {u"net:x", u"0=net 1=: 21=x"},
      {u"net://h*x/", u"0=net 1=: 2=// 3=h 21=*x/"},
      {u"net://h:1:2/", u"0=net 1=: 2=// 8=h 10=: 11=1 21=:2/"},
      {u"net://h/a?x#y", u"0=net 1=: 2=// 8=h 13=/ 14=a 17=? 18=x 21=#y"},
      {u"zz://a/b", u"21=zz://a/b"},
      // Cut short where the grammar steps over a character.
      {u"net://[", u"0=net 1=: 2=// 7=["},
      {u"net:////srv", u"0=net 1=: 2=// 12=//srv"},
      // The built-in schemes.
      {u"file:///d/a;b@c&d.e?p", u"0=file 1=: 2=// 13=/d/ 14=a;b@c&d 15=. 16=e 17=? 18=p"},
      {u"file://d/a", u"0=file 1=: 2=// 13=d/ 14=a"},
      {u"file:///C:/x", u"0=file 1=: 2=/// 12=C: 13=/ 14=x"},
      {u"sfile://\\\\srv\\share\\f", u"0=sfile 1=: 2=// 12=\\\\srv\\share 13=\\ 14=f"},
      {u"file:///d/a|b", u"0=file 1=: 2=// 13=/d/ 14=a 21=|b"},
      {u"oxres://m/a.b", u"0=oxres 1=: 2=// 8=m 13=/ 14=a.b"},
      {u"oxres://m/a/b", u"0=oxres 1=: 2=// 8=m 13=/ 14=a 21=/b"},
  };
  for (const auto& [text, parts] : cases) EXPECT_EQ(parts_of(URL(text)), parts);
}

TEST_F(GrammarTest, TakesAFragmentOnRequestOrAlways) {
  // Only the first # divides. The second one belongs to the text of part 20.
  const char16_t* const kParts = u"0=net 1=: 2=// 8=h 13=/ 14=a 19=# 20=f#g";
  EXPECT_EQ(parts_of(URL(u"net://h/a#f#g", true)), kParts);
  // With this setting off the fragment is split off even though the argument is false, so both
  // ways must give the same parts.
  net->setFragmentOnRequest(false);
  EXPECT_EQ(parts_of(URL(u"net://h/a#f#g", false)), kParts);
}

TEST_F(GrammarTest, AHandlerParsesOnlyItsOwnScheme) {
  // The file scheme is registered, yet asking net directly does not pass the text on to it: all of
  // it ends up in part 21.
  EXPECT_EQ(parts_of(net->parseURL(u"file:///a", false)), u"21=file:///a");
}

TEST_F(GrammarTest, Normalises) {
  const Texts cases[] = {
      {u"NET://H/a/./b/../c//d/", u"net://H/a/c/d"},
      {u"net://h/", u"net://h/"},
      {u"net://h/x/..", u"net://h"},
      {u"net://h/d/?q", u"net://h/d/?q"},
      {u"net://h/../../a.b  ", u"net://h/a.b"},
      {u"net://h\\a\\..\\b", u"net://h/b"},
      {u"net://[", u"net://["},
      {u"file://a/../../b", u"file://b"},
      {u"file://C:\\x\\..", u"file://C:/"},
      {u"file://\\\\srv\\share\\.\\f", u"file:////srv/share/f"},
      {u"file:///a/../b|", u"file:///a/../b|"},
      {u"a/../b", u"a/../b"},
  };
  for (const auto& [text, normal] : cases) {
    const URL url = URL(text).normalize();
    EXPECT_EQ(url.content(), normal);
    // Comparing with a fresh parse of the expected text catches parts left over from before the
    // change, which the content alone would not show.
    EXPECT_EQ(parts_of(url), parts_of(URL(normal)));
  }
}

TEST_F(GrammarTest, EscapesAndListsTheReservedSymbols) {
  EXPECT_EQ(URL::escape(u"a/b#c%", u"net"), u"a%2fb#c%25");
  // The third argument adds # to the characters that are escaped.
  EXPECT_EQ(URL::escape(u"a/b#c%", u"net", true), u"a%2fb%23c%25");
  EXPECT_EQ(URL::escape(u"a|b;", u"file"), u"a%7cb;");
  EXPECT_EQ(URL::escape(u"a/b", u"zz"), u"a/b");

  // The 'a' put in beforehand comes back between the backslash and the bar, so the call keeps what
  // the vector holds and leaves the whole in character order.
  halvo::Vector<char16_t> symbols{u'a'};
  file_system().findScheme(u"sfile")->reservedSymbols(symbols, true);
  EXPECT_EQ(WString(symbols.data(), symbols.size()), u"\"#*/:<>?\\a|");
}

TEST_F(GrammarTest, AMissingPortCountsAsTheDefault) {
  const URL bare(u"net://h/p");
  EXPECT_EQ(net->addDefaultPort(bare, 80).content(), u"net://h:80/p");
  // The missing port is filled in on either side, hence both orders. Port 81 differs from the
  // default of 80 and must not match.
  EXPECT_TRUE(net->equalWithDefaultPort(bare, URL(u"net://h:80/p"), 80, false));
  EXPECT_TRUE(net->equalWithDefaultPort(URL(u"net://h:80/p"), bare, 80, false));
  EXPECT_FALSE(net->equalWithDefaultPort(bare, URL(u"net://h:81/p"), 80, false));
}

TEST_F(GrammarTest, TheBaseServesNoFiles) {
  const URL url(u"net://h/p");
  EXPECT_FALSE(file_system().openURL(url, kOpenRead));
  EXPECT_FALSE(file_system().exists(url));
  // The detail has to name the operation called, so a handler that raises under another
  // operation's name fails here.
  const auto unexpected = [](const char16_t* operation) {
    return testing::Throws<FileException>(
        testing::Property(&FileException::detail, u"Unexpected call of SchemeBase::" + WString(operation)));
  };
  EXPECT_THAT([&] { file_system().createDirectory(url); }, unexpected(u"IScheme_createDirectory"));
  EXPECT_THAT([&] { file_system().remove(url); }, unexpected(u"IScheme_remove"));
}

}  // namespace
}  // namespace vorn
