/*
 * Checks the adapters between the library's IEnumValue and COM's IEnumVARIANT in both directions.
 * One direction serves an array's elements to a COM client through enumvalue_to_enumvariant; the
 * other reads a client's enumerator, played by Numbers, through enumvariant_to_enumvalue. The
 * tests cover short reads, refused arguments, failed conversions, unwrapping, and wrappers looked
 * up on one thread while another releases them.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/automation/com_safe_array.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/collections/array.h>
#include <vorn/ole/variant.h>
#include <vorn/values/primitives.h>

#include "support/process_test.h"

namespace vorn {
namespace {

/// A client's enumerator of numbers.
class Numbers final : public Implements<Numbers, IEnumVARIANT> {
 public:
  explicit Numbers(std::vector<int32_t> items, size_t at = 0) : items_(std::move(items)), at_(at) {}

  // Copies from at_ until count or the items run out: asked for 5 with 3 left, it writes 3 and
  // returns S_FALSE. A count of 0 gives S_OK even at the end.
  HRESULT Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    ULONG n = 0;
    for (; n < count && at_ < items_.size(); ++n, ++at_) {
      VariantInit(&items[n]);
      items[n].vt = VT_I4;
      items[n].lVal = items_[at_];
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  // at_ may pass the end: Skip(4) over 3 items leaves it at 4 and returns S_FALSE. Next then
  // copies nothing, because it compares with < and not with !=.
  HRESULT Skip(ULONG count) override {
    at_ += count;
    return at_ <= items_.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumVARIANT** out) override {
    *out = make<Numbers>(items_, at_).detach();
    return S_OK;
  }

 private:
  std::vector<int32_t> items_;
  size_t at_;
};

InterfacePtr<IValueArray> array_of(std::initializer_list<int32_t> items) {
  auto array = create_value_array();
  for (const int32_t item : items) array->insert(array->count(), Value(item));
  return array;
}

// createEnumerator hands over a reference, so adopt takes it without adding another.
InterfacePtr<IEnumValue> elements_of(const InterfacePtr<IValueArray>& source) {
  IEnumValue* out = nullptr;
  query<IEnumValueSource>(source)->createEnumerator(&out);
  return InterfacePtr<IEnumValue>::adopt(out);
}

// Reads from the current position and leaves the enumerator at its end; a second call needs a
// reset first.
std::vector<int32_t> read_all(IEnumValue* values) {
  std::vector<int32_t> out;
  for (Value value; values->next(value);) {
    Numeric n;
    value.getNumeric(n);
    out.push_back(static_cast<int32_t>(n));
  }
  return out;
}

using EnumVariantTest = test::ProcessTest;

TEST_F(EnumVariantTest, NextFillsWhatRemains) {
  const auto served = enumvalue_to_enumvariant(elements_of(array_of({4, 5, 6})).get());
  VARIANT items[5];
  // Starts at a number that no call here reports, so that a Next that leaves it unwritten shows.
  ULONG fetched = 99;
  EXPECT_EQ(served->Next(0, items, &fetched), S_OK);
  EXPECT_EQ(fetched, 0u);
  EXPECT_EQ(served->Next(5, items, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 3u);
  EXPECT_EQ(items[0].vt, VT_I4);
  EXPECT_EQ(items[2].lVal, 6);
  EXPECT_EQ(served->Next(1, items, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);

  EXPECT_EQ(served->Reset(), S_OK);
  EXPECT_EQ(served->Skip(1), S_OK);
  IEnumVARIANT* copy = nullptr;
  // The clone is taken at position 1. Skipping the original past the end must not move it, so it
  // still reads 5, the second element.
  ASSERT_EQ(served->Clone(&copy), S_OK);
  const auto clone = InterfacePtr<IEnumVARIANT>::adopt(copy);
  EXPECT_EQ(served->Skip(5), S_FALSE);
  EXPECT_EQ(clone->Next(1, items, &fetched), S_OK);
  EXPECT_EQ(items[0].lVal, 5);
}

TEST_F(EnumVariantTest, NoPlaceForTheItemsIsRefused) {
  const auto served = enumvalue_to_enumvariant(elements_of(array_of({4})).get());
  ULONG fetched = 7;
  EXPECT_EQ(served->Next(1, nullptr, &fetched), E_POINTER);
  EXPECT_EQ(fetched, 7u);
  EXPECT_EQ(served->Clone(nullptr), E_POINTER);
  VARIANT item;
  VariantInit(&item);
  EXPECT_EQ(served->Next(1, &item, nullptr), S_OK);  // nothing was taken before
  EXPECT_EQ(item.lVal, 4);
}

TEST_F(EnumVariantTest, AnElementThatDoesNotConvertFailsTheWholeNext) {
  auto array = array_of({1});
  array->insert(1, Value(make_com_safe_array(nullptr, true)));  // no array to hand out
  const auto served = enumvalue_to_enumvariant(elements_of(array).get());
  VARIANT items[2];
  ULONG fetched = 99;
  EXPECT_EQ(served->Next(2, items, &fetched), E_FAIL);
  EXPECT_EQ(fetched, 99u);
  // The first element does convert, yet its place is empty after the failure: the caller gets no
  // half-filled result to clear.
  EXPECT_EQ(items[0].vt, VT_EMPTY);
}

TEST_F(EnumVariantTest, UnwrapsInsteadOfWrappingTwice) {
  const auto elements = elements_of(array_of({1}));
  const auto served = enumvalue_to_enumvariant(elements.get());
  EXPECT_EQ(enumvalue_to_enumvariant(elements.get()), served);
  EXPECT_EQ(enumvariant_to_enumvalue(served.get()), elements);

  const auto client = make<Numbers>(std::vector<int32_t>{7, 8});
  const auto read = enumvariant_to_enumvalue(client.get());
  EXPECT_EQ(enumvariant_to_enumvalue(client.get()), read);
  EXPECT_EQ(query<IVariantEnumHolder>(read)->getEnumVariant(), client.get());
}

TEST_F(EnumVariantTest, ReadsAClientEnumerator) {
  const auto client = make<Numbers>(std::vector<int32_t>{7, 8, 9});
  const auto read = enumvariant_to_enumvalue(client.get());
  EXPECT_TRUE(read->skip(1));
  IEnumValue* copy = nullptr;
  ASSERT_TRUE(read->clone(&copy));
  const auto clone = InterfacePtr<IEnumValue>::adopt(copy);
  EXPECT_THAT(read_all(read.get()), testing::ElementsAre(8, 9));
  EXPECT_THAT(read_all(clone.get()), testing::ElementsAre(8, 9));
  EXPECT_TRUE(read->reset());
  // Skipping 4 of 3 items makes Numbers return S_FALSE, which arrives here as false.
  EXPECT_FALSE(read->skip(4));
}

TEST_F(EnumVariantTest, ReleasesRacingLookUpsNeverGiveADeadWrapper) {
  const auto value = query<IValue>(array_of({1, 2}));
  const auto client = make<Numbers>(std::vector<int32_t>{1});
  SCOM_ProcessData* data = current_process_data();
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Each round drops both wrappers at its end, so the last release on one thread can meet a
    // look-up of the same object on another.
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        const auto served = value_to_dispatch(value.get(), data);
        if (query<IExportedObject>(served)->getValue() != value.get()) ++wrong;
        const auto read = enumvariant_to_enumvalue(client.get());
        if (query<IVariantEnumHolder>(read)->getEnumVariant() != client.get()) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  // With the threads joined no wrapper is held any more, so a count above 0 would mean a leaked
  // reference.
  EXPECT_EQ(com_exported_count(), 0u);
}

}  // namespace
}  // namespace vorn
