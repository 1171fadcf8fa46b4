#include <algorithm>
#include <string>

#include <tsu/utf8.h>
#include <vorn/host/security/labels_mac.h>

namespace vorn {

bool LabelsMAC::operator&(const LabelsMAC& other) const noexcept {
  const uint64_t small = std::min(categories_, other.categories_);
  const uint64_t big = std::max(categories_, other.categories_);
  return (small & ~big) == 0;
}

bool LabelsMAC::operator<(const LabelsMAC& other) const noexcept {
  return (*this & other) && (level_ < other.level_ || categories_ < other.categories_);
}

bool LabelsMAC::operator<=(const LabelsMAC& other) const noexcept {
  return (*this & other) && level_ <= other.level_ && categories_ <= other.categories_;
}

WString LabelsMAC::toString() const {
  std::string text = "[" + std::to_string(level_);
  if (categories_ != 0) text += ";" + std::to_string(categories_);
  text += ']';
  return tsu::from_utf8(text);
}

}  // namespace vorn
