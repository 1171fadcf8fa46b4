/*
 * Times value lists: sorting them, rebuilding their shown text, loading and unloading a million
 * values, and inserting or removing at the front. The first three run against ICU sort keys,
 * QStringList and QList, while the front operations run against themselves at a smaller size.
 * Source texts and values are made ahead of the timed loops, and checks on lengths and counts
 * catch a text, reload or removal run that did less than its work.
 */
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include <unicode/ucol.h>

#include <vorn/collections/array.h>
#include <vorn/lists/value_list.h>
#include <vorn/script/context.h>
#include <vorn/text/printf.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr uint32_t kSortCount = 100'000;
// At most ten, since long_texts marks each text with a single digit.
constexpr uint32_t kShownItems = 10;
constexpr size_t kLongText = 100'000;
constexpr uint32_t kTextChanges = 100;
constexpr uint32_t kReloadCount = 1'000'000;

/// Distinct texts in no order, with letter case and accents to tell apart.
std::vector<std::u16string> sort_texts() {
  std::vector<std::u16string> texts;
  texts.reserve(kSortCount);
  for (uint32_t i = 0; i < kSortCount; ++i) {
    WString text;
    // 7919 is a prime that doesn't divide 100,000, so the remainders are all different. Index 1
    // gives "Item 7919" and index 13 "Item 2947"; the largest product, 99,999 * 7919, still fits
    // 32 bits.
    string_printf(text, i % 2 ? u"Item %u" : u"itém %u", (i * 7919U) % kSortCount);
    texts.emplace_back(text.view());
  }
  return texts;
}

// Value and presentation hold the same text, and each pass sorts by the one and then by the other,
// which the peer matches with a sort at each of two strengths.
void sort_ours(benchmark::State& state) {
  const test::TestProcess process;
  const std::vector<std::u16string> texts = sort_texts();
  const InterfacePtr<IValueList> list = create_value_list();
  for (const std::u16string& text : texts) {
    list->add(value_list_item(Value(WString(text)), WString(text), kNotChecked, {}, -1, false, u"").get());
  }
  for (auto _ : state) {
    list->sortByValue(false);
    list->sortByPresentation(false);
  }
}

// Turns each text into bytes whose plain order is the collator's order. The first ucol_getSortKey
// call has no buffer and only returns the size needed; the second fills the string. Keys hold for
// the collator's strength at the time, so they must be rebuilt after it changes.
std::vector<std::string> sort_keys(UCollator* collator, const std::vector<std::u16string>& texts) {
  std::vector<std::string> keys(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    const auto units = reinterpret_cast<const UChar*>(texts[i].data());
    const auto length = static_cast<int32_t>(texts[i].size());
    keys[i].resize(static_cast<size_t>(ucol_getSortKey(collator, units, length, nullptr, 0)));
    ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(keys[i].data()),
                    static_cast<int32_t>(keys[i].size()));
  }
  return keys;
}

void sort_by_keys(const std::vector<std::string>& keys) {
  std::vector<uint32_t> order(keys.size());
  std::iota(order.begin(), order.end(), 0U);
  // std::string compares its characters as unsigned bytes, which is the order the keys need.
  // Sorting indexes leaves the key strings in place.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  benchmark::DoNotOptimize(order.data());
}

void sort_peer(benchmark::State& state) {
  const std::vector<std::u16string> texts = sort_texts();
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open("en_US", &status);
  for (auto _ : state) {
    // Secondary strength tells accents apart but not letter case; the tertiary strength set below
    // adds case.
    ucol_setStrength(collator, UCOL_SECONDARY);
    sort_by_keys(sort_keys(collator, texts));
    ucol_setStrength(collator, UCOL_TERTIARY);
    sort_by_keys(sort_keys(collator, texts));
  }
  ucol_close(collator);
}

/// Ten texts that differ only in their last character.
std::vector<std::u16string> long_texts() {
  std::vector<std::u16string> texts;
  for (uint32_t i = 0; i < kShownItems; ++i) texts.push_back(std::u16string(kLongText - 1, u'x') + char16_t(u'0' + i));
  return texts;
}

void text_ours(benchmark::State& state) {
  const test::TestProcess process;
  const InterfacePtr<IValueList> list = create_value_list();
  const std::vector<std::u16string> texts = long_texts();
  for (const std::u16string& text : texts) {
    list->add(value_list_item(Value(), WString(text), kNotChecked, {}, -1, false, u"").get());
  }
  const WString first(texts[0]);
  const WString other(texts[0].substr(0, kLongText - 1) + u'z');
  WString shown;
  for (auto _ : state) {
    for (uint32_t change = 0; change < kTextChanges; ++change) {
      // Change 0 sets the other text and change 1 the first. As the number of changes is even, a
      // pass ends on the first text, so each change really alters the item.
      list->get(0)->setPresentation(change % 2 ? first : other);
      query<IValue>(list)->getString(shown);
    }
  }
  // Ten texts of 100,000 units and nine separators of two units make 1,000,018, so a shortened
  // text fails here.
  if (shown.size() != kShownItems * kLongText + 2 * (kShownItems - 1)) throw std::logic_error("cut");
}

