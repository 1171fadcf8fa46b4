/*
 * Keeps a table's list of hash indexes in step with its lines and columns, and lets scripts add,
 * find, delete and walk them. Line changes pass through forEntries, which reaches each shared set
 * of entries once: current entries take a new line at once, pending ones rely on the journal for
 * it, and forgotten ones need neither, being filled from the rows alone. Column changes and reads
 * go through refill or appendShared, which only hand out pending entries. The use counts follow
 * every listed place of an index, so a change to the list or to a key must move them too.
 */
#include "tables/indexes/collection_indexes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <unordered_set>

#include <halvo/vector.h>
#include <vorn/base/io/failures.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/values/term.h>

#include "tables/table_arguments.h"
#include "tables/table_objects.h"

namespace vorn {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

}  // namespace

CollectionIndexes::CollectionIndexes() = default;

CollectionIndexes::CollectionIndexes(ValueTableBase& table) : table_(&table), link_(make<IndexOwnerLink>(*this)) {}

// Indexes that a script still holds keep the link, so it must be cut before the collection goes;
// afterwards they answer as detached.
CollectionIndexes::~CollectionIndexes() { detach(); }

InterfacePtr<IVTIndex> CollectionIndexes::add(std::span<const WString> names) {
  if (!table_) return nullptr;
  // The given order and repeats stay in the key, while the entries take each column once: ids 2,
  // 1, 2 make the key 2, 1, 2 but entries over 1, 2.
  ColumnIDs ids = named_columns(*table_, names);
  ColumnIDs sorted = ids;
  std::ranges::sort(sorted);
  CollectionIndex& index = append(
      std::move(ids), SharedEntries(SharedPtr<IndexEntries>::make(distinct_columns(sorted), IndexFill::forgotten)));
  try {
    // Fills the index now rather than at its first search, so a failure reaches the caller of add.
    // The new index is then still last in the list, which is why the handler can erase that place.
    index.refresh();
  } catch (...) {
    lowerUses(index.keyColumns());
    list_.erase(list_.size() - 1);
    throw;
  }
  return InterfacePtr<IVTIndex>(&index);
}

void CollectionIndexes::remove(uint32_t position) {
  if (position >= list_.size()) return;
  const InterfacePtr<CollectionIndex> removed(&list_[position]);
  if (list_.sharesPlace(position)) {
    // Never handed out, so no one sees it again.
    lowerUses(removed->sortedKey());
    list_.erase(position);
    return;
  }
  // A removed index keeps the entries that it had, and stops following the lines; those that shared them go on.
  try {
    removed->refresh();
  } catch (const std::bad_alloc&) {
    removed->entries()->leaveOut(IndexFill::forgotten);
  }
  // Copied before the counts and the list change: if the copy fails, the index is still listed
  // with its uses intact. Without a copy the removed index would go on changing with those that
  // share its entries.
  SharedPtr<IndexEntries> own = removed->entries().shared() ? removed->entries()->copy() : SharedPtr<IndexEntries>();
  lowerUses(removed->sortedKey());
  list_.erase(position);
  if (own) removed->setEntries(SharedEntries(std::move(own)));
}

void CollectionIndexes::clear() {
  // Made first because it can fail, and nothing has changed by then. Cutting the old link detaches
  // the indexes that are still held, while the fresh one lets the collection take new ones.
  InterfacePtr<IndexOwnerLink> fresh = make<IndexOwnerLink>(*this);
  if (link_) link_->cut();
  link_ = std::move(fresh);
  uses_.clear();
  list_.clear();
  journal_.clear();
}

InterfacePtr<IVTIndex> CollectionIndexes::findIndex(std::span<const int32_t> columnIDs) {
  if (list_.empty()) return nullptr;
  ColumnIDs sorted(columnIDs.begin(), columnIDs.end());
  // The request is sorted to compare with the sorted key, so 3, 1 finds an index given as 1, 3.
  // Repeats count: 1, 1, 3 doesn't match it.
  std::ranges::sort(sorted);
  for (size_t at = 0; at < list_.size(); ++at) {
    if (list_[at].matches(sorted)) return InterfacePtr<IVTIndex>(&list_.handOut(at));
  }
  return nullptr;
}

