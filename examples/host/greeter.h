#pragma once

#include <string_view>

#include <vorn/base/strings.h>
#include <vorn/base/unknown.h>

using vorn::operator""_guid;

/// All that the host and its component share.
struct IGreeter : vorn::IUnknown {
  static constexpr vorn::GUID kIid = "5b0d7c1e-3f52-4a86-9d41-7e2c6a90b3f4"_guid;

  /// Throws IllegalArgumentException for an empty name.
  virtual vorn::WString greet(std::u16string_view name) = 0;
};
