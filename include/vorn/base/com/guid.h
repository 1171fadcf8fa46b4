#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <tsu/export.h>

namespace vorn {

/// Identifies a class, an interface, a category, an event or a script type. GUIDs are ordered field by field.
/// <vorn/base/com/guid_forms.h> writes and reads them; <vorn/base/com/uuid.h> makes new ones.
struct VORN_API GUID {
  uint32_t Data1 = 0;
  uint16_t Data2 = 0;
  uint16_t Data3 = 0;
  std::array<uint8_t, 8> Data4{};

  friend constexpr bool operator==(const GUID& a, const GUID& b) noexcept {
    const auto x = std::bit_cast<Halves>(a);
    const auto y = std::bit_cast<Halves>(b);
    return x.first == y.first && x.second == y.second;
  }
  friend constexpr std::strong_ordering operator<=>(const GUID&, const GUID&) noexcept = default;

  /// For hash tables; never stored.
  constexpr size_t hash() const noexcept {
    const auto halves = std::bit_cast<Halves>(*this);
    return halves.first ^ std::rotl(halves.second, 29);
  }

 private:
  struct Halves {
    uint64_t first, second;
  };
};

using IID = GUID;
using CLSID = GUID;

inline constexpr GUID kNullGuid{};

/// Digits and hyphens in the text form, 8-4-4-4-12.
inline constexpr size_t kGuidTextLength = 36;

/// A GUID constant from its text form, in either case and without braces. Any other text does not compile.
consteval GUID operator""_guid(const char* text, size_t length) {
  if (length != kGuidTextLength || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') {
    throw "not a GUID";
  }
  const auto number = [text](size_t position, size_t digits) {
    uint32_t value = 0;
    for (const char c : std::string_view(text + position, digits)) {
      const size_t digit = std::string_view("0123456789abcdef").find(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
      if (digit == std::string_view::npos) throw "not a hexadecimal digit";
      value = value * 16 + digit;
    }
    return value;
  };
  GUID guid{number(0, 8), static_cast<uint16_t>(number(9, 4)), static_cast<uint16_t>(number(14, 4))};
  for (size_t i = 0; i < guid.Data4.size(); ++i) guid.Data4[i] = number((i < 2 ? 19 : 20) + 2 * i, 2);
  return guid;
}

}  // namespace vorn

template <>
struct std::hash<vorn::GUID> {
  size_t operator()(const vorn::GUID& guid) const noexcept { return guid.hash(); }
};
