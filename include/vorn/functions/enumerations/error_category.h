#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>

namespace vorn {

/// The script enumeration of kinds of error. The items below OtherError are the bits of Exception::Categories.
enum class ErrorCategory : int32_t {
  AccessViolation,
  LocalFileAccessError,
  NetworkError,
  PrinterError,
  ScriptCompileError,
  ScriptRuntimeError,
  ScriptUseError,
  ExceptionRaisedFromScript,
  MessagingServiceError,
  ReportSettingsError,
  SessionError,
  StoredDataError,
  FullTextSearchError,
  ExternalDataSourceError,
  GotoURLError,
  DatabaseCopyError,
  NoPermissionToUseFunctionality,
  MultimediaToolsError,
  DocumentConversionError,
  InvalidPassword,
  SignatureVerificationError,
  ConfigurationError,
  DatabaseTablespaceError,
  SpeechProcessingError,
  OtherError = 25,
  AllErrors,
};

inline constexpr GUID kErrorCategoryTypeId = "71ac7ce4-8c0b-4c9c-9742-64812be77016"_guid;
inline constexpr GUID kErrorCategoryFactoryTypeId = "d872ffdc-b3cb-4807-8e93-b35c1535af8b"_guid;
inline constexpr GUID kErrorCategoryFactoryClsid = "cee74665-db45-45c8-8f0a-6eee561dd59a"_guid;

}  // namespace vorn
