#pragma once

#include <string_view>

#include <vorn/errors/exception.h>

namespace vorn {

/// A name that no locale has.
class VORN_API LocaleException : public ExceptionOf<LocaleException> {
 public:
  static constexpr GUID kClsid = "a5ac9977-cc6b-4878-95b5-4969293f7ed5"_guid;

  explicit LocaleException(std::u16string_view name = {});
};

}  // namespace vorn
