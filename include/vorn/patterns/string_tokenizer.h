#pragma once

#include <cstddef>
#include <cstdint>

#include <halvo/vector.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/errors/coded_exception.h>

namespace vorn {

/// Splits lines of delimited values into fields.
///
/// Inside quotes, delimiters and white space are text, and a doubled quote stands for one. White space around a field
/// is dropped. n delimiters give n + 1 fields, empty ones included.
struct IStringTokenizer : IUnknown {
  static constexpr GUID kIid = "c1c1acc0-0f66-4dc2-8748-240023876cc6"_guid;

  /// Appends the fields of `text` to tokens(). Each unit of `delimiters` and of `quotes` acts as one, unless it is
  /// white space; a unit of both is a quote. Throws StringTokenizerException, keeping the fields before the faulty one.
  virtual void tokenize(const WString& text, const WString& delimiters, const WString& quotes) = 0;

  virtual const halvo::Vector<WString>& tokens() = 0;
};

inline constexpr GUID kStringTokenizerClsid = "bd6aef06-e870-443e-9e31-3d98ac4956b5"_guid;

enum class StringTokenizerError : uint32_t {
  None = 0,
  MissedDelimiter = 1,  ///< Text follows a closing quote.
  MissedCloseQuotation = 2,
  UnexpectedQuotation = 3,  ///< A quote inside an unquoted field.
};

class VORN_API StringTokenizerException : public CodedException<StringTokenizerException, StringTokenizerError> {
 public:
  static constexpr GUID kClsid = "18577fce-5c36-439b-b47a-bf465db0342e"_guid;

  /// The description of UnexpectedQuotation does not show `position`.
  explicit StringTokenizerException(Error error = {}, size_t position = 0);

  /// The reason is not stored.
  using Exception::deserialize;
  using Exception::serialize;
};

}  // namespace vorn
