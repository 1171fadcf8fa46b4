#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/values/composite_id.h>

namespace vorn {

/// The class of the built-in borders, whose types are those of ControlBorderType.
inline constexpr GUID kControlBorderClassId = "48312c09-257f-4b29-b280-284dd89efc1e"_guid;

/// The kinds of borders and lines.
enum BorderKind : int32_t { kBorderAbsolute = 0, kBorderStyleItem = 1 };

/// The attributes that a style item fixes itself, and the two more bits of the differences.
enum BorderMask : uint32_t {
  kBorderType = 0x1,
  /// The width of a border, the thickness of a line.
  kBorderWidth = 0x2,
  kLineGap = 0x4,
  kBorderKindDiffers = 0x80,
  kBorderIdDiffers = 0x100,
};

struct BorderDescr {
  /// Within the class.
  int32_t type = 0;
  int32_t width = 0;
  GUID classID;

  bool operator==(const BorderDescr&) const = default;
};

struct LineDescr {
  /// Within the class.
  int32_t type = 0;
  int32_t thickness = 0;
  GUID classID;
  int32_t gap = 0;

  bool operator==(const LineDescr&) const = default;
};

/// The frame drawn round an element: absolute, or an item of a style that fixes the attributes of its mask.
struct VORN_API OxBorder {
  constexpr OxBorder() noexcept = default;
  constexpr explicit OxBorder(const BorderDescr& descr) noexcept : descr(descr) {}
  /// A style item.
  constexpr explicit OxBorder(const CompositeID& id) noexcept : kind(kBorderStyleItem), id(id) {}
  constexpr OxBorder(int32_t kind, const CompositeID& id, const BorderDescr& descr, uint32_t mask) noexcept
      : kind(kind), id(id), descr(descr), mask(mask) {}

  /// Absolute borders compare their descriptions, a null class standing for ControlBorder; style items their ids,
  /// masks and the attributes of the mask.
  bool operator==(const OxBorder& other) const noexcept;
  int32_t hash() const noexcept;

  /// The list {3, kind, {id}, type, width, mask[, class]}; the class only when absolute.
  void serialize(ListOutStream& out) const;
  /// Reads any version. Older versions name no class: ControlBorder is taken.
  void deserialize(ListInStream& in);

  int32_t kind = kBorderAbsolute;
  CompositeID id;
  BorderDescr descr;
  uint32_t mask = 0;
};

/// A drawn line, built as OxBorder is, with a gap besides.
struct VORN_API OxLine {
  constexpr OxLine() noexcept = default;
  constexpr OxLine(int32_t kind, const CompositeID& id, const LineDescr& descr, uint32_t mask) noexcept
      : kind(kind), id(id), descr(descr), mask(mask) {}

  /// As for borders, except that classes compare exactly.
  bool operator==(const OxLine& other) const noexcept;
  int32_t hash() const noexcept;

  /// The list {4, kind, {id}, type, thickness, mask[, class], gap}.
  void serialize(ListOutStream& out) const;
  /// Reads any version; one older than the gap leaves the gap as it was.
  void deserialize(ListInStream& in);

  int32_t kind = kBorderAbsolute;
  CompositeID id;
  LineDescr descr;
  uint32_t mask = 0;
};

inline void to_stream(ListOutStream& out, const OxBorder& border) { border.serialize(out); }
inline void from_stream(ListInStream& in, OxBorder& border) { border.deserialize(in); }
inline void to_stream(ListOutStream& out, const OxLine& line) { line.serialize(out); }
inline void from_stream(ListInStream& in, OxLine& line) { line.deserialize(in); }

/// The BorderMask bits in which two borders differ.
VORN_API uint32_t borders_diff(const OxBorder& a, const OxBorder& b);
VORN_API uint32_t lines_diff(const OxLine& a, const OxLine& b);

}  // namespace vorn
