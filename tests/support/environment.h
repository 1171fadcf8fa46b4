/*
 * Sets a variable on construction and restores or removes it on destruction.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace vorn::test {

/// Sets an environment variable for a scope.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const char* value) : name_(name) {
    // Copied because setenv may invalidate the text that getenv points to.
    if (const char* previous = std::getenv(name)) previous_ = previous;
    setenv(name, value, 1);
  }
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;
  ~EnvironmentOverride() { previous_ ? setenv(name_, previous_->c_str(), 1) : unsetenv(name_); }

 private:
  // Not copied, so the name must outlive the object.
  const char* name_;
  std::optional<std::string> previous_;
};

}  // namespace vorn::test
