#pragma once

#include <utility>

namespace vorn {

/// Calls a function, which must not throw, on every way out of a scope: `const ScopeExit leave([&] { detach(); });`
template <class Function>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Function function) : function_(std::move(function)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;
  ~ScopeExit() { function_(); }

 private:
  Function function_;
};

}  // namespace vorn
