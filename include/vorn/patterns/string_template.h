#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/errors/coded_exception.h>

namespace vorn {

/// A text with numbered references, parsed once and filled any number of times.
///
/// "%1" refers to the first parameter; so does "%(1)", which a digit may follow. "%%" is a percent sign.
struct IStringTemplate : IUnknown {
  static constexpr GUID kIid = "79933bd0-2b49-4a50-b6c3-6091c20f2c87"_guid;

  /// Replaces the template by `text`, which must refer to each of the parameters and to no others. Throws
  /// StringTemplateException, and then changes nothing.
  virtual void parse(std::u16string_view text, size_t parameterCount) = 0;

  /// Throw StringTemplateException unless there is exactly one value for each parameter.
  virtual WString fill(const WString& value) = 0;
  virtual WString fill(const halvo::Vector<WString>& values) = 0;
};

inline constexpr GUID kStringTemplateClsid = "2822fa11-faba-4591-a5e3-6be6f68bb1aa"_guid;

enum class StringTemplateError : uint32_t {
  None = 0,
  WrongParameter = 1,       ///< A malformed reference, or one to parameter 0.
  NotEnoughParameters = 2,  ///< A reference beyond the count, or too few values.
  TooManyParameters = 3,    ///< A parameter without a reference, or too many values.
};

class VORN_API StringTemplateException : public CodedException<StringTemplateException, StringTemplateError> {
 public:
  static constexpr GUID kClsid = "d8ac57d2-dc01-4fd3-9d99-4335b0869399"_guid;

  /// Only the description of WrongParameter shows `position`.
  explicit StringTemplateException(Error error = {}, size_t position = 0);

  /// The reason is not stored.
  using Exception::deserialize;
  using Exception::serialize;
};

}  // namespace vorn
