/*
 * Times calls of script methods by name and by index against the same calls through Qt's
 * meta-object system. One macro list gives both sides the same fifty methods, and cycle() walks
 * them in turn inside the timed loop. Each benchmark makes its objects, names and method handles
 * before that loop, so that lookup and call are what is measured. The moc include at the end must
 * stay, since a Q_OBJECT class defined in a source file needs its generated code there.
 */
#include <QMetaMethod>
#include <QObject>
#include <string>
#include <vector>

#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>

#include "comparison.h"
#include "support/test_process.h"

// Both sides have the methods step10 to step59, each of which adds its one argument to a total.
#define FIVE_STEPS(STEP, A, B, C, D, E) STEP(A) STEP(B) STEP(C) STEP(D) STEP(E)
// Pasting the tens digit in front of 0 to 9 makes the numbers: T = 1 gives 10 to 19 and T = 5
// gives 50 to 59. kFirstStep and kMethodCount must follow this list.
#define TEN_STEPS(STEP, T) FIVE_STEPS(STEP, T##0, T##1, T##2, T##3, T##4) FIVE_STEPS(STEP, T##5, T##6, T##7, T##8, T##9)
#define ALL_STEPS(STEP) TEN_STEPS(STEP, 1) TEN_STEPS(STEP, 2) TEN_STEPS(STEP, 3) TEN_STEPS(STEP, 4) TEN_STEPS(STEP, 5)

#define OUR_STEP(N) {{u"step" #N, u"шаг" #N}, procedure<&Accumulator::add>, {required()}},
#define PEER_STEP(N) \
  Q_INVOKABLE void step##N(int amount) { total += amount; }

class PeerAccumulator : public QObject {
  Q_OBJECT

 public:
  ALL_STEPS(PEER_STEP)

  int64_t total = 0;
};

namespace vorn::bench {
namespace {

constexpr int32_t kMethodCount = 50;
constexpr int32_t kFirstStep = 10;
constexpr int32_t kAmount = 42;

class Accumulator final : public ScriptObject<Accumulator> {
 public:
  static const TypeTable kType;

 private:
  void add(Arguments& args) { total_ += get_index(args, 0); }

  size_t total_ = 0;
};

constinit const TypeTable Accumulator::kType{
    .name = {u"Accumulator"},
    .id = "5c7a00be-0000-4000-8000-000000000001"_guid,
    .methods = {ALL_STEPS(OUR_STEP)},
};
const ScriptClass<Accumulator> kAccumulatorClass;

/// Runs `call` on each method in turn.
void cycle(benchmark::State& state, auto call) {
  int32_t method = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(method));
    // The index wraps before it can pass the last method: 48, 49, 0.
    if (++method == kMethodCount) method = 0;
  }
}

struct Script {
  test::TestProcess process;
  InterfacePtr<IContext_> object = query_context(Type(Accumulator::kType.id).createIValue());
  // Members are built in the order of declaration, so this one must stand before args, which takes
  // its address.
  Value amount = kAmount;
  Arguments args{&amount};
};

void call_by_name_ours(benchmark::State& state) {
  Script script;
  std::vector<WString> names;
  for (int32_t method = 0; method < kMethodCount; ++method) {
    // Even indexes ask for the name in one language and odd ones in the other, so the timed
    // searches alternate between the two.
    names.emplace_back(script.object->getMethodName(method, method % 2 == 0 ? kEnglish : kRussian));
  }
  cycle(state, [&](int32_t method) {
    return script.object->call(script.object->findMethod(names[method]), nullptr, script.args);
  });
}

void call_by_name_peer(benchmark::State& state) {
  PeerAccumulator object;
  std::vector<std::string> names;
  for (int32_t method = 0; method < kMethodCount; ++method) {
    names.push_back("step" + std::to_string(kFirstStep + method));
  }
  cycle(state, [&](int32_t method) {
    return QMetaObject::invokeMethod(&object, names[method].c_str(), Qt::DirectConnection, Q_ARG(int, kAmount));
  });
}

void call_by_index_ours(benchmark::State& state) {
  Script script;
  cycle(state, [&](int32_t method) { return script.object->call(method, nullptr, script.args); });
}

void call_by_index_peer(benchmark::State& state) {
  PeerAccumulator object;
  const QMetaObject& type = *object.metaObject();
  std::vector<QMetaMethod> methods;
  for (int32_t method = 0; method < kMethodCount; ++method) {
    // methodOffset() skips the methods inherited from QObject, so index 0 is step10.
    methods.push_back(type.method(type.methodOffset() + method));
  }
  cycle(state,
        [&](int32_t method) { return methods[method].invoke(&object, Qt::DirectConnection, Q_ARG(int, kAmount)); });
}

const Comparison kCallByName{"script/call-by-name", 1.0, call_by_name_ours, call_by_name_peer};
const Comparison kCallByIndex{"script/call-by-index", 0.5, call_by_index_ours, call_by_index_peer};

}  // namespace
}  // namespace vorn::bench

#include "script_bench.moc"
