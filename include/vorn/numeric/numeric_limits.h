#pragma once

#include <tsu/export.h>

namespace vorn {

/// While it lives, Numeric::pow on the calling thread overflows as soon as an intermediate power has more than
/// `digits` integer digits; 0 means no limit. Guards nest, and the innermost applies. On a thread without a Thread
/// object the guard does nothing.
class VORN_API NumericLimits {
 public:
  explicit NumericLimits(unsigned digits);
  ~NumericLimits();

  NumericLimits(const NumericLimits&) = delete;
  /// Copies only whether the destructor removes a limit.
  NumericLimits& operator=(const NumericLimits&) = default;

  /// The limit in force on the calling thread, 0 for none.
  static unsigned current();

 private:
  bool active_ = false;
};

}  // namespace vorn
