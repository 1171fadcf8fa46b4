#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/script/context_info.h>
#include <vorn/threads/current.h>

#include "support/process_test.h"
#include "support/script.h"

namespace vorn::test {
namespace {

using TypeObjectsRaceTest = ProcessTest;

/// Builds a table and a tree and asks their types for descriptions; answers whether all came out as they should.
bool use_tables_and_trees() {
  const Value table = construct(u"ValueTable");
  call_method(get_property(table, u"Columns"), u"Add", {u"A"});
  call_method(call_method(table, u"Add"), u"Set", {0, 5});
  const bool found = !is_undefined_value(call_method(table, u"Find", {5, u"A"}));

  const Value tree = construct(u"ValueTree");
  call_method(get_property(tree, u"Columns"), u"Add", {u"A"});
  const Value top = call_method(get_property(tree, u"Rows"), u"Add");
  const Value child = call_method(get_property(top, u"Rows"), u"Add");
  const bool nested = to_string(call_method(child, u"Level")) == u"1";

  bool described = true;
  for (const Value& object : {table, get_property(tree, u"Rows"), tree}) {
    IContextDef* definition = query<IContext_>(object._getIValue())->getIContextDef();
    const auto extension = query<IContextDefExt>(definition);
    const int32_t method = definition->findMethod(u"ChooseRow") >= 0 ? definition->findMethod(u"ChooseRow")
                                                                     : definition->findMethod(u"Delete");
    described = described && extension && extension->getMethodParamInfos(method, 0, nullptr) > 0;
  }
  return found && nested && described;
}

// The type objects of tables and trees, their definitions and their descriptions are made on first use, which eight
// threads reach at once here. Run under ThreadSanitizer as well.
TEST_F(TypeObjectsRaceTest, EightThreadsFirstUseTheTypesAtOnce) {
  constexpr int kThreads = 8;
  SCOM_Process* const process = current_process();
  std::latch start(kThreads);
  std::atomic<int> good = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      const ThreadAttach attach(nullptr, process);
      start.arrive_and_wait();
      if (use_tables_and_trees()) good.fetch_add(1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(good, kThreads);
}

}  // namespace
}  // namespace vorn::test
