/*
 * Checks the conversions between script values and COM VARIANTs in both directions: scalars,
 * dates, decimals, references and SAFEARRAYs. Most tests fill a VARIANT by hand and read it
 * through read(), or write a value out and look at the raw fields; failure_of turns the expected
 * COMException into its HRESULT. Arrays read in two ways: without flags they stay wrapped as an
 * array object, and with kVariantArraysAsValues they become nested Arrays. The later tests feed in
 * descriptors that disagree with their data, and make allocations fail one by one.
 */
#include <cmath>
#include <functional>
#include <new>

#include <gmock/gmock.h>

#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_safe_array.h>
#include <vorn/automation/value_conversions.h>
#include <vorn/collections/array.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>
#include <vorn/values/primitives.h>

#include "automation/variants.h"
#include "support/allocation_watch.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using ValueConversions = test::ProcessTest;

Value read(VARIANT& v, int flags = 0) {
  Value out;
  variant_to_value(v, out, flags);
  return out;
}

Numeric number(const char16_t* text) {
  Numeric n;
  n.fromString(text);
  return n;
}

// Catches COMException alone, so another exception type escapes and fails the test. S_OK means
// that nothing was thrown.
HRESULT failure_of(auto operation) {
  try {
    operation();
  } catch (const COMException& e) {
    return e.hresult();
  }
  return S_OK;
}

Value array_of(std::initializer_list<Value> items) {
  const auto array = create_value_array();
  for (const Value& item : items) array->insert(array->count(), item);
  return Value(array.get());
}

// Expects an Array whose elements are numbers, so arrays have to be read with
// kVariantArraysAsValues before they come here.
std::vector<int64_t> numbers(const Value& value) {
  std::vector<int64_t> out;
  const auto array = query<IValueArray>(value._getIValue());
  for (uint64_t i = 0; i < array->count(); ++i) {
    Numeric n;
    array->get(i).getNumeric(n);
    out.push_back(static_cast<int64_t>(n));
  }
  return out;
}

/// A VARIANT holding a new one-dimensional VT_I4 array of `count` zeros.
OwnedVariant int_array(ULONG count) {
  OwnedVariant v;
  const SAFEARRAYBOUND bound{count, 0};
  v.get().vt = VT_ARRAY | VT_I4;
  v.get().parray = SafeArrayCreate(VT_I4, 1, &bound);
  return v;
}

TEST_F(ValueConversions, ReadsScalarVariants) {
  OwnedVariant vHolder;
  VARIANT& v = vHolder.get();
  EXPECT_TRUE(read(v).equals(Value()));
  v.vt = VT_NULL;
  EXPECT_TRUE(read(v).equals(Value(create_null_value())));
  v.vt = VT_BOOL;
  // VARIANT_TRUE is -1, but another value that isn't 0 must read as true as well.
  v.boolVal = 1;
  EXPECT_TRUE(read(v).equals(true));
  v.vt = VT_CY;
  // A currency is a whole number of ten-thousandths: 12345 / 10000 = 1.2345.
  v.cyVal.int64 = 12345;
  EXPECT_TRUE(read(v).equals(number(u"1.2345")));
  v.vt = VT_I1;
  v.cVal = -5;
  EXPECT_TRUE(read(v).equals(Numeric(-5)));
  v.vt = VT_UI4;
  v.ulVal = 0xFFFFFFFF;
  EXPECT_TRUE(read(v).equals(Numeric(4294967295u)));
  v.vt = VT_DECIMAL;
  // decVal covers the whole VARIANT and its first field lies over vt, so the type is given again
  // here. The value is 5 with scale 2 and a negative sign: -0.05.
  v.decVal = {VT_DECIMAL, 2, DECIMAL_NEG, 0, 5, 0};
  EXPECT_TRUE(read(v).equals(number(u"-0.05")));
  v.decVal = {VT_DECIMAL, 200, 0, 0, 5, 0};
  EXPECT_EQ(failure_of([&] { read(v); }), DISP_E_OVERFLOW);
  v.vt = VT_BSTR;
  const char16_t units[] = {u'a', 0, u'b'};
  // Allocated by length, so the zero in the middle is part of the string, and all three units must
  // arrive.
  v.bstrVal = SysAllocStringLen(units, 3);
  WString text;
  read(v).getString(text);
  EXPECT_EQ(text.view(), std::u16string_view(units, 3));
  // Frees the string and empties the VARIANT. v still refers to the one inside vHolder, so it can
  // be used again.
  vHolder = OwnedVariant();
  v.vt = VT_R8;
  v.dblVal = INFINITY;  // no Number holds it
  EXPECT_EQ(failure_of([&] { read(v); }), DISP_E_OVERFLOW);
  v.vt = VT_R4;
  v.fltVal = NAN;
  EXPECT_EQ(failure_of([&] { read(v); }), DISP_E_OVERFLOW);
  for (const VARTYPE vt : std::initializer_list<VARTYPE>{VT_VARIANT, 15, VT_VOID, VT_HRESULT}) {
    OwnedVariant otherHolder;
    VARIANT& other = otherHolder.get();
    other.vt = vt;
    EXPECT_EQ(failure_of([&] { read(other); }), DISP_E_TYPEMISMATCH) << vt;
    // These are not types that a VARIANT can be cleared with, so the holder is left an empty one.
    other.vt = VT_EMPTY;
  }
}

