#pragma once

#include <cstdint>

#include <halvo/string.h>

#include "platform/test_seam.h"

namespace vorn::platform {

/// A stock font as the system describes it. Heights are in pixels when negative, as in a font description.
struct StockFont {
  int32_t height;
  int32_t width;
  int32_t weight;
  uint8_t charSet;
  uint8_t pitchAndFamily;
  const char16_t* face;
};

enum class FontSubstituteRead : uint8_t { Found, End, Failed };

/// The stock fonts and the list of face substitutes that the system offers. There is no windowing system here: the
/// stock fonts are fixed descriptions and the substitute list is empty. A test derives from this class to offer
/// others, and installs its object with FontSourceOverride.
class VORN_TEST_SEAM FontSource {
 public:
  constexpr FontSource() = default;
  FontSource(const FontSource&) = delete;
  FontSource& operator=(const FontSource&) = delete;

  /// Stock font `index`: 0 the default interface font, 1 the OEM and 2 the ANSI fixed-pitch font, 3 the ANSI
  /// variable-pitch font, 4 the system font. False for any other index.
  virtual bool stockFont(int32_t index, StockFont& font) const noexcept;

  /// Entry `index` of the substitute list: a face name and the data that names its substitute, each of any length.
  /// End past the last entry; Failed when the entry can't be read.
  virtual FontSubstituteRead substituteAt(uint32_t index, halvo::String<char16_t>& name,
                                          halvo::String<char16_t>& data) const;

 protected:
  ~FontSource() = default;
};

VORN_TEST_SEAM const FontSource& font_source() noexcept;

/// Replaces the font source for a scope. The replacement must outlive the threads that may be using it.
class VORN_TEST_SEAM FontSourceOverride {
 public:
  explicit FontSourceOverride(const FontSource& replacement) noexcept;
  FontSourceOverride(const FontSourceOverride&) = delete;
  FontSourceOverride& operator=(const FontSourceOverride&) = delete;
  ~FontSourceOverride();

 private:
  const FontSource* previous_;
};

}  // namespace vorn::platform
