#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <span>
#include <utility>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_map.hpp>

#include <halvo/vector.h>
#include <vorn/base/com/refcount.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/tables/value_table_vorn.h>

#include "errors/assert_argument.h"
#include "tables/indexes/index_fill.h"
#include "tables/indexes/index_journal.h"
#include "tables/table_arguments.h"
#include "tables/table_objects.h"
#include "values/key_hash.h"

namespace vorn {

/// The columns of a sorted key, each once.
inline ColumnIDs distinct_columns(std::span<const int32_t> sortedKey) {
  ColumnIDs columns(sortedKey.begin(), sortedKey.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  return columns;
}

/// The entries of the indexes whose keys have the same columns and that were filled together, so that a line
/// enters once for all of them: the lines grouped by their cells in those columns, each column once.
///
/// Each hash has a list of key groups, told apart by value equality; each group lists its lines in the order they
/// entered. The line map gives every entered line its place, so that a line leaves without a scan and without its
/// key, whatever its cells hold by then. The lines are those of a table engine, whose columns the cells are read from.
///
/// A key holds only its cells that are not Undefined, each with its place among the key's columns, so that a column
/// that the table lacks, which reads Undefined in every line, costs nothing: a line is keyed by the columns that the
/// table has, found once for each order of its columns.
class IndexEntries final : public Refcountable<IndexEntries> {
 public:
  using KeyValues = boost::container::small_vector<Value, 2, halvo::Allocator<Value>>;
  /// The place of each value among the key's columns; none when there is a value for every column.
  using KeyPlaces = boost::container::small_vector<uint32_t, 2, halvo::Allocator<uint32_t>>;
  using Lines = std::list<LineIterator, halvo::Allocator<LineIterator>>;

  struct Key {
    KeyValues values;
    KeyPlaces places;
    int32_t hash = 0;
  };

  struct Group {
    Group(int32_t hash, KeyValues values, KeyPlaces places)
        : values(std::move(values)), places(std::move(places)), hash(hash) {}

    /// The cell at a place of the key.
    const Value& at(size_t place) const noexcept;

    KeyValues values;
    KeyPlaces places;
    Lines lines;
    /// The hash under which the group stands, kept here rather than with each of its lines.
    int32_t hash;
  };

  /// Pending entries stand as filled at the journal's time `since`.
  IndexEntries(ColumnIDs columns, IndexFill fill, uint64_t since = 0)
      : columns_(std::move(columns)), fill_(fill), since_(since) {}

  /// The same entries, which from now on change apart.
  SharedPtr<IndexEntries> copy() const {
    auto made = SharedPtr<IndexEntries>::make(columns_, fill_, since_);
    for (const auto& [hash, groups] : keys_) {
      Groups& copied = made->keys_[hash];
      for (const Group& group : groups) {
        Group& each = copied.emplace_back(hash, group.values, group.places);
        for (const LineIterator& line : group.lines) {
          each.lines.push_back(line);
          made->lines_.emplace(line.line(), Place{std::prev(copied.end()), std::prev(each.lines.end())});
        }
      }
    }
    return made;
  }

  std::span<const int32_t> columns() const noexcept { return columns_; }
  bool current() const noexcept { return fill_ == IndexFill::current; }
  bool pending() const noexcept { return fill_ == IndexFill::pending; }
  IndexFill fill() const noexcept { return fill_; }
  /// The number of lines entered.
  size_t size() const noexcept { return lines_.size(); }

  void leaveOut(IndexFill fill) noexcept {
    lines_.clear();
    keys_.clear();
    fill_ = fill;
  }
  /// The key has lost every column, and the table every line.
  void dropAllColumns() noexcept {
    columns_.clear();
    present_.clear();
    presentFor_ = 0;
    leaveOut(IndexFill::current);
  }

  /// Enters a line under its cells in `table`; with no table, under the empty key. A line entered twice raises
  /// IllegalStateException.
  void addLine(const ValueTableVorn* table, const LineIterator& line) {
    if (!line.line()) return;
    Key key = keyOf(table, line);
    const auto [place, fresh] = lines_.try_emplace(line.line());
    assert_state(fresh, u"res.second");
    try {
      place->second = enter(line, key);
    } catch (...) {
      lines_.erase(place);
      throw;
    }
  }

  void removeLine(const LineIterator& line) noexcept {
    const auto found = lines_.find(line.line());
    if (found == lines_.end()) return;
    const Place& place = found->second;
    place.group->lines.erase(place.line);
    if (place.group->lines.empty()) {
      const auto entry = keys_.find(place.group->hash);
      entry->second.erase(place.group);
      if (entry->second.empty()) keys_.erase(entry);
    }
    lines_.erase(found);
  }

  /// Enters every line of `table` again, in order. Pending entries, given the table's journal, put the lines that
  /// entered since they were left unfilled last, in the order they entered. Forgets them all when that fails.
  void rebuild(ValueTableVorn* table, const IndexJournal* journal) {
    const IndexJournal* since = pending() ? journal : nullptr;
    const uint64_t time = since_;
    leaveOut(IndexFill::current);
    if (!table) return;
    try {
      lines_.reserve(table->size());
      // By position: stepping an iterator looks for the line in its page first, which costs the page's size.
      for (uint32_t at = 0; at < table->size(); ++at) {
        const LineIterator line = table->line(at);
        if (!since || since->enteredAt(line.line()) <= time) addLine(table, line);
      }
      if (!since) return;
      for (const LineIterator& line : since->since(time)) {
        if (!row_is_deleted(line)) addLine(table, line);
      }
    } catch (...) {
      leaveOut(IndexFill::forgotten);
      throw;
    }
  }

  /// The hash of a key of these values, one for each of its columns in order: the keyed hash of the values in order,
  /// so that each value and its place count.
  template <class Values>
  static int32_t hashOf(const Values& values) {
    return keyOf(values).hash;
  }

  /// The group whose cells equal the values, one for each of the key's columns in order.
  template <class Values>
  const Group* groupOf(const Values& values) const {
    const Key key = keyOf(values);
    const auto entry = keys_.find(key.hash);
    if (entry == keys_.end()) return nullptr;
    const auto group = std::ranges::find_if(entry->second, [&](const Group& each) { return holds(each, key); });
    return group == entry->second.end() ? nullptr : &*group;
  }

  /// The number of the last pass over a collection's indexes that reached these entries, so that a pass that meets
  /// them through several indexes visits them once.
  uint64_t lastPass = 0;

 private:
  using Groups = std::list<Group, halvo::Allocator<Group>>;
  /// Open addressing, as the line map. A hash's list of groups moves with its slot when the map grows, and its groups
  /// and their lines stay where they are.
  using KeyMap = boost::unordered_flat_map<int32_t, Groups, boost::hash<int32_t>, std::equal_to<>,
                                           halvo::Allocator<std::pair<const int32_t, Groups>>>;

  /// Where a line stands: its group among those of its hash, and its place among the group's lines. Kept small, as the
  /// line map holds one for every line, also in the many indexes of few lines.
  struct Place {
    Groups::iterator group;
    Lines::iterator line;
  };

  /// Open addressing: a line is found in one block of memory or few, which matters once the map outgrows the caches.
  using LineMap =
      boost::unordered_flat_map<const ValueTableLine*, Place, boost::hash<const ValueTableLine*>, std::equal_to<>,
                                halvo::Allocator<std::pair<const ValueTableLine* const, Place>>>;

  /// A key column that the table has: its place in the key and its index in the table's column order.
  struct Present {
    uint32_t place;
    uint32_t index;
  };

  static bool undefined(const GenericValue& cell) noexcept { return cell._getIValue() == create_undefined_value(); }

  /// Adds the cell at a place of the key, after those of the places before it; an Undefined one is left out.
  template <class Cell>
  static void addCell(Key& key, size_t place, const Cell& cell) {
    if (undefined(cell)) return;
    if (key.places.empty() && place != key.values.size()) {
      for (uint32_t before = 0; before < key.values.size(); ++before) key.places.push_back(before);
    }
    if (!key.places.empty() || place != key.values.size()) key.places.push_back(static_cast<uint32_t>(place));
    key.values.emplace_back(cell);
  }

  /// Ends a key of `columns` columns: the keyed hash of its values in order, and of their places unless they fill
  /// every place, so that each value and its place count.
  static void close(Key& key, size_t columns) {
    if (key.places.empty() && key.values.size() != columns) {
      for (uint32_t place = 0; place < key.values.size(); ++place) key.places.push_back(place);
    }
    if (key.values.size() == 1 && key.places.empty()) {
      key.hash = static_cast<int32_t>(key_hash(key.values[0]));
      return;
    }
    KeyHasher hasher;
    for (const Value& value : key.values) hasher.add(value);
    for (const uint32_t place : key.places) hasher.addNumber(Numeric(place));
    key.hash = static_cast<int32_t>(hasher.finish());
  }

  template <class Values>
  static Key keyOf(const Values& values) {
    Key key;
    for (size_t place = 0; place < values.size(); ++place) addCell(key, place, values[place]);
    close(key, values.size());
    return key;
  }

  /// The line's cells in the columns; Undefined for a column that the table lacks.
  Key keyOf(const ValueTableVorn* table, const LineIterator& line) {
    Key key;
    if (!table) return key;
    if (presentFor_ != table->columnsStamp()) findPresent(*table);
    for (const Present& column : present_) addCell(key, column.place, line.line()->getAt(column.index));
    close(key, columns_.size());
    return key;
  }

  void findPresent(const ValueTableVorn& table) {
    static constexpr uint32_t kNoColumn = 0xFFFFFFFF;
    present_.clear();
    presentFor_ = 0;
    for (uint32_t place = 0; place < columns_.size(); ++place) {
      const uint32_t index = table.columnIndex(columns_[place]);
      if (index != kNoColumn) present_.push_back({place, index});
    }
    presentFor_ = table.columnsStamp();
  }

  static bool holds(const Group& group, const Key& key) {
    if (group.values.size() != key.values.size() || !std::ranges::equal(group.places, key.places)) return false;
    for (size_t i = 0; i < key.values.size(); ++i) {
      if (!group.values[i].equals(key.values[i])) return false;
    }
    return true;
  }

  /// Puts the line last in its key's group. Nothing changes when it fails.
  Place enter(const LineIterator& line, Key& key) {
    const auto [entry, madeEntry] = keys_.try_emplace(key.hash);
    Groups& groups = entry->second;
    auto group = std::ranges::find_if(groups, [&](const Group& each) { return holds(each, key); });
    const bool madeGroup = group == groups.end();
    try {
      if (madeGroup) group = groups.emplace(groups.end(), key.hash, std::move(key.values), std::move(key.places));
      group->lines.push_back(line);
    } catch (...) {
      if (madeGroup && group != groups.end()) groups.erase(group);
      if (groups.empty()) keys_.erase(key.hash);
      throw;
    }
    return {group, std::prev(group->lines.end())};
  }

  ColumnIDs columns_;
  /// The key columns that the table had at the column stamp `presentFor_`, 0 before they are first found.
  /// Inside the entries for the few columns of most keys, as there are entries for every index.
  boost::container::small_vector<Present, 2, halvo::Allocator<Present>> present_;
  uint64_t presentFor_ = 0;
  KeyMap keys_;
  LineMap lines_;
  IndexFill fill_;
  uint64_t since_;
};

inline const Value& IndexEntries::Group::at(size_t place) const noexcept {
  static const Value kUndefined;
  if (places.empty()) return place < values.size() ? values[place] : kUndefined;
  const auto found = std::ranges::lower_bound(places, place);
  return found != places.end() && *found == place ? values[static_cast<size_t>(found - places.begin())] : kUndefined;
}

}  // namespace vorn