Value CollectionIndexes::get(uint64_t index) {
  return index < list_.size() ? Value(static_cast<IValue*>(&list_.handOut(index))) : Value();
}

void CollectionIndexes::createEnumerator(IEnumValue** out) { *out = enumerate_list(this).detach(); }

bool CollectionIndexes::call(int32_t method, GenericValue* result, Arguments& args) {
  // The place of Add in the method list of kType, counted from 0, so the two must change together.
  static constexpr int32_t kAdd = 1;
  return (method != kAdd || table_) && ScriptObject::call(method, result, args);
}

// The entries are stamped before `chosen` is asked, so it too runs once for each set: three
// indexes over two sets of entries give two calls. Passes count from 1, so entries with a stamp of
// 0 are always visited. A failure other than lack of memory ends the pass and goes to the caller.
template <class Chosen, class Step>
void CollectionIndexes::forEntries(Chosen chosen, Step step) {
  const uint64_t pass = ++passes_;
  for (const auto& index : list_) {
    IndexEntries& entries = *index->entries();
    if (entries.lastPass == pass) continue;
    entries.lastPass = pass;
    if (!std::invoke(chosen, entries)) continue;
    try {
      std::invoke(step, *index);
    } catch (const std::bad_alloc&) {
      index->entries()->leaveOut(IndexFill::forgotten);
    }
  }
}

void CollectionIndexes::refill(const std::function<bool(const CollectionIndex&)>& chosen) noexcept {
  try {
    EntriesByColumns entries(IndexFill::pending, journal_.now());
    for (const auto& index : list_) {
      if (chosen(*index)) index->setEntries(entries(index->sortedKey()));
    }
  } catch (const std::bad_alloc&) {
    // Falls back for all the chosen indexes, also those that already took fresh entries; leaving
    // entries out needs no memory.
    for (const auto& index : list_) {
      if (chosen(*index)) index->entries()->leaveOut(IndexFill::forgotten);
    }
  }
}

void CollectionIndexes::addLine(const LineIterator& line) {
  bool unfilled = false;
  forEntries(
      [&](const IndexEntries& entries) {
        // Noted while choosing, since pending entries are not given the line here but still need
        // its order of entry.
        unfilled = unfilled || entries.pending();
        return entries.current();
      },
      [&](CollectionIndex& index) { index.entries()->addLine(table_ ? &table_->table() : nullptr, line); });
  // With no pending entries left, nobody will ask for the order of entry, so the journal needn't
  // grow.
  if (!unfilled) {
    journal_.clear();
    return;
  }
  try {
    journal_.entered(line);
  } catch (const std::bad_alloc&) {
    // Without this line the journal would give pending entries a wrong order, so they give it up
    // and will be filled in row order.
    for (const auto& index : list_) {
      if (index->entries()->pending()) index->entries()->leaveOut(IndexFill::forgotten);
    }
  }
}

void CollectionIndexes::removeLine(const LineIterator& line) noexcept {
  journal_.left(line.line());
  // Unfilled entries are visited too, but they hold no lines, so nothing happens there.
  forEntries([](const IndexEntries&) { return true; },
             [&](CollectionIndex& index) { index.entries()->removeLine(line); });
}

void CollectionIndexes::clearEntries() noexcept {
  journal_.clear();
  // With no rows left, empty entries count as filled, so the next line goes straight into them,
  // also into those that were pending.
  forEntries([](const IndexEntries&) { return true; },
             [](CollectionIndex& index) { index.entries()->leaveOut(IndexFill::current); });
}

