#include <algorithm>

#include <vorn/text/characters.h>
#include <vorn/text/compare.h>

namespace vorn {
namespace {

/// The number by which a unit is ordered and hashed.
struct ExactWeight {
  int operator()(char byte) const { return static_cast<signed char>(byte); }
  int operator()(char16_t unit) const { return unit; }
};

struct NocaseWeight {
  int operator()(char byte) const { return static_cast<signed char>(to_lower(byte)); }
  int operator()(char16_t unit) const {
    return detail::has_basic_case(unit) ? detail::basic_lower(unit) : to_lower(to_upper(unit));
  }
};

template <class Ch>
int compare_by(auto weight, std::basic_string_view<Ch> a, std::basic_string_view<Ch> b) {
  const size_t common = a.data() == b.data() ? 0 : std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (a[i] == b[i]) continue;
    if (const int difference = weight(a[i]) - weight(b[i]); difference != 0) return difference;
  }
  return static_cast<int>(a.size() - b.size());
}

template <class Ch>
int32_t hash_by(auto weight, std::basic_string_view<Ch> text) {
  constexpr uint32_t kMultiplier = 37;
  uint32_t sum = 0;
  for (const Ch unit : text) sum = sum * kMultiplier + static_cast<uint32_t>(weight(unit));
  return static_cast<int32_t>(sum);
}

}  // namespace

int compare(std::string_view a, std::string_view b) noexcept { return compare_by(ExactWeight(), a, b); }

int compare(std::u16string_view a, std::u16string_view b) noexcept { return compare_by(ExactWeight(), a, b); }

int compare_nocase(std::string_view a, std::string_view b) noexcept { return compare_by(NocaseWeight(), a, b); }

int compare_nocase(std::u16string_view a, std::u16string_view b) noexcept { return compare_by(NocaseWeight(), a, b); }

bool equal_nocase(char16_t a, char16_t b) noexcept { return a == b || NocaseWeight()(a) == NocaseWeight()(b); }

int32_t hash(std::string_view text) noexcept { return hash_by(ExactWeight(), text); }

int32_t hash(std::u16string_view text) noexcept { return hash_by(ExactWeight(), text); }

int32_t hash_nocase(std::string_view text) noexcept { return hash_by(NocaseWeight(), text); }

int32_t hash_nocase(std::u16string_view text) noexcept { return hash_by(NocaseWeight(), text); }

}  // namespace vorn
