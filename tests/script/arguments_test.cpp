#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/locale/converter.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/value_bases.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/script.h"

namespace vorn::test {
namespace {

using ArgumentsTest = ProcessTest;

const WString kFirstHasWrongType = u"Parameter 1 has the wrong type";

TEST_F(ArgumentsTest, ErrorsNameTheParameterFromOne) {
  EXPECT_EQ(error_of<ContextException>([] { parameter_type_mismatch(0); }), kFirstHasWrongType);
  EXPECT_EQ(error_of<CtorException>([] { ctor_parameter_value_mismatch(2, u"Period"); }),
            u"Parameter 3 has an invalid value (Period)");
  EXPECT_EQ(error_of<ContextException>([] { parameter_type_mismatch(1'234'566, u"X"); }),
            u"Parameter 1234567 has the wrong ty (X)");
  useLocale(u"ru_RU");
  EXPECT_EQ(error_of<CtorException>([] { ctor_parameter_type_mismatch(1); }), u"Параметр 2 имеет неверный тип");
}

TEST_F(ArgumentsTest, OnlyAPropertysBadValueHasNoCategory) {
  const auto categories = [](void (*raise)()) { return caught<ContextException>(raise).categories(); };
  const auto scriptCall = Exception::categoryOf(Exception::kScriptCallCategory);
  EXPECT_EQ(categories([] { parameter_value_mismatch(0); }), scriptCall);
  EXPECT_EQ(categories(property_type_mismatch), scriptCall);
  EXPECT_EQ(categories(throw_bad_index), scriptCall);
  EXPECT_TRUE(categories([] { property_value_mismatch(); }).none());
}

TEST_F(ArgumentsTest, IndexIsTheIntegerPartOfANumberInRange) {
  const auto index = [](const char* number) { return get_index(ArgumentList{Numeric::parse(number)}, 0); };
  for (const size_t whole : {0, 7, 999'999'999, 1'000'000'000, 1'000'000'001}) {
    EXPECT_EQ(get_index(ArgumentList{whole}, 0), whole);
  }
  EXPECT_EQ(index("0.5"), 0U);
  EXPECT_EQ(index("2.9"), 2U);
  EXPECT_EQ(index("-0.5"), 0U);
  EXPECT_EQ(index("2147483647.5"), 2'147'483'647U);
  for (const char* number : {"-1", "-1.5", "2147483648", "2147483648.5", "4294967297", "18446744073709551617"}) {
    EXPECT_EQ(error_of<ContextException>([&] { index(number); }), collect_error_bad_index()) << number;
  }
  EXPECT_EQ(error_of<ContextException>([] { get_index(ArgumentList{u"1"}, 0); }), kFirstHasWrongType);
}

TEST_F(ArgumentsTest, StrictReadersTakeOnlyTheirOwnType) {
  ArgumentList args{12, u"text", true, {}, create_null_value()};
  WString text;
  get_string_value(args, 0, text, false);
  EXPECT_EQ(text, u"12");
  EXPECT_THROW(get_string_value(args, 0, text, true), ContextException);
  EXPECT_EQ(get_string(args, 1), u"text");
  EXPECT_THROW(get_string(args, 0), ContextException);
  EXPECT_THROW(get_string_ctor(args, 0), CtorException);
  EXPECT_EQ(get_string(WeakValue(args[0]._getIValue())), u"12");
  EXPECT_TRUE(get_boolean(args, 2));
  EXPECT_THROW(get_boolean_ctor(args, 0), CtorException);

  Numeric number;
  EXPECT_THROW(get_numeric_value(args, 1, number, false), ContextException);
  bool flag = false;
  EXPECT_FALSE(get_from_val(args[0], flag) || get_from_val(args[2], text));
  EXPECT_TRUE(!flag && text == u"12");
  EXPECT_TRUE(get_from_val(args[2], flag) && flag);

  EXPECT_FALSE(defined(args, 3));
  EXPECT_TRUE(defined(args, 4));
  EXPECT_FALSE(defined(args, 5));
}

TEST_F(ArgumentsTest, ConstructorReadersMayLetUndefinedPass) {
  ArgumentList args{Value()};
  for (const bool strict : {false, true}) {
    Numeric number = 5;
    ctor_get_numeric_value(args, 0, number, strict, true);
    EXPECT_EQ(number, 5);
    EXPECT_THROW(ctor_get_numeric_value(args, 0, number, strict, false), CtorException);
  }
}

/// A String that has no payload, only its view.
struct ComputedText final : Implements<ComputedText, ValueImplBase> {
  const GUID& getTypeCLSID() override { return kStringTypeId; }
  bool getString(WString& out) override {
    out = u"UTF-8";
    return true;
  }
};

TEST_F(ArgumentsTest, ReadersGoByTheTypeAndTheView) {
  ArgumentList args{make<ComputedText>()};
  EXPECT_EQ(get_string(args, 0), u"UTF-8");
  EXPECT_EQ(get_encoding(args, 0), u"UTF-8");
  WString text;
  EXPECT_TRUE(get_from_val(args[0], text));
  EXPECT_EQ(text, u"UTF-8");
}

/// Passes for a TextEncoding item, whatever its number.
class Encoding final : public Implements<Encoding, ValueImplBase> {
 public:
  explicit Encoding(EnumNumber number) : number_(number.value) {}
  const GUID& getTypeCLSID() override { return kTextEncodingTypeId; }
  const void* getDataPtr() override { return &number_; }

 private:
  int32_t number_;
};

TEST_F(ArgumentsTest, EncodingIsATextOrAnItem) {
  const auto item = [](EnumNumber number) { return Value(make<Encoding>(number)); };
  EXPECT_EQ(get_encoding(ArgumentList{u"windows-1251"}, 0), u"windows-1251");
  EXPECT_EQ(get_encoding(item(TextEncoding::UTF8)), u"UTF-8");
  EXPECT_EQ(get_encoding_ctor(ArgumentList{item(TextEncoding::UTF16)}, 0), u"UTF-16LE");
  EXPECT_EQ(get_encoding(item(0)), Converter::system().name());

  EXPECT_EQ(error_of<ContextException>([&] { get_encoding(ArgumentList{2}, 0); }), kFirstHasWrongType);
  EXPECT_EQ(error_of<CtorException>([&] { get_encoding_ctor(ArgumentList{item(3)}, 0); }),
            u"Parameter 1 has an invalid value");
  EXPECT_EQ(error_of<ContextException>([&] { get_encoding(item(3)); }), u"The property does not take this value");
  EXPECT_EQ(error_of<ContextException>([&] { get_enum(item(1), kNumberTypeId); }),
            u"The property does not take a value of this type");
}

}  // namespace
}  // namespace vorn::test
