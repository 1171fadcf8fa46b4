#pragma once

#include <memory>
#include <string_view>

#include <boost/unordered/unordered_flat_set.hpp>

#include <halvo/memory.h>
#include <vorn/base/strings.h>
#include <vorn/text/compare.h>

namespace vorn::profile {

/// Flat, so that a folder that removes many names doesn't make a block for each.
using NameSet = boost::unordered_flat_set<WString, HashNocase, CompareNocase, halvo::Allocator<WString>>;

/// Names removed from a folder. Few folders ever remove one, so the set is made with the first name.
class RemovedNames {
 public:
  bool empty() const noexcept { return !held_ || held_->names.empty(); }
  bool contains(std::u16string_view name) const { return held_ && held_->names.find(name) != held_->names.end(); }

  void insert(const WString& name) {
    if (!held_) held_ = std::make_unique<Held>();
    held_->names.insert(name);
  }

  /// Removes the name; false when it wasn't there.
  bool take(std::u16string_view name) {
    if (empty()) return false;
    const auto found = held_->names.find(name);
    if (found == held_->names.end()) return false;
    held_->names.erase(found);
    return true;
  }

  auto begin() const noexcept { return held_ ? held_->names.begin() : NameSet::const_iterator(); }
  auto end() const noexcept { return held_ ? held_->names.end() : NameSet::const_iterator(); }

 private:
  struct Held : halvo::Allocated {
    NameSet names;
  };

  std::unique_ptr<Held> held_;
};

}  // namespace vorn::profile
