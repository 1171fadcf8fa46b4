#include <vorn/locale/encoding_tester.h>

#include "locale/encodings/icu_converter.h"
#include "locale/icu_text.h"

namespace vorn {

EncodingTester::EncodingTester(std::u16string_view encoding) : converter_(std::make_unique<IcuConverter>(encoding)) {
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter_->get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
}

EncodingTester::~EncodingTester() = default;

bool EncodingTester::performTest(std::u16string_view text) {
  // Without a buffer ICU measures the output, for which it converts the whole text.
  UErrorCode status = U_ZERO_ERROR;
  ucnv_fromUChars(converter_->get(), nullptr, 0, text.data(), icu_length(text.size()), &status);
  return converted(status);
}

}  // namespace vorn
