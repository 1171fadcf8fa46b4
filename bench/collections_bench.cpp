#include <QByteArray>
#include <QDataStream>
#include <QVariant>
#include <vector>

#include <vorn/base/io/persistence.h>
#include <vorn/collections/array.h>
#include <vorn/collections/map.h>
#include <vorn/collections/structure.h>
#include <vorn/streams/memory_file.h>
#include <vorn/text/printf.h>

#include "comparison.h"
#include "crowded_keys.h"
#include "support/list_storage.h"
#include "support/script.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr int32_t kElementCount = 1'000'000;
constexpr int32_t kKeyCount = 100'000;
constexpr int32_t kRecordCount = 100'000;
constexpr int32_t kFieldCount = 250;

/// "Order 0", "Order 1" and so on, each as `convert` makes it.
template <class T>
std::vector<T> names_of(int32_t count, auto convert) {
  std::vector<T> names;
  names.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    WString name;
    string_printf(name, u"Order %d", i);
    names.push_back(convert(name.view()));
  }
  return names;
}

std::vector<QString> qt_names(int32_t count) {
  return names_of<QString>(count, [](std::u16string_view name) { return QStringView(name).toString(); });
}

std::vector<Value> our_names(int32_t count) {
  return names_of<Value>(count, [](std::u16string_view name) { return name; });
}

void add_get_ours(benchmark::State& state) {
  const test::TestProcess process;
  const std::vector<Value> values = our_names(kElementCount);
  for (auto _ : state) {
    const InterfacePtr<IValueArray> array = create_value_array();
    for (size_t i = 0; i < values.size(); ++i) array->insert(i, values[i]);
    for (size_t i = 0; i < values.size(); ++i) benchmark::DoNotOptimize(array->get(i));
  }
}

void add_get_qt(benchmark::State& state) {
  const std::vector<QString> names = qt_names(kElementCount);
  const std::vector<QVariant> values(names.begin(), names.end());
  for (auto _ : state) {
    QVariantList list;
    for (const QVariant& value : values) list.append(value);
    for (qsizetype i = 0; i < list.size(); ++i) benchmark::DoNotOptimize(list.value(i));
  }
}

/// Calls a method with each key in turn as the first of `args`.
void call_with_each(IContext_& context, int32_t method, Arguments& args, std::vector<Value>& keys) {
  for (Value& key : keys) {
    args[0] = &key;
    context.call(method, nullptr, args);
  }
}

/// Calls Insert and then Get for each key, as a script does.
void insert_get_each(benchmark::State& state, std::vector<Value>& keys) {
  Value stored = 42;
  for (auto _ : state) {
    const auto map = query_context(Type(kMapTypeId).createIValue());
    const int32_t insert = map->findMethod(u"Insert");
    const int32_t get = map->findMethod(u"Get");

    Arguments args{nullptr, &stored};
    call_with_each(*map, insert, args, keys);
    args.pop_back();
    for (Value& key : keys) {
      Value found;
      args[0] = &key;
      map->call(get, &found, args);
      benchmark::DoNotOptimize(found);
    }
  }
}

void insert_get(benchmark::State& state, std::vector<Value> keys) {
  const test::TestProcess process;
  insert_get_each(state, keys);
}

/// Keys that a hash without a secret crowds together, or random keys like them.
template <uint32_t kCount, Keys kKeys>
void crowded_map(benchmark::State& state) {
  const test::TestProcess process;
  std::vector<Value> keys = keys_of(kCount, kKeys);
  insert_get_each(state, keys);
}

void string_keys_ours(benchmark::State& state) { insert_get(state, our_names(kKeyCount)); }

void string_keys_qt(benchmark::State& state) {
  const std::vector<QString> keys = qt_names(kKeyCount);
  const QVariant stored = 42;
  for (auto _ : state) {
    QVariantHash hash;
    for (const QString& key : keys) hash.insert(key, stored);
    for (const QString& key : keys) benchmark::DoNotOptimize(hash.value(key));
  }
}

template <int32_t Divisor>
void number_keys(benchmark::State& state) {
  std::vector<Value> keys;
  for (int32_t i = 0; i < kKeyCount; ++i) keys.emplace_back(Numeric(i) / Divisor);
  insert_get(state, std::move(keys));
}

void store_ours(benchmark::State& state) {
  const test::TestProcess process;
  const InterfacePtr<IValueArray> records = create_value_array();
  for (const Value& name : our_names(kRecordCount)) {
    const uint64_t id = records->count();
    records->insert(id, test::construct(u"Structure", {u"Id, Name, Price, Paid", id, name, 19.99, true}));
  }

  for (auto _ : state) {
    const InterfacePtr<IFileEx> file = create_memory_file();
    ListOutStream out(file.get());
    test::OutListStorage writing(out);
    Value(records).serialize(&writing);
    out.close();

    file->seek(0, SeekOrigin::Begin);
    ListInStream in(file.get());
    test::InListStorage reading(in);
    Value copy;
    GenericValue::deserialize(&reading, copy);
    benchmark::DoNotOptimize(copy);
  }
}

