#pragma once

#include <string_view>

#include <vorn/base/io/failures.h>
#include <vorn/errors/coded_exception.h>

namespace vorn {

/// A reader or writer of characters has failed. See also throw_io_exception().
class VORN_API IOException : public CodedException<IOException, IOError> {
 public:
  static constexpr GUID kClsid = "5cd9d528-f943-4a39-8640-ebe5811bc53c"_guid;

  explicit IOException(Error error = {}, std::u16string_view detail = {}, IExceptionObject* inner = nullptr);
};

}  // namespace vorn
