#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include <halvo/map.h>
#include <halvo/memory.h>
#include <halvo/set.h>
#include <halvo/unordered_map.h>
#include <halvo/vector.h>
#include <vorn/editor/label_data.h>

#include "editor/split_lines.h"

namespace vorn {

/// The labels of a store and their indexes: by kind and text, by kind and place, by kind, text and place, by line (in
/// SplitLines, with the logged labels on a side of their own, so that undo and redo shift them and the others apart;
/// each side counts the labels with records in the log's block), and the logged labels by the offsets of their records.
/// It owns the entries and knows nothing of the document or the log; lines and columns count from 0, lines before the
/// first one below 0. Movable, with entries, iterators at labels and node handles staying valid. Used by one thread.
class LabelIndex {
 public:
  /// Line labels are storage 1, column labels storage 2.
  enum Storage : int32_t { kLineLabel = 1, kColumnLabel = 2 };
  /// The offset of a label that has no record in the log.
  static constexpr uint64_t kUnlogged = ~uint64_t{0};

  /// A label as the indexes hold it.
  struct Entry : halvo::Allocated {
    int32_t type = 0;
    std::array<char, LabelData::kTextSize> text{};
    GroupedLine line;
    int32_t column = -1;
    /// The record's place in the log, or kUnlogged.
    uint64_t offset = 0;
    /// Whether the record is in the log's block rather than waiting to be appended.
    bool inBlock = false;
    /// Tells this label from a later one at the same address.
    uint64_t serial = 0;
    /// Whether the label's kind moves it forward out of replaced text, rather than back or away; set as it enters.
    bool forward = false;

    Storage storage() const noexcept { return column < 0 ? kLineLabel : kColumnLabel; }
  };