TEST_F(ValueConversions, ReadsThroughReferences) {
  OwnedVariant vHolder;
  VARIANT& v = vHolder.get();
  // A reference to nothing reads as the empty value, while plain VT_NULL reads as the null value.
  v.vt = VT_NULL | VT_BYREF;
  EXPECT_TRUE(read(v).equals(Value()));
  DECIMAL d{0, 1, 0, 0, 125, 0};
  v.vt = VT_DECIMAL | VT_BYREF;
  v.pdecVal = &d;
  EXPECT_TRUE(read(v).equals(number(u"12.5")));
  VARIANT loop;
  loop.vt = VT_VARIANT | VT_BYREF;
  loop.pvarVal = &loop;  // a reference to itself ends with an error, not with the stack
  EXPECT_EQ(failure_of([&] { read(loop); }), DISP_E_BADVARTYPE);
  v.vt = VT_EMPTY;
}

TEST_F(ValueConversions, ANullReferenceIsAnErrorUnlessItRefersToNothing) {
  for (const VARTYPE vt : test::every_reference_type()) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.byref = nullptr;
    EXPECT_EQ(failure_of([&] { read(v); }), test::null_reference_result(vt)) << vt;
    // The same reference behind a VARIANT reference.
    VARIANT outer;
    outer.vt = VT_VARIANT | VT_BYREF;
    outer.pvarVal = &v;
    EXPECT_EQ(failure_of([&] { read(outer, kVariantArraysAsValues); }), test::null_reference_result(vt)) << vt;
  }
  // Written back, a null array reference is left alone, and a null source array reference refused.
  OwnedVariant numbersHolder = int_array(1);
  VARIANT& numbers = numbersHolder.get();
  VARIANT target;
  target.vt = VT_ARRAY | VT_I4 | VT_BYREF;
  target.pparray = nullptr;
  // Nothing is expected here but a return without an exception: there is no place to write the
  // array to.
  variant_to_ref_copy(numbers, target);
  SAFEARRAY* into = nullptr;
  target.pparray = &into;
  VARIANT source;
  source.vt = VT_ARRAY | VT_I4 | VT_BYREF;
  source.pparray = nullptr;
  EXPECT_EQ(failure_of([&] { variant_to_ref_copy(source, target); }), E_INVALIDARG);
  EXPECT_EQ(into, nullptr);
}

TEST_F(ValueConversions, AnArrayWithElementsButNoDataIsRefused) {
  SAFEARRAY* psa = nullptr;
  ASSERT_EQ(SafeArrayAllocDescriptorEx(VT_I4, 2, &psa), S_OK);
  // Only a descriptor was allocated, so pvData is null. The stored bounds run from the last
  // dimension to the first: dimension 2 has 3 elements, dimension 1 has 2 starting at 1.
  psa->rgsabound[0] = {3, 0};
  psa->rgsabound[1] = {2, 1};
  OwnedVariant vHolder;
  VARIANT& v = vHolder.get();
  v.vt = VT_ARRAY | VT_I4;
  v.parray = psa;
  EXPECT_EQ(failure_of([&] { read(v); }), E_INVALIDARG);
  EXPECT_EQ(failure_of([&] { read(v, kVariantArraysAsValues); }), E_INVALIDARG);
  SAFEARRAY* into = nullptr;
  OwnedVariant targetHolder;
  VARIANT& target = targetHolder.get();
  target.vt = VT_ARRAY | VT_I4 | VT_BYREF;
  target.pparray = &into;
  EXPECT_EQ(failure_of([&] { variant_to_ref_copy(v, target); }), E_INVALIDARG);
  // Into an array of the same shape that has data, and from one into an array without data.
  const SAFEARRAYBOUND bounds[] = {{2, 1}, {3, 0}};
  // SafeArrayCreate takes dimension 1 first, the reverse of the stored order, so {2, 1}, {3, 0}
  // gives the same shape as psa.
  into = SafeArrayCreate(VT_I4, 2, bounds);
  EXPECT_EQ(failure_of([&] { variant_to_ref_copy(v, target); }), E_INVALIDARG);
  OwnedVariant fullHolder;
  VARIANT& full = fullHolder.get();
  full.vt = VT_ARRAY | VT_I4;
  full.parray = into;
  // full now owns the array with data and v still owns psa. target only refers to into, so neither
  // array is freed twice.
  into = psa;
  EXPECT_EQ(failure_of([&] { variant_to_ref_copy(full, target); }), E_INVALIDARG);
  target.vt = VT_EMPTY;

  // Bounds raised after the data was made, to 4 Gi elements of 4 bytes, ask for more than the data holds: both
  // readings refuse them before they allocate anything for them.
  OwnedVariant raised = int_array(1);
  raised.get().parray->rgsabound[0].cElements = 0xFFFFFFFF;
  for (const int flags : {0, kVariantArraysAsValues}) {
    const test::AllocationWatch watch(test::AllocationWatch::kNever, 1 << 30);
    EXPECT_EQ(failure_of([&] { read(raised.get(), flags); }), E_INVALIDARG) << flags;
  }
  // The true bound is put back before the holder destroys the array.
  raised.get().parray->rgsabound[0].cElements = 1;
}

