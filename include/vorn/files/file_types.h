#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

struct FileTypes {
  enum type : int32_t {
    None = -1,
    Txt,
    Oxs,
    Xml,
    Bin,
    Html,
    Png,
    Jpg,
    Ico,
    Cur,
    Gif,
    Oxc,
    Bmp,
    Tif,
    Emf,
    Wmf,
    Zip,
    Oxp,
    Oxr,
    Svg,
  };
};

/// The usual extension, without a dot; empty for None. Throws IllegalArgumentException for a value that is no type.
VORN_API const WString& file_extension(FileTypes::type type);

}  // namespace vorn
