#pragma once

#include <string_view>

#include <unicode/ucnv.h>

namespace vorn {

/// Owns an ICU converter that writes "?" for the characters that its encoding lacks.
class IcuConverter {
 public:
  /// Throws ConverterException (BadName), also for the empty name.
  explicit IcuConverter(std::u16string_view encoding);

  /// A converter of the same encoding in the same state, without a search for the name.
  IcuConverter(const IcuConverter& other);
  IcuConverter(IcuConverter&&) noexcept = default;
  IcuConverter& operator=(IcuConverter&&) noexcept = default;

  UConverter* get() const noexcept { return converter_.getAlias(); }

 private:
  icu::LocalUConverterPointer converter_;
};

/// Whether a conversion went well, if perhaps without room for all its output.
inline bool converted(UErrorCode status) noexcept { return U_SUCCESS(status) || status == U_BUFFER_OVERFLOW_ERROR; }

/// Throws ConverterException (BadData) unless converted().
void check_converted(UErrorCode status);

}  // namespace vorn
