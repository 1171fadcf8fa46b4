#pragma once

#include <cstdint>
#include <source_location>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// The name under which this module registers its classes and its resource bundle.
inline constexpr char kOwnModuleName[] = "vornmod";

/// Where an error is raised. All texts are borrowed.
///
/// A parameter `const SourcePlace& place = std::source_location::current()` receives the caller's place.
class VORN_API SourcePlace {
 public:
  constexpr SourcePlace(std::source_location location, const char* module = kOwnModuleName) noexcept
      : module_(module), narrowPath_(location.file_name()), line_(location.line()) {}
  constexpr SourcePlace(const char* module, uint32_t line, const char16_t* path) noexcept
      : module_(module), widePath_(path), line_(line) {}
  constexpr SourcePlace(const char16_t* path, uint32_t line) noexcept : SourcePlace(kOwnModuleName, line, path) {}

  constexpr const char* module() const noexcept { return module_ ? module_ : ""; }
  constexpr uint32_t line() const noexcept { return line_; }
  WString path() const;

 private:
  const char* module_;
  const char* narrowPath_ = nullptr;
  const char16_t* widePath_ = nullptr;
  uint32_t line_;
};

}  // namespace vorn
