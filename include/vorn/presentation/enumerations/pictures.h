#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/values/term.h>

// The script enumerations about pictures. The numbers of their items are stored.

namespace vorn {

/// How a picture is fitted into its place.
enum class PictureSize : int32_t {
  RealSize,
  Stretch,
  Proportionally,
  Tile,
  AutoSize,
  RealSizeIgnoreScale,
  AutoSizeIgnoreScale,
  ByFontSize,
};

inline constexpr GUID kPictureSizeTypeId = "11e6aa40-663f-11d5-a3be-0050bae0a776"_guid;
inline constexpr GUID kPictureSizeFactoryTypeId = "11e6aa42-663f-11d5-a3be-0050bae0a776"_guid;
inline constexpr GUID kPictureSizeFactoryClsid = "11e6aa41-663f-11d5-a3be-0050bae0a776"_guid;

inline constexpr Term kPropEnumTermPictureSizeMode{u"PictureSize", u"РазмерКартинки"};
inline constexpr Term kPropEnumTermPictureSizeModeClip{u"RealSize", u"РеальныйРазмер"};
inline constexpr Term kPropEnumTermPictureSizeModeStretch{u"Stretch", u"Растянуть"};
inline constexpr Term kPropEnumTermPictureSizeModeProportional{u"Proportionally", u"Пропорционально"};
inline constexpr Term kPropEnumTermPictureSizeModeTile{u"Tile", u"Черепица"};
inline constexpr Term kPropEnumTermPictureSizeModeAuto{u"AutoSize", u"АвтоРазмер"};
inline constexpr Term kPropEnumTermPictureSizeModeClipNoScaling{u"RealSizeIgnoreScale",
                                                                u"РеальныйРазмерБезУчетаМасштаба"};
inline constexpr Term kPropEnumTermPictureSizeModeAutoNoScaling{u"AutoSizeIgnoreScale", u"АвтоРазмерБезУчетаМасштаба"};
inline constexpr Term kPropEnumTermPictureSizeModeByFontSize{u"ByFontSize", u"ПоРазмеруШрифта"};

enum class PictureFormat : int32_t { UnknownFormat, BMP, GIF, Icon, JPEG, PNG, TIFF, EMF, WMF, SVG };

inline constexpr GUID kPictureFormatTypeId = "98d29f48-b189-4aa2-b5fd-ecbdb1effc7f"_guid;
inline constexpr GUID kPictureFormatFactoryTypeId = "0bfc7a72-6b1e-40f6-a12b-897c68b2e232"_guid;
inline constexpr GUID kPictureFormatFactoryClsid = "187cc9cc-08bd-4475-bd25-88b5da6d96a3"_guid;

inline constexpr Term kPropEnumPictureFormat{u"PictureFormat", u"ФорматКартинки"};
inline constexpr Term kPropEnumTermPictureFormatUnknownFormat{u"UnknownFormat", u"НеизвестныйФормат"};
inline constexpr Term kPropEnumTermPictureFormatBMP{u"BMP", u"BMP"};
inline constexpr Term kPropEnumTermPictureFormatGIF{u"GIF", u"GIF"};
inline constexpr Term kPropEnumTermPictureFormatICO{u"Icon", u"Icon"};
inline constexpr Term kPropEnumTermPictureFormatJPEG{u"JPEG", u"JPEG"};
inline constexpr Term kPropEnumTermPictureFormatPNG{u"PNG", u"PNG"};
inline constexpr Term kPropEnumTermPictureFormatTIFF{u"TIFF", u"TIFF"};
inline constexpr Term kPropEnumTermPictureFormatEnhMetafile{u"EMF", u"EMF"};
inline constexpr Term kPropEnumTermPictureFormatWinMetafile{u"WMF", u"WMF"};
inline constexpr Term kPropEnumTermPictureFormatSVG{u"SVG", u"SVG"};

/// Each number is the count of bits. No item is 0, so the default value of the type is Undefined.
enum class ColorDepth : int32_t {
  BitPerPixel1 = 1,
  BitPerPixel4 = 4,
  BitPerPixel8 = 8,
  BitPerPixel24 = 24,
  BitPerPixel32 = 32,
};

inline constexpr GUID kColorDepthTypeId = "015a2824-997c-4360-9aae-4107a2c68e4b"_guid;
inline constexpr GUID kColorDepthFactoryTypeId = "bc8a1aa2-9dcb-40b9-8b25-ae84bc1916ad"_guid;
inline constexpr GUID kColorDepthFactoryClsid = "94a1c63d-7b7f-433f-9924-699396a66211"_guid;

inline constexpr Term kEnumColorDepthType{u"ColorDepth", u"ГлубинаЦвета"};
inline constexpr Term kEnumColorDepthType8314{u"ColorDepth", u"ColorDepth"};
inline constexpr Term kEnumColorDepthType_Bit1{u"BitPerPixel1", u"БитНаПиксел1"};
inline constexpr Term kEnumColorDepthType_Bit4{u"BitPerPixel4", u"БитНаПиксел4"};
inline constexpr Term kEnumColorDepthType_Bit8{u"BitPerPixel8", u"БитНаПиксел8"};
inline constexpr Term kEnumColorDepthType_Bit24{u"BitPerPixel24", u"БитНаПиксел24"};
inline constexpr Term kEnumColorDepthType_Bit32{u"BitPerPixel32", u"БитНаПиксел32"};

}  // namespace vorn
