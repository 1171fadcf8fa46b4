/*
 * Checks splitting of text into fields by delimiters, with quoting. A tokenizer gathers the fields
 * of successive calls in one list, so cases that must not mix create their own. A faulty field
 * raises an error but leaves the fields read before it in the list.
 */
#include <vorn/patterns/string_tokenizer.h>
#include <vorn/scom/instances.h>
#include <vorn/text/split.h>

#include "support/process_test.h"
#include "support/raised.h"

namespace vorn {
namespace {

using enum StringTokenizerError;
using StringTokenizerTest = test::ProcessTest;

InterfacePtr<IStringTokenizer> new_tokenizer() { return create_instance<IStringTokenizer>(kStringTokenizerClsid); }

TEST_F(StringTokenizerTest, SplitsFields) {
  // The sets passed below overlap on purpose. The blank does not split b c although it is listed
  // as a delimiter, and the apostrophe still quotes. Blanks around a field go, those inside quotes
  // stay. A quotation mark after the closing one continues the field and is kept, even after a
  // blank: 'a' 'b' gives a'b.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"a, b c\t;d", u"a|b c|d"}, {u"a,,b,", u"a||b|"}, {u"'x,''y'", u"x,'y"}, {u" ' a ' , ''", u" a |"},
      {u"'a`b',`'`", u"a`b|'"},    {u"'a' 'b'", u"a'b"}, {u"'a'`b'", u"a`b"},
  };
  for (const auto& [text, fields] : cases) {
    const auto tokenizer = new_tokenizer();
    tokenizer->tokenize(text, u",; '", u"'`\t");
    EXPECT_EQ(string_join(tokenizer->tokens(), u"|"), fields);
  }
}

TEST_F(StringTokenizerTest, CollectsSeveralTextsEvenItsOwnTokens) {
  const auto tokenizer = new_tokenizer();
  tokenizer->tokenize(u"a;b;c", u",", u"");
  // The text comes from the very list that the call appends to, so it has to stay readable while
  // that list grows.
  tokenizer->tokenize(tokenizer->tokens()[0], u";", u"");
  // Empty text still adds one empty field, hence the final bar below.
  tokenizer->tokenize(u"", u",", u"");
  EXPECT_EQ(string_join(tokenizer->tokens(), u"|"), u"a;b;c|a|b|c|");
}

TEST_F(StringTokenizerTest, ReportsAFaultyFieldAndKeepsThoseBefore) {
  // Positions are zero-based: 6 is the c that follows a closed quotation, and 3 is the opening
  // mark, not the end of the text.
  const std::tuple<const char16_t*, StringTokenizerError, const char16_t*> cases[] = {
      {u"a,'b' c", MissedDelimiter, u"A delimiter is expected at position 6"},
      {u"a, 'b'',c", MissedCloseQuotation, u"The quotation mark at position 3 is not closed"},
      {u"a,b'c'", UnexpectedQuotation, u"Unexpected quotation mark inside a field"},
  };
  for (const auto& [text, reason, description] : cases) {
    const auto tokenizer = new_tokenizer();
    const auto error = test::caught<StringTokenizerException>([&] { tokenizer->tokenize(text, u",", u"'"); });
    EXPECT_EQ(error.reason(), reason);
    EXPECT_EQ(error.descr(), description);
    EXPECT_THROW(error.object()->rethrow(), StringTokenizerException);
    EXPECT_EQ(string_join(tokenizer->tokens(), u"|"), u"a");
  }
}

}  // namespace
}  // namespace vorn
