#pragma once

#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/strings.h>
#include <vorn/presentation/records.h>
#include <vorn/values/compatibility_mode.h>
#include <vorn/values/composite_id.h>

namespace vorn {

/// A font description, convertible to and from LOGFONTW by plain copy.
struct VORN_API OxLogFont : LOGFONTW {
  /// All zero.
  constexpr OxLogFont() noexcept : LOGFONTW{} {}
  OxLogFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight, uint8_t italic,
            uint8_t underline, uint8_t strikeOut, uint8_t charSet, uint8_t outPrecision, uint8_t clipPrecision,
            uint8_t quality, uint8_t pitchAndFamily, const char16_t* faceName) noexcept;
  constexpr OxLogFont(const LOGFONTW& font) noexcept : LOGFONTW(font) {}

  /// Copies units up to and including the terminating zero, at most 32, and then zeroes unit 31: a longer name is cut
  /// to 31 units. Units after the copied zero keep their old values.
  void setFaceName(const char16_t* name) noexcept;
  void setFaceName(const WString& name) noexcept { setFaceName(name.c_str()); }
  const char16_t* getFaceName() const noexcept { return lfFaceName; }
  /// The face up to its terminator, or the whole buffer when it has none.
  std::u16string_view faceName() const noexcept;

  /// Every field but the character set, the face names ignoring case.
  bool operator==(const OxLogFont& other) const noexcept;
  /// Wrapping; the face counts with its case.
  uint64_t hash() const noexcept;
};

/// The attributes that a font other than an absolute one fixes itself.
enum FontMask : uint32_t {
  kFontFaceName = 0x1,
  kFontHeight = 0x2,
  kFontWeight = 0x4,
  kFontItalic = 0x8,
  kFontUnderline = 0x10,
  kFontStrikeOut = 0x20,
  kFontCharSet = 0x40,
  /// The escapement and orientation; the kind in copyAttributes() and fonts_diff().
  kFontAngle = 0x80,
  kFontId = 0x100,
  kFontScale = 0x200,
};

/// A font: an absolute one carries its whole description; a Windows font, a style item or the automatic font names
/// one and fixes the attributes of its mask. A height is in tenths of a point when positive, in pixels when negative,
/// and 0 stands for 13 points. Sums and products of stored numbers wrap at 32 bits.
struct VORN_API Font {
  enum FontKind : int32_t { Absolute = 0, WindowsFont = 1, StyleItem = 2, AutoFont = 3 };
  /// The Windows fonts.
  enum : int32_t { DefaultGUIFont, OEMFixedFont, ANSIFixedFont, ANSIVariableFont, SystemFont };

  /// The default GUI font.
  Font() noexcept : Font(WindowsFont, DefaultGUIFont) {}
  Font(int32_t kind, int32_t id) noexcept;
  /// A style item.
  explicit Font(const CompositeID& id) noexcept;
  constexpr Font(const OxLogFont& logFont, bool flag, int32_t scale) noexcept
      : Font(Absolute, logFont, flag, scale, CompositeID(), 0) {}
  constexpr Font(int32_t kind, const OxLogFont& logFont, bool flag, int32_t scale, const CompositeID& id,
                 uint32_t mask) noexcept
      : kind(kind), logFont(logFont), flag(flag), id(id), mask(mask), scale(scale) {}

  /// Absolute fonts compare size, weight, style, face, flag and scale; the others their id (but the automatic font),
  /// flag, scale, mask and the attributes of the mask. The character set never counts.
  bool operator==(const Font& other) const noexcept;
  /// Equal fonts may differ here: the face counts for a font that is not absolute whatever its mask.
  int32_t hash() const noexcept;

  /// Takes the attributes of `what` that `src` carries (all of them when it is absolute). kFontAngle takes the kind
  /// as well, kFontId the id; kFontScale combines the scales. The character set is never taken.
  void copyAttributes(const Font& src, uint32_t what) noexcept;
  /// scale := scale * percent / 100, and marks the scale as fixed.
  void applyScale(int32_t percent) noexcept;

  /// The list {7, kind, mask, ..., flag, scale}; see docs/formats/presentation.md.
  void serialize(ListOutStream& out) const;
  /// Reads any version. Fields that an old version lacks keep their values; weights become 400 or 700.
  void deserialize(ListInStream& in);

  int32_t kind;
  OxLogFont logFont;
  bool flag;
  /// The index of a Windows font, or a style item; otherwise 0.
  CompositeID id;
  uint32_t mask;
  /// In percent.
  int32_t scale;
};

inline void to_stream(ListOutStream& out, const Font& font) { font.serialize(out); }
inline void from_stream(ListInStream& in, Font& font) { font.deserialize(in); }

/// The FontMask bits in which two fonts differ; kFontAngle | kFontId when their kinds do.
VORN_API uint32_t fonts_diff(const Font& a, const Font& b);

/// The device description of an absolute font at `dpi` dots per inch.
VORN_API void abs_font_to_logfont(OxLogFont& out, const Font& font, int32_t dpi);
/// Turns the description of a Windows font's stock object into the device description of `font`.
VORN_API void adjust_stock_font(OxLogFont& logFont, const Font& font, int32_t dpi, CompatibilityMode mode);
/// Gives a face that begins with "wingdings" or "webdings", in any case, the symbol character set.
VORN_API void correctSymbolFont(const OxLogFont& in, OxLogFont& out);

}  // namespace vorn
