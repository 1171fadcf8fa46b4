/*
 * Defines the exceptions for bad locale names, bad encoding names and bad data, with messages
 * taken from the resources.
 */
#include <vorn/errors/exception_class.h>
#include <vorn/locale/converter_exception.h>
#include <vorn/locale/locale_exception.h>
#include <vorn/resources/texts.h>

#include "resources/own_texts.h"

namespace vorn {
namespace {

const ExceptionClass<LocaleException> kLocaleExceptionClass;
const ExceptionClass<ConverterException> kConverterExceptionClass;

// `encoding` goes into the text for BadName alone, so BadData can be thrown without one. Any other
// code gets an empty description.
WString description_of(ConverterError error, std::u16string_view encoding) {
  switch (error) {
    case ConverterError::BadName:
      return text_with_name("IDS_CNVERROR_BADNAME", encoding);
    case ConverterError::BadData:
      return load_own_wstring("IDS_CNVERROR_BADDATA");
    default:
      return {};
  }
}

}  // namespace

LocaleException::LocaleException(std::u16string_view name) : ExceptionOf(text_with_name("IDS_BADLOCALENAME", name)) {}

ConverterException::ConverterException(Error error, std::u16string_view encoding)
    : CodedException(error, description_of(error, encoding)) {}

}  // namespace vorn
