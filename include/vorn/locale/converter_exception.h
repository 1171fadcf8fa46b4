#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/errors/coded_exception.h>

namespace vorn {

enum class ConverterError : uint32_t {
  None = 0,
  BadName = 1,  ///< No encoding has that name.
  BadData = 2,  ///< Bytes or text that the encoding cannot convert.
};

class VORN_API ConverterException : public CodedException<ConverterException, ConverterError> {
 public:
  static constexpr GUID kClsid = "12d4914c-d6ae-4255-87a1-02485be1b924"_guid;

  /// Only the description of BadName quotes `encoding`.
  explicit ConverterException(Error error = {}, std::u16string_view encoding = {});
};

}  // namespace vorn
