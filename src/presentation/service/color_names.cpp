#include "presentation/service/color_names.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <vorn/host/machine/machine.h>
#include <vorn/locale/locale.h>
#include <vorn/numeric/numeric.h>
#include <vorn/presentation/constants.h>
#include <vorn/resources/texts.h>
#include <vorn/text/characters.h>
#include <vorn/text/compare.h>

namespace vorn {
namespace {

/// Hashes a name by its length and three of its units, in any letter case as CompareNocase compares them. That tells
/// the colour names apart well enough, without folding the case of every unit of every text looked up.
struct SampledHashNocase {
  // Not noexcept, as in HashNocase: the table keeps each key's hash.
  size_t operator()(std::u16string_view name) const {
    constexpr size_t kMultiplier = 0x9E3779B97F4A7C15;
    size_t sum = name.size();
    if (!name.empty()) {
      for (const char16_t unit : {name.front(), name[name.size() / 2], name.back()}) {
        sum = sum * kMultiplier + to_lower(to_upper(unit));
      }
    }
    return sum ^ sum >> 29;
  }
};

/// The names and key texts of both tables in one resource locale, each naming the first row of each table that has it.
class ColorNameIndex {
 public:
  ColorNameIndex() {
    size_t text = 0;
    for (const WinColor& row : kWinColors) add(row, &NamedColor::win, texts_[text++]);
    for (const WebColor& row : kWebColors) add(row, &NamedColor::web, texts_[text++]);
  }

  NamedColor find(std::u16string_view text) const {
    const auto found = names_.find(text);
    return found == names_.end() ? NamedColor() : found->second;
  }

 private:
  template <class Row>
  void add(const Row& row, const Row* NamedColor::*table, WString& text) {
    text = load_own_wstring(row.key);
    for (const std::u16string_view name :
         {std::u16string_view(row.names.english), std::u16string_view(row.names.russian ? row.names.russian : u""),
          text.view()}) {
      if (name.empty()) continue;
      const Row*& first = names_[name].*table;
      if (!first) first = &row;
    }
  }