TEST_F(ValueConversions, WritesBackThroughReferences) {
  LONG number = 0;
  OwnedVariant targetHolder;
  VARIANT& target = targetHolder.get();
  target.vt = VT_I4 | VT_BYREF;
  target.plVal = &number;
  OwnedVariant srcHolder;
  VARIANT& src = srcHolder.get();
  src.vt = VT_BSTR;
  src.bstrVal = SysAllocString(u"42");
  // The target's type decides: the string "42" is converted and stored as a LONG.
  variant_to_ref_copy(src, target);
  EXPECT_EQ(number, 42);

  OwnedVariant innerHolder;
  VARIANT& inner = innerHolder.get();
  target.vt = VT_VARIANT | VT_BYREF;
  target.pvarVal = &inner;
  // A reference to a VARIANT can take any type, so the string stays a string. src and inner each
  // free their own, so inner must get a copy.
  variant_to_ref_copy(src, target);
  EXPECT_EQ(inner.vt, VT_BSTR);
  EXPECT_EQ(bstr_view(inner.bstrVal), u"42");

  // An array of another element type replaces the target's, even in the same shape: its doubles must not land where
  // strings are freed.
  const SAFEARRAYBOUND bound{2, 0};
  OwnedVariant doublesHolder;
  VARIANT& doubles = doublesHolder.get();
  doubles.vt = VT_ARRAY | VT_R8;
  doubles.parray = SafeArrayCreate(VT_R8, 1, &bound);
  static_cast<double*>(doubles.parray->pvData)[1] = 2.5;
  SAFEARRAY* strings = SafeArrayCreate(VT_BSTR, 1, &bound);
  target.vt = VT_ARRAY | VT_BSTR | VT_BYREF;
  target.pparray = &strings;
  variant_to_ref_copy(doubles, target);
  // Taken over only after the call, because the copy puts another array in strings.
  const OwnedSafeArray replaced(strings);
  EXPECT_EQ(safearray_get_vartype(strings), VT_R8);
  EXPECT_EQ(static_cast<double*>(strings->pvData)[1], 2.5);
}

