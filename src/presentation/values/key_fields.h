#pragma once

#include <vorn/presentation/border.h>
#include <vorn/presentation/font.h>
#include <vorn/presentation/picture.h>

#include "values/key_hash.h"

namespace vorn {

/// Each field that the description's equality compares, as it compares it.
void add_key_fields(KeyHasher& hash, const Font& font) noexcept;
void add_key_fields(KeyHasher& hash, const OxBorder& border) noexcept;
void add_key_fields(KeyHasher& hash, const OxLine& line) noexcept;
/// A picture at a URL adds no URL: each scheme compares its URLs in its own way. Throws what reading the picture's
/// file throws.
void add_key_fields(KeyHasher& hash, const OxPicture& picture);

}  // namespace vorn
