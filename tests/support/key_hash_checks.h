#pragma once

#include <functional>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/values/value.h>

#include "values/key_hash.h"

namespace vorn::test {

/// Values of one type: the first is equal to the second; each of the rest differs from the first in one field.
struct KeyHashFamily {
  const char* name;
  std::function<std::vector<Value>()> make;
};

/// Equal values hash alike in a table, and a value that differs in one field hashes apart. Only for a source that may
/// include the library's private headers.
inline void expect_key_hashes_follow_equality(std::span<const KeyHashFamily> families) {
  for (const KeyHashFamily& family : families) {
    SCOPED_TRACE(family.name);
    const std::vector<Value> values = family.make();
    ASSERT_TRUE(values[0].equals(values[1]));
    EXPECT_EQ(key_hash(values[0]), key_hash(values[1]));
    EXPECT_EQ(KeyHasher().add(values[0]).finish(), KeyHasher().add(values[1]).finish());
    for (size_t i = 2; i < values.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_FALSE(values[0].equals(values[i]));
      EXPECT_NE(key_hash(values[0]), key_hash(values[i]));
    }
  }
}

}  // namespace vorn::test
