/*
 * Times two basic operations of the object model: creating an object by name among 300 registered
 * classes, against Qt's meta types, and asking an object for another of its interfaces, against
 * dynamic_cast. Registration and set-up come before the timed loops, and the creation loops go
 * through the names in turn.
 */
#include <QByteArray>
#include <QMetaType>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/text/widen.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr uint32_t kClassCount = 300;

template <uint32_t N>
struct IFacet : IUnknown {
  // The number goes into the first field, so each facet has an identifier of its own: facet 2 gets
  // 0x51c00002.
  static constexpr GUID kIid{0x51c0'0000 + N, 0x1234, 0x4321, {1, 2, 3, 4, 5, 6, 7, 8}};
};

class Object final : public Implements<Object, IFacet<0>, IFacet<1>, IFacet<2>, IFacet<3>> {};

std::string class_name(uint32_t index) { return "ScriptClass" + std::to_string(index); }

void create_by_name_ours(benchmark::State& state) {
  // A deque does not move its elements when it grows at the end, so names and class entries keep
  // their addresses while more are added.
  std::deque<WString> names;
  std::deque<ClassEntry<Object>> classes;
  for (uint32_t i = 0; i < kClassCount; ++i) {
    GUID clsid = IFacet<0>::kIid;
    // The class identifiers differ only in this field, which has room for all 300 numbers.
    clsid.Data2 = static_cast<uint16_t>(i);
    classes.emplace_back(clsid, ClassTraits{.names = {names.emplace_back(widen(class_name(i)))}}, this_module());
  }
  const std::vector<WString> requests(names.begin(), names.end());
  // Made after the class entries and, being declared later, destroyed before them.
  const test::TestProcess process;

  size_t next = 0;
  for (auto _ : state) {
    const auto object = create_instance_by_name<IFacet<0>>(requests[next]);
    benchmark::DoNotOptimize(object.get());
    if (++next == kClassCount) next = 0;
  }
}

struct PeerObject {
  // As many pointers as fit into Object, so both sides create objects of the same size.
  void* words[sizeof(Object) / sizeof(void*)] = {};
};

void create_by_name_peer(benchmark::State& state) {
  std::vector<QByteArray> names;
  for (uint32_t i = 0; i < kClassCount; ++i) {
    // Every name is registered for the one type PeerObject, so the names differ but the object
    // created is the same.
    qRegisterMetaType<PeerObject>(names.emplace_back(QByteArray::fromStdString(class_name(i))).constData());
  }

  size_t next = 0;
  for (auto _ : state) {
    const QMetaType type = QMetaType::fromName(names[next]);
    void* object = type.create();
    benchmark::DoNotOptimize(object);
    // create() allocates the object, so the same type has to destroy it in each iteration.
    type.destroy(object);
    if (++next == kClassCount) next = 0;
  }
}

void query_ours(benchmark::State& state) {
  const InterfacePtr<IFacet<0>> object = make<Object>();
  IFacet<0>* first = object.get();
  for (auto _ : state) {
    // Makes the compiler treat the pointer as possibly changed, so it cannot work out the query
    // once and reuse the answer.
    benchmark::DoNotOptimize(first);
    const auto third = query<IFacet<2>>(first);
    benchmark::DoNotOptimize(third.get());
  }
}

template <int N>
struct PeerFacet {
  // A virtual member makes the type polymorphic, which dynamic_cast needs for its source.
  virtual ~PeerFacet() = default;
};

struct PeerWithFacets : PeerFacet<0>, PeerFacet<1>, PeerFacet<2>, PeerFacet<3> {};

void query_peer(benchmark::State& state) {
  PeerWithFacets object;
  PeerFacet<0>* first = &object;
  for (auto _ : state) {
    benchmark::DoNotOptimize(first);
    // The target is a sibling base and not a derived class, so the cast has to search the object's
    // run-time type.
    benchmark::DoNotOptimize(dynamic_cast<PeerFacet<2>*>(first));
  }
}

const Comparison kCreateByName{"scom/create-by-name", 1.5, create_by_name_ours, create_by_name_peer};
const Comparison kQueryInterface{"scom/query-interface", 1.0, query_ours, query_peer};

}  // namespace
}  // namespace vorn::bench
