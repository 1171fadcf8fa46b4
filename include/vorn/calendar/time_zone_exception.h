#pragma once

#include <string_view>

#include <vorn/errors/exception.h>

namespace vorn {

/// An id that names no time zone.
class VORN_API TimeZoneException : public ExceptionOf<TimeZoneException> {
 public:
  static constexpr GUID kClsid = "866f7817-5562-4878-4d24-3292a44a6998"_guid;

  /// The description quotes `id` unless it is empty.
  explicit TimeZoneException(std::u16string_view id = {});
};

}  // namespace vorn