TEST_F(ValueConversions, ShapesAValueForItsDeclaredType) {
  // out may point into work, so work is declared first and thus destroyed last.
  OwnedVariant workHolder;
  VARIANT& work = workHolder.get();
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  value_to_variant(Value(Numeric(5)), nullptr, work, out);
  EXPECT_EQ(out.vt, VT_VARIANT | VT_BYREF);  // the callee may change it
  EXPECT_EQ(out.pvarVal, &work);
  const auto declared = [](int32_t type) { return SharedPtr<VariantParamType>::make(type); };
  value_to_variant(Value(WString(u"7")), declared(VT_INT).get(), work, out);
  EXPECT_EQ(out.vt, VT_I4);
  EXPECT_EQ(out.lVal, 7);
  value_to_variant(Value(Numeric(7)), declared(VT_BSTR | VT_BYREF).get(), work, out);
  EXPECT_EQ(out.vt, VT_BSTR | VT_BYREF);
  EXPECT_EQ(bstr_view(*out.pbstrVal), u"7");
  EXPECT_EQ(failure_of([&] { value_to_variant(Value(WString(u"x")), declared(VT_I4).get(), work, out); }),
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(failure_of([&] { value_to_variant(Value(Numeric(1)), declared(VT_PTR).get(), work, out); }),
            DISP_E_BADVARTYPE);
  // 0x80020005 is above the largest int32, so the number is made from an int64. The code keeps its
  // 32 bits, which lVal shows as a negative number.
  value_to_variant(Value(Numeric(int64_t{0x80020005})), declared(VT_HRESULT).get(), work, out);
  EXPECT_EQ(out.vt, VT_HRESULT);
  EXPECT_EQ(static_cast<uint32_t>(out.lVal), 0x80020005u);
  EXPECT_EQ(failure_of([&] { value_to_variant(Value(Numeric(0)), declared(VT_HRESULT | VT_BYREF).get(), work, out); }),
            DISP_E_BADVARTYPE);  // a code is passed by value only
  const auto strings = declared(VT_SAFEARRAY);
  strings->array = SharedPtr<VariantParamArray>::make();
  strings->array->element = declared(VT_BSTR);
  // A single value for a declared array becomes an array of one element, converted to the element
  // type: 12 gives "12".
  value_to_variant(Value(Numeric(12)), strings.get(), work, out);
  ASSERT_EQ(out.vt, VT_ARRAY | VT_BSTR);
  EXPECT_EQ(bstr_view(static_cast<BSTR*>(out.parray->pvData)[0]), u"12");
  const auto fixed = declared(VT_CARRAY);
  fixed->array = SharedPtr<VariantParamArray>::make();
  // Three elements from index 1. The values 1, 2 and 3 take indexes 1 to 3, and 4 has no place. No
  // element type is declared, so the elements are VARIANTs.
  fixed->array->bounds.push_back({3, 1});
  value_to_variant(array_of({1, 2, 3, 4}), fixed.get(), work, out);
  ASSERT_EQ(out.vt, VT_ARRAY | VT_VARIANT);  // values beyond the declared bounds are dropped
  LONG low;
  SafeArrayGetLBound(out.parray, 1, &low);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(out.parray->rgsabound[0].cElements, 3u);
}

TEST_F(ValueConversions, WritesTheNaturalType) {
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  // A whole number stays VT_I4 up to 2147483647; one more no longer fits and becomes a double.
  const std::pair<Value, VARTYPE> cases[] = {
      {Value(), VT_EMPTY},
      {Value(create_null_value()), VT_NULL},
      {Value(Numeric(2147483647)), VT_I4},
      {Value(Numeric(-2147483647 - 1)), VT_I4},
      {Value(Numeric(int64_t{2147483648})), VT_R8},
      {Value(Numeric(1.5)), VT_R8},
      {Value(WString(u"text")), VT_BSTR},
  };
  for (const auto& [value, vt] : cases) {
    // out is reused, so each write also has to replace what the case before left in it.
    value_to_variant_val(value, out);
    EXPECT_EQ(out.vt, vt);
  }
  value_to_variant_val(Value(true), out);
  EXPECT_EQ(out.boolVal, VARIANT_TRUE);
}

TEST_F(ValueConversions, WholeNumbersKeepTheirValueAsVtI4) {
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  for (const int32_t number : {0, 7, -7, 999'999'999, -999'999'999, 1'000'000'000, -2'000'000'000, 2'147'483'647}) {
    value_to_variant_val(Value(Numeric(number)), out);
    ASSERT_EQ(out.vt, VT_I4) << number;
    EXPECT_EQ(out.lVal, number);
  }
  value_to_variant_val(Value(Numeric::parse("-0.5")), out);
  ASSERT_EQ(out.vt, VT_R8);
  EXPECT_EQ(out.dblVal, -0.5);
}

// OLE counts days from 30 December 1899, and the fraction is the time of day even in a negative
// number: -2.75 is 18:00 on day -2, 28 December. -657434 is the first day of the year 100. Earlier
// dates are written as that day with their time kept, so 06:00 on the first day of year 1 gives
// -657434.25, and that day reads back as the first of year 1.
TEST_F(ValueConversions, DatesFollowTheOleCalendar) {
  const std::pair<Date, double> written[] = {
      {Date(2000, 1, 1, 12), 36526.5}, {Date(), -657434.0},
      {Date(50, 6, 1), -657434.0},     {Date(1, 1, 1, 6), -657434.25},
      {Date(1899, 12, 28, 18), -2.75}, {Date(1899, 12, 30), 0.0},
  };
  for (const auto& [date, ole] : written) {
    double out;
    date_to_variant(date, out);
    EXPECT_EQ(out, ole) << ole;
  }
  const std::pair<double, Date> readBack[] = {
      {36526.5, Date(2000, 1, 1, 12)},
      {0.0, Date(1899, 12, 30)},
      {-657434.0, Date()},
      {-657434.5, Date(1, 1, 1, 12)},
      {-2.75, Date(1899, 12, 28, 18)},
      {2958466.0, Date(Date::kMaxTicks)},
      {1e300, Date(Date::kMaxTicks)},
      {-1e300, Date()},
      {INFINITY, Date(Date::kMaxTicks)},
      {-INFINITY, Date()},
  };
  for (const auto& [ole, date] : readBack) {
    // Starts from a tick count that no case expects, so that a conversion that writes nothing
    // shows.
    Date out(1);
    variant_to_date(ole, out);
    EXPECT_EQ(out.getTicks(), date.getTicks()) << ole;
  }
  Date out;
  EXPECT_EQ(failure_of([&] { variant_to_date(NAN, out); }), DISP_E_OVERFLOW);
  OwnedVariant vHolder;
  VARIANT& v = vHolder.get();
  v.vt = VT_DATE;
  v.date = NAN;
  EXPECT_EQ(failure_of([&] { read(v); }), DISP_E_OVERFLOW);
  double ole;
  date_to_variant(Date(2020, 6, 15, 12), ole);
  variant_to_date(ole, out);
  EXPECT_EQ(out.getTicks(), Date(2020, 6, 15, 12).getTicks());
}

TEST_F(ValueConversions, DecimalsReadExactly) {
  // The fields are reserved, scale, sign, high, low and middle 32 bits. The case with scale 28 has
  // all 96 bits set, the largest magnitude. In the last one only the high part is 1, which is 2 to
  // the power 64.
  const std::tuple<DECIMAL, const char16_t*> cases[] = {
      {{0, 2, DECIMAL_NEG, 0, 5, 0}, u"-0.05"},
      {{0, 2, 0, 0, 0, 0}, u"0"},
      {{0, 0, 0, 0, 12345, 0}, u"12345"},
      {{0, 28, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, u"7.9228162514264337593543950335"},
      {{0, 0, 0x7F, 0x1, 0, 0}, u"18446744073709551616"},  // any sign but 0x80 is positive
  };
  for (const auto& [d, text] : cases) {
    Numeric out;
    ASSERT_TRUE(DECIMAL_to_numeric(d, out));
    EXPECT_EQ(out.compare(number(text)), 0) << testing::PrintToString(out.toString());
  }
  Numeric smallest;  // the longest text that the conversion writes
  ASSERT_TRUE(DECIMAL_to_numeric({0, 126, DECIMAL_NEG, 0, 1, 0}, smallest));
  // With scale 126 the digit 1 stands at the 126th decimal place, so 125 zeros come before it.
  const std::u16string expected = u"-0." + std::u16string(125, u'0') + u"1";
  EXPECT_EQ(smallest.compare(number(expected.c_str())), 0);
  Numeric untouched(7);
  // One more decimal place is refused, and the output keeps its earlier value.
  EXPECT_FALSE(DECIMAL_to_numeric({0, 127, 0, 0, 1, 0}, untouched));
  EXPECT_EQ(untouched.compare(Numeric(7)), 0);
}

TEST_F(ValueConversions, NestedArraysBecomeDimensions) {
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  // The outer Array becomes the last dimension and the inner ones dimension 1, as long as the
  // longest row. The short row {1, 2} is filled up and reads back as 1, 2, 0.
  value_to_safearray(array_of({array_of({1, 2}), array_of({3, 4, 5})})._getIValue(), out);
  ASSERT_EQ(out.vt, VT_ARRAY | VT_I4);
  LONG upper;
  EXPECT_EQ(SafeArrayGetDim(out.parray), 2u);
  SafeArrayGetUBound(out.parray, 1, &upper);
  EXPECT_EQ(upper, 2);  // dimension 1 of 3
  SafeArrayGetUBound(out.parray, 2, &upper);
  EXPECT_EQ(upper, 1);  // dimension 2 of 2
  const Value back = read(out, kVariantArraysAsValues);
  const auto rows = query<IValueArray>(back._getIValue());
  ASSERT_EQ(rows->count(), 2u);
  EXPECT_THAT(numbers(rows->get(0)), testing::ElementsAre(1, 2, 0));
  EXPECT_THAT(numbers(rows->get(1)), testing::ElementsAre(3, 4, 5));

  value_to_safearray(array_of({1, array_of({2, 3})})._getIValue(), out);
  const auto mixed = query<IValueArray>(read(out, kVariantArraysAsValues)._getIValue());
  // A plain value beside a row counts as a row whose first element it is.
  EXPECT_THAT(numbers(mixed->get(0)), testing::ElementsAre(1, 0));
  EXPECT_THAT(numbers(mixed->get(1)), testing::ElementsAre(2, 3));
}

TEST_F(ValueConversions, ThreeDimensionsWithLowerBoundsReadAndWriteInTheirOrder) {
  // Dimension 1 varies fastest in memory and is the innermost Array.
  const SAFEARRAYBOUND bounds[] = {{3, 5}, {2, -1}, {2, 7}};
  OwnedVariant vHolder;
  VARIANT& v = vHolder.get();
  v.vt = VT_ARRAY | VT_I2;
  v.parray = SafeArrayCreate(VT_I2, 3, bounds);
  auto* data = static_cast<int16_t*>(v.parray->pvData);
  for (int16_t i = 0; i < 12; ++i) data[i] = static_cast<int16_t>(-100 * i);
  const Value back = read(v, kVariantArraysAsValues);
  const auto planes = query<IValueArray>(back._getIValue());
  ASSERT_EQ(planes->count(), 2u);
  for (uint64_t plane = 0; plane < 2; ++plane) {
    const auto rows = query<IValueArray>(planes->get(plane)._getIValue());
    ASSERT_EQ(rows->count(), 2u);
    for (uint64_t row = 0; row < 2; ++row) {
      // Memory holds rows of 3 and planes of 2 rows. Plane 1, row 0 starts at element 3 * (0 + 2 *
      // 1) = 6, so it reads -600, -700, -800.
      const auto first = static_cast<int64_t>(3 * (row + 2 * plane));
      EXPECT_THAT(numbers(rows->get(row)), testing::ElementsAre(-100 * first, -100 * (first + 1), -100 * (first + 2)));
    }
  }

  OwnedVariant writtenHolder;
  VARIANT& written = writtenHolder.get();
  value_to_safearray(back._getIValue(), written);
  ASSERT_EQ(written.vt, VT_ARRAY | VT_I4);
  ASSERT_EQ(SafeArrayGetDim(written.parray), 3u);
  const auto* numbersWritten = static_cast<const int32_t*>(written.parray->pvData);
  // Compares the two arrays in memory order, so swapped dimensions would show even where the
  // element counts agree.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(numbersWritten[i], data[i]) << i;
}

TEST_F(ValueConversions, ArraysTakeTheMergedElementType) {
  // Whole numbers beside a fraction become doubles, and a number beside a string leaves only
  // VARIANT. An empty value takes the type of the others.
  const std::pair<Value, VARTYPE> cases[] = {
      {array_of({1, 2, 3}), VT_I4},
      {array_of({1, Numeric(2.5)}), VT_R8},
      {array_of({1, WString(u"x")}), VT_VARIANT},
      {array_of({Value(), 1}), VT_I4},
  };
  for (const auto& [value, vt] : cases) {
    OwnedVariant outHolder;
    VARIANT& out = outHolder.get();
    value_to_safearray(value._getIValue(), out);
    EXPECT_EQ(out.vt, VT_ARRAY | vt);
  }
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  // With no elements there is no bound to give, and with only empty values no element type; each
  // has its own error.
  EXPECT_EQ(failure_of([&] { value_to_safearray(array_of({})._getIValue(), out); }), DISP_E_BADINDEX);
  EXPECT_EQ(failure_of([&] { value_to_safearray(array_of({Value()})._getIValue(), out); }), DISP_E_BADVARTYPE);
  // The type that out has on entry is taken as the element type, so 12 is written as a string.
  out.vt = VT_BSTR;
  out.bstrVal = nullptr;
  value_to_safearray(Value(Numeric(12))._getIValue(), out);
  ASSERT_EQ(out.vt, VT_ARRAY | VT_BSTR);
  EXPECT_EQ(bstr_view(static_cast<BSTR*>(out.parray->pvData)[0]), u"12");
}

TEST_F(ValueConversions, AnArrayObjectAmongTheElementsMakesThemVariants) {
  OwnedVariant numbers = int_array(2);
  // Read without flags, the array stays an object around a SAFEARRAY. As an element below it goes
  // into a VARIANT as an array and doesn't add a dimension.
  const Value held = read(numbers.get());
  ASSERT_NE(query<ICOMSafeArray>(held._getIValue()), nullptr);
  for (const Value& other : {Value(create_null_value()), Value(7)}) {
    OwnedVariant outHolder;
    VARIANT& out = outHolder.get();
    value_to_safearray(array_of({other, held})._getIValue(), out);
    ASSERT_EQ(out.vt, VT_ARRAY | VT_VARIANT);
    EXPECT_EQ(static_cast<VARIANT*>(out.parray->pvData)[1].vt, VT_ARRAY | VT_I4);
  }
  // Alone, the element type would be an array type, which no array has.
  OwnedVariant outHolder;
  EXPECT_EQ(failure_of([&] { value_to_safearray(array_of({held})._getIValue(), outHolder.get()); }), DISP_E_BADVARTYPE);
}

TEST_F(ValueConversions, AnArrayThatHoldsItselfIsRefused) {
  const auto array = create_value_array();
  array->insert(0, Value(array.get()));
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  EXPECT_EQ(failure_of([&] { value_to_safearray(query<IValue>(array.get()).get(), out); }), DISP_E_BADINDEX);
  // The Array holds a reference to itself, so without this it would never be freed.
  array->erase(0);
}

TEST_F(ValueConversions, ArraysNestedTooDeepInVariantsAreRefused) {
  const SAFEARRAYBOUND one{1, 0};
  // Read as Arrays, each element is copied with the arrays inside it, one level fewer than the array it is in.
  OwnedVariant nest;
  // Makes kMaxArrayNesting + 2 arrays, each the only element of the next. release() gives the
  // inner VARIANT to the new array before nest takes that array over.
  for (int i = 0; i <= kMaxArrayNesting + 1; ++i) {
    SAFEARRAY* psa = SafeArrayCreate(VT_VARIANT, 1, &one);
    static_cast<VARIANT*>(psa->pvData)[0] = nest.release();
    nest.get().vt = VT_ARRAY | VT_VARIANT;
    nest.get().parray = psa;
  }
  EXPECT_EQ(failure_of([&] { read(nest.get()); }), E_INVALIDARG);
  EXPECT_EQ(failure_of([&] { read(nest.get(), kVariantArraysAsValues); }), E_INVALIDARG);
}

TEST_F(ValueConversions, ReadsDimensionsWhoseUpperBoundWraps) {
  OwnedVariant vHolder;
  VARIANT& v = vHolder.get();
  // No elements from -2147483648: lower bound + 0 - 1 wraps around to 2147483647. A loop from the
  // lower to the upper bound would visit about 4 Gi indexes, so the reading must go by the count.
  const SAFEARRAYBOUND bounds[] = {{0, -2147483647 - 1}};  // the upper bound is 2^31 - 1
  v.vt = VT_ARRAY | VT_I4;
  v.parray = SafeArrayCreate(VT_I4, 1, bounds);
  EXPECT_TRUE(numbers(read(v, kVariantArraysAsValues)).empty());
}

TEST_F(ValueConversions, RecordElementsAreRefusedBeforeTheyAreRead) {
  OwnedVariant vHolder = int_array(1);
  VARIANT& v = vHolder.get();
  // Without this flag the descriptor doesn't name its element type, so the VARIANT's own type, set
  // next to records, is the one examined.
  v.parray->fFeatures &= ~FADF_HAVEVARTYPE;
  v.vt = VT_ARRAY | VT_RECORD;
  EXPECT_EQ(failure_of([&] { read(v, kVariantArraysAsValues); }), DISP_E_TYPEMISMATCH);
  // Put back so that the holder frees the array as the numbers it was made of.
  v.vt = VT_ARRAY | VT_I4;
}

TEST_F(ValueConversions, AnArrayWhoseDescriptorBeliesItsElementTypeIsRefused) {
  // Each array is made of `made` elements, then its descriptor is changed to claim elements of `size` bytes, and it
  // is read as VT_ARRAY | `read`; the descriptor doesn't name its own type, so that the VARIANT's type counts.
  struct Case {
    VARTYPE made;
    VARTYPE read;
    ULONG size;
  };
  const Case cases[] = {
      {VT_I8, VT_BSTR, 8},      // numbers as strings
      {VT_I8, VT_DISPATCH, 8},  // numbers as objects
      {VT_BSTR, VT_I8, 8},      // strings as numbers, whose copies nothing would free
      {VT_VARIANT, VT_I4, 24},  // VARIANTs as numbers, each copied into four bytes
      {VT_I4, VT_I4, 64},       // elements larger than the data holds
      {VT_I4, VT_I4, 0},
  };
  for (const auto& [made, readAs, size] : cases) {
    const SAFEARRAYBOUND bound{2, 0};
    SAFEARRAY* psa = SafeArrayCreate(made, 1, &bound);
    ASSERT_NE(psa, nullptr);
    const OwnedSafeArray owned(psa);
    // These fill the data with values that matter under a wrong reading: 0x1234 taken for a
    // pointer would be followed, and a string taken for a number would be copied as a bare
    // address.
    if (made == VT_I8) static_cast<int64_t*>(psa->pvData)[1] = 0x1234;
    if (made == VT_BSTR) static_cast<BSTR*>(psa->pvData)[0] = SysAllocString(u"kept");
    if (made == VT_VARIANT) static_cast<VARIANT*>(psa->pvData)[0] = test::text(u"kept").release();
    const USHORT features = psa->fFeatures;
    const ULONG real = psa->cbElements;
    psa->fFeatures &= ~FADF_HAVEVARTYPE;
    psa->cbElements = size;
    VARIANT v;
    v.vt = VT_ARRAY | readAs;
    v.parray = psa;
    EXPECT_EQ(failure_of([&] { read(v); }), DISP_E_BADVARTYPE) << made << " " << readAs << " " << size;
    EXPECT_EQ(failure_of([&] { read(v, kVariantArraysAsValues); }), DISP_E_BADVARTYPE) << made << " " << readAs;
    // Put back before owned destroys the array, which relies on the descriptor to free the
    // elements.
    psa->fFeatures = features;
    psa->cbElements = real;
  }
  // Read as what it is, such an array is read.
  OwnedVariant plain = int_array(1);
  VARIANT& v = plain.get();
  v.parray->fFeatures &= ~FADF_HAVEVARTYPE;
  // VT_INT and VT_I4 are both four-byte integers, so this difference in name alone is accepted.
  v.vt = VT_ARRAY | VT_INT;
  EXPECT_EQ(numbers(read(v, kVariantArraysAsValues)), std::vector<int64_t>{0});
}

TEST_F(ValueConversions, AnArrayThatAsksForMoreThanMemoryIsOutOfMemory) {
  // No elements, but two million empty rows.
  OwnedVariant rows;
  // Dimension 1 has no elements, so the array needs no data, but as Arrays each of the 2000000
  // indexes of dimension 2 would become an Array of its own.
  const SAFEARRAYBOUND bounds[] = {{0, 0}, {2000000, 0}};
  rows.get().vt = VT_ARRAY | VT_I4;
  rows.get().parray = SafeArrayCreate(VT_I4, 2, bounds);
  {
    const test::AllocationWatch watch;
    EXPECT_EQ(failure_of([&] { read(rows.get(), kVariantArraysAsValues); }), E_OUTOFMEMORY);
    // The refusal has to come before the rows are made: less than 1 MiB may have been in use.
    EXPECT_LT(watch.peak(), 1 << 20);
  }
  // A few of them read as they are.
  rows.get().parray->rgsabound[0].cElements = 3;
  // rgsabound[0] is the last dimension, so the rows were cut to 3 and the empty dimension stayed
  // as it was.
  const Value few = read(rows.get(), kVariantArraysAsValues);
  const auto array = query<IValueArray>(few._getIValue());
  ASSERT_TRUE(array);
  ASSERT_EQ(array->count(), 3u);
  EXPECT_TRUE(numbers(array->get(2)).empty());
}

TEST_F(ValueConversions, RunningOutOfMemoryIsAComException) {
  const Value nested = array_of({array_of({WString(u"a"), 2}), array_of({WString(u"c")})});
  const Value text(WString(u"text"));
  OwnedVariant strings;
  // Made before the watch starts, so that only the allocations of the conversion itself are made
  // to fail.
  value_to_safearray(nested._getIValue(), strings.get());
  const struct {
    const char* name;
    std::function<void()> convert;
  } kConversions[] = {
      {"variant_to_value", [&] { read(strings.get()); }},
      {"variant_to_value as values", [&] { read(strings.get(), kVariantArraysAsValues); }},
      {"value_to_safearray", [&] { value_to_safearray(nested._getIValue(), OwnedVariant().get()); }},
      {"value_to_variant_val", [&] { value_to_variant_val(text, OwnedVariant().get()); }},
      {"value_to_variant",
       [&] {
         OwnedVariant work, out;
         value_to_variant(nested, nullptr, work.get(), out.get());
       }},
  };
  for (const auto& c : kConversions) {
    // Fails allocation 0, then 1, and so on, with a new watch each time. The loop ends with the
    // first run in which no allocation failed, as the conversion then made fewer than failAt + 1.
    for (uint64_t failAt = 0;; ++failAt) {
      const test::AllocationWatch watch(failAt);
      HRESULT result = S_OK;
      try {
        c.convert();
      } catch (const COMException& e) {
        result = e.hresult();
      } catch (const std::bad_alloc&) {
        ADD_FAILURE() << c.name << " let std::bad_alloc out at allocation " << failAt;
        break;
      }
      if (!watch.hasFailed()) break;
      // A conversion that lost an allocation must report an error and not return a partial result
      // as success.
      EXPECT_NE(result, S_OK) << c.name << " " << failAt;
    }
  }
}

TEST_F(ValueConversions, FailingEachAllocationWhileBuildingAnArrayLeaksNothing) {
  const Value value = array_of({array_of({WString(u"a"), WString(u"b")}), array_of({WString(u"c")})});
  for (uint64_t failAt = 0;; ++failAt) {
    HRESULT result = S_OK;
    int64_t balance;
    bool refused;
    {
      // out is declared outside the watch but emptied before the balance is read, so a finished
      // array counts as freed and only memory lost by the conversion remains.
      OwnedVariant out;
      test::AllocationWatch watch(failAt);
      try {
        value_to_safearray(value._getIValue(), out.get());
      } catch (const COMException& e) {
        result = e.hresult();
      } catch (const std::bad_alloc&) {
        result = E_OUTOFMEMORY;
      }
      out = OwnedVariant();
      // Both results are copied out and checked after the watch has ended, so the allocations of
      // the checks themselves are neither counted nor made to fail.
      balance = watch.balance();
      refused = watch.hasFailed();
    }
    EXPECT_EQ(balance, 0) << failAt;
    if (!refused) {
      EXPECT_EQ(result, S_OK);
      break;
    }
    EXPECT_NE(result, S_OK) << failAt;
  }
}

}  // namespace
}  // namespace vorn