void CollectionIndexes::rebuild() noexcept {
  // No index has use for the lines entered so far.
  journal_.clear();
  refill([](const CollectionIndex&) { return true; });
}

// Keeps the journal, unlike the full rebuild: pending indexes over other columns may still need
// the lines noted there, while the fresh entries start from its present time.
void CollectionIndexes::rebuild(std::span<const int32_t> columnIDs) noexcept {
  refill([&](const CollectionIndex& index) {
    return std::ranges::any_of(columnIDs, [&](int32_t id) { return index.keyHas(id); });
  });
}

void CollectionIndexes::columnDeleted(const int32_t& columnID) {
  if (!isColumnIndexed(columnID)) return;
  // The indexes that change are marked with a pass of their own rather than kept in a set, which could run out of
  // memory when some have changed already.
  const uint64_t pass = ++passes_;
  for (const auto& index : list_) {
    // An object that several places hold loses the column once.
    if (index->lastPass != pass) {
      if (!index->keyHas(columnID)) continue;
      index->lastPass = pass;
      index->dropKeyColumn(columnID);
    }
    // Runs for each place, not each object. With the key 4, 7 in two places, column 4 has two
    // uses; its deletion changes the key once, at the first place, and lowers the count twice.
    lowerUses(std::span(&columnID, 1));
  }
  refill([&](const CollectionIndex& index) { return index.lastPass == pass; });
}

void CollectionIndexes::dropAllColumns() noexcept {
  for (const auto& index : list_) index->dropKeyColumns();
  journal_.clear();
  forEntries([](const IndexEntries&) { return true; },
             [](CollectionIndex& index) { index.entries()->dropAllColumns(); });
  uses_.clear();
}

void CollectionIndexes::copyFrom(CollectionIndexes& source) {
  EntriesByColumns entries(IndexFill::pending, journal_.now());
  IndexesByColumns made;
  for (const auto& index : source.list_) appendShared(index->keyColumns(), entries, made);
}

// Each place is written in full, with its columns in the given order, even when several hold one
// object; read() makes alike ones one object again. It also skips the leading zeros.
void CollectionIndexes::write(ListOutStream& out) const {
  out.putRecord([&] {
    out.put(uint32_t{0});
    out.put(uint64_t{list_.size()});
    for (const auto& index : list_) {
      out.putRecord([&] {
        const ColumnIDs ids = index->keyColumns();
        out.put(uint32_t{0});
        out.put(uint64_t{ids.size()});
        for (const int32_t id : ids) out.put(id);
      });
    }
  });
}

void CollectionIndexes::read(ListInStream& in) {
  // The indexes listed leave as deleted ones do, still attached; those read take the same link.
  uses_.clear();
  list_.clear();
  journal_.clear();
  EntriesByColumns entries(IndexFill::pending, journal_.now());
  // Holds plain pointers, which stay good because the list keeps its indexes alive and only grows
  // during the read.
  IndexesByColumns made;
  in.getRecord([&] {
    in.next<uint32_t>();
    for (auto count = in.next<uint32_t>(); count > 0; --count) {
      in.getRecord([&] {
        in.next<uint32_t>();
        // A key column that the table lacks stays, as it was written: its cell reads Undefined in every line.
        ColumnIDs ids;
        for (auto columns = in.next<uint32_t>(); columns > 0; --columns) ids.push_back(in.next<int32_t>());
        appendShared(std::move(ids), entries, made);
      });
    }
  });
}

void CollectionIndexes::detach() noexcept {
  if (link_) link_->cut();
  uses_.clear();
  list_.clear();
  journal_.clear();
  table_ = nullptr;
}

// The list check keeps counts right for an index already deleted, whose uses remove() has lowered.
void CollectionIndexes::columnReleased(IVTIndex* index, const int32_t& columnID) noexcept {
  if (list_.find(index) != list_.size()) lowerUses(std::span(&columnID, 1));
}

