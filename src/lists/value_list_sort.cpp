/*
 * Sorts the list by value, by presentation or by check state. Each sort first takes one key per
 * item, so that texts are fetched and collated once and not at every comparison. It then sorts
 * positions instead of items and hands the finished permutation to reorder; until then the list
 * keeps its order. Text keys are ICU sort keys, so comparing two texts comes down to comparing
 * bytes.
 */
#include <algorithm>
#include <numeric>

#include <vorn/locale/collator.h>
#include <vorn/numeric/numeric.h>
#include <vorn/script/enumeration.h>
#include <vorn/tables/line_queries.h>
#include <vorn/values/primitives.h>

#include "lists/value_list_object.h"

namespace vorn {
namespace {

constexpr EnumerationTable kSortDirection{
    .name = {u"SortDirection", u"НаправлениеСортировки"},
    .id = kSortDirectionTypeId,
    .factoryTypeId = kSortDirectionFactoryTypeId,
    .factoryId = kSortDirectionFactoryId,
    .items = {{SortDirection::Asc, {u"Asc", u"Возр"}, "IDS_VORN_SORT_TYPES_ASCENDING"},
              {SortDirection::Desc, {u"Desc", u"Убыв"}, "IDS_VORN_SORT_TYPES_DESCENDING"}},
};
const EnumerationClass kSortDirectionClass{kSortDirection};

int sign(int value) { return (value > 0) - (value < 0); }

// The result points into the caller's buffer, which must outlive it. Only U+0020 goes: a text of
// nothing but spaces gives an empty view, and a trailing tab stays.
std::u16string_view without_trailing_spaces(std::u16string_view text) {
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  return text;
}

/// Strings and objects sort by their texts.
bool sorts_by_text(TypeCode code) { return code == TypeCode::String || code > TypeCode::Date; }

/// Sort keys compare as unsigned bytes.
int compare_sort_keys(const CString& a, const CString& b) {
  const auto bytes = [](const CString& key) {
    // char8_t is unsigned, so byte 0xD0 ranks above 0x41 even where plain char is signed.
    return std::u8string_view(reinterpret_cast<const char8_t*>(key.data()), key.size());
  };
  return sign(bytes(a).compare(bytes(b)));
}

/// A value's sort key, taken once: the value order of the value table, with texts as secondary-strength keys.
struct ValueKey {
  TypeCode code;
  // Not owned: the value must outlive the key.
  IValue* value;
  const Numeric* number = nullptr;
  CString text;
};

ValueKey key_of(IValue* value, const Collator& collator) {
  ValueKey key{value->getIType()->getTypeCode(), value};
  if (key.code == TypeCode::Number) key.number = payload_of<Numeric>(*value);
  if (sorts_by_text(key.code)) {
    WString text;
    value->getString(text);
    // Secondary strength leaves case out, so "Abc" and "abc " get equal keys.
    key.text = collator.transformNocase(without_trailing_spaces(text));
  }
  return key;
}

int compare_keys(const ValueKey& a, const ValueKey& b) {
  // The type code decides first, so values of different types never interleave. Past this line
  // both codes are equal.
  if (a.code != b.code) return a.code < b.code ? -1 : 1;
  if (a.number && b.number) return sign(a.number->compare(*b.number));
  if (sorts_by_text(a.code)) return compare_sort_keys(a.text, b.text);
  return compare_cell_values(static_cast<int32_t>(a.code), a.value, b.value);
}

/// The positions of `keys` in their sorted order.
template <class Key>
halvo::Vector<uint32_t> sorted_order(const halvo::Vector<Key>& keys, bool descending, auto compare) {
  // Element i ends up as the position of the key that belongs at place i: keys 30, 10, 20
  // ascending give 1, 2, 0.
  halvo::Vector<uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int c = compare(keys[a], keys[b]);
    // Descending flips the test instead of negating it, since std::sort needs equal keys to give
    // false both ways.
    return descending ? c > 0 : c < 0;
  });
  return order;
}

}  // namespace

void ValueList::sortByValue(bool descending) {
  const Collator collator{Locale()};
  halvo::Vector<ValueKey> keys;
  keys.reserve(items_.size());
  for (const ItemPtr& item : items_) keys.push_back(key_of(item->getValue()._getIValue(), collator));
  reorder(sorted_order(keys, descending, compare_keys));
}

void ValueList::sortByPresentation(bool descending) {
  const Collator collator{Locale()};
  halvo::Vector<CString> keys;
  keys.reserve(items_.size());
  for (const ItemPtr& item : items_) {
    // Tertiary strength: case counts here, unlike in sortByValue.
    keys.push_back(
        collator.transform(item->isFormatted() ? pure_text(item->getFormattedText()) : item->getPresentation()));
  }
  reorder(sorted_order(keys, descending, compare_sort_keys));
}

void ValueList::sortByCheck(bool descending) {
  halvo::Vector<int32_t> keys;
  keys.reserve(items_.size());
  for (const ItemPtr& item : items_) keys.push_back(item->getCheckState());
  // Compares instead of subtracting, which could overflow.
  reorder(sorted_order(keys, descending, [](int32_t a, int32_t b) { return (a > b) - (a < b); }));
}

}  // namespace vorn
