// The input is read both as a template and as a line of fields.

#include <vorn/patterns/string_template.h>
#include <vorn/patterns/string_tokenizer.h>
#include <vorn/scom/instances.h>
#include <vorn/text/search.h>

#include "fuzzer.h"
#include "support/test_process.h"

namespace vorn {
namespace {

/// Whichever parse succeeded last is the one that is filled. At most one count suits a text.
void check_template(const WString& text) {
  constexpr size_t kMostParameters = 3;
  const auto parsed = create_instance<IStringTemplate>(kStringTemplateClsid);
  halvo::Vector<WString> values;
  int successes = 0;
  for (size_t count = 0; count <= kMostParameters; ++count) {
    try {
      parsed->parse(text, count);
      values.assign(count, u"v");
      fuzz::require(++successes == 1);
    } catch (const StringTemplateException& error) {
      fuzz::require(!error.descr().empty());
    }
    fuzz::require(parsed->fill(values).size() <= text.size());
  }
}

/// The fields, quoted and joined, split into the same fields.
void check_tokenizer(const WString& text) {
  const auto first = create_instance<IStringTokenizer>(kStringTokenizerClsid);
  try {
    first->tokenize(text, u",;", u"'\"");
  } catch (const StringTokenizerException&) {
    return;
  }
  WString line;
  for (WString field : first->tokens()) {
    replace_all(field, u"'", u"''");
    line += (line.empty() ? u"'" : u",'") + field + u'\'';
  }
  const auto second = create_instance<IStringTokenizer>(kStringTokenizerClsid);
  second->tokenize(line, u",", u"'");
  fuzz::require(first->tokens() == second->tokens());
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const vorn::test::TestProcess process;
  const vorn::WString text(vorn::fuzz::as_text(data, size));
  vorn::check_template(text);
  vorn::check_tokenizer(text);
  return 0;
}
