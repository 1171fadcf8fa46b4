#pragma once

#include <compare>
#include <cstdint>

#include <tsu/export.h>
#include <vorn/values/composite_id.h>

namespace vorn {

/// A colour named absolutely, by red, green and blue, or indirectly: a Windows system colour, a web colour, an item of
/// a style, or automatic. Nothing checks the number against the kind.
struct VORN_API Color {
  enum ColorKind : int32_t {
    /// The number is red + green * 256 + blue * 65536.
    Absolute = 0,
    /// The number is the index of a system colour: 0 to 28, or -1 and -2 for the middle colours of the caption
    /// gradients.
    WindowsColor = 1,
    /// The number is the id of a web colour, 1 to 146.
    WebColor = 2,
    /// The id names an item of a style and may carry a GUID.
    StyleItem = 3,
    AutoColor = 4,
  };

  /// Absolute black.
  constexpr Color() noexcept = default;
  constexpr Color(ColorKind kind, const CompositeID& id) noexcept : kind(kind), id(id) {}
  /// A style item.
  constexpr explicit Color(const CompositeID& id) noexcept : Color(StyleItem, id) {}

  constexpr bool operator==(const Color&) const noexcept = default;
  /// By kind, then by id.
  constexpr std::strong_ordering operator<=>(const Color& other) const noexcept {
    if (kind != other.kind) return kind <=> other.kind;
    return id <=> other.id;
  }

  /// The list {3, kind, {number[, GUID]}}.
  void serialize(ListOutStream& out) const;
  /// Reads any version; what a later one appends is skipped. Fields read before a failure keep their new values.
  void deserialize(ListInStream& in);

  ColorKind kind = Absolute;
  CompositeID id;
};

inline void to_stream(ListOutStream& out, const Color& color) { color.serialize(out); }
inline void from_stream(ListInStream& in, Color& color) { color.deserialize(in); }

}  // namespace vorn
