#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include <vorn/errors/exception.h>
#include <vorn/errors/exception_record.h>

namespace vorn {

/// The base of an exception class `Self` that adds one 32-bit code. The underlying type of the enumeration `Code`,
/// signed or unsigned, is the type under which the code is stored.
///
///     enum class ThreadError : int32_t { None, Interrupted, Cancelled };
///
///     constexpr const char* kKeys[] = {"IDS_ERR_THREAD_INTERRUPTED", "IDS_ERR_THREAD_CANCELLED"};
///
///     class VORN_API ThreadException : public CodedException<ThreadException, ThreadError> {
///      public:
///       static constexpr GUID kClsid = "02448a5a-7cfb-471a-b57e-788f9497303c"_guid;
///       explicit ThreadException(Error error = {}) : CodedException(error, describe(error, kKeys)) {}
///     };
template <class Self, class Code>
class VORN_API CodedException : public ExceptionOf<Self> {
  static_assert(sizeof(Code) == sizeof(uint32_t));

 public:
  using Error = Code;

  Code reason() const noexcept { return code_; }

  void serialize(IOutPersistenceStorage* storage) const { put_exception_record(storage, *this, code_); }
  void deserialize(IInPersistenceStorage* storage) { get_exception_record(storage, *this, code_); }

 protected:
  explicit CodedException(Code code = {}, WString descr = {}, IExceptionObject* inner = nullptr,
                          const GUID& uiHelper = kNullGuid, const Exception::Categories& categories = {})
      : ExceptionOf<Self>(std::move(descr), inner, uiHelper, categories), code_(code) {}

  /// error_code_text() for `code`: `keys` lists the resource keys from code 1 on.
  static WString describe(Code code, std::span<const char* const> keys, std::u16string_view detail = {}) {
    return error_code_text(static_cast<uint32_t>(code), keys, detail);
  }

  Code code_;
};

}  // namespace vorn
