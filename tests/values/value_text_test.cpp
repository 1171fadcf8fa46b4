#include <vorn/errors/exceptions.h>
#include <vorn/values/value.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

using ValueText = ProcessTest;

TEST_F(ValueText, IsTheRecordAndReadsBack) {
  const std::pair<Value, const char16_t*> cases[] = {
      {Value(), uR"({"U"})"},
      {Value(5), uR"({"N",5})"},
      {Value(u""), uR"({"S",""})"},
      {Value(u"\"ё\"\n"), u"{\"S\",\"\"\"ё\"\"\n\"}"},
      {Value(u"a\r\nb\r"), u"{\"S\",\"a\r\nb\r\"}"},
  };
  for (const auto& [value, expected] : cases) {
    WString text(u"earlier");
    value.toString(text);
    EXPECT_EQ(text, expected);
    Value back(true);
    GenericValue::fromString(text, back);
    EXPECT_TRUE(back.equals(value)) << testing::PrintToString(text);
  }
}

TEST_F(ValueText, MayBeginWithAByteOrderMark) {
  Value value;
  GenericValue::fromString(u"\uFEFF{\"N\",5}", value);
  EXPECT_TRUE(value.equals(5));
}

TEST_F(ValueText, MalformedTextLeavesTheTarget) {
  Value target(1);
  for (const char16_t* text : {u"", uR"({"N",5)"}) {
    EXPECT_THROW(GenericValue::fromString(text, target), ListStreamException);
  }
  EXPECT_TRUE(target.equals(1));
}

}  // namespace
}  // namespace vorn::test
