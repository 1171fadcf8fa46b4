#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/presentation/color.h>
#include <vorn/presentation/color_tables.h>

// The colour vocabulary behind the presentation service: the rows of the two tables, their names and texts, and the
// numbers of the system colours.

namespace vorn {

/// The row of a Windows colour, or null; a colour with a GUID has none.
const WinColor* find_win_color(const Color& color) noexcept;
/// The row of a web colour, or null.
const WebColor* find_web_color(const Color& color) noexcept;
const WebColor* find_web_color(int32_t id) noexcept;

struct NamedColor {
  const WinColor* win = nullptr;
  const WebColor* web = nullptr;
};

/// The first row of each table whose English or Russian name, or the text of whose key in the caller's resource
/// locale, is `text` in any letter case.
NamedColor find_named_color(std::u16string_view text);

/// '#RRGGBB', or three numbers between spaces, commas and full stops, each taken modulo 256.
bool parse_absolute_color(std::u16string_view text, Color& color);

/// The number of a system colour on this machine: modern systems draw the captions flat.
COLORREF system_color_number(int32_t index) noexcept;

}  // namespace vorn
