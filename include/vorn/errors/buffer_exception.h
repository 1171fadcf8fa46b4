#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/errors/coded_exception.h>

namespace vorn {

enum class BufferError : uint32_t {
  None = 0,
  OutOfBounds = 1,  ///< An index, position, limit or count is outside its range.
  IllegalMark = 2,  ///< A reset without a mark.
  ReadOnly = 3,
  Overflow = 4,   ///< A relative write beyond the limit.
  Underflow = 5,  ///< A relative read beyond the limit.
};

/// A byte buffer was used against its rules.
class VORN_API BufferException : public CodedException<BufferException, BufferError> {
 public:
  static constexpr GUID kClsid = "d7e909f6-6938-4456-9a71-103262b0d353"_guid;

  explicit BufferException(Error error = {}, std::u16string_view detail = {}, IExceptionObject* inner = nullptr);
};

}  // namespace vorn