  /// Orders labels by kind and text, the line labels of a name before its column labels, and labels of one name and
  /// storage by their serials, which are handed out in rising order: so a label is found by its entry alone, and
  /// those of one name and storage stand in the order entered. A `Name` key compares kind and text only, and finds
  /// every label of a name; a `Stored` key adds the storage; a `Kind` key compares the kind alone.
  struct ByName {
    using is_transparent = void;
    struct Name {
      const Entry* label;
    };
    struct Stored {
      const Entry* label;
      Storage storage;
    };
    struct Kind {
      int32_t type;
    };
    /// Kind and text compared, by one walk of the texts: below 0, 0 or above 0.
    static int compare(const Entry& a, const Entry& b) noexcept;
    static bool before(const Entry& a, const Entry& b) noexcept { return compare(a, b) < 0; }
    static bool before(const Entry& a, Storage x, const Entry& b, Storage y) noexcept {
      const int name = compare(a, b);
      return name < 0 || (name == 0 && x < y);
    }
    bool operator()(const Entry* a, const Entry* b) const noexcept {
      if (const int name = compare(*a, *b)) return name < 0;
      return std::pair(a->storage(), a->serial) < std::pair(b->storage(), b->serial);
    }
    bool operator()(const Entry* a, Name b) const noexcept { return before(*a, *b.label); }
    bool operator()(Name a, const Entry* b) const noexcept { return before(*a.label, *b); }
    bool operator()(const Entry* a, Stored b) const noexcept { return before(*a, a->storage(), *b.label, b.storage); }
    bool operator()(Stored a, const Entry* b) const noexcept { return before(*a.label, a.storage, *b, b->storage()); }
    bool operator()(const Entry* a, Kind b) const noexcept { return a->type < b.type; }
    bool operator()(Kind a, const Entry* b) const noexcept { return a.type < b->type; }
  };
  /// The comparisons of an order of labels by their places, which `Order::of` gives and `Order::before` compares,
  /// and of labels at one place by their serials; a key of the order's `Place` compares without the serial.
  template <class Order>
  struct ByPlaceOf {
    using is_transparent = void;
    bool operator()(const Entry* a, const Entry* b) const noexcept {
      const auto x = Order::of(*a), y = Order::of(*b);
      return Order::before(x, y) || (!Order::before(y, x) && a->serial < b->serial);
    }
    template <class Place>
      requires std::is_same_v<Place, typename Order::Place>
    bool operator()(const Entry* a, const Place& b) const noexcept {
      return Order::before(Order::of(*a), b);
    }
    template <class Place>
      requires std::is_same_v<Place, typename Order::Place>
    bool operator()(const Place& a, const Entry* b) const noexcept {
      return Order::before(a, Order::of(*b));
    }
  };
  /// Orders labels by kind, storage and place, and labels at one place by their serials. A `Place` key compares
  /// without the serial.
  struct ByPlace : ByPlaceOf<ByPlace> {
    struct Place {
      int32_t type;
      Storage storage;
      int64_t line;
      int64_t column;
    };
    static Place of(const Entry& entry) noexcept { return {entry.type, entry.storage(), entry.line, entry.column}; }
    static bool before(const Place& a, const Place& b) noexcept {
      return std::tie(a.type, a.storage, a.line, a.column) < std::tie(b.type, b.storage, b.line, b.column);
    }
  };
  /// Orders labels by kind and text, storage and place, and labels at one place by their serials: the labels of a
  /// name in one storage, or on one line, stand together in the order of their places. A `Place` key compares
  /// without the serial; its `name` gives the kind and text.
  struct ByNamedPlace : ByPlaceOf<ByNamedPlace> {
    struct Place {
      const Entry* name;
      Storage storage;
      int64_t line;
      int64_t column;
    };
    static Place of(const Entry& entry) noexcept { return {&entry, entry.storage(), entry.line, entry.column}; }
    static bool before(const Place& a, const Place& b) noexcept {
      if (const int name = ByName::compare(*a.name, *b.name)) return name < 0;
      return std::tie(a.storage, a.line, a.column) < std::tie(b.storage, b.line, b.column);
    }
    using ByPlaceOf::operator();
    /// The texts walked once.
    bool operator()(const Entry* a, const Entry* b) const noexcept {
      if (const int name = ByName::compare(*a, *b)) return name < 0;
      return std::tuple(a->storage(), int64_t{a->line}, a->column, a->serial) <
             std::tuple(b->storage(), int64_t{b->line}, b->column, b->serial);
    }
  };
  /// Orders labels by line and column, those that move forward before the others, and labels at one place by their
  /// serials. A `Place` key compares without the serial.
  struct ByColumn : ByPlaceOf<ByColumn> {
    struct Place {
      int64_t line;
      int64_t column;
      int32_t rank = std::numeric_limits<int32_t>::min();
    };
    static Place of(const Entry& entry) noexcept { return {entry.line, entry.column, entry.forward ? 0 : 1}; }
    static bool before(const Place& a, const Place& b) noexcept {
      return std::tie(a.line, a.column, a.rank) < std::tie(b.line, b.column, b.rank);
    }
  };
  /// The line index counts the labels whose records are in the log's block.
  struct InBlock {
    bool operator()(const Entry& entry) const noexcept { return entry.inBlock; }
  };
  using NameIndex = halvo::Set<Entry*, ByName>;
  using NameRange = std::pair<NameIndex::const_iterator, NameIndex::const_iterator>;
  using PlaceIndex = halvo::MultiSet<Entry*, ByPlace>;
  using NamedPlaceIndex = halvo::Set<Entry*, ByNamedPlace>;
  using ColumnIndex = halvo::Set<Entry*, ByColumn>;
  /// The side of the line index: 1 for the labels with records in the log, 0 for the others.
  struct IsLogged {
    size_t operator()(const Entry& entry) const noexcept { return entry.offset != kUnlogged ? 1 : 0; }
  };
  static constexpr size_t kUnloggedSide = 0;
  static constexpr size_t kLoggedSide = 1;
  using LineIndex = SplitLines<Entry, InBlock, IsLogged>;
  using LineIterator = LineIndex::iterator;

  /// A label of `type` and `text` (cut to what a label keeps; none when null) on `line`, for looking up or adding.
  static Entry probe(int32_t type, const char* text, int64_t line = 0) noexcept;

