#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <vorn/base/strings.h>
#include <vorn/numeric/numeric.h>
#include <vorn/numeric/round_mode.h>
#include <vorn/presentation/system_presentation.h>

namespace vorn {

/// Windows paper numbers, their English names and their sizes in millimetres, as the presentation service gives them.
class PaperSizes {
 public:
  /// Sizes defined in inches are taken to a tenth of a millimetre in `mode`.
  explicit PaperSizes(NumericRoundMode mode);

  /// True with the width and height of `id`; false with those of A4 when the table has no size for it.
  bool getPaperSize(int32_t id, Numeric& width, Numeric& height) const;

  /// The id of a table name of that length, ignoring case, or of "Windows:" and a decimal number.
  static bool parsePaperName(std::u16string_view text, int32_t& id) noexcept;
  /// The table name of `id`, else "Windows:" and the id. Always true.
  static bool getPaperName(int32_t id, WString& name);

 private:
  std::unordered_map<int32_t, std::pair<Numeric, Numeric>> sizes_;
};

}  // namespace vorn
