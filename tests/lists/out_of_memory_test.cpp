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

// Adds, loads an array, sorts both ways, and reads the list's record back into a new list.
Value work_on(const Value& list) {
  for (const int value : {3, 1, 2}) call_method(list, u"Add", {value, WString(3, u'a' + value)});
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
  for (uint64_t failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    const AllocationWatch watch(failAt);
    bool refused = false;
    {
      Value list;
      Value copy;
      try {
        list = construct(u"ValueList");
        copy = work_on(list);
      } catch (const std::bad_alloc&) {
        refused = true;
      }
      if (list.type().getTypeCode() != TypeCode::Undefined) {
        ASSERT_TRUE(consistent(list));
      }
      if (!refused) {
        EXPECT_TRUE(call_method(copy, u"Count").equals(3));
      }
    }
    ASSERT_EQ(refused, watch.hasFailed());
    ASSERT_EQ(watch.balance(), 0);
    if (!refused) break;
  }
}

}  // namespace
}  // namespace vorn::test
