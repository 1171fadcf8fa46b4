#include <atomic>
#include <iterator>

#include "platform/fonts.h"

namespace vorn::platform {
namespace {

// The faces are the generic families that every font configuration resolves.
constexpr StockFont kStockFonts[] = {
    {.height = -11, .width = 0, .weight = 400, .charSet = 1, .pitchAndFamily = 0, .face = u"Sans"},
    {.height = 12, .width = 8, .weight = 400, .charSet = 255, .pitchAndFamily = 0x31, .face = u"Monospace"},
    {.height = 12, .width = 9, .weight = 400, .charSet = 0, .pitchAndFamily = 0x31, .face = u"Monospace"},
    {.height = 12, .width = 9, .weight = 400, .charSet = 0, .pitchAndFamily = 0x22, .face = u"Sans"},
    {.height = 16, .width = 7, .weight = 700, .charSet = 0, .pitchAndFamily = 0x22, .face = u"Sans"},
};

class SystemFonts final : public FontSource {};

constexpr SystemFonts kSystemFonts;
constinit std::atomic<const FontSource*> activeSource = &kSystemFonts;

}  // namespace

bool FontSource::stockFont(int32_t index, StockFont& font) const noexcept {
  if (index < 0 || index >= static_cast<int32_t>(std::size(kStockFonts))) return false;
  font = kStockFonts[index];
  return true;
}

FontSubstituteRead FontSource::substituteAt(uint32_t /*index*/, halvo::String<char16_t>& /*name*/,
                                            halvo::String<char16_t>& /*data*/) const {
  return FontSubstituteRead::End;
}

const FontSource& font_source() noexcept { return *activeSource.load(std::memory_order_acquire); }

FontSourceOverride::FontSourceOverride(const FontSource& replacement) noexcept
    : previous_(activeSource.exchange(&replacement, std::memory_order_acq_rel)) {}

FontSourceOverride::~FontSourceOverride() { activeSource.store(previous_, std::memory_order_release); }

}  // namespace vorn::platform
