#include <vorn/presentation/enumerations/pictures.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

constexpr EnumerationTable kPictureSize{
    .name = kPropEnumTermPictureSizeMode,
    .id = kPictureSizeTypeId,
    .factoryTypeId = kPictureSizeFactoryTypeId,
    .factoryId = kPictureSizeFactoryClsid,
    .items = {{PictureSize::RealSize, kPropEnumTermPictureSizeModeClip, "IDS_PROPVAL_PICTURESIZEMODE_CLIP"},
              {PictureSize::Stretch, kPropEnumTermPictureSizeModeStretch, "IDS_PROPVAL_PICTURESIZEMODE_STRETCH"},
              {PictureSize::Proportionally, kPropEnumTermPictureSizeModeProportional,
               "IDS_PROPVAL_PICTURESIZEMODE_PROPORTIONAL"},
              {PictureSize::Tile, kPropEnumTermPictureSizeModeTile, "IDS_PROPVAL_PICTURESIZEMODE_TILE"},
              {PictureSize::AutoSize, kPropEnumTermPictureSizeModeAuto, "IDS_PROPVAL_PICTURESIZEMODE_AUTO"},
              {PictureSize::RealSizeIgnoreScale, kPropEnumTermPictureSizeModeClipNoScaling,
               "IDS_PROPVAL_PICTURESIZEMODE_CLIPNOSCALING"},
              {PictureSize::AutoSizeIgnoreScale, kPropEnumTermPictureSizeModeAutoNoScaling,
               "IDS_PROPVAL_PICTURESIZEMODE_AUTONOSCALING"},
              {PictureSize::ByFontSize, kPropEnumTermPictureSizeModeByFontSize,
               "IDS_PROPVAL_PICTURESIZEMODE_BYFONTSIZE"}},
};
const EnumerationClass kPictureSizeClass{kPictureSize};

constexpr EnumerationTable kPictureFormat{
    .name = kPropEnumPictureFormat,
    .id = kPictureFormatTypeId,
    .factoryTypeId = kPictureFormatFactoryTypeId,
    .factoryId = kPictureFormatFactoryClsid,
    .items = {{PictureFormat::UnknownFormat, kPropEnumTermPictureFormatUnknownFormat, "IDS_FORMAT_UNKNOWN"},
              {PictureFormat::BMP, kPropEnumTermPictureFormatBMP, "IDS_FORMAT_BMP"},
              {PictureFormat::GIF, kPropEnumTermPictureFormatGIF, "IDS_FORMAT_GIF"},
              {PictureFormat::Icon, kPropEnumTermPictureFormatICO, "IDS_FORMAT_ICO"},
              {PictureFormat::JPEG, kPropEnumTermPictureFormatJPEG, "IDS_FORMAT_JPEG"},
              {PictureFormat::PNG, kPropEnumTermPictureFormatPNG, "IDS_FORMAT_PNG"},
              {PictureFormat::TIFF, kPropEnumTermPictureFormatTIFF, "IDS_FORMAT_TIFF"},
              {PictureFormat::EMF, kPropEnumTermPictureFormatEnhMetafile, "IDS_FORMAT_EMF"},
              {PictureFormat::WMF, kPropEnumTermPictureFormatWinMetafile, "IDS_FORMAT_WMF"},
              {PictureFormat::SVG, kPropEnumTermPictureFormatSVG, "IDS_FORMAT_SVG"}},
};
const EnumerationClass kPictureFormatClass{kPictureFormat};

constexpr EnumerationTable kColorDepth{
    .name = kEnumColorDepthType,
    .id = kColorDepthTypeId,
    .factoryTypeId = kColorDepthFactoryTypeId,
    .factoryId = kColorDepthFactoryClsid,
    .items = {{ColorDepth::BitPerPixel1, kEnumColorDepthType_Bit1, "IDS_COLORDEPTH_1"},
              {ColorDepth::BitPerPixel4, kEnumColorDepthType_Bit4, "IDS_COLORDEPTH_4"},
              {ColorDepth::BitPerPixel8, kEnumColorDepthType_Bit8, "IDS_COLORDEPTH_8"},
              {ColorDepth::BitPerPixel24, kEnumColorDepthType_Bit24, "IDS_COLORDEPTH_24"},
              {ColorDepth::BitPerPixel32, kEnumColorDepthType_Bit32, "IDS_COLORDEPTH_32"}},
};
const EnumerationClass kColorDepthClass{kColorDepth};

}  // namespace
}  // namespace vorn
