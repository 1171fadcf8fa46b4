#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <span>
#include <utility>

#include <boost/container/small_vector.hpp>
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
class IndexEntries final : public Refcountable<IndexEntries> {
 public:
  using KeyValues = boost::container::small_vector<Value, 2, halvo::Allocator<Value>>;
  using Lines = std::list<LineIterator, halvo::Allocator<LineIterator>>;

  struct Group {
    explicit Group(KeyValues values) : values(std::move(values)) {}

    KeyValues values;
    Lines lines;
  };

  /// Pending entries stand as filled at the journal's time `since`.
  IndexEntries(ColumnIDs columns, IndexFill fill, uint64_t since = 0)
      : columns_(std::move(columns)), fill_(fill), since_(since) {
    keys_.max_load_factor(1.0F);
    lines_.max_load_factor(1.0F);
  }

  /// The same entries, which from now on change apart.
  SharedPtr<IndexEntries> copy() const {
    auto made = SharedPtr<IndexEntries>::make(columns_, fill_, since_);
    for (const auto& [hash, groups] : keys_) {
      Groups& copied = made->keys_[hash];
      for (const Group& group : groups) {
        Group& each = copied.emplace_back(group.values);
        for (const LineIterator& line : group.lines) {
          each.lines.push_back(line);
          made->lines_.emplace(line.line(), Place{hash, &copied, std::prev(copied.end()), std::prev(each.lines.end())});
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
      place.groups->erase(place.group);
      if (place.groups->empty()) keys_.erase(place.hash);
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
      for (LineIterator line = table->begin(); line.line(); ++line) {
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

  /// The hash of a key: the keyed hash of its values in order, so that each value and its place count.
  template <class Values>
  static int32_t hashOf(const Values& key) {
    if (key.size() == 1) return static_cast<int32_t>(key_hash(key[0]));
    KeyHasher hash;
    for (size_t i = 0; i < key.size(); ++i) hash.add(key[i]);
    return static_cast<int32_t>(hash.finish());
  }

  /// The group whose values equal the key's, value by value.
  template <class Values>
  const Group* groupOf(const Values& key) const {
    const auto entry = keys_.find(hashOf(key));
    if (entry == keys_.end()) return nullptr;
    const auto group = std::ranges::find_if(entry->second, [&](const Group& each) { return holds(each, key); });
    return group == entry->second.end() ? nullptr : &*group;
  }

  /// The number of the last pass over a collection's indexes that reached these entries, so that a pass that meets
  /// them through several indexes visits them once.
  uint64_t lastPass = 0;

 private:
  using Groups = std::list<Group, halvo::Allocator<Group>>;
  using KeyMap = boost::unordered_map<int32_t, Groups, boost::hash<int32_t>, std::equal_to<>,
                                      halvo::Allocator<std::pair<const int32_t, Groups>>>;

  /// Where a line stands. The groups of a hash stay where they are while the map grows.
  struct Place {
    int32_t hash = 0;
    Groups* groups = nullptr;
    Groups::iterator group;
    Lines::iterator line;
  };

  using LineMap =
      boost::unordered_map<const ValueTableLine*, Place, boost::hash<const ValueTableLine*>, std::equal_to<>,
                           halvo::Allocator<std::pair<const ValueTableLine* const, Place>>>;

  struct Key {
    KeyValues values;
    int32_t hash = 0;
  };

  /// The line's cells in the columns; Undefined for a column that the table lacks.
  Key keyOf(const ValueTableVorn* table, const LineIterator& line) const {
    static constexpr uint32_t kNoColumn = 0xFFFFFFFF;
    static const Value kNoCell;
    Key key;
    if (!table) return key;
    for (const int32_t id : columns_) {
      const uint32_t index = table->columnIndex(id);
      key.values.push_back(index == kNoColumn ? kNoCell : line.line()->getAt(index));
    }
    key.hash = hashOf(key.values);
    return key;
  }

  template <class Values>
  static bool holds(const Group& group, const Values& key) {
    if (group.values.size() != key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
      if (!group.values[i].equals(key[i])) return false;
    }
    return true;
  }

  /// Puts the line last in its key's group. Nothing changes when it fails.
  Place enter(const LineIterator& line, Key& key) {
    const auto [entry, madeEntry] = keys_.try_emplace(key.hash);
    Groups& groups = entry->second;
    auto group = std::ranges::find_if(groups, [&](const Group& each) { return holds(each, key.values); });
    const bool madeGroup = group == groups.end();
    try {
      if (madeGroup) group = groups.emplace(groups.end(), std::move(key.values));
      group->lines.push_back(line);
    } catch (...) {
      if (madeGroup && group != groups.end()) groups.erase(group);
      if (groups.empty()) keys_.erase(key.hash);
      throw;
    }
    return {key.hash, &groups, group, std::prev(group->lines.end())};
  }

  ColumnIDs columns_;
  KeyMap keys_;
  LineMap lines_;
  IndexFill fill_;
  uint64_t since_;
};

}  // namespace vorn
