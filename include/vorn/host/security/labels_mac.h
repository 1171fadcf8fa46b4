#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// A mandatory-access-control label: a level and a set of up to 64 categories, one bit each. A plain value.
///
/// The comparisons follow the platform's other modules, which rely on them as they are: two labels are comparable
/// when the categories of one hold every category of the other, and `<` then asks whether the level or the categories
/// (as a number) are smaller. `<` is therefore no ordering: never sort by it. The set flag plays no part in any
/// comparison.
class VORN_API LabelsMAC {
 public:
  LabelsMAC() = default;
  LabelsMAC(uint32_t level, uint64_t categories) : level_(level), categories_(categories), isSet_(true) {}

  /// Whether the label was made from a level and categories.
  bool isItSet() const noexcept { return isSet_; }
  uint32_t getLevel() const noexcept { return level_; }
  uint64_t getCategories() const noexcept { return categories_; }

  /// Comparable, and not comparable.
  bool operator&(const LabelsMAC& other) const noexcept;
  bool operator|(const LabelsMAC& other) const noexcept { return !(*this & other); }
  /// Comparable, and a smaller level or smaller categories.
  bool operator<(const LabelsMAC& other) const noexcept;
  /// Comparable, and neither the level nor the categories larger.
  bool operator<=(const LabelsMAC& other) const noexcept;
  bool operator==(const LabelsMAC& other) const noexcept {
    return level_ == other.level_ && categories_ == other.categories_;
  }

  /// "[level]", or "[level;categories]" with categories in decimal when there are any.
  WString toString() const;

 private:
  uint32_t level_ = 0;
  uint64_t categories_ = 0;
  bool isSet_ = false;
};

}  // namespace vorn
