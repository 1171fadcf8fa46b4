#pragma once

#include <stdexcept>

#include <vorn/errors/exception.h>
#include <vorn/errors/exception_object.h>
#include <vorn/values/value.h>

#include "support/allocation_watch.h"
#include "support/list_storage.h"
#include "support/process_test.h"
#include "support/stored_values.h"

namespace vorn::test {

/// What an object writes about itself, in the text encoding and on one line.
inline WString stored_text(const Value& value) {
  const auto object = query<IPersistentObject>(value.getIValue());
  return on_one_line(write_text([&](IOutPersistenceStorage* storage) { object->write(storage); }));
}

inline void load(const Value& value, std::u16string_view text) {
  read_text(text, [&](IInPersistenceStorage* storage) { query<IPersistentObject>(value.getIValue())->read(storage); });
}

/// A new object of that class, which has read `text`.
inline Value loaded(const GUID& clsid, std::u16string_view text) {
  Value value = create_persistent_object(clsid);
  load(value, text);
  return value;
}

inline Value copy_of(const Value& value) { return query<ICopyableValue>(value.getIValue())->copy(); }

inline void expect_equal_twins(const Value& a, const Value& b) {
  EXPECT_NE(a._getIValue(), b._getIValue());
  EXPECT_TRUE(a.equals(b));
  EXPECT_EQ(a.hashCode(), b.hashCode());
}

inline void expect_survives_both_encodings(const Value& value) {
  expect_equal_twins(value, value_from_record(serialized(value)));
  expect_equal_twins(value, stored_and_read(value));
}

inline WString presentation_of(const Type& type) {
  WString text;
  type.getString(text);
  return text;
}

/// Runs `work` once, for what a process makes only once, then again failing each allocation in turn.
inline void expect_no_leak_when_allocations_fail(auto work) {
  work();
  for (uint64_t failAt = 0;; ++failAt) {
    const AllocationWatch watch(failAt);
    try {
      work();
    } catch (const std::exception&) {
    } catch (const Exception&) {
    }
    if (!watch.hasFailed()) break;
    EXPECT_EQ(watch.balance(), 0) << failAt;
  }
}

}  // namespace vorn::test
