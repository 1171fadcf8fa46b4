/*
 * Checks conversion, copying and clearing of VARIANT values, and the handover of an error
 * description through SetErrorInfo and GetErrorInfo. Small builders put one value into an
 * OwnedVariant, and changed() passes it to VariantChangeType and reduces the outcome to text, so
 * that one table column can expect values and failures alike. Results that text would hide, such
 * as the identity of a pointer or the raw Boolean, are read from the VARIANT itself. Where a test
 * sets up a reference, the storage it points to belongs to the test and has to outlive each read
 * through it.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/dispatch.h>
#include <vorn/ole/error_info.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>

namespace vorn {
namespace {

// The string is allocated by length, so the view needs no terminator.
OwnedVariant text(std::u16string_view value) {
  OwnedVariant v;
  v.get().vt = VT_BSTR;
  v.get().bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
  return v;
}
OwnedVariant real(double value) {
  OwnedVariant v;
  v.get().vt = VT_R8;
  v.get().dblVal = value;
  return v;
}
OwnedVariant integer(int64_t value) {
  OwnedVariant v;
  v.get().vt = VT_I8;
  v.get().llVal = value;
  return v;
}
// The value is mantissa / 10^scale, so decimal(125, 1, true) is -12.5. The mantissa is split into
// the low and middle 32-bit words, and the high word stays 0. A DECIMAL overlays the whole VARIANT
// with its first field on top of vt, which is why VT_DECIMAL is part of the initializer: the
// assignment would overwrite a type set earlier.
OwnedVariant decimal(uint64_t mantissa, BYTE scale, bool negative) {
  OwnedVariant v;
  v.get().decVal = {VT_DECIMAL, scale, BYTE(negative ? DECIMAL_NEG : 0), 0, ULONG(mantissa), ULONG(mantissa >> 32)};
  return v;
}

/// The conversion as text, or the failure.
std::u16string changed(const VARIANT& from, VARTYPE vt);
std::u16string changed(const OwnedVariant& from, VARTYPE vt) { return changed(from.get(), vt); }

// A result that isn't a string is converted a second time, to VT_BSTR, so most expected texts
// depend on two conversions: "36526.5" to VT_DATE first gives a date, which is then shown as
// "2000-01-01 12:00:00".
std::u16string changed(const VARIANT& from, VARTYPE vt) {
  OwnedVariant toHolder;
  VARIANT& to = toHolder.get();
  const HRESULT result = VariantChangeType(&to, &from, 0, vt);
  if (failed(result)) {
    return result == DISP_E_OVERFLOW ? u"overflow" : result == DISP_E_TYPEMISMATCH ? u"mismatch" : u"other";
  }
  EXPECT_EQ(to.vt, vt);
  OwnedVariant shownHolder;
  VARIANT& shown = shownHolder.get();
  // The text is copied out here because the view refers to a BSTR that the holder still owns.
  if (vt == VT_BSTR) return std::u16string(bstr_view(to.bstrVal));
  EXPECT_EQ(VariantChangeType(&shown, &to, 0, VT_BSTR), S_OK);
  return std::u16string(bstr_view(shown.bstrVal));
}

// The range is checked after rounding: 255.4 becomes 255 and fits VT_UI1, while 255.5 becomes 256
// and overflows. 9.3e18 lies between the largest VT_I8 (about 9.22e18) and the largest VT_UI8
// (about 1.84e19). For VT_HRESULT, an unsigned value wraps to the same 32 bits: 2147500037 -
// 4294967296 = -2147467259.
TEST(VariantChangeType, RoundsToIntegersHalfToEvenAndChecksTheRange) {
  struct Case {
    double value;
    VARTYPE vt;
    std::u16string_view expected;
  } cases[] = {
      {2.5, VT_I4, u"2"},
      {3.5, VT_I4, u"4"},
      {-2.5, VT_I2, u"-2"},
      {-0.5, VT_I4, u"0"},
      {255.4, VT_UI1, u"255"},
      {255.5, VT_UI1, u"overflow"},
      {-1, VT_UI4, u"overflow"},
      {32767, VT_I2, u"32767"},
      {32768, VT_I2, u"overflow"},
      {-129, VT_I1, u"overflow"},
      {NAN, VT_I4, u"overflow"},
      {INFINITY, VT_I8, u"overflow"},
      {4294967295.0, VT_UI4, u"4294967295"},
      {9.3e18, VT_I8, u"overflow"},
      {9.3e18, VT_UI8, u"9300000000000000000"},
      {2147500037.0, VT_HRESULT, u"-2147467259"},  // codes are 32 bits, written either way
      {-5, VT_HRESULT, u"-5"},
      {4294967296.0, VT_HRESULT, u"overflow"},
  };
  for (const Case& c : cases) EXPECT_EQ(changed(real(c.value), c.vt), c.expected) << c.value << " to " << c.vt;
  // A DECIMAL tie goes to the even neighbour as well: -12.5 gives -12, and 13.5 gives 14.
  EXPECT_EQ(changed(decimal(125, 1, true), VT_I4), u"-12");
  EXPECT_EQ(changed(decimal(135, 1, false), VT_I4), u"14");
  OwnedVariant cyHolder;
  VARIANT& cy = cyHolder.get();
  cy.vt = VT_CY;
  // A currency value counts ten-thousandths, so 25000 is 2.5 and rounds to 2.
  cy.cyVal.int64 = 25000;
  EXPECT_EQ(changed(cy, VT_I4), u"2");
}

// A well-formed number that is too large gives "overflow", while text that is no complete number,
// such as "1e" or "1,5", gives "mismatch". Digits beyond what the target can keep are rounded, not
// refused: 1.23456 becomes 1.2346 as currency, and a DECIMAL too small for its 28 places becomes
// 0. The largest DECIMAL is 2^96 - 1, so the next integer overflows.
TEST(VariantChangeType, ReadsAndWritesNumbersInTheInvariantForm) {
  struct Case {
    std::u16string_view from;
    VARTYPE vt;
    std::u16string_view expected;
  } cases[] = {
      {u" 42 ", VT_I4, u"42"},
      {u"+7", VT_I2, u"7"},
      {u"-1.5e2", VT_R8, u"-150"},
      {u"1.5", VT_I4, u"2"},
      {u"0.1", VT_R8, u"0.1"},
      {u"1e400", VT_R8, u"overflow"},
      {u"1,5", VT_R8, u"mismatch"},
      {u"", VT_I4, u"mismatch"},
      {u"abc", VT_R8, u"mismatch"},
      {u"1e", VT_R8, u"mismatch"},
      {u".5", VT_R8, u"0.5"},
      {u"nan", VT_R8, u"mismatch"},
      {u"99999999999999999999", VT_I8, u"overflow"},
      {u"18446744073709551615", VT_UI8, u"18446744073709551615"},
      {u"-12.50", VT_DECIMAL, u"-12.5"},
      {u"0.0000000000000000000000000000015", VT_DECIMAL, u"0"},
      {u"79228162514264337593543950335", VT_DECIMAL, u"79228162514264337593543950335"},
      {u"79228162514264337593543950336", VT_DECIMAL, u"overflow"},
      {u"1.23456", VT_CY, u"1.2346"},
      {u"true", VT_BOOL, u"True"},
      {u"FALSE", VT_BOOL, u"False"},
      {u"0", VT_BOOL, u"False"},
      {u"2", VT_BOOL, u"True"},
      {u"yes", VT_BOOL, u"mismatch"},
  };
  for (const Case& c : cases) {
    // The inputs are plain ASCII, so narrowing them unit by unit loses nothing in the message.
    EXPECT_EQ(changed(text(c.from), c.vt), c.expected) << std::string(c.from.begin(), c.from.end()) << " to " << c.vt;
  }
  EXPECT_EQ(changed(real(1e20), VT_BSTR), u"1e+20");
  EXPECT_EQ(changed(real(-0.25), VT_BSTR), u"-0.25");
  EXPECT_EQ(changed(decimal(5, 2, true), VT_BSTR), u"-0.05");
  // The DECIMAL takes the short form 0.1, not the longer binary expansion of the double.
  EXPECT_EQ(changed(real(0.1), VT_DECIMAL), u"0.1");
  EXPECT_EQ(changed(real(1e29), VT_DECIMAL), u"overflow");
  EXPECT_EQ(changed(integer(-1), VT_R4), u"-1");
  // The largest float is about 3.4e38.
  EXPECT_EQ(changed(real(1e39), VT_R4), u"overflow");
}

// Empty converts like a zero or an empty string, but Null converts to no other type, not even to
// Empty.
TEST(VariantChangeType, EmptyNullAndBoolFollowFixedRules) {
  OwnedVariant emptyHolder;
  VARIANT& empty = emptyHolder.get();
  EXPECT_EQ(changed(empty, VT_I4), u"0");
  EXPECT_EQ(changed(empty, VT_BSTR), u"");
  EXPECT_EQ(changed(empty, VT_BOOL), u"False");
  EXPECT_EQ(changed(empty, VT_DATE), u"1899-12-30 00:00:00");
  OwnedVariant nullHolder;
  VARIANT& null = nullHolder.get();
  null.vt = VT_NULL;
  for (const VARTYPE vt : {VT_I4, VT_BSTR, VT_BOOL, VT_EMPTY}) EXPECT_EQ(changed(null, vt), u"mismatch") << vt;
  OwnedVariant sameHolder;
  VARIANT& same = sameHolder.get();
  EXPECT_EQ(VariantChangeType(&same, &null, 0, VT_NULL), S_OK);
  EXPECT_EQ(same.vt, VT_NULL);
  // Asking for VT_VARIANT keeps the type of the source, so the result is VT_NULL and not
  // VT_VARIANT.
  EXPECT_EQ(VariantChangeType(&same, &null, 0, VT_VARIANT), S_OK);
  EXPECT_EQ(same.vt, VT_NULL);
  OwnedVariant yesHolder;
  VARIANT& yes = yesHolder.get();
  yes.vt = VT_BOOL;
  yes.boolVal = 1;  // any non-zero value is true
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  ASSERT_EQ(VariantChangeType(&out, &yes, 0, VT_I4), S_OK);
  // True becomes -1, all bits set, whatever non-zero value was stored. For an unsigned target the
  // same bits give 0xFFFF instead of an overflow.
  EXPECT_EQ(out.lVal, -1);
  ASSERT_EQ(VariantChangeType(&out, &yes, 0, VT_UI2), S_OK);
  EXPECT_EQ(out.uiVal, 0xFFFF);
  // The value is compared with zero and not rounded first; rounding half to even would turn 0.5
  // into 0 and so into False.
  ASSERT_EQ(VariantChangeType(&out, &real(0.5).get(), 0, VT_BOOL), S_OK);
  EXPECT_EQ(out.boolVal, VARIANT_TRUE);
}

// The whole part counts days and the fraction is the time of day, which runs forward even before
// the epoch: -2.75 is two days back, December 28, plus 0.75 of a day, 18:00. The accepted range
// runs from year 100 to year 9999, and the first day outside it on either side overflows.
TEST(VariantChangeType, DatesAreDaysFrom1899December30) {
  OwnedVariant dateHolder;
  VARIANT& date = dateHolder.get();
  date.vt = VT_DATE;
  struct Case {
    double value;
    std::u16string_view expected;
  } cases[] = {
      {0.0, u"1899-12-30 00:00:00"},
      {36526.5, u"2000-01-01 12:00:00"},
      {-2.75, u"1899-12-28 18:00:00"},
      {-657434.0, u"0100-01-01 00:00:00"},
      {2958465.0, u"9999-12-31 00:00:00"},
      {-657435.0, u"overflow"},
      {2958466.0, u"overflow"},
      {NAN, u"overflow"},
      {0.5 - 0.4 / 86400, u"1899-12-30 11:59:59"},  // a remainder of less than 9999 ticks is cut off
  };
  for (const Case& c : cases) {
    date.date = c.value;
    EXPECT_EQ(changed(date, VT_BSTR), c.expected) << c.value;
  }
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  for (const Case& c : cases) {
    // These rows have no date text that could be read back.
    if (c.expected == u"overflow") continue;
    ASSERT_EQ(VariantChangeType(&out, &text(c.expected).get(), 0, VT_DATE), S_OK);
    // The text carries whole seconds only, so the expected number is cut to seconds too: noon less
    // 0.4 s is second 43199.6 of the day and comes back as 43199 / 86400.
    EXPECT_DOUBLE_EQ(out.date, std::trunc(c.value * 86400) / 86400) << c.value;
  }
  // A day missing from the calendar is a mismatch, not an overflow.
  EXPECT_EQ(changed(text(u"2020-02-30"), VT_DATE), u"mismatch");
  EXPECT_EQ(changed(text(u"2020-06-15T12:30"), VT_DATE), u"2020-06-15 12:30:00");
  // Text that is a plain number is taken as a count of days.
  EXPECT_EQ(changed(text(u"36526.5"), VT_DATE), u"2000-01-01 12:00:00");
  date.date = 36526.75;
  EXPECT_EQ(changed(date, VT_R8), u"36526.75");
  EXPECT_EQ(changed(date, VT_I4), u"36527");
}

TEST(VariantChangeType, RefusesTypesThatNoVariantHolds) {
  OwnedVariant vHolder = real(1);
  VARIANT& v = vHolder.get();
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  // A reference or an array of VT_HRESULT can't be asked for either, although the plain types
  // VT_I4 and VT_HRESULT are valid targets.
  for (const VARTYPE vt :
       std::initializer_list<VARTYPE>{VT_VOID, VT_RECORD, VT_PTR, 15, VT_I4 | VT_BYREF, VT_HRESULT | VT_ARRAY}) {
    EXPECT_EQ(VariantChangeType(&out, &v, 0, vt), DISP_E_BADVARTYPE) << vt;
  }
  OwnedVariant arrayHolder;
  VARIANT& array = arrayHolder.get();
  array.vt = VT_ARRAY | VT_I4;
  const SAFEARRAYBOUND bound{1, 0};
  array.parray = SafeArrayCreate(VT_I4, 1, &bound);
  EXPECT_EQ(VariantChangeType(&out, &array, 0, VT_I4), DISP_E_TYPEMISMATCH);
  // An array converts only to its own type here, and the result is a separate array, so each
  // holder has its own to destroy.
  EXPECT_EQ(VariantChangeType(&out, &array, 0, VT_ARRAY | VT_I4), S_OK);
  EXPECT_NE(out.parray, array.parray);
}

TEST(VariantChangeType, LeavesTheTargetAloneOnFailureAndMayConvertInPlace) {
  OwnedVariant vHolder = text(u"12.5");
  VARIANT& v = vHolder.get();
  // Source and target are the same VARIANT, so the text has to be read before its BSTR is
  // released. 12.5 rounds to the even 12.
  EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);  // the string is freed once
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 12);
  OwnedVariant keptHolder = text(u"kept");
  VARIANT& kept = keptHolder.get();
  EXPECT_EQ(VariantChangeType(&kept, &text(u"x").get(), 0, VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(bstr_view(kept.bstrVal), u"kept");
}

TEST(VariantChangeType, ReadsThroughReferences) {
  LONG value = 5;
  OwnedVariant refHolder;
  VARIANT& ref = refHolder.get();
  ref.vt = VT_I4 | VT_BYREF;
  ref.plVal = &value;
  EXPECT_EQ(changed(ref, VT_BSTR), u"5");
  // Behind a reference the type comes from ref.vt, so the first field can stay 0. A mantissa of 5
  // with scale 2 and the sign set is -0.05.
  DECIMAL d{0, 2, DECIMAL_NEG, 0, 5, 0};
  ref.vt = VT_DECIMAL | VT_BYREF;
  ref.pdecVal = &d;
  EXPECT_EQ(changed(ref, VT_R8), u"-0.05");
  // d is declared after refHolder and so dies first; the reset keeps the holder from ending up
  // with a pointer to it.
  ref.vt = VT_EMPTY;
}

/// An object whose default member is a number.
class Counter final : public Implements<Counter, IDispatch> {
 public:
  // Zero tells callers that there is no type information to ask for, in keeping with E_NOTIMPL
  // below.
  HRESULT GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const IID&, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID member, const IID&, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                 UINT*) override {
    // The flags must be exactly DISPATCH_PROPERTYGET; a caller that combines it with
    // DISPATCH_METHOD is refused.
    if (member != DISPID_VALUE || flags != DISPATCH_PROPERTYGET) return DISP_E_MEMBERNOTFOUND;
    result->vt = VT_I4;
    result->lVal = 42;
    return S_OK;
  }
};

TEST(VariantChangeType, AnObjectGivesItsDefaultValueAndItsInterfaces) {
  OwnedVariant objectHolder;
  VARIANT& object = objectHolder.get();
  object.vt = VT_UNKNOWN;
  // detach() takes the reference away from the smart pointer, and from here on the VARIANT holds
  // it.
  object.punkVal = make<Counter>().detach()->asUnknown();
  // The object is held as VT_UNKNOWN, so the conversion has to get from there to IDispatch before
  // it can read the value 42.
  EXPECT_EQ(changed(object, VT_BSTR), u"42");
  OwnedVariant outHolder;
  VARIANT& out = outHolder.get();
  ASSERT_EQ(VariantChangeType(&out, &object, 0, VT_DISPATCH), S_OK);
  EXPECT_NE(out.pdispVal, nullptr);
  EXPECT_EQ(changed(text(u"1"), VT_DISPATCH), u"mismatch");
}

TEST(Variant, CopiesDeeplyAndClearsWhatItOwns) {
  OwnedVariant sourceHolder = text(u"copied");
  VARIANT& source = sourceHolder.get();
  OwnedVariant targetHolder = text(u"old");
  VARIANT& target = targetHolder.get();
  ASSERT_EQ(VariantCopy(&target, &source), S_OK);
  EXPECT_NE(target.bstrVal, source.bstrVal);
  EXPECT_EQ(bstr_view(target.bstrVal), u"copied");
  OwnedVariant refHolder;
  VARIANT& ref = refHolder.get();
  ref.vt = VT_BSTR | VT_BYREF;
  ref.pbstrVal = &source.bstrVal;
  OwnedVariant shallowHolder;
  VARIANT& shallow = shallowHolder.get();
  // Copying a reference copies just the pointer, whereas VariantCopyInd below fetches a string of
  // its own, even when source and target are the same VARIANT.
  ASSERT_EQ(VariantCopy(&shallow, &ref), S_OK);
  EXPECT_EQ(shallow.pbstrVal, &source.bstrVal);
  ASSERT_EQ(VariantCopyInd(&ref, &ref), S_OK);
  EXPECT_EQ(ref.vt, VT_BSTR);
  EXPECT_EQ(bstr_view(ref.bstrVal), u"copied");
  OwnedVariant badHolder;
  VARIANT& bad = badHolder.get();
  bad.vt = VT_VARIANT;
  EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
  EXPECT_EQ(VariantCopy(&target, &bad), DISP_E_BADVARTYPE);
  // VariantClear refuses VT_VARIANT without VT_BYREF, so the holder is left with a type that can
  // be cleared.
  bad.vt = VT_EMPTY;
}

TEST(Variant, ANullReferenceIsRefusedWhereverItWouldBeRead) {
  // The loop takes each number in the range, including those that name no valid type: the null
  // pointer is reported before the type is.
  for (VARTYPE referred = VT_EMPTY; referred <= VT_CLSID; ++referred) {
    for (const VARTYPE vt : {VARTYPE(referred | VT_BYREF), VARTYPE(referred | VT_ARRAY | VT_BYREF)}) {
      OwnedVariant refHolder;
      VARIANT& ref = refHolder.get();
      ref.vt = vt;
      ref.byref = nullptr;
      OwnedVariant targetHolder;
      VARIANT& target = targetHolder.get();
      EXPECT_EQ(VariantCopyInd(&target, &ref), E_INVALIDARG) << vt;
      EXPECT_EQ(VariantChangeType(&target, &ref, 0, VT_BSTR), E_INVALIDARG) << vt;
      // Behind a VARIANT reference, as a copy, and cleared: a reference owns nothing.
      VARIANT outer;
      outer.vt = VT_VARIANT | VT_BYREF;
      outer.pvarVal = &ref;
      EXPECT_EQ(VariantCopyInd(&target, &outer), E_INVALIDARG) << vt;
      ASSERT_EQ(VariantCopy(&target, &ref), S_OK) << vt;
      EXPECT_EQ(target.byref, nullptr);
      EXPECT_EQ(VariantClear(&ref), S_OK) << vt;
    }
  }
}

TEST(ErrorInfo, EachThreadTakesItsOwnDescriptionOnce) {
  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(u"went wrong");
  create->SetSource(u"Fixture");
  // query() obtains a reference of its own, so the creating interface can be released before the
  // object is used.
  InterfacePtr<IErrorInfo> info = query<IErrorInfo>(create);
  create->Release();
  ASSERT_EQ(SetErrorInfo(0, info.get()), S_OK);
  IErrorInfo* taken = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &taken), S_OK);
  EXPECT_EQ(taken, info.get());
  BSTR description = nullptr;
  taken->GetDescription(&description);
  EXPECT_EQ(bstr_view(description), u"went wrong");
  SysFreeString(description);
  taken->Release();
  // The first call took the stored object away, so this one finds none. It also has to reset
  // taken, which still holds the old pointer.
  EXPECT_EQ(GetErrorInfo(0, &taken), S_FALSE);
  EXPECT_EQ(taken, nullptr);
}

}  // namespace
}  // namespace vorn
