/*
 * Writes a value table to a list stream and reads it back as nested records: the table's holds its
 * columns, then the page's record, which holds one record per line, and a line with children adds
 * theirs after its values. Each record opens with a version number, and each reader takes fields
 * in exactly the order its writer put them. Reading a table also checks what arrived: column
 * positions and IDs, cells beyond the columns, and line IDs. A failed check throws the list stream
 * exception.
 */
#include <algorithm>

#include <halvo/vector.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/tables/value_table_vorn.h>

#include "tables/page_walks.h"

namespace vorn {
namespace {

// The writers put the first, second and fourth of these; the readers compare a stored version with
// the kFirst… values to decide whether a later field is there to read. A page's version is read
// but not compared.
constexpr uint32_t kPageVersion = 1;
constexpr uint32_t kLineVersion = 2;
constexpr uint32_t kFirstLineVersionWithChildren = 2;
constexpr uint32_t kTableVersion = 2;
constexpr uint32_t kFirstTableVersionWithLines = 2;

}  // namespace

void ValueTableLine::serialize(IOutPersistenceStorage* storage) const {
  const StoredNesting nesting;
  ListOutStream& out = *storage->listStream();
  out.putRecord([&] {
    out.put(kLineVersion);
    out.put(id_);
    out.put(uint64_t{values_.size()});
    for (const Value& value : values_) value.serialize(storage);
    const bool children = hasChild();
    // The flag is written even when it is false, since the reader has no other sign of whether a
    // child record follows.
    out.put(children);
    if (children) children_->serialize(storage);
  });
}

void ValueTableLine::deserialize(IInPersistenceStorage* storage) {
  const StoredNesting nesting;
  values_.clear();
  ListInStream& in = *storage->listStream();
  in.getRecord([&] {
    const auto version = in.next<uint32_t>();
    in.get(id_);
    // The count sizes nothing: each value must arrive.
    for (auto count = in.next<uint32_t>(); count > 0; --count) {
      values_.emplace_back();
      GenericValue::deserialize(storage, values_.back());
    }
    if (version >= kFirstLineVersionWithChildren && in.next<bool>()) children()->deserialize(storage);
  });
}

void ValueTablePage::serialize(IOutPersistenceStorage* storage) {
  ListOutStream& out = *storage->listStream();
  out.putRecord([&] {
    out.put(kPageVersion);
    out.put(size_);
    for (const LinePtr& line : lineRefs()) line->serialize(storage);
  });
}

void ValueTablePage::deserialize(IInPersistenceStorage* storage) {
  clear();
  ListInStream& in = *storage->listStream();
  in.getRecord([&] {
    // Read only to step past the version, so that the count comes next.
    in.next<uint32_t>();
    for (auto count = in.next<uint32_t>(); count > 0; --count) add().line()->deserialize(storage);
  });
}

void ValueTableVorn::serialize(IOutPersistenceStorage* storage) {
  ListOutStream& out = *storage->listStream();
  out.putRecord([&] {
    out.put(kTableVersion);
    out.put(uint64_t{entries_.size()});
    for (const ColumnEntry& entry : entries_) {
      out.put(positionOf(entry));
      out.put(entry.id);
    }
    ValueTablePage::serialize(storage);
    out.put(lastColumnID_);
    out.put(lastLineID_);
  });
}

namespace {

/// Whether no ID repeats. Sorted rather than hashed: the IDs come from the stored form, and so could be chosen to share
/// a bucket.
bool all_distinct(halvo::Vector<int32_t>& ids) {
  // Leaves the caller's vector in ascending order, which checkLineIDs() relies on to find the
  // largest ID.
  std::ranges::sort(ids);
  return std::ranges::adjacent_find(ids) == ids.end();
}

// Stored positions must be 0 to count − 1 and IDs distinct, or lines would read past their cells and columns alias.
void check_columns(std::span<const std::pair<uint32_t, int32_t>> columns) {
  halvo::Vector<bool> seen(columns.size());
  halvo::Vector<int32_t> ids;
  ids.reserve(columns.size());
  for (const auto& [position, id] : columns) {
    // The range test must come first, as it guards the index into `seen`. With three columns,
    // positions 0, 2, 1 pass; 0, 2, 2 fail on the repeat, and 0, 1, 3 fail because 3 is not below
    // 3. With no repeats and none out of range, every position is taken.
    if (position >= columns.size() || seen[position]) throw_list_stream_exception();
    seen[position] = true;
    ids.push_back(id);
  }
  if (!all_distinct(ids)) throw_list_stream_exception();
}

}  // namespace

void ValueTableVorn::deserialize(IInPersistenceStorage* storage) {
  clearColumns();
  ListInStream& in = *storage->listStream();
  in.getRecord([&] {
    const auto version = in.next<uint32_t>();
    halvo::Vector<std::pair<uint32_t, int32_t>> columns;
    for (auto count = in.next<uint32_t>(); count > 0; --count) {
      const auto position = in.next<uint32_t>();
      columns.emplace_back(position, in.next<int32_t>());
    }
    // Runs before the first entry is added, so a refused column list leaves nothing to undo.
    check_columns(columns);
    try {
      for (const auto& [position, id] : columns) {
        entries_.push_back(ColumnEntry{shiftedPosition(position), id, TypedValue(), nullptr, false});
      }
      rebuildIndex();
      // Leaves only the lambda: a table of version 1 ends here with its columns and no lines read.
      if (version < kFirstTableVersionWithLines) return;
      ValueTablePage::deserialize(storage);
      // A line may hold cells past the columns; the next column inserted would show them as its own.
      uint32_t longest = 0;
      forEachLine(true, [&](const ValueTableLine& line) { longest = std::max(longest, line.storedCount()); });
      if (longest > entries_.size()) {
        PositionSet beyond;
        // With 3 columns and a longest line of 5 cells, this collects positions 3 and 4.
        for (auto pos = static_cast<uint32_t>(entries_.size()); pos < longest; ++pos) beyond.insert(beyond.end(), pos);
        eraseValueAt(beyond);
      }
      const int32_t largest = checkLineIDs();
      in.get(lastColumnID_);
      in.get(lastLineID_);
      // The stored counter may lag behind the lines: with 4 stored and a line whose ID is 7, it
      // becomes 7.
      lastLineID_ = std::max(lastLineID_, largest);
    } catch (...) {
      clearColumns();
      throw;
    }
  });
}

int32_t ValueTableVorn::checkLineIDs() {
  halvo::Vector<int32_t> ids;
  forEachLine(true, [&](ValueTableLine& line) { ids.push_back(line.id()); });
  if (!all_distinct(ids)) throw_list_stream_exception();
  // The last ID is the largest after the sort in all_distinct(). No lines, or only IDs below -1,
  // give -1, so the result never goes lower.
  return ids.empty() ? -1 : std::max(ids.back(), -1);
}

}  // namespace vorn
