#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/errors/coded_exception.h>
#include <vorn/errors/exception.h>
#include <vorn/resources/texts.h>

// The general members of the exception family. IOException, FileException and BufferException have their own headers.

namespace vorn {

/// The constructors shared by the errors of misuse. The description is the text of `Self::kKey`, then the detail and
/// the place where given. <vorn/base/io/failures.h> throws them with the caller's place.
template <class Self>
class VORN_API UsageException : public ExceptionOf<Self> {
 public:
  explicit UsageException(IExceptionObject* inner = nullptr) : ExceptionOf<Self>(text(), inner) {}
  explicit UsageException(std::u16string_view detail, IExceptionObject* inner = nullptr)
      : ExceptionOf<Self>(format_exception_descr(text(), detail), inner) {}
  explicit UsageException(const SourcePlace& place, std::u16string_view detail = {}, IExceptionObject* inner = nullptr)
      : ExceptionOf<Self>(format_exception_descr(place, text(), detail), inner) {}
  UsageException(const char* module, uint32_t line, const char16_t* sourcePath, IExceptionObject* inner = nullptr)
      : UsageException(SourcePlace(module, line, sourcePath), {}, inner) {}
  UsageException(const char* module, uint32_t line, const char16_t* sourcePath, std::u16string_view detail,
                 IExceptionObject* inner = nullptr)
      : UsageException(SourcePlace(module, line, sourcePath), detail, inner) {}

 private:
  static WString text() { return load_vorn_wstring(Self::kKey); }
};

class VORN_API IllegalStateException : public UsageException<IllegalStateException> {
 public:
  static constexpr GUID kClsid = "c329df92-3ba7-4d5d-937b-951d91ac0ac0"_guid;
  static constexpr const char* kKey = "IDS_ERR_ILLEGAL_STATE";
  using UsageException::UsageException;
};

class VORN_API IllegalArgumentException : public UsageException<IllegalArgumentException> {
 public:
  static constexpr GUID kClsid = "4472f4ae-18e3-407c-a1f2-9650d2d50d57"_guid;
  static constexpr const char* kKey = "IDS_ERR_ILLEGAL_ARGUMENT";
  using UsageException::UsageException;
};

class VORN_API UnsupportedOperationException : public UsageException<UnsupportedOperationException> {
 public:
  static constexpr GUID kClsid = "7819d634-9eb4-4745-a6de-29af60a894a1"_guid;
  static constexpr const char* kKey = "IDS_ERR_UNSUPPORTED_OPERATION";
  using UsageException::UsageException;
};

/// The user-interface helper that presents the errors of files and of script calls.
inline constexpr GUID kStandardErrorUiHelper = "ab1674df-d2d4-4e38-b24d-fc5ac6cc7c9e"_guid;

/// An object can't be constructed.
class VORN_API CtorException : public ExceptionOf<CtorException> {
 public:
  static constexpr GUID kClsid = "2e20eda7-414a-4549-ae78-06c19979ce2d"_guid;

  using ExceptionOf::ExceptionOf;
  CtorException() = default;
  explicit CtorException(IExceptionObject* inner) : ExceptionOf(WString(), inner) {}
};

/// A property or method of a script object has failed.
class VORN_API ContextException : public ExceptionOf<ContextException> {
 public:
  static constexpr GUID kClsid = "f08d92f8-9eb2-4e19-9dd9-977d907cec2d"_guid;

