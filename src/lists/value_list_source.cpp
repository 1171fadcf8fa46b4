/*
 * Lets a table view read and edit the list. Cell access and deletion resolve a bookmark through
 * indexOf to the item's current index; since a bookmark carries the item's ID and not its place,
 * it still finds the item after a reorder. Cell edits go straight to the item, while lines come
 * and go through insert and remove. A line made by addLine is in the list at once and is
 * remembered in pendingLine_ until finishEditLine keeps it or cancelEditLine takes it out.
 */
#include <algorithm>
#include <cmath>

#include <vorn/numeric/numeric.h>
#include <vorn/objects/type_description.h>
#include <vorn/presentation/picture_value.h>

#include "lists/value_list_object.h"

// The list as the user interface sees it: lines by bookmark, four columns, and the value type as a field.

namespace vorn {
namespace {

struct ColumnRow {
  ValueListColumn id;
  Term name;
  uint32_t width;
};

/// In the order in which the user interface shows them.
constexpr ColumnRow kColumns[] = {
    {kPictureColumn, {u"Picture", u"Картинка"}, 0},
    {kPresentationColumn, {u"Presentation", u"Представление"}, 100},
    {kValueColumn, {u"Value", u"Значение"}, 0},
    {kCheckColumn, {u"Check", u"Пометка"}, 0},
};

/// The field that stands for the list's value type.
bool is_value_type_field(const ValueFieldRecord& field) { return field == kWholeValueField; }

}  // namespace

// An index outside the list gives null, so a caller may step past either end.
InterfacePtr<IValueListBookmark> ValueList::bookmarkAt(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
  return bookmarks_.bookmarkFor(items_[static_cast<size_t>(index)]->getID());
}

// On failure `index` keeps the value the caller gave it.
bool ValueList::indexOf(IOxBookmark* bookmark, int64_t& index) {
  const InterfacePtr<IValueListBookmark> own = query<IValueListBookmark>(bookmark);
  // An ID has meaning only within its own list, so a bookmark from another list is refused even if
  // the same ID occurs here.
  if (!own || own->source().get() != static_cast<IValueListBookmarks*>(this)) return false;
  const int32_t found = indexOfID(own->id());
  // The bookmark can outlast its item; once the item is gone, the ID has no index.
  if (found < 0) return false;
  index = found;
  return true;
}

// The ID isn't looked up in items_ here; indexOf does that when the bookmark comes back.
InterfacePtr<IValueListBookmark> ValueList::bookmarkByID(int32_t id) { return bookmarks_.bookmarkFor(id); }

InterfacePtr<IValueListBookmark> ValueList::bookmarkOfItem(IValueListItem* item) {
  return item ? bookmarks_.bookmarkFor(item->getID()) : nullptr;
}

ItemPtr ValueList::itemAt(IOxBookmark* bookmark) {
  int64_t index = -1;
  return indexOf(bookmark, index) ? items_[static_cast<size_t>(index)] : nullptr;
}

// The list is flat, so the level and the lack of children hold for every line. The bookmark is
// passed on without being resolved.
bool ValueList::getLineInfo(IOxBookmark* line, LineInfo& info) {
  info.bookmark.reset(line);
  info.level = 0;
  info.hasChildren = false;
  return true;
}

bool ValueList::getCellValue(IOxBookmark* line, int32_t column, GenericValue& out) {
  const ItemPtr item = itemAt(line);
  if (!item) return false;
  switch (column) {
    case kValueColumn:
      out.assign(item->getValue());
      return true;
    case kPresentationColumn:
      item->presentationValue(out, false, nullptr);
      return true;
    case kCheckColumn:
      out.assign(static_cast<int32_t>(item->getCheckState()));
      return true;
    case kPictureColumn: {
      const InterfacePtr<IPictureValue> picture = create_picture_value();
      if (!picture) return false;
      OxPicture held;
      item->getPicture(held);
      picture->setPicture(held);
      out.assign(picture);
      return true;
    }
    default:
      return false;
  }
}

InterfacePtr<IOxBookmark> ValueList::getLinkedBookmark(IOxBookmark* line, LinkType link) {
  const auto at = [this](int64_t index) -> InterfacePtr<IOxBookmark> {
    // Tested in 64 bits before the narrowing below. Stepping back from index 0, or asking for the
    // last line of an empty list, arrives here as -1 and gives null.
    if (index < 0 || static_cast<uint64_t>(index) >= items_.size()) return nullptr;
    return query<IOxBookmark>(bookmarkAt(static_cast<int32_t>(index)));
  };
  // These two links start from the list itself, so `line` is not looked at and may be
  // unresolvable.
  switch (link) {
    case kFirstChild:
      return at(0);
    case kLastChild:
      return at(static_cast<int64_t>(items_.size()) - 1);
    default:
      break;
  }
  int64_t index = -1;
  if (!indexOf(line, index)) return nullptr;
  switch (link) {
    case kPrevious:
      return at(index - 1);
    case kNext:
      return at(index + 1);
    case kSame:
      // Not a plain echo of `line`: getting here proves that its item is still in the list.
      return at(index);
    default:
      return nullptr;
  }
}

InterfacePtr<IOxBookmark> ValueList::addLine(IOxBookmark* near, AddLineModes mode, IOxBookmark* /*unused*/,
                                             IOxBookmark* /*parent*/) {
  // Without a neighbour the line goes to the end. Next to index 2, kAfter inserts at 3 and any
  // other mode at 2, which pushes the neighbour down.
  uint64_t position = items_.size();
  if (near) {
    int64_t index = -1;
    // A neighbour that can't be resolved fails the call before anything is inserted.
    if (!indexOf(near, index)) return nullptr;
    position = static_cast<uint64_t>(index) + (mode == kAfter ? 1 : 0);
  }
  const ItemPtr item = newItem();
  insert(item.get(), position);
  // The item itself, since a sort or an insertion may move it before the edit ends.
  pendingLine_ = item;
  return bookmarkOf(item.get());
}

InterfacePtr<IOxBookmark> ValueList::finishEditLine(IOxBookmark* line) {
  // The item has been in the list since addLine, so keeping it only means forgetting that it was
  // pending.
  pendingLine_ = nullptr;
  return InterfacePtr<IOxBookmark>(line);
}

// Undoes addLine only. Cell edits made to a line that was there before are not rolled back, and
// with no pending line nothing happens.
bool ValueList::cancelEditLine(IOxBookmark* /*line*/) {
  if (const ItemPtr pending = std::move(pendingLine_)) {
    // The index is looked up now because the item may have moved; an item that has already left
    // the list gives a negative index.
    if (const int32_t index = indexOfItem(pending.get()); index >= 0) remove(static_cast<uint64_t>(index));
  }
  return true;
}

bool ValueList::deleteLine(IOxBookmark* line) {
  int64_t index = -1;
  if (!indexOf(line, index)) return false;
  remove(static_cast<uint64_t>(index));
  return true;
}

bool ValueList::setCellValue(IOxBookmark* line, int32_t column, const GenericValue& value) {
  const ItemPtr item = itemAt(line);
  if (!item) return false;
  switch (column) {
    case kValueColumn:
      item->setValue(value);
      stringValid_ = false;
      return true;
    case kPresentationColumn: {
      WString text;
      // Markup is tried first. Each successful write sets the formatted flag to match its kind, so
      // the latest write decides which of the two texts sortByPresentation uses.
      if (markup_of(value, text)) {
        item->setFormattedText(text);
        item->setFormatted(true);
        return true;
      }
      if (!value.getString(text)) return false;
      item->setPresentation(text);
      item->setFormatted(false);
      return true;
    }
    case kCheckColumn: {
      Numeric number;
      // Converted before the item is touched, so a value that isn't a number leaves the check
      // state as it was.
      if (!value.getNumeric(number)) return false;
      item->setCheckState(static_cast<CheckState>(static_cast<int32_t>(number)));
      return true;
    }
    // The picture column ends here too: getCellValue reads it, but it can't be set through a cell.
    default:
      return false;
  }
}

bool ValueList::getBookmarkRange(IOxBookmark* from, IOxBookmark* to, halvo::Vector<InterfacePtr<IOxBookmark>>& range) {
  int64_t first = -1;
  int64_t last = -1;
  if (items_.empty() || !indexOf(from, first) || !indexOf(to, last)) return false;
  if (first > last) std::swap(first, last);
  // Cleared only after both ends are resolved, so a failed call leaves the caller's range alone.
  range.clear();
  for (int64_t index = first; index <= last; ++index) {
    range.push_back(query<IOxBookmark>(bookmarkAt(static_cast<int32_t>(index))));
  }
  return true;
}

InterfacePtr<IOxBookmark> ValueList::getLineByScrollPos(double position, IOxBookmark* /*parent*/) {
  // Outside 0 to 1 there is no line; NaN fails both tests.
  if (items_.empty() || !(position >= 0 && position < 1)) return nullptr;
  // With 5 items, 0.5 gives 2.5 and so index 2. A position below 1 keeps the index below the size.
  const auto index = static_cast<int32_t>(std::trunc(static_cast<double>(items_.size()) * position));
  return query<IOxBookmark>(bookmarkAt(index));
}

double ValueList::getScrollPos(IOxBookmark* line, IOxBookmark* /*parent*/) {
  int64_t index = -1;
  // One line or none would make the divisor below zero or worse, so such lists report 0, as does a
  // line that can't be resolved.
  if (items_.size() < 2 || !indexOf(line, index)) return 0;
  // Dividing by the last index puts the first line at 0 and the last at 1: index 2 of 5 lines
  // gives 0.5.
  return static_cast<double>(index) / static_cast<double>(items_.size() - 1);
}

int32_t ValueList::getColumnId(uint32_t position) {
  // `position` is a place in kColumns and not a column id: 1 gives kPresentationColumn, 4 or more
  // gives -1.
  return position < std::size(kColumns) ? kColumns[position].id : -1;
}

bool ValueList::getColumnInfo(int32_t column, ColumnInfo& info) {
  const auto row = std::ranges::find(kColumns, column, &ColumnRow::id);
  if (row == std::end(kColumns)) return false;
  info.names[kEnglish] = row->name.english;
  info.names[kRussian] = row->name.russian;
  info.title.clear();
  info.width = row->width;
  // Only the value column is bound to the list's value type; the others get a default pattern.
  info.type = column == kValueColumn ? valueType_ : TypeDomainPattern();
  return true;
}

void ValueList::setFieldValue(const ValueFieldRecord& field, const GenericValue& value) {
  if (!is_value_type_field(field)) return;
  // A value that holds no type description is ignored, and the value type stays as it is.
  if (const InterfacePtr<ITypeDomainPatternValue> type = query<ITypeDomainPatternValue>(value.getIValue())) {
    setValueType(type->getPattern());
  }
}

void ValueList::getFieldValue(const ValueFieldRecord& field, GenericValue& out) {
  // For any other field `out` is left untouched; hasField tells the two cases apart beforehand.
  if (is_value_type_field(field)) out.assign(create_type_domain_val(valueType_));
}

bool ValueList::hasField(const ValueFieldRecord& field) { return is_value_type_field(field); }

}  // namespace vorn
