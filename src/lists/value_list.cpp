/*
 * Holds the items of a value list and keeps its bookmarks, cached text and sinks in step with
 * them. The operations that change the list clear stringValid_ before they tell the sinks, and
 * getString() builds the text again when it is next asked for. Item IDs come from lastID_ and stay
 * with their items through moves and sorting, so a bookmark follows its item. Sinks and released
 * items may come back to the list, so items_ has to be whole before they are reached. The stored
 * form is a nest of records whose layout depends on a version.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <vorn/base/io/list_stream.h>
#include <vorn/collections/enumerators.h>
#include <vorn/errors/exceptions.h>
#include <vorn/numeric/numeric.h>
#include <vorn/scom/instances.h>

#include "lists/value_list_object.h"

namespace vorn {
namespace {

/// The texts of the string form: at most this many items, and texts up to this length as they are.
constexpr size_t kShownItems = 10;
constexpr size_t kShortText = 25;

constexpr char16_t kSeparator[] = u"; ";
constexpr char16_t kEllipsis[] = u"...";
constexpr char16_t kMoreItems[] = u";...";

/// Versions of the stored list.
constexpr int32_t kStoredVersion = 6;
// Older records have no item count. Reading doesn't depend on it: the items are taken for as long
// as a comma follows.
constexpr int32_t kFirstVersionWithCount = 2;
constexpr int32_t kFirstVersionWithValueType = 3;
constexpr int32_t kFirstVersionWithAvailableValues = 4;
// Version 5 keeps the last ID ahead of the items, version 6 at the end of the record. Older ones
// have none, and their items are numbered anew when read.
constexpr int32_t kVersionWithEarlyLastID = 5;
constexpr int32_t kFirstVersionWithLateLastID = 6;

/// How many units the texts share from their start. Long texts may share almost everything, so blocks are compared
/// whole first.
size_t common_prefix(std::u16string_view a, std::u16string_view b) {
  // For two texts of 600 units that first differ at position 300, the first block matches, the
  // second doesn't, and the loop by units counts on from 256 to 300.
  constexpr size_t kBlock = 256;
  const size_t shorter = std::min(a.size(), b.size());
  size_t prefix = 0;
  while (prefix + kBlock <= shorter &&
         std::memcmp(a.data() + prefix, b.data() + prefix, kBlock * sizeof(char16_t)) == 0) {
    prefix += kBlock;
  }
  while (prefix < shorter && a[prefix] == b[prefix]) ++prefix;
  return prefix;
}

/// The shortest cut, from kShortText up, that shows no two different long texts alike. Two texts look alike while
/// the cut lies within their common prefix and leaves both incomplete.
size_t cut_length(std::span<const WString> texts) {
  size_t cut = kShortText;
  for (size_t i = 0; i < texts.size(); ++i) {
    // A short text is shown whole and without an ellipsis, so it can't be taken for a cut one.
    if (texts[i].size() <= kShortText) continue;
    for (size_t j = i + 1; j < texts.size(); ++j) {
      if (texts[j].size() <= kShortText) continue;
      const size_t prefix = common_prefix(texts[i].view(), texts[j].view());
      const size_t shorter = std::min(texts[i].size(), texts[j].size());
      // Equal texts look alike at any cut; counting them would only lengthen the result.
      if (prefix == texts[i].size() && prefix == texts[j].size()) continue;
      // Two texts of 40 units that share 30 need a cut of 31, which shows the first unit that
      // differs. If a text of 30 units is the start of one of 40, a cut of 30 is enough: the first
      // is then complete, and only the second gets an ellipsis.
      cut = std::max(cut, prefix < shorter ? prefix + 1 : prefix);
    }
  }
  return cut;
}

}  // namespace

// Others may still hold some of the items, so each is detached and none keeps an owner that is
// gone. Sinks are not told.
ValueList::~ValueList() { dropItems(); }

void ValueList::dropItems() noexcept {
  // Releasing an item may run any code, which must find the list whole.
  Items dropped;
  dropped.swap(items_);
  stringValid_ = false;
  // One pass: each item is released as soon as it is detached.
  for (ItemPtr& item : dropped) {
    // An ID of -1 marks an item that belongs to no list; insert() gives such an item a new ID.
    item->attach(nullptr, -1);
    item = nullptr;
  }
}

bool ValueList::hasLineSinks() {
  bool found = false;
  forEachSink([&](IOxDataSourceSink&) { found = true; });
  return found;
}

// Decides whether items may be dropped all at once or must go one by one with notifications.
bool ValueList::hasSinks() {
  bool found = false;
  connectionPoint<IValueChangeSink>().forEachSink<IValueChangeSink>([&](IValueChangeSink&) { found = true; });
  return found || hasLineSinks();
}

void ValueList::removeAll() {
  // With sinks, each item goes through remove() so that its line is reported. The size is tested
  // anew each time, as a sink may change the list meanwhile.
  if (hasSinks()) {
    while (!items_.empty()) remove(0);
    return;
  }
  forgetItems();
}

void ValueList::loadValues(IValueArray& values) {
  // Stays empty when there are sinks. Otherwise it keeps the old items, so that their objects can
  // be used again for the new values.
  Items spare;
  if (hasSinks()) {
    while (!items_.empty()) remove(0);
  } else {
    if (!bookmarks_.empty()) {
      // Bookmarks are found by the item's ID, so this must come before attach() sets the IDs to
      // -1.
      for (const ItemPtr& item : items_) bookmarks_.detach(item->getID());
    }
    spare.swap(items_);
    stringValid_ = false;
    for (const ItemPtr& item : spare) item->attach(nullptr, -1);
  }
  const uint64_t count = values.count();
  for (uint64_t index = 0; index < count; ++index) {
    const Value value = values.get(index);
    ItemPtr item;
    // An item that somebody else still holds isn't renewed: it stays in `spare` with its old
    // value, and a new item takes its place in the list.
    if (index < spare.size() && renew_list_item(spare[index].get(), value)) {
      item = std::move(spare[index]);
    } else {
      item = newItem();
      item->setValue(value);
    }
    add(item.get());
  }
}

void ValueList::forgetItems() noexcept {
  if (!bookmarks_.empty()) {
    // Must precede dropItems(), after which the items no longer have the IDs that the bookmarks
    // are kept under.
    for (const ItemPtr& item : items_) bookmarks_.detach(item->getID());
  }
  dropItems();
}

// Throws instead of returning null, so callers use the result untested.
ItemPtr ValueList::newItem() {
  ItemPtr item = create_instance<IValueListItem>(kValueListItemClsid);
  if (!item) throw std::bad_alloc();
  return item;
}

// As a collection, the list gives out the item itself, not the value inside it. Past the end the
// result is an empty Value.
Value ValueList::valueAt(uint64_t index) {
  if (index >= items_.size()) return {};
  return Value(query<IValue>(items_[index]));
}

InterfacePtr<IOxBookmark> ValueList::bookmarkOf(IValueListItem* item) {
  return InterfacePtr<IOxBookmark>(bookmarks_.bookmarkFor(item->getID()).get());
}

void ValueList::notifyChange() { fire_change_notifications(connectionPoint<IValueChangeSink>()); }

void ValueList::refresh() {
  // Cleared first, because a sink may ask for the text while it is being told.
  stringValid_ = false;
  forEachSink([](IOxDataSourceSink& sink) { sink.dataChanged(); });
  notifyChange();
}

void ValueList::itemChanged(IValueListItem* item) {
  stringValid_ = false;
  // Without line sinks no bookmark is made, as nobody would receive it.
  if (hasLineSinks()) {
    const InterfacePtr<IOxBookmark> bookmark = bookmarkOf(item);
    forEachSink([&](IOxDataSourceSink& sink) { sink.lineChanged(bookmark.get()); });
  }
  notifyChange();
}

void ValueList::insert(IValueListItem* item, uint64_t index) {
  // Keeps the item alive through the call: it may be in the list already and be removed just below
  // as the holder of the same value.
  const ItemPtr kept(item);
  if (unique_) {
    // In a list of unique values the newcomer wins: the item that has the value already is
    // removed, so adding a value again moves it to the new place.
    if (const int32_t present = indexOfValue(item->getValue()); present >= 0) remove(static_cast<uint64_t>(present));
  }
  // Worked out after that removal, which may have shortened the list. Any index at or past the end
  // appends.
  const bool appended = index >= items_.size();
  const auto at = static_cast<ptrdiff_t>(appended ? items_.size() : index);
  // Taking the item in can't fail once it is attached.
  items_.reserve_at(items_.begin() + at);
  if (item->getID() == -1) {
    item->attach(this, ++lastID_);
  } else {
    // An item that brings an ID keeps it, and the counter follows: with lastID_ at 4 and an item
    // of ID 9, the next new item gets 10.
    lastID_ = std::max(lastID_, item->getID());
    item->setOwner(this);
  }
  items_.insert(items_.begin() + at, kept);
  stringValid_ = false;
  if (hasLineSinks()) {
    const InterfacePtr<IOxBookmark> bookmark = bookmarkOf(item);
    forEachSink([&](IOxDataSourceSink& sink) { sink.lineAdded(bookmark.get()); });
  }
  notifyChange();
  // A limit of 0 means none. The item dropped is at the end away from the new one: with a limit of
  // 3, appending d to a, b, c leaves b, c, d, while inserting it at 0 leaves d, a, b.
  if (maxCount_ != 0 && items_.size() > maxCount_) remove(appended ? 0 : items_.size() - 1);
}

void ValueList::remove(uint64_t index) {
  if (index >= items_.size()) return;
  const ItemPtr item = items_[index];
  // The ID and the bookmark are taken while the item still has its ID; attach() then resets it.
  const int32_t id = item->getID();
  const InterfacePtr<IOxBookmark> bookmark = hasLineSinks() ? bookmarkOf(item.get()) : nullptr;
  item->attach(nullptr, -1);
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(index));
  stringValid_ = false;
  if (bookmark) forEachSink([&](IOxDataSourceSink& sink) { sink.lineDeleted(bookmark.get()); });
  refresh();
  // Comes last because detaching sets the bookmark's ID to 0, and the sinks above should still
  // find the old one.
  bookmarks_.detach(id);
}

void ValueList::replace(uint64_t index, IValueListItem* item) {
  if (index >= items_.size()) return;
  // The new item takes over the ID of the old one, but not its bookmark, which is detached. `old`
  // is held until the end, so its release comes after the list is whole again and the sinks have
  // been told.
  ItemPtr old = std::exchange(items_[index], ItemPtr(item));
  const int32_t id = old->getID();
  bookmarks_.detach(id);
  old->attach(nullptr, -1);
  item->attach(this, id);
  refresh();
}

void ValueList::setCount(uint64_t count) {
  if (count == items_.size()) return;
  if (count > items_.size()) {
    // Items are added here without insert(): the sinks get one refresh() for all of them, and
    // unique_ and maxCount_ are not applied.
    items_.reserve(count);
    while (items_.size() < count) {
      ItemPtr item = create_instance<IValueListItem>(itemClass_);
      // If the list's own item class can't be made, an ordinary item is used.
      if (!item) item = newItem();
      item->attach(this, ++lastID_);
      items_.push_back(std::move(item));
    }
  } else {
    while (items_.size() > count) remove(items_.size() - 1);
  }
  refresh();
}

void ValueList::move(uint64_t index, int64_t offset) {
  if (index >= items_.size()) return;
  const int64_t target = static_cast<int64_t>(index) + offset;
  // A target outside the list leaves everything as it is; it isn't limited to the nearest end.
  if (target < 0 || static_cast<uint64_t>(target) >= items_.size()) return;
  const auto from = items_.begin() + static_cast<ptrdiff_t>(index);
  const auto to = items_.begin() + target;
  // In a, b, c, d, moving index 0 by 2 rotates the first three to b, c, a; moving index 2 by -2
  // rotates them to c, a, b. The items in between keep their order.
  if (from < to) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
  refresh();
}

// The copy takes over the types and the available values, but not unique_, maxCount_ or
// itemClass_. Its items are new objects, numbered by the copy itself.
InterfacePtr<IValueList> ValueList::copyRange(uint64_t start, uint64_t count) {
  const InterfacePtr<ValueList> copy = make<ValueList>();
  copy->setIType(getIType());
  copy->setIContextDef(getIContextDef());
  copy->valueType_ = valueType_;
  // A list reached again through its available values gives a copy without them there.
  if (availableValues_ && !copying_) {
    const Reentry guard(copying_);
    copy->availableValues_ = availableValues_->copyRange(0, availableValues_->count());
  }
  // Comparing index - start with the count avoids the sum start + count, which would overflow for
  // a very large count.
  for (uint64_t index = start; index < items_.size() && index - start < count; ++index) {
    IValueListItem& source = *items_[index];
    const ItemPtr item = newItem();
    item->setValue(source.getValue());
    item->setPresentation(source.getPresentation());
    item->setCheckState(source.getCheckState());
    OxPicture picture;
    source.getPicture(picture);
    item->setPicture(picture);
    item->setFormatted(source.isFormatted());
    item->setFormattedText(source.getFormattedText());
    copy->add(item.get());
  }
  return copy;
}

void ValueList::insertCopies(IValueList* other, uint64_t index) {
  // Copied first: inserting into the very list being copied would shift its items under the loop.
  const uint64_t count = other->count();
  halvo::Vector<ItemPtr> copies;
  copies.reserve(count);
  for (uint64_t k = 0; k < count; ++k) {
    if (const ItemPtr item = other->get(k)) copies.push_back(item->copy());
  }
  for (size_t k = 0; k < copies.size(); ++k) insert(copies[k].get(), index + k);
}

void ValueList::appendCopies(IValueList* other) {
  // Read once, before the loop: if `other` is this very list, the copies just appended are not
  // copied in turn.
  const uint64_t count = other->count();
  for (uint64_t k = 0; k < count; ++k) {
    if (const ItemPtr item = other->get(k)) add(item->copy().get());
  }
}

bool ValueList::containsValue(const Value& matcher) {
  // The matcher is asked, not the item's value as in indexOfValue(), so the matcher decides what
  // counts as equal.
  return std::ranges::any_of(items_, [&](const ItemPtr& item) { return matcher.equals(item->getValue()); });
}

int32_t ValueList::indexOfValue(const GenericValue& value) {
  for (size_t index = 0; index < items_.size(); ++index) {
    if (items_[index]->getValue().equals(value)) return static_cast<int32_t>(index);
  }
  return -1;
}

ItemPtr ValueList::findByID(int32_t id) {
  const int32_t index = indexOfID(id);
  return index < 0 ? nullptr : items_[static_cast<size_t>(index)];
}

int32_t ValueList::indexOfID(int32_t id) {
  const auto found = std::ranges::find_if(items_, [id](const ItemPtr& item) { return item->getID() == id; });
  return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

int32_t ValueList::indexOfItem(IValueListItem* item) {
  if (!item) return -1;
  const auto found = std::ranges::find_if(items_, [item](const ItemPtr& own) { return own.get() == item; });
  return found == items_.end() ? -1 : static_cast<int32_t>(found - items_.begin());
}

Value ValueList::valueByPresentation(const WString& text) {
  for (const ItemPtr& item : items_) {
    if (item->getPresentation() == text) return item->getValue();
  }
  return {};
}

void ValueList::setValueByPresentation(const WString& text, const GenericValue& value) {
  // Changes every item with that text, whereas valueByPresentation() stops at the first. The size
  // is read anew at each step and the item is held, since setting a value or telling a sink may
  // change the list.
  for (size_t index = 0; index < items_.size(); ++index) {
    const ItemPtr item = items_[index];
    if (item->getPresentation() != text) continue;
    item->setValue(value);
    stringValid_ = false;
    const InterfacePtr<IOxBookmark> bookmark = bookmarkOf(item.get());
    forEachSink([&](IOxDataSourceSink& sink) { sink.cellChanged(bookmark.get(), kValueColumn); });
    notifyChange();
  }
}

void ValueList::readjust() {
  for (size_t index = 0; index < items_.size(); ++index) {
    const ItemPtr item = items_[index];
    const Value value = item->getValue();
    // Setting the same value again lets the item fit it to the list's present value type and
    // available values, so those must be in place before this is called.
    item->setValue(value);
  }
}

void ValueList::setValueType(const TypeDomainPattern& type) {
  valueType_ = type;
  readjust();
  refresh();
}

void ValueList::setAvailableValues(IValueList* list) {
  availableValues_.reset(list);
  readjust();
  refresh();
}

// Each entry names the old position of the item for that place: 2, 0, 1 turns a, b, c into c, a,
// b. The caller must name every position exactly once, or items are lost or doubled.
void ValueList::reorder(const halvo::Vector<uint32_t>& order) {
  Items sorted;
  sorted.reserve(order.size());
  for (const uint32_t position : order) sorted.push_back(items_[position]);
  items_.swap(sorted);
  refresh();
}

bool ValueList::getString(WString& out) {
  // An item's text may lead back to this list. The inner call then gets a substitute, which is not
  // cached as the list's own text.
  if (busy_) {
    out = cycling_text();
    return true;
  }
  if (!stringValid_) {
    const Reentry guard(busy_);
    // Built in a local first: if an item throws, stringValid_ stays false and the next call tries
    // again.
    WString text = buildString();
    stringCache_ = std::move(text);
    stringValid_ = true;
  }
  out = stringCache_;
  return true;
}

WString ValueList::buildString() {
  halvo::Vector<WString> texts;
  const size_t shown = std::min(items_.size(), kShownItems);
  texts.reserve(shown);
  for (size_t index = 0; index < shown; ++index) {
    WString text;
    items_[index]->presentationText(text, false, nullptr);
    texts.push_back(std::move(text));
  }
  const size_t cut = cut_length(texts);
  const auto shownText = [cut](const WString& text) {
    return std::u16string_view(text).substr(0, text.size() <= kShortText ? text.size() : cut);
  };
  // An upper bound for a single allocation: std::size counts the closing zero too, so the
  // separator of two units adds three.
  size_t length = std::size(kMoreItems);
  for (const WString& text : texts) length += shownText(text).size() + std::size(kEllipsis) + std::size(kSeparator);
  WString joined;
  joined.reserve(length);
  for (size_t index = 0; index < texts.size(); ++index) {
    if (index > 0) joined += kSeparator;
    const std::u16string_view shown = shownText(texts[index]);
    joined += shown;
    // A long text that is exactly as long as the cut is complete and gets no ellipsis.
    if (shown.size() < texts[index].size()) joined += kEllipsis;
  }
  if (items_.size() > kShownItems) joined += kMoreItems;
  return joined;
}

void ValueList::createEnumerator(IEnumValue** out) {
  *out = nullptr;
  const InterfacePtr<IEnumCollectionInit> enumerator = create_collection_enumerator();
  if (!enumerator) return;
  // The enumerator works on this list itself, not on a copy of its items.
  enumerator->attach(this);
  *out = query<IEnumValue>(enumerator).detach();
}

void ValueList::write(IOutPersistenceStorage* storage) {
  // A list that is its own available values would nest for ever.
  const StoredNesting nesting;
  ListOutStream& out = *storage->listStream();
  out.putRecord([&] {
    out.put(kStoredVersion);
    out.put(itemClass_);
    out.put(unique_);
    out.put(static_cast<uint32_t>(maxCount_));
    out.putRecord([&] {
      // May exceed the number of records that follow, since an item without IPersistentObject is
      // passed over below.
      out.put(static_cast<uint32_t>(items_.size()));
      for (size_t index = 0; index < items_.size(); ++index) {
        const InterfacePtr<IPersistentObject> item = query<IPersistentObject>(items_[index]);
        if (!item) continue;
        out.putRecord([&] {
          // The class comes ahead of the item's data because readItems() has to create the object
          // before it can read itself.
          out.put(item->clsid());
          item->write(storage);
        });
      }
    });
    valueType_.serialize(out);
    const InterfacePtr<IPersistentObject> available = query<IPersistentObject>(availableValues_);
    out.put(bool{available});
    if (available) available->write(storage);
    out.put(lastID_);
  });
}

void ValueList::read(IInPersistenceStorage* storage) {
  const StoredNesting nesting;
  ListInStream& in = *storage->listStream();
  in.getRecord([&] {
    const auto version = in.next<int32_t>();
    in.get(itemClass_);
    in.get(unique_);
    in.get(maxCount_);
    // Starting from -1 gives the first numbered item the ID 0.
    lastID_ = version == kVersionWithEarlyLastID ? in.next<int32_t>() : -1;
    // The record's own value type and available values follow its items; until then those the list had must not
    // change the values read.
    if (version >= kFirstVersionWithValueType) valueType_ = TypeDomainPattern();
    if (version >= kFirstVersionWithAvailableValues) availableValues_ = nullptr;
    forgetItems();
    readItems(storage, static_cast<uint32_t>(version));
    if (version >= kFirstVersionWithValueType) valueType_.deserialize(in);
    if (version >= kFirstVersionWithAvailableValues) readAvailableValues(storage);
    if (version >= kFirstVersionWithLateLastID && in.getComma()) {
      const auto last = in.next<int32_t>();
      // Items may have brought higher IDs than the stored counter, and a new ID must not repeat
      // one of theirs.
      lastID_ = std::max(lastID_, last);
    }
  });
}

void ValueList::readItems(IInPersistenceStorage* storage, uint32_t version) {
  ListInStream& in = *storage->listStream();
  in.getRecord([&] {
    if (version >= kFirstVersionWithCount) in.next<uint32_t>();
    while (in.getComma()) {
      in.getRecord([&] {
        const auto clsid = in.next<GUID>();
        const ItemPtr item = create_instance<IValueListItem>(clsid);
        const InterfacePtr<IPersistentObject> stored = query<IPersistentObject>(item);
        // An item that can't be created or read is left out instead of failing the whole list.
        if (!stored) return;
        stored->read(storage);
        // Room is made before the item is tied to the list, so a failed allocation leaves no item
        // with an owner that doesn't hold it.
        items_.reserve_at(items_.end());
        if (version < static_cast<uint32_t>(kVersionWithEarlyLastID)) {
          item->attach(this, ++lastID_);
        } else {
          // Sets only the owner, so the item keeps the ID it was stored with.
          item->setOwner(this);
          lastID_ = std::max(lastID_, item->getID());
        }
        items_.push_back(item);
      });
    }
  });
}

void ValueList::readAvailableValues(IInPersistenceStorage* storage) {
  if (!storage->listStream()->next<bool>()) {
    availableValues_ = nullptr;
    return;
  }
  const InterfacePtr<IValueList> available = create_value_list();
  const InterfacePtr<IPersistentObject> stored = query<IPersistentObject>(available);
  // Going on would leave the stored list unread in the stream, ahead of the last ID.
  if (!stored) throw std::bad_alloc();
  availableValues_ = available;
  stored->read(storage);
}

bool numeric_is_negative(const Numeric& number) { return number < Numeric(); }

InterfacePtr<IValueList> create_value_list() { return create_instance<IValueList>(kValueListClsid); }

}  // namespace vorn
