#pragma once

#include <tsu/export.h>

namespace vorn {

/// Marks a scope of the calling Thread, such as the making of an exception object, for code further down to detect.
/// Scopes nest. All system threads outside any Thread count as one.
class VORN_API LSEHelper {
 public:
  LSEHelper();
  ~LSEHelper();
  LSEHelper(const LSEHelper&) = delete;
  LSEHelper& operator=(const LSEHelper&) = delete;

  /// Whether the calling thread is inside such a scope.
  static bool expected();
};

}  // namespace vorn
