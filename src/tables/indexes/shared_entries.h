#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/com/refcount.h>

#include "tables/indexes/index_entries.h"
#include "tables/indexes/index_fill.h"
#include "tables/table_arguments.h"

namespace vorn {

/// The entries of an index, which the indexes whose keys have the same columns and that were filled together share.
/// A change that all of them make goes to the one set; an index that changes by itself first takes a copy.
class SharedEntries {
 public:
  explicit SharedEntries(SharedPtr<IndexEntries> entries) noexcept : entries_(std::move(entries)) {}

  IndexEntries& operator*() const noexcept { return *entries_; }
  IndexEntries* operator->() const noexcept { return entries_.get(); }
  /// Whether these are the same entries as `other`'s.
  bool same(const SharedEntries& other) const noexcept { return entries_.get() == other.entries_.get(); }
  /// Whether other indexes hold these entries too.
  bool shared() const noexcept { return entries_->refcount() > 1; }

  /// Makes the entries this index's own, copying them while others hold them too. Raises std::bad_alloc, and then
  /// still shares them.
  IndexEntries& own() {
    if (shared()) entries_ = entries_->copy();
    return *entries_;
  }

 private:
  SharedPtr<IndexEntries> entries_;
};

/// Hands out one set of entries for each set of key columns, to indexes that are filled together.
class EntriesByColumns {
 public:
  /// Pending entries stand as filled at the journal's time `since`.
  explicit EntriesByColumns(IndexFill fill, uint64_t since = 0) : fill_(fill), since_(since) {}

  SharedEntries operator()(std::span<const int32_t> sortedKey) {
    ColumnIDs columns = distinct_columns(sortedKey);
    const auto found = made_.find(columns);
    if (found != made_.end()) return SharedEntries(found->second);
    auto entries = SharedPtr<IndexEntries>::make(columns, fill_, since_);
    made_.emplace(std::move(columns), entries);
    return SharedEntries(std::move(entries));
  }

 private:
  IndexFill fill_;
  uint64_t since_;
  std::map<ColumnIDs, SharedPtr<IndexEntries>, std::less<>,
           halvo::Allocator<std::pair<const ColumnIDs, SharedPtr<IndexEntries>>>>
      made_;
};

}  // namespace vorn
