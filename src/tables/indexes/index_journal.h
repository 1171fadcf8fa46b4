#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include <boost/unordered/unordered_map.hpp>

#include <halvo/vector.h>
#include <vorn/tables/value_table_line.h>

namespace vorn {

/// When each line of a table last entered its indexes, for the indexes that are filled only at their first search:
/// filled from the rows, those put last the lines that entered after they were left unfilled, in the order they
/// entered, where they would stand had they been filled at once.
class IndexJournal {
 public:
  /// The time of the latest entry; it only grows.
  uint64_t now() const noexcept { return clock_; }

  /// Throws std::bad_alloc, and then stays as it was.
  void entered(const LineIterator& line) {
    if (!line.line()) return;
    lines_.insert_or_assign(line.line(), Entry{line, clock_ + 1});
    ++clock_;
  }

  void left(const ValueTableLine* line) noexcept { lines_.erase(line); }

  void clear() noexcept {
    // Upkeep clears it at every entry once no index waits for it, and a cleared map may still have many buckets.
    if (!lines_.empty()) lines_.clear();
  }

  /// When the line last entered; 0 when it hasn't since the journal was cleared.
  uint64_t enteredAt(const ValueTableLine* line) const noexcept {
    const auto found = lines_.find(line);
    return found == lines_.end() ? 0 : found->second.time;
  }

  /// The lines that entered after `time`, in the order they last did.
  halvo::Vector<LineIterator> since(uint64_t time) const {
    halvo::Vector<const Entry*> later;
    for (const auto& [line, entry] : lines_) {
      if (entry.time > time) later.push_back(&entry);
    }
    std::ranges::sort(later, {}, &Entry::time);
    halvo::Vector<LineIterator> lines;
    lines.reserve(later.size());
    for (const Entry* entry : later) lines.push_back(entry->line);
    return lines;
  }

 private:
  struct Entry {
    LineIterator line;
    uint64_t time = 0;
  };

  uint64_t clock_ = 0;
  boost::unordered_map<const ValueTableLine*, Entry, boost::hash<const ValueTableLine*>, std::equal_to<>,
                       halvo::Allocator<std::pair<const ValueTableLine* const, Entry>>>
      lines_;
};

}  // namespace vorn
