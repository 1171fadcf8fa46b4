#include "presentation/service/color_names.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <vorn/host/machine.h>
#include <vorn/locale/locale.h>
#include <vorn/numeric/numeric.h>
#include <vorn/presentation/constants.h>
#include <vorn/resources/texts.h>
#include <vorn/text/characters.h>
#include <vorn/text/compare.h>

namespace vorn {
namespace {

/// The names and key texts of both tables in one resource locale, each naming the first row that has it.
class ColorNameIndex {
 public:
  ColorNameIndex() {
    size_t text = 0;
    for (const WinColor& row : kWinColors) add(win_, row, texts_[text++]);
    for (const WebColor& row : kWebColors) add(web_, row, texts_[text++]);
  }

  const WinColor* findWin(std::u16string_view text) const { return find(win_, text); }
  const WebColor* findWeb(std::u16string_view text) const { return find(web_, text); }

 private:
  template <class Row>
  using Names = std::unordered_map<std::u16string_view, const Row*, HashNocase, CompareNocase>;

  template <class Row>
  static void add(Names<Row>& names, const Row& row, WString& text) {
    text = load_own_wstring(row.key);
    for (const char16_t* name : {row.names.english, row.names.russian}) {
      if (name && *name) names.try_emplace(name, &row);
    }
    if (!text.empty()) names.try_emplace(text.view(), &row);
  }

  template <class Row>
  static const Row* find(const Names<Row>& names, std::u16string_view text) {
    const auto found = names.find(text);
    return found == names.end() ? nullptr : found->second;
  }

  // The views of the tables point into these.
  std::array<WString, kWinColorsCount + kWebColorsCount> texts_;
  Names<WinColor> win_;
  Names<WebColor> web_;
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

const WinColor* find_win_color(std::u16string_view text) { return color_name_index().findWin(text); }

const WebColor* find_web_color(std::u16string_view text) { return color_name_index().findWeb(text); }

bool parse_absolute_color(std::u16string_view text, Color& color) {
  constexpr size_t kHexLength = 7;
  if (text.size() == kHexLength && text.front() == u'#') {
    uint32_t rrggbb = 0;
    for (const char16_t unit : text.substr(1)) {
      const int value = xdigit(unit);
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
    const size_t end = std::min(text.find_first_of(u" ,.", at), text.size());
    if (count == parts.size()) return false;
    size_t used = 0;
    const Numeric number = Numeric::parse(text.substr(at, end - at), &used);
    if (used == 0) return false;
    parts[count++] = static_cast<uint8_t>(number);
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
