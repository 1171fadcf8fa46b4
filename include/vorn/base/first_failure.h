#pragma once

#include <exception>
#include <utility>

namespace vorn {

/// Keeps the first exception of several steps that must all be tried, or that run where nothing can be raised.
class FirstFailure {
 public:
  template <class Step>
  void attempt(Step step) noexcept {
    try {
      step();
    } catch (...) {
      if (!first_) first_ = std::current_exception();
    }
  }

  /// Throws the kept exception, if there is one, and forgets it.
  void raise() {
    if (first_) std::rethrow_exception(std::exchange(first_, nullptr));
  }

 private:
  std::exception_ptr first_;
};

}  // namespace vorn
