#include <cstdint>
#include <thread>

#include <vorn/numeric/numeric.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/client_os.h>
#include <vorn/presentation/created_objects.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/script/context_info.h>
#include <vorn/values/primitives.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

using PresentationServicesTest = ProcessTest;

TEST_F(PresentationServicesTest, ServicesOfAProcessAndOfTheCurrentOne) {
  EXPECT_EQ(query_border_class_registry(&process()), get_border_class_registry());
  EXPECT_EQ(query_line_class_registry(&process()), get_line_class_registry());
  EXPECT_NE(static_cast<IUnknown*>(get_border_class_registry()), static_cast<IUnknown*>(get_line_class_registry()));
  EXPECT_EQ(query_border_class_registry(nullptr), nullptr);
  EXPECT_EQ(query_line_class_registry(nullptr), nullptr);
  EXPECT_TRUE(is_64bit_os());
}

TEST_F(PresentationServicesTest, ObjectsByClassThroughTheCurrentProcess) {
  EXPECT_NE(create_object_fd7b6cc0(kStringTypeId), nullptr);
  EXPECT_EQ(create_object_fd7b6cc0("00000000-0000-4000-8000-0000000000ff"_guid), nullptr);
  EXPECT_EQ(create_object_a89a27ea(kStringTypeId), nullptr);
  std::thread([] {
    EXPECT_EQ(create_object_fd7b6cc0(kStringTypeId), nullptr);
    EXPECT_EQ(create_object_53e74331(kStringTypeId), nullptr);
  }).join();
}

TEST(ParameterInfoTest, TakesBothNamesAndTheRequiredFlag) {
  const ContextParamInfo both({u"Color", u"Цвет"}, true, 0, TypeDomainPattern());
  EXPECT_EQ(both.englishName, u"Color");
  EXPECT_EQ(both.russianName, u"Цвет");
  EXPECT_TRUE(both.required);
  EXPECT_FALSE(both.reserved[0] || both.reserved[1]);
  const ContextParamInfo one({u"Font", nullptr}, false, 0, TypeDomainPattern());
  EXPECT_EQ(one.russianName, u"Font");
  EXPECT_FALSE(one.required);

  ContextVariantInfo variant{.params = {both, one}};
  // Texts too long to be kept inline, in blocks of their own.
  variant.englishText.reserve(64);
  variant.englishText = u"An English text of some length";
  variant.russianText.reserve(64);
  const size_t inlineCapacity = WString().capacity();
  const size_t capacity = variant.params.capacity();
  variant.clear();
  variant.clear();
  EXPECT_TRUE(variant.params.empty());
  EXPECT_EQ(variant.params.capacity(), capacity);
  EXPECT_EQ(variant.englishText, u"");
  EXPECT_EQ(variant.englishText.capacity(), inlineCapacity);
  EXPECT_EQ(variant.russianText.capacity(), inlineCapacity);
}

TEST(NumericTimesIntTest, ProductIsExactForEveryInt) {
  const Numeric a = Numeric::parse("123456789012.5");
  EXPECT_EQ(a * 0, Numeric());
  EXPECT_EQ(a * -1, Numeric::parse("-123456789012.5"));
  EXPECT_EQ(a * INT32_MIN, Numeric::parse("-265121435638929817600"));
  EXPECT_EQ(a * INT32_MAX, Numeric::parse("265121435515473028587.5"));
}

}  // namespace
}  // namespace vorn::test