  // The views of the table point into these.
  std::array<WString, kWinColorsCount + kWebColorsCount> texts_;
  std::unordered_map<std::u16string_view, NamedColor, SampledHashNocase, CompareNocase> names_;
};

/// The index of the caller's resource locale. Each is built once and kept for the life of the module.
const ColorNameIndex& color_name_index() {
  const char16_t* const locale = current_resource_locale().name();
  thread_local const char16_t* lastLocale = nullptr;
  thread_local const ColorNameIndex* lastIndex = nullptr;
  if (locale == lastLocale) return *lastIndex;

  static std::mutex lock;
  static std::unordered_map<const char16_t*, std::unique_ptr<const ColorNameIndex>> indexes;
  const std::lock_guard hold(lock);
  auto& index = indexes[locale];
  if (!index) index = std::make_unique<const ColorNameIndex>();
  lastLocale = locale;
  lastIndex = index.get();
  return *lastIndex;
}

constexpr COLORREF kDefaultSystemColors[] = {
    0xD4D0C8, 0x004E98, 0x0054E3, 0x7A96DF, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x000000, 0x000000, 0xFFFFFF,
    0xD4D0C8, 0xD4D0C8, 0x808080, 0x316AC5, 0xFFFFFF, 0xECE9D8, 0xACA899, 0xACA899, 0x000000, 0xD8E4F8,
    0xFFFFFF, 0x716F64, 0xF1EFE2, 0x000000, 0xFFFFE1, 0x000000, 0x000080, 0x3D95FF, 0x9DB9EB,
};

/// The colours of the captions, which differ on the systems before the flat look (Windows 95 and NT 4).
struct CaptionColor {
  int32_t index;
  COLORREF modern;
  COLORREF old;
};

constexpr CaptionColor kCaptionColors[] = {
    {-2, 0x8BA7E5, 0x7A96DF}, {-1, 0x1E74F1, 0x0054E3}, {26, 0x000080, 0x316AC5},
    {27, 0x3D95FF, 0x0054E3}, {28, 0x9DB9EB, 0x7A96DF},
};

bool is_modern_system() noexcept {
  const auto version = static_cast<uint32_t>(detect_win_ver());
  return version > 1 && version != 4;
}

constexpr COLORREF to_colorref(uint32_t rrggbb) noexcept {
  return (rrggbb >> 16 & 0xFF) | (rrggbb & 0xFF00) | (rrggbb & 0xFF) << 16;
}

/// The low byte of the integer part of the number that `part` begins with; false when it begins with none.
bool read_low_byte(std::u16string_view part, uint8_t& byte) {
  // An optional sign and plain digits make the common case; whatever else may begin a number goes to Numeric.
  const bool negative = part.front() == u'-';
  const size_t start = negative || part.front() == u'+' ? 1 : 0;
  if (start < part.size() && is_ascii_digit(part[start])) {
    uint8_t low = 0;
    for (size_t at = start; at < part.size() && is_ascii_digit(part[at]); ++at) {
      low = static_cast<uint8_t>(low * 10 + (part[at] - u'0'));
    }
    byte = negative ? static_cast<uint8_t>(0 - low) : low;
    return true;
  }
  size_t used = 0;
  const Numeric number = Numeric::parse(part, &used);
  byte = static_cast<uint8_t>(number);
  return used != 0;
}

bool is_separator(char16_t unit) noexcept { return unit == u' ' || unit == u',' || unit == u'.'; }

}  // namespace

const WinColor* find_win_color(const Color& color) noexcept {
  if (!color.id.emptyUUID()) return nullptr;
  const auto* row = std::ranges::find(kWinColors, color.id.id(), &WinColor::index);
  return row == std::end(kWinColors) ? nullptr : row;
}

const WebColor* find_web_color(int32_t id) noexcept {
  return id >= 1 && static_cast<size_t>(id) <= kWebColorsOldCount ? &kWebColorsOld[id - 1] : nullptr;
}

const WebColor* find_web_color(const Color& color) noexcept {
  return color.id.emptyUUID() ? find_web_color(color.id.id()) : nullptr;
}

NamedColor find_named_color(std::u16string_view text) { return color_name_index().find(text); }

bool parse_absolute_color(std::u16string_view text, Color& color) {
  constexpr size_t kHexLength = 7;
  if (text.size() == kHexLength && text.front() == u'#') {
    uint32_t rrggbb = 0;
    for (const char16_t unit : text.substr(1)) {
      const int value = is_ascii(unit) ? xdigit(static_cast<char>(unit)) : xdigit(unit);
      if (value < 0) return false;
      rrggbb = rrggbb << 4 | static_cast<uint32_t>(value);
    }
    color = absolute_color(to_colorref(rrggbb));
    return true;
  }

  std::array<uint8_t, 3> parts{};
  size_t count = 0;
  for (size_t at = 0; at < text.size();) {
    if (is_separator(text[at])) {
      ++at;
      continue;
    }
    size_t end = at + 1;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (count == parts.size()) return false;
    if (!read_low_byte(text.substr(at, end - at), parts[count++])) return false;
    at = end;
  }
  if (count != parts.size()) return false;
  color = absolute_color(parts[0] | parts[1] << 8 | parts[2] << 16);
  return true;
}

COLORREF system_color_number(int32_t index) noexcept {
  const auto* caption = std::ranges::find(kCaptionColors, index, &CaptionColor::index);
  if (caption != std::end(kCaptionColors)) return is_modern_system() ? caption->modern : caption->old;
  return index >= 0 && static_cast<size_t>(index) < std::size(kDefaultSystemColors) ? kDefaultSystemColors[index] : 0;
}

}  // namespace vorn
