/*
 * Checks the object that wraps an int32_t, from creation through comparison and copying to the
 * traits of its type, and the platform constant chosen for the processor. The object tests run in
 * the process that their fixture provides.
 */
#include <vorn/presentation/enumerations/platform_type.h>
#include <vorn/presentation/integer_value.h>
#include <vorn/scom/instances.h>

#include "support/value_checks.h"

namespace vorn::test {
namespace {

Value integer(int32_t number) {
  const InterfacePtr<IIntegerValue> value = create_instance<IIntegerValue>(kIntegerValueClsid);
  value->setValue(number);
  return Value(query<IValue>(value));
}

using IntegerValueTest = ProcessTest;

TEST_F(IntegerValueTest, ComparesByItsNumberOnly) {
  const Value five = integer(5);
  EXPECT_TRUE(five.equals(integer(5)));
  EXPECT_FALSE(five.equals(integer(6)));
  // A plain number isn't equal to an object that holds the same number.
  EXPECT_FALSE(five.equals(Value(5)));
  const Value copy = copy_of(five);
  // The copy must be an object of its own, since setValue can change a value after it was made.
  EXPECT_NE(copy._getIValue(), five._getIValue());
  EXPECT_EQ(query<IIntegerValue>(copy.getIValue())->value(), 5);
  // Made through its type, without a call of setValue, the object holds 0.
  EXPECT_EQ(query<IIntegerValue>(Value(Type(kIntegerValueTypeId).createIValue()).getIValue())->value(), 0);
}

TEST_F(IntegerValueTest, ItsTypeHasNoNameOrConstructor) {
  const Type type(kIntegerValueTypeId);
  EXPECT_EQ(type.getTypeCode(), TypeCode::Object);
  EXPECT_FALSE(type.hasCtor(0));
  EXPECT_FALSE(type.hasCtor(1));
  EXPECT_TRUE(type.getIType()->isValueMutable());
  EXPECT_EQ(to_string(integer(1)), u"UnknownObject");
}

TEST(PlatformTypeOfTheBuild, IsThatOfItsProcessor) {
#if defined(__x86_64__)
  EXPECT_EQ(ox_platform_type(), PlatformType::Linux_x86_64);
#elif defined(__aarch64__)
  EXPECT_EQ(ox_platform_type(), PlatformType::Linux_ARM64);
#endif
}

}  // namespace
}  // namespace vorn::test
