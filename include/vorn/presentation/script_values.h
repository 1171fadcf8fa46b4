#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/presentation/border.h>
#include <vorn/presentation/color.h>
#include <vorn/presentation/font.h>
#include <vorn/values/composite_id.h>

// The script values of colours, fonts, borders, lines and style references. Each holds one presentation value, which
// its own interface sets and reads; scripts only read them. Fonts, borders and lines carry besides a difference mask:
// the attribute bits in which the value differs from others compared with it, which editors of several values show.
// The values are not synchronised: whoever changes one that other threads see holds a lock of their own.

namespace vorn {

struct IOxStyle;

inline constexpr GUID kOxColorTypeId = "9cd510c7-abfc-11d4-9434-004095e12fc7"_guid;
inline constexpr GUID kOxColorValueClsid = "9cd510c5-abfc-11d4-9434-004095e12fc7"_guid;
inline constexpr GUID kOxFontTypeId = "9cd510c8-abfc-11d4-9434-004095e12fc7"_guid;
inline constexpr GUID kOxFontValueClsid = "9cd510c6-abfc-11d4-9434-004095e12fc7"_guid;
inline constexpr GUID kOxLineTypeId = "20da8ba7-aab3-445e-ae6b-6b206014abc9"_guid;
inline constexpr GUID kOxLineValueClsid = "f8bf90f7-1c15-4761-8a50-849adc6d2c60"_guid;
inline constexpr GUID kOxBorderTypeId = "4d10ca00-111a-4d43-9c96-92cd773716de"_guid;
inline constexpr GUID kOxBorderValueClsid = "641fe713-e640-429a-90a9-56af40d7f41f"_guid;
inline constexpr GUID kOxStyleRefTypeId = "c0f1f863-6f60-4c36-b25b-60f312e52be6"_guid;
inline constexpr GUID kOxStyleRefValueClsid = "9896b04f-3202-4413-9d88-103b6039d725"_guid;

// The collections of named colours and fonts. Each read of a collection's class makes a new collection object.
inline constexpr GUID kWebColorsTypeId = "0c658aad-04b2-4566-8693-b150b1d739d3"_guid;
inline constexpr GUID kWebColorsClsid = "123173de-95ff-4505-a672-54ef5fafdc3a"_guid;
inline constexpr GUID kWindowsColorsTypeId = "9b0f03c1-a174-4ca9-b262-1c82d3ac94d1"_guid;
inline constexpr GUID kWindowsColorsClsid = "0fc8d780-b16e-4a88-8ad5-dc5216877ed1"_guid;
inline constexpr GUID kWindowsFontsTypeId = "0b2e254a-8ecf-415e-b79c-710dd87bfa3c"_guid;
inline constexpr GUID kWindowsFontsClsid = "22e5b57a-a61a-4a8e-ae76-eb03ab06ca21"_guid;

struct VORN_API IOxColorValue : IUnknown {
  static constexpr GUID kIid = "9cd510c3-abfc-11d4-9434-004095e12fc7"_guid;

  virtual void setColor(const Color& color) = 0;
  virtual void getColor(Color& out) = 0;
};

struct VORN_API IOxFontValue : IUnknown {
  static constexpr GUID kIid = "9cd510c4-abfc-11d4-9434-004095e12fc7"_guid;

  virtual void setFont(const Font& font) = 0;
  virtual void getFont(Font& out) = 0;
  /// FontMask bits, as fonts_diff() gives them.
  virtual void setDifferenceMask(uint32_t mask) = 0;
  virtual uint32_t differenceMask() = 0;
};

struct VORN_API IOxLineValue : IUnknown {
  static constexpr GUID kIid = "2fc4b4ec-1ba7-4c64-a1f1-0afaea2c0c46"_guid;

  virtual void setLine(const OxLine& line) = 0;
  virtual void getLine(OxLine& out) = 0;
  /// BorderMask bits, as lines_diff() gives them.
  virtual void setDifferenceMask(uint32_t mask) = 0;
  virtual uint32_t differenceMask() = 0;
};

struct VORN_API IOxBorderValue : IUnknown {
  static constexpr GUID kIid = "86a06996-185d-4e6c-b2d1-39ead2c43549"_guid;

  virtual void setBorder(const OxBorder& border) = 0;
  virtual void getBorder(OxBorder& out) = 0;
  /// BorderMask bits, as borders_diff() gives them.
  virtual void setDifferenceMask(uint32_t mask) = 0;
  virtual uint32_t differenceMask() = 0;
};

/// A reference to a style by its id.
struct VORN_API IOxStyleRefValue : IUnknown {
  static constexpr GUID kIid = "3702667c-d43c-4ce6-aa11-5dfb6180682b"_guid;

  virtual void setId(const CompositeID& id) = 0;
  /// Valid while the value lives.
  virtual const CompositeID* getId() = 0;
};

/// Of the font, border and line values.
struct VORN_API IOxValueDifference : IUnknown {
  static constexpr GUID kIid = "17f9b029-b6d3-44e6-b2a5-39dc480a8a19"_guid;

  /// Takes the differences from `other`, a value of the same kind; anything else, or null, changes nothing. A line
  /// or a border replaces its mask with them, a font adds them to its own.
  virtual void takeDifference(IUnknown* other) = 0;
};

/// New values of the default contents, made through the current process. Empty on a thread without one, or when the
/// class can't be made. Nothing is thrown.
VORN_API InterfacePtr<IOxColorValue> create_ox_color_value();
VORN_API InterfacePtr<IOxFontValue> create_ox_font_value();
VORN_API InterfacePtr<IOxLineValue> create_ox_line_value();
VORN_API InterfacePtr<IOxBorderValue> create_ox_border_value();
VORN_API InterfacePtr<IOxStyleRefValue> create_ox_style_ref_value();

/// What a colour shows: the automatic word, the service's presentation, and for a style item the reference prefix.
/// A style item that `style` (the current style when empty) lacks shows as absolute magenta. Needs a current process.
VORN_API WString color_presentation(InterfacePtr<IOxStyle> style, const Color& color);

/// What a font shows: its face, size and attributes, or the name of what it stands for and the attributes it fixes.
/// Empty when `differenceMask` is not 0, since the font then stands for several. Needs a current process.
VORN_API WString font_presentation(const InterfacePtr<IOxStyle>& style, const Font& font, uint32_t differenceMask);

}  // namespace vorn