  explicit ContextException(WString descr = {}, const Categories& categories = categoryOf(kScriptCallCategory));
  /// The forms with a cause have no categories and no user-interface helper.
  ContextException(WString descr, IExceptionObject* inner);
  explicit ContextException(IExceptionObject* inner);
};

/// A remote call has failed.
class VORN_API RemotingException : public ExceptionOf<RemotingException> {
 public:
  static constexpr GUID kClsid = "df84c0d7-ee36-4d9f-96ca-503359a67a6c"_guid;
  using ExceptionOf::ExceptionOf;
};

/// A thread has used up its stack budget.
class VORN_API StackOverflowException : public ExceptionOf<StackOverflowException> {
 public:
  static constexpr GUID kClsid = "d9cdb7db-81cf-4bb7-9aad-0cf6fd28bfae"_guid;
  using ExceptionOf::ExceptionOf;
};

/// Raised by the modules that provide type descriptions.
class VORN_API TypeDomainPatternProviderException : public ExceptionOf<TypeDomainPatternProviderException> {
 public:
  static constexpr GUID kClsid = "04fbed05-9f33-47ac-bf0a-fea914fea601"_guid;
  using ExceptionOf::ExceptionOf;
};

/// Raised by the data sources behind the user interface.
class VORN_API DataSourceException : public ExceptionOf<DataSourceException> {
 public:
  static constexpr GUID kClsid = "a1c2eb69-786f-47ac-9bda-d151db42d13d"_guid;
  using ExceptionOf::ExceptionOf;
};

/// A list stream doesn't hold what its reader expects.
class VORN_API ListStreamException : public ExceptionOf<ListStreamException> {
 public:
  static constexpr GUID kClsid = "e88a796d-7758-48a7-9ba7-781e269e9aa4"_guid;

  explicit ListStreamException(IExceptionObject* inner = nullptr);
};

/// An operation was cancelled. The reason is not stored: it arrives as 0 on the far side of a border.
class VORN_API CancelOperationException : public ExceptionOf<CancelOperationException> {
 public:
  static constexpr GUID kClsid = "374efc33-18bc-4ea8-9286-be8158faf95d"_guid;

  /// The values are those of the module that cancels.
  enum class Reason : uint32_t { Unspecified = 0 };

  explicit CancelOperationException(Reason reason = {}, WString descr = {}, IExceptionObject* inner = nullptr);
  explicit CancelOperationException(WString descr, IExceptionObject* inner = nullptr);
  CancelOperationException(Reason reason, const Exception& cause);

  Reason reason() const noexcept { return reason_; }

 private:
  Reason reason_;
};

enum class ComponentError : uint32_t {
  Unspecified = 0,
  LoadFailed = 1,  ///< A component library can't be opened, or its entry point failed.
};

/// A component library can't be loaded.
class VORN_API SCOM_Exception : public CodedException<SCOM_Exception, ComponentError> {
 public:
  static constexpr GUID kClsid = "d294e384-7ea6-49c6-be96-f3a6e3de1242"_guid;
  using Reason = ComponentError;

  explicit SCOM_Exception(Reason reason = {}, WString descr = {}, IExceptionObject* inner = nullptr);
};

/// A module's version differs from that of the process.
class VORN_API VersionException : public ExceptionOf<VersionException> {
 public:
  static constexpr GUID kClsid = "9f06d311-1431-4a54-bd6f-fa93c4d4c471"_guid;
  static constexpr GUID kUiHelper = "0ebf8425-4151-48e7-85bf-be16b69ffce8"_guid;

  /// Has no category and no user-interface helper.
  VersionException() = default;
  VersionException(WString descr, CString requestedVersion, const WString* downloadResource = nullptr,
                   IExceptionObject* inner = nullptr);

  const CString& requestedVersion() const noexcept { return requestedVersion_; }
  /// Where the requested version can be had; may be empty.
  const WString& downloadResource() const noexcept { return downloadResource_; }

  /// The record has no stack text, categories or user-interface helper.
  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 private:
  CString requestedVersion_;
  WString downloadResource_;
};

enum class PivotSourceError : int32_t { None = 0, DataSource = 1 };

/// The data source of a pivot table has failed.
class VORN_API PivotSourceException : public CodedException<PivotSourceException, PivotSourceError> {
 public:
  static constexpr GUID kClsid = "34212dd6-31c7-4306-bc16-c1b43c60d8fa"_guid;

  explicit PivotSourceException(Error error = {}, IExceptionObject* inner = nullptr);
};

/// A database error. Its code and text mean what the raising module says.
class VORN_API EDBException : public ExceptionOf<EDBException> {
 public:
  static constexpr GUID kClsid = "bf6da546-6ed5-425a-af77-2b7d03fba6bc"_guid;

  explicit EDBException(int32_t code = 0, WString text = {}, WString descr = {}, IExceptionObject* inner = nullptr);

  int32_t code() const noexcept { return code_; }
  const WString& text() const noexcept { return text_; }

  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 private:
  int32_t code_;
  WString text_;
};

}  // namespace vorn