void store_qt(benchmark::State& state) {
  QVariantList records;
  for (const QString& name : qt_names(kRecordCount)) {
    records.append(QVariantMap{{"Id", records.size()}, {"Name", name}, {"Price", 19.99}, {"Paid", true}});
  }

  for (auto _ : state) {
    QByteArray bytes;
    QDataStream out(&bytes, QDataStream::WriteOnly);
    out << records;

    QVariantList copy;
    QDataStream in(bytes);
    in >> copy;
    benchmark::DoNotOptimize(copy);
  }
}

/// Deletes the keys of a Structure, as a script does: every other key from the first one on, then the rest from the
/// last one back. Only the deletions are timed.
template <int32_t Scale>
void insert_delete(benchmark::State& state) {
  const test::TestProcess process;
  std::vector<Value> keys;
  std::vector<Value> deletions;
  for (int32_t i = 0; i < kFieldCount * Scale; ++i) {
    WString key;
    string_printf(key, u"Field%d", i);
    keys.emplace_back(key);
    if (i % 2 == 0) deletions.emplace_back(key);
  }
  for (size_t i = keys.size() - keys.size() % 2; i > 0; i -= 2) deletions.push_back(keys[i - 1]);

  Value stored = 42;
  for (auto _ : state) {
    state.PauseTiming();
    const auto structure = query_context(Type(kStructureTypeId).createIValue());
    Arguments args{nullptr, &stored};
    call_with_each(*structure, structure->findMethod(u"Insert"), args, keys);
    args.pop_back();
    state.ResumeTiming();
    call_with_each(*structure, structure->findMethod(u"Delete"), args, deletions);
    if (structure->getNProps() != 0) state.SkipWithError("A key was left.");
  }
}

/// Fills an Array with `Scale` times a thousand elements, each inserted at index 0, as a script does; with `Deleting`,
/// empties it again by deleting element 0 each time and times only the deletions. The elements are one value, so that
/// making and freeing values costs the same at any size.
template <int32_t Scale, bool Deleting>
void front_of_array(benchmark::State& state) {
  const test::TestProcess process;
  constexpr int32_t kCount = 1000 * Scale;
  Value front = 0;
  Value stored = 42;
  for (auto _ : state) {
    if (Deleting) state.PauseTiming();
    const auto array = query_context(Type(kArrayTypeId).createIValue());
    const int32_t insert = array->findMethod(u"Insert");
    Arguments args{&front, &stored};
    for (int32_t i = 0; i < kCount; ++i) array->call(insert, nullptr, args);
    if (!Deleting) continue;
    state.ResumeTiming();
    args.pop_back();
    const int32_t erase = array->findMethod(u"Delete");
    for (int32_t i = 0; i < kCount; ++i) array->call(erase, nullptr, args);
    if (query_value_array(array.get())->count() != 0) state.SkipWithError("An element was left.");
  }
}

const Comparison kAddGet{"array/add-get", 1.0, add_get_ours, add_get_qt};
const Comparison kInsertGet{"map/insert-get", 1.0, string_keys_ours, string_keys_qt};
const Comparison kFractions{"map/fractions", 2.0, number_keys<kKeyCount>, number_keys<1>};
const Comparison kStore{"collection/store", 1.0, store_ours, store_qt};
// Keys crowded together under a hash without a secret, against random ones; and the same keys at a sixteenth.
constexpr uint32_t kCrowdedCount = 32'000;
const Comparison kCrowdedMap{"map/crowded-keys", 2.0, crowded_map<kCrowdedCount, Keys::crowded>,
                             crowded_map<kCrowdedCount, Keys::random>};
const Comparison kCrowdedMapGrowth{"map/crowded-keys-growth16", 20.0, crowded_map<kCrowdedCount, Keys::crowded>,
                                   crowded_map<kCrowdedCount / 16, Keys::crowded>};
// The peer is the same work at a sixteenth of the size.
const Comparison kStructureDelete{"collections-structure/delete-growth16", 20.0, insert_delete<16>, insert_delete<1>};
const Comparison kArrayInsertFront{"collections-array/insert-front-growth16", 20.0, front_of_array<16, false>,
                                   front_of_array<1, false>};
const Comparison kArrayDeleteFront{"collections-array/delete-front-growth16", 20.0, front_of_array<16, true>,
                                   front_of_array<1, true>};

}  // namespace
}  // namespace vorn::bench