  /// Enters a copy of the label under `serial`, which is above every serial given before; raises std::bad_alloc with
  /// nothing changed.
  Entry* insert(const Entry& entry, uint64_t serial);
  /// Takes the label out of the indexes; the caller gets the entry, or null when it isn't here.
  std::unique_ptr<Entry> remove(Entry* entry) noexcept;
  bool contains(const Entry* entry) const noexcept { return entries_.contains(entry); }

  NameRange named(int32_t type, const char* text) const;
  /// The labels of a name in one storage.
  NameRange named(int32_t type, const char* text, Storage storage) const;
  /// The first label of a name in one storage, by one search; null when there is none.
  Entry* firstNamed(int32_t type, const char* text, Storage storage) const;
  NameRange ofKind(int32_t type) const;
  /// Every label, by kind and text.
  const NameIndex& byName() const noexcept { return byName_; }
  /// Every label, by kind, storage and place.
  const PlaceIndex& byPlace() const noexcept { return byPlace_; }
  /// Every label, by kind, text, storage and place.
  const NamedPlaceIndex& byNamedPlace() const noexcept { return byNamedPlace_; }
  std::pair<LineIterator, LineIterator> onLine(int64_t line) const { return byLine_.onLine(line); }
  /// The labels of one side of the line index on `line` from `column` on, by column: a search, and the labels found.
  std::pair<ColumnIndex::const_iterator, ColumnIndex::const_iterator> onLineFrom(size_t side, int64_t line,
                                                                                 int64_t column) const {
    return between(side, {line, column}, {line + 1, std::numeric_limits<int64_t>::min()});
  }
  /// The labels of one side of the line index from one place up to another, by column.
  std::pair<ColumnIndex::const_iterator, ColumnIndex::const_iterator> between(size_t side, const ByColumn::Place& from,
                                                                              const ByColumn::Place& to) const {
    return {byColumn_[side].lower_bound(from), byColumn_[side].lower_bound(to)};
  }
  /// Whether `a` comes before `b` in the line index.
  static bool lineOrder(const Entry* a, const Entry* b) noexcept { return LineIndex::Half::inOrder(a, b); }

  /// The line index; labels enter and leave it only through insert() and remove().
  const LineIndex& lines() const noexcept { return byLine_; }
  /// Moves the labels of the `moving` sides from line `from` on by `delta` lines, but for the `staying` ones, which
  /// hold those on the lines that a shift back brings the others onto (SplitLines::landing()); see SplitLines::shift().
  /// Raises std::bad_alloc with nothing changed.
  size_t shiftLines(std::array<bool, 2> moving, int64_t from, int64_t delta, halvo::Vector<Entry*> staying);
  /// A shift that shiftOver() made.
  struct Shifted {
    /// How many labels with records in the block moved.
    size_t counted = 0;
    /// For a shift back, the offsets, in order, of the labels with records in the block of the moving sides that
    /// stayed on the lines [from + delta, from) that the others came down onto, or, when `arrivals`, of those that
    /// came down onto them, whichever are fewer.
    halvo::Vector<uint64_t> listed;
    bool arrivals = false;
  };
  /// Moves the labels of the `moving` sides from line `from` on by `delta` lines, but for the `kept` ones (ordered by
  /// address, none before `from`), as shiftLines() with the landing ones staying does: those that stay go in front
  /// of those that arrive on their lines. Costs what the fewer of the labels listed cost, and a search. Raises
  /// std::bad_alloc with nothing changed.
  Shifted shiftOver(std::array<bool, 2> moving, int64_t from, int64_t delta, const halvo::Vector<Entry*>& kept);
  /// Takes back a shift back of the `moving` sides from line `from` by `delta` (below 0), whose `arrivals` are the
  /// labels that came down onto the lines [from + delta, from): they go back up, with every label from line `from` on
  /// but for the `kept` ones (ordered by address, none before `from + delta`), and the others stay. Raises
  /// std::bad_alloc with nothing changed.
  void unshift(std::array<bool, 2> moving, int64_t from, int64_t delta, const halvo::Vector<Entry*>& arrivals,
               const halvo::Vector<Entry*>& kept);

  /// Puts the label on `line`, after those already there.
  void setLine(Entry& entry, int64_t line) noexcept;
  /// Gives the label `column`, which may make a line label a column label or the other way round.
  void setColumn(Entry& entry, int32_t column) noexcept;

