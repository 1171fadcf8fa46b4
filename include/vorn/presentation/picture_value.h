#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/presentation/picture.h>

// The script value Picture, which holds one OxPicture, and the outside components that do its image work: the value
// itself decodes, converts and measures nothing.

namespace vorn {

struct IBinaryDataValue;
struct IMapValue;
class GenericValue;

inline constexpr GUID kPictureTypeId = "e6f51714-91cb-4dce-94fe-90ae3e3e1ad1"_guid;
inline constexpr GUID kPictureValueClsid = "85d76168-7b84-4321-89cc-e04a68e81047"_guid;

/// Gives the file-name filter of a picture's format. Found through the process by its own GUID as category.
struct VORN_API IPictureFileNameFilter : IUnknown {
  static constexpr GUID kIid = "a1898d25-5d2d-4767-9900-534bfc0163f8"_guid;

  virtual void fileNameFilter(WString& out, const OxPicture& picture) = 0;
};

/// What a picture processor tells of a picture.
struct PictureFacts {
  int32_t format = 0;  ///< A PictureFormat item.
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t colorDepth = 0;  ///< A ColorDepth item.
  uint32_t horizontalDensity = 0;
  uint32_t verticalDensity = 0;
  bool grayScale = false;
  uint64_t fileSize = 0;
  bool variantSet = false;  ///< Whether the picture holds several variants.
  int32_t frameCount = 0;
};

/// Decodes, converts and measures pictures. Found through the process by its own GUID as category.
struct VORN_API IPictureProcessor : IUnknown {
  static constexpr GUID kIid = "1058e547-c5c1-456d-946c-70fc6157e138"_guid;

  /// The picture in the format that the PictureFormat value names.
  virtual void convert(OxPicture& out, const OxPicture& source, const GenericValue* format) = 0;
  /// Raises ContextException for a picture it can't read.
  virtual void info(PictureFacts& out, const OxPicture& picture) = 0;
  /// The whole picture, or with `singleVariant` the variant that `selection` (which may be null) chooses. With
  /// `withFile`, the result's bytes have a file.
  virtual void select(OxPicture& out, const OxPicture& source, bool withFile, bool singleVariant,
                      IMapValue* selection) = 0;
};

struct VORN_API IPictureValue : IUnknown {
  static constexpr GUID kIid = "a94ded2b-d473-4394-ac44-51501435ccef"_guid;

  virtual void setPicture(const OxPicture& picture) = 0;
  virtual void getPicture(OxPicture& out) = 0;
  /// What the processor selects, with bytes that need no file; empty without a processor.
  virtual void selectPicture(OxPicture& out, bool allVariants, IMapValue* selection) = 0;
  /// The bytes of the selected picture; null when nothing is selected. Raises ContextException without a processor.
  virtual InterfacePtr<IBinaryDataValue> pictureBinaryData(bool allVariants, IMapValue* selection) = 0;
  /// Replaces the component that the value would otherwise look for.
  virtual void setFileNameFilterComponent(IPictureFileNameFilter* filter) = 0;
};

/// A new empty Picture value made through the current process; empty without one. Nothing is thrown.
VORN_API InterfacePtr<IPictureValue> create_picture_value();

}  // namespace vorn