void text_peer(benchmark::State& state) {
  const std::vector<std::u16string> texts = long_texts();
  QStringList cut;
  for (const std::u16string& text : texts) cut.append(QString::fromStdU16String(text));
  QString shown;
  for (auto _ : state) {
    for (uint32_t change = 0; change < kTextChanges; ++change) {
      cut[0] = QString::fromStdU16String(texts[change % 2]);
      shown = cut.join(QStringLiteral("; "));
      benchmark::DoNotOptimize(shown.data());
    }
  }
}

void reload_ours(benchmark::State& state) {
  const test::TestProcess process;
  const Value array(create_value_array());
  const InterfacePtr<IValueArray> values = query_value_array(array._getIValue());
  values->resize(kReloadCount);
  for (uint32_t i = 0; i < kReloadCount; ++i) values->set(i, Value(static_cast<int32_t>(i)));
  const Value list(create_value_list());
  const InterfacePtr<IContext_> context = query<IContext_>(list._getIValue());
  const int32_t load = context->findMethod(u"LoadValues");
  const int32_t unload = context->findMethod(u"UnloadValues");
  GenericValue* loadArgs[] = {const_cast<Value*>(&array)};
  Arguments args(std::begin(loadArgs), std::end(loadArgs));
  Arguments none;
  Value unloaded;
  // Loads once untimed, so that the first timed pass replaces a full list as the later ones do.
  context->call(load, nullptr, args);
  for (auto _ : state) {
    context->call(load, nullptr, args);
    context->call(unload, &unloaded, none);
  }
  if (query_value_array(unloaded._getIValue())->count() != kReloadCount) throw std::logic_error("reload");
}

void reload_peer(benchmark::State& state) {
  QList<QVariant> source;
  source.reserve(kReloadCount);
  for (uint32_t i = 0; i < kReloadCount; ++i) source.append(QVariant(static_cast<int>(i)));
  QList<QVariant> list = source;
  QList<QVariant> unloaded;
  for (auto _ : state) {
    list.clear();
    for (const QVariant& value : source) list.append(value);
    unloaded = list;
    // Assigning a QList only shares its buffer; detach() makes the real copy.
    unloaded.detach();
    benchmark::DoNotOptimize(unloaded.data());
  }
}

/// Fills a ValueList with `Scale` times a thousand items, each inserted at index 0 by the script's Insert; with
/// `Removing`, empties it again by removing item 0 each time and times only the removals. The items hold one value, so
/// that making and freeing values costs the same at any size.
template <uint32_t Scale, bool Removing>
void front_of_list(benchmark::State& state) {
  const test::TestProcess process;
  constexpr uint32_t kCount = 1000 * Scale;
  Value front = 0;
  Value stored = 42;
  GenericValue* insertArgs[] = {&front, &stored};
  Arguments args(std::begin(insertArgs), std::end(insertArgs));
  for (auto _ : state) {
    // With Removing, the timer is stopped while the list is made and filled, so a pass times the
    // 16,000 or 1,000 removals and the release of an empty list. Without it, filling the list and
    // releasing it full are both timed.
    if (Removing) state.PauseTiming();
    const Value list(create_value_list());
    const InterfacePtr<IContext_> context = query<IContext_>(list._getIValue());
    const int32_t insert = context->findMethod(u"Insert");
    for (uint32_t i = 0; i < kCount; ++i) context->call(insert, nullptr, args);
    if (!Removing) continue;
    state.ResumeTiming();
    const InterfacePtr<IValueList> native = query_value_list(list._getIValue());
    for (uint32_t i = 0; i < kCount; ++i) native->remove(0);
    if (native->count() != 0) state.SkipWithError("An item was left.");
  }
}

const Comparison kSort{"valuelist/sort", 1.0, sort_ours, sort_peer};
const Comparison kText{"valuelist/text", 2.0, text_ours, text_peer};
const Comparison kReload{"valuelist/reload", 2.0, reload_ours, reload_peer};
// The peer is the same work at a sixteenth of the size.
const Comparison kInsertFront{"valuelist/insert-front-growth16", 20.0, front_of_list<16, false>,
                              front_of_list<1, false>};
const Comparison kRemoveFront{"valuelist/remove-front-growth16", 20.0, front_of_list<16, true>, front_of_list<1, true>};

}  // namespace
}  // namespace vorn::bench