  /// One state of the labels and their places, told apart from every other state of any index: the changes count
  /// each change of the labels, and an index that is made or moved, or moved from, is numbered anew. Iterators into
  /// byPlace() taken at one version still point where they did while the version is the same.
  struct Version {
    uint64_t index = 0;
    uint64_t changes = 0;
    bool operator==(const Version&) const = default;
  };
  Version version() const noexcept { return {number_.value, changes_}; }

  /// The label whose record is at `offset`, or null.
  Entry* loggedAt(uint64_t offset) const noexcept {
    const auto found = logged_.find(offset);
    return found == logged_.end() ? nullptr : found->second;
  }
  /// The logged labels by the offsets of their records.
  const halvo::Map<uint64_t, Entry*>& logged() const noexcept { return logged_; }
  /// The label's record has been appended to the block, or taken out of it again (`inBlock` false).
  void appended(Entry& entry, bool inBlock = true) noexcept {
    ++changes_;
    byLine_.recount(&entry, [&] { entry.inBlock = inBlock; });
  }
  /// Gives a logged label the pending record at `offset` and `serial`, and puts it at (`line`, `column`), entered after
  /// the labels of its name and of its line as a new label would be. Raises std::bad_alloc with nothing changed.
  void relog(Entry& entry, uint64_t offset, uint64_t serial, int64_t line, int32_t column);

 private:
  /// Numbers an index when it is made and, on both sides, when it is moved, from one count of the process.
  struct Number {
    Number() noexcept : value(next()) {}
    Number(Number&& other) noexcept : value(next()) { other.value = next(); }
    Number& operator=(Number&& other) noexcept {
      value = next();
      other.value = next();
      return *this;
    }
    static uint64_t next() noexcept;
    uint64_t value;
  };

  using LoggedIndex = halvo::Map<uint64_t, Entry*>;
  /// An entry and where it stands in the ordered indexes, so that it leaves them without a search: the labels of a
  /// large action come and go by the thousand at a time.
  struct Slot {
    std::unique_ptr<Entry> entry;
    NameIndex::iterator name;
    PlaceIndex::iterator place;
    NamedPlaceIndex::iterator namedPlace;
    ColumnIndex::iterator column;
    LoggedIndex::iterator logged;  ///< only for an entry with an offset
  };

  /// The slot of an entry in the indexes.
  Slot& slotOf(const Entry& entry) noexcept { return entries_.find(&entry)->second; }
  /// The index by column of the entry's side of the line index, which shifts apart from the other.
  ColumnIndex& columnsOf(const Entry& entry) noexcept { return byColumn_[IsLogged{}(entry)]; }
  /// Takes the entry out of the indexes by place, to enter it again once its place has changed.
  struct Placed {
    PlaceIndex::node_type place;
    NamedPlaceIndex::node_type namedPlace;
    ColumnIndex::node_type column;
  };
  Placed unplace(Slot& slot) noexcept {
    return {byPlace_.extract(slot.place), byNamedPlace_.extract(slot.namedPlace),
            columnsOf(*slot.entry).extract(slot.column)};
  }
  void replace(Slot& slot, Placed placed) noexcept {
    slot.place = byPlace_.insert(std::move(placed.place));
    slot.namedPlace = byNamedPlace_.insert(std::move(placed.namedPlace)).position;
    slot.column = columnsOf(*slot.entry).insert(std::move(placed.column)).position;
  }
  /// SplitLines::shiftOver() with the indexes by place kept in step.
  size_t moveOver(std::array<bool, 2> moving, int64_t start, int64_t delta, const halvo::Vector<Entry*>& arriving,
                  const halvo::Vector<Entry*>& staying);

  Number number_;
  uint64_t changes_ = 0;
  halvo::UnorderedMap<const Entry*, Slot> entries_;
  NameIndex byName_;
  LineIndex byLine_;
  PlaceIndex byPlace_;
  NamedPlaceIndex byNamedPlace_;
  std::array<ColumnIndex, 2> byColumn_;
  LoggedIndex logged_;
};

}  // namespace vorn
