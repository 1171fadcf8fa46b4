#pragma once

#include <exception>
#include <source_location>
#include <string>
#include <string_view>

#include <tsu/export.h>

namespace tsu {

/// "[path:line]: text", the form of every message that the base library raises. `path` names the component that
/// complains, such as "tsu/string".
VORN_API std::string located_message(std::string_view path, std::string_view text,
                                     std::source_location where = std::source_location::current());

/// The root of the base library's errors, which stand apart from the `vorn::Exception` family.
///
///     throw IllegalState(located_message("tsu/system", "Already running"));
///
/// An error object belongs to one thread at a time, even for `what()`.
class VORN_API ErrorBase : public std::exception {
 public:
  ErrorBase() = default;
  explicit ErrorBase(std::string message) : message_(std::move(message)) {}

  /// The message or, if there is none, the default description.
  const char* what() const noexcept override;
  virtual std::string defaultDescription() const;

 private:
  mutable std::string message_;
};

class VORN_API IllegalState : public ErrorBase {
 public:
  using ErrorBase::ErrorBase;
  std::string defaultDescription() const override;
};

class VORN_API NotSupported : public ErrorBase {
 public:
  using ErrorBase::ErrorBase;
  std::string defaultDescription() const override;
};

}  // namespace tsu
