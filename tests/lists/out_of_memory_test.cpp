#include <new>

#include <gtest/gtest.h>

#include <vorn/lists/value_list.h>

#include "support/allocation_watch.h"
#include "support/process_test.h"
#include "support/script.h"
#include "support/stored_values.h"

namespace vorn::test {
namespace {

class OutOfMemoryTest : public ProcessTest {};

// Adds, inserts at the front, loads an array, sorts both ways, and reads the list's record back into a new list.
Value work_on(const Value& list) {
  for (const int value : {3, 1, 2}) call_method(list, u"Add", {value, WString(3, u'a' + value)});
  for (const int value : {7, 8, 9, 10, 11}) call_method(list, u"Insert", {0, value});
  const Value array = construct(u"Array");
  for (const int value : {6, 4, 5}) call_method(array, u"Add", {value});
  call_method(list, u"LoadValues", {array});
  call_method(list, u"SortByValue");
  call_method(list, u"SortByPresentation");
  return stored_and_read(list);
}

// Whether the items are in the list and the list's IDs are their own.
bool consistent(const Value& list) {
  const InterfacePtr<IValueList> native = query_value_list(list._getIValue());
  for (uint64_t i = 0; i < native->count(); ++i) {
    const InterfacePtr<IValueListItem> item = native->get(i);
    if (native->indexOfItem(item.get()) != static_cast<int32_t>(i) || item->getID() > native->lastID()) return false;
  }
  return true;
}

TEST_F(OutOfMemoryTest, FailingAnyAllocationLeaksNothingAndLeavesTheListUsable) {
  work_on(construct(u"ValueList"));
  // The list, then its stored copy.
  using Lists = std::pair<Value, Value>;
  sweep_allocation_failures<Lists>(
      [](Lists& lists) {
        lists.first = construct(u"ValueList");
        lists.second = work_on(lists.first);
      },
      [](const Lists& lists, bool refused) {
        if (lists.first.type().getTypeCode() != TypeCode::Undefined) {
          ASSERT_TRUE(consistent(lists.first));
        }
        if (!refused) {
          EXPECT_TRUE(call_method(lists.second, u"Count").equals(3));
        }
      });
}

}  // namespace
}  // namespace vorn::test
