#pragma once

#include <gtest/gtest.h>

#include <vorn/script/context.h>
#include <vorn/script/enumeration.h>
#include <vorn/values/term.h>

#include "support/stored_values.h"

namespace vorn::test {

/// The property `index` of a script object, which must have one.
inline Value property(IContext_& object, int32_t index) {
  Value value;
  EXPECT_TRUE(object.getPropVal(index, value));
  return value;
}

/// Checks that the enumeration is found under both of its names and gives `items` values of its type, each of
/// which reads back from its record as the same value.
inline void expect_enumeration(const Term& name, int32_t items) {
  SCOPED_TRACE(testing::PrintToString(WString(name.english)));
  const Type type(name.english);
  EXPECT_EQ(Type(name.russian), type);
  const auto object = query<IContext_>(query<IEnumValType>(type.getIType())->enumValFactory());
  ASSERT_EQ(object->getNProps(), items);
  for (int32_t i = 0; i < items; ++i) {
    const Value item = property(*object, i);
    EXPECT_EQ(item.type(), type);
    EXPECT_EQ(value_from_record(serialized(item))._getIValue(), item._getIValue()) << i;
  }
}

}  // namespace vorn::test
