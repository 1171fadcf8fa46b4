#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/errors/coded_exception.h>

namespace vorn {

enum class ThreadError : int32_t {
  None = 0,
  Interrupted = 1,
  Cancelled = 2,
  Execution = 3,
  RejectedExecution = 4,
  Timeout = 5,
};

/// Work on another thread did not give its result. The description is the text of the error, then the detail.
class VORN_API ThreadException : public CodedException<ThreadException, ThreadError> {
 public:
  static constexpr GUID kClsid = "02448a5a-7cfb-471a-b57e-788f9497303c"_guid;

  explicit ThreadException(Error error = {}, IExceptionObject* inner = nullptr) : ThreadException(error, {}, inner) {}
  ThreadException(Error error, std::u16string_view detail, IExceptionObject* inner = nullptr);
};

}  // namespace vorn
