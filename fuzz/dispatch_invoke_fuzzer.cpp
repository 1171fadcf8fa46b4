#include <array>
#include <cstring>
#include <vector>

#include <vorn/automation/com_object.h>
#include <vorn/automation/exported_objects.h>
#include <vorn/collections/array.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/variant.h>
#include <vorn/values/primitives.h>

#include "fuzzer.h"
#include "support/test_process.h"

namespace vorn {
namespace {

constexpr size_t kMaxArguments = 8;
constexpr size_t kPoolSize = 4;

/// The VARIANTs of one call and whatever their references point to, all freed at the end; references own nothing.
struct CallArguments {
  CallArguments() = default;
  CallArguments(const CallArguments&) = delete;
  CallArguments& operator=(const CallArguments&) = delete;
  // A call may have put strings of its own in place of these.
  ~CallArguments() {
    for (const BSTR s : strings) const OwnedBstr dropped(s);
  }

  std::array<OwnedVariant, kMaxArguments> listed;
  std::array<OwnedVariant, kPoolSize> pool;
  std::array<BSTR, kPoolSize> strings{};
  std::array<int32_t, kPoolSize> numbers{};
};

/// A scalar, a string, or a reference to a string, a number or another VARIANT of the pool, perhaps a chain; or a
/// reference of any type that points nowhere.
void read_variant(fuzz::ByteReader& in, VARIANT& v, CallArguments& args) {
  constexpr VARTYPE kScalars[] = {VT_EMPTY, VT_NULL,  VT_I2,      VT_I4,   VT_R4,  VT_R8,  VT_CY, VT_DATE,
                                  VT_BOOL,  VT_ERROR, VT_I1,      VT_UI1,  VT_UI2, VT_UI4, VT_I8, VT_UI8,
                                  VT_INT,   VT_UINT,  VT_DECIMAL, VT_VOID, 15,     99};
  const uint8_t kind = in.byte();
  const size_t slot = in.byte() % kPoolSize;
  switch (kind % 7) {
    case 0: {
      std::u16string text(in.byte() % 8, u'\0');
      for (char16_t& c : text) c = in.next<char16_t>();
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
      return;
    }
    case 1:
      if (!args.strings[slot]) args.strings[slot] = SysAllocString(u"text");
      v.vt = VT_BSTR | VT_BYREF;
      v.pbstrVal = &args.strings[slot];
      return;
    case 2:
      args.numbers[slot] = in.next<int32_t>();
      v.vt = VT_I4 | VT_BYREF;
      v.plVal = &args.numbers[slot];
      return;
    case 3:
      v.vt = VT_VARIANT | VT_BYREF;
      v.pvarVal = &args.pool[slot].get();
      return;
    case 4: {
      const uint8_t type = in.byte();
      v.vt = VARTYPE(type % (VT_CLSID + 1)) | VT_BYREF | (type & 0x80 ? VT_ARRAY : 0);
      v.byref = nullptr;
      return;
    }
    default: {
      const VARTYPE vt = kScalars[in.byte() % std::size(kScalars)];
      const auto payload = in.next<std::array<uint8_t, 16>>();
      if (vt == VT_DECIMAL) {
        std::memcpy(&v, payload.data(), payload.size());
      } else {
        std::memcpy(&v.llVal, payload.data(), sizeof v.llVal);
      }
      v.vt = vt;
      return;
    }
  }
}

}  // namespace
}  // namespace vorn

/// Any call of a served Array answers with an HRESULT, leaves the Array usable and every VARIANT clearable.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  fuzz::ByteReader in(data, size);
  const auto array = create_value_array();
  array->insert(0, Value(1));
  const auto served = value_to_dispatch(query<IValue>(array).get());

  // Insert (3) pads the Array up to any index, so it is left out.
  constexpr DISPID kInsert = 3;
  constexpr DISPID kMembers[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 100001, 200002, -4, 0, -1, 100000};
  const uint8_t choice = in.byte();
  DISPID member = choice < 200 ? kMembers[choice % std::size(kMembers)] : in.next<DISPID>();
  if (member == kInsert) member = DISPID_UNKNOWN;
  const WORD flags = in.byte() & 0xF;
  const size_t count = in.byte() % (kMaxArguments + 1);
  const size_t named = count ? in.byte() % (count + 1) : 0;

  CallArguments args;
  for (OwnedVariant& v : args.pool) read_variant(in, v.get(), args);
  for (size_t i = 0; i < count; ++i) read_variant(in, args.listed[i].get(), args);
  std::array<DISPID, kMaxArguments> names{};
  for (size_t i = 0; i < named; ++i) names[i] = static_cast<int8_t>(in.byte());

  // A client may leave out the lists that its counts promise.
  const uint8_t lists = in.byte();
  DISPPARAMS params{lists & 1 ? nullptr : OwnedVariant::array(args.listed), lists & 2 ? nullptr : names.data(),
                    static_cast<UINT>(count), static_cast<UINT>(named)};
  OwnedVariant result;
  EXCEPINFO exception{};
  UINT argError = 0;
  served->Invoke(member, kNullGuid, 0, flags, &params, result.out(), &exception, &argError);
  const OwnedBstr source(exception.bstrSource);
  const OwnedBstr description(exception.bstrDescription);

  fuzz::require(array->count() < 1000);
  fuzz::require(dispatch_to_value(served.get()) == query<IValue>(array));
  return 0;
}