CollectionIndex& CollectionIndexes::append(ColumnIDs ids, SharedEntries entries) {
  const InterfacePtr<CollectionIndex> index = make<CollectionIndex>(link_, std::move(ids), std::move(entries));
  // Counted before listing, and taken back if listing fails, so a failed append leaves both as
  // they were.
  raiseUses(index->keyColumns());
  try {
    list_.append(index);
  } catch (...) {
    lowerUses(index->keyColumns());
    throw;
  }
  return *index;
}

// Objects are matched by the given order, entries by the sorted one. Keys 1, 2 then 2, 1 then 1, 2
// make two objects that share one set of entries, and the third key is another place of the first
// object.
void CollectionIndexes::appendShared(ColumnIDs ids, EntriesByColumns& entries, IndexesByColumns& made) {
  if (const auto found = made.find(ids); found != made.end()) {
    raiseUses(ids);
    try {
      list_.appendAgain(*found->second);
    } catch (...) {
      lowerUses(ids);
      throw;
    }
    return;
  }
  ColumnIDs sorted = ids;
  std::ranges::sort(sorted);
  CollectionIndex& index = append(ids, entries(sorted));
  made.emplace(std::move(ids), &index);
}

// Each naming counts, so the key 5, 5 raises column 5 by two. If the third id fails, `raised` is 2
// and just the first two are lowered again.
void CollectionIndexes::raiseUses(std::span<const int32_t> ids) {
  size_t raised = 0;
  try {
    for (; raised < ids.size(); ++raised) ++uses_[ids[raised]];
  } catch (...) {
    lowerUses(ids.first(raised));
    throw;
  }
}

void CollectionIndexes::lowerUses(std::span<const int32_t> ids) noexcept {
  for (const int32_t id : ids) {
    const auto found = uses_.find(id);
    // A count that reaches zero must leave the map, as isColumnIndexed asks only whether the
    // column is there.
    if (found != uses_.end() && --found->second == 0) uses_.erase(found);
  }
}

InterfacePtr<IVTIndex> CollectionIndexes::addOf(const std::optional<Converted<WString>>& columns) {
  return add(columns ? name_list(columns->value) : halvo::Vector<WString>());
}

// Bad positions and unlisted indexes raise an error here, because remove() ignores a position past
// the end without a word.
void CollectionIndexes::erase(const ItemOrPosition<IVTIndex>& index) {
  uint32_t position = kNone;
  if (!index.item) {
    if (!whole_index(index.position, list_.size(), position)) throw_bad_index();
  } else {
    const size_t found = list_.find(index.item.get());
    if (found == list_.size()) throw_bad_index();
    position = static_cast<uint32_t>(found);
  }
  remove(position);
}

constexpr Term kIndexTerm{u"Index", u"Индекс"};

constinit const TypeTable CollectionIndexes::kType{
    .name = {u"CollectionIndexes", u"ИндексыКоллекции"},
    .id = kCollectionIndexesTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VTINDEXCOLLECTION",
    .methods = {{{u"Count", u"Количество"}, function<&CollectionIndexes::indexCount>, {}, kNumberTypeId},
                {{u"Add", u"Добавить"},
                 function<&CollectionIndexes::addOf>,
                 {optional({u"Columns", u"Колонки"}, kStringTypeId, u"").shownRequired()},
                 kCollectionIndexTypeId},
                {.name = {u"Delete", u"Удалить"},
                 .body = procedure<&CollectionIndexes::erase>,
                 .params = {required(kIndexTerm, kCollectionIndexTypeId)},
                 .variants = {{required(kIndexTerm, kCollectionIndexTypeId)}, {required(kIndexTerm, kNumberTypeId)}}},
                {{u"Clear", u"Очистить"}, procedure<&CollectionIndexes::clear>}},
    .isCollection = true,
    .itemTypes = kCollectionIndexTypeId,
};

const ScriptClass<CollectionIndexes> kCollectionIndexesClass;

}  // namespace vorn
