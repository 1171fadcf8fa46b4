/*
 * Drives a type library builder through its COM interfaces with calls drawn from the input, then
 * reads the library back as a client would. The bytes are spent in a fixed order: a pool of type
 * descriptions, a run of changes to one library, then the lookups. The changes share the pool and
 * the list of types made so far, so later calls meet whatever state earlier ones left. Builder
 * calls may be refused, and their results are mostly ignored; the checks bear on layout codes, the
 * entries that attributes count and the sizes of returned lists.
 */
#include <array>
#include <string>
#include <vector>

#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/type_info.h>
#include <vorn/ole/variant.h>

#include "fuzzer.h"

namespace vorn {
namespace {

constexpr size_t kMaxTypes = 6;
constexpr size_t kMaxSteps = 96;
constexpr size_t kPoolSize = 8;
// Arrays of names have one place more than this, for the function's own name ahead of its
// parameters.
constexpr size_t kMaxParams = 3;

/// A short name over a few letters, so that names meet each other in either case.
std::u16string name(fuzz::ByteReader& in) {
  constexpr char16_t kLetters[] = u"aAbB_";
  std::u16string text(in.byte() % 4, u'a');
  // The modulus is 5, not the array's size of 6, to leave out the terminator.
  for (char16_t& c : text) c = kLetters[in.byte() % 5];
  return text;
}

/// Type descriptions that point at each other in any way, loops included, as another module might hand them over.
struct Descriptions {
  // The links are addresses inside these two arrays, so a copied pool would still point into the
  // original. The pool is therefore passed by reference and has to outlive the calls that use it.
  std::array<TYPEDESC, kPoolSize> types{};
  std::array<ARRAYDESC, kPoolSize> arrays{};

  explicit Descriptions(fuzz::ByteReader& in) {
    constexpr VARTYPE kTypes[] = {VT_I4,          VT_BSTR, VT_VARIANT, VT_PTR,   VT_SAFEARRAY, VT_CARRAY,
                                  VT_USERDEFINED, VT_I1,   VT_DECIMAL, VT_CLSID, VT_LPWSTR,    99};
    for (size_t i = 0; i < kPoolSize; ++i) {
      TYPEDESC& t = types[i];
      t.vt = kTypes[in.byte() % std::size(kTypes)];
      const uint8_t link = in.byte();
      // The link may lead to a later entry or to the entry itself: in entry 3, a link byte of 11
      // gives 11 % 8 = 3, a pointer to itself.
      if (t.vt == VT_PTR || t.vt == VT_SAFEARRAY) t.lptdesc = &types[link % kPoolSize];
      if (t.vt == VT_USERDEFINED) t.hreftype = link % 8;
      if (t.vt == VT_CARRAY) {
        ARRAYDESC& a = arrays[i];
        // Unlike the pointers above, this copies the element as it stands now. An entry not yet
        // filled is copied as VT_EMPTY, and a link to itself copies a VT_CARRAY whose lpadesc is
        // still null.
        a.tdescElem = types[link % kPoolSize];
        a.cDims = 1;
        // The element count can be any ULONG, so the size of an array may exceed what a layout can
        // hold.
        a.rgbounds[0] = {in.next<ULONG>(), 0};
        t.lpadesc = &a;
      }
    }
  }
};

struct Library {
  InterfacePtr<ICreateTypeLib> library = create_type_library();
  std::vector<InterfacePtr<ICreateTypeInfo>> types;

  ICreateTypeInfo* pick(fuzz::ByteReader& in) {
    // With no types yet, the result is null and no byte is spent. The pointer is borrowed; the
    // vector keeps the reference.
    return types.empty() ? nullptr : types[in.byte() % types.size()].get();
  }
};

void add_function(fuzz::ByteReader& in, ICreateTypeInfo& type, Descriptions& pool) {
  std::array<ELEMDESC, kMaxParams> params{};
  // One default value serves all parameters. It lives on the stack, so the descriptions that point
  // to it are good only during this call.
  PARAMDESCEX defaults{sizeof(PARAMDESCEX), {}};
  defaults.varDefaultValue.vt = VT_I4;
  const size_t count = in.byte() % (kMaxParams + 1);
  for (size_t i = 0; i < count; ++i) {
    params[i].tdesc = pool.types[in.byte() % kPoolSize];
    // The mask keeps the six lowest flags, of which PARAMFLAG_FHASDEFAULT (0x20) is the highest.
    // That flag promises a default value, so the pointer must be set along with it.
    params[i].paramdesc.wParamFlags = in.byte() & 0x3F;
    if (params[i].paramdesc.wParamFlags & PARAMFLAG_FHASDEFAULT) params[i].paramdesc.pparamdescex = &defaults;
  }
  FUNCDESC desc{};
  // The signed cast gives ids from -128 to 127, so reserved negative ids occur too: byte 255
  // becomes -1, MEMBERID_NIL. read_type draws its ids from the same range, so its lookups can hit.
  desc.memid = static_cast<int8_t>(in.byte());
  desc.funckind = static_cast<FUNCKIND>(in.byte() % 5);
  // The invocation kinds are single bits (1, 2, 4 and 8), so this range also gives zero and
  // combinations that name no one kind.
  desc.invkind = static_cast<INVOKEKIND>(in.byte() % 16);
  desc.callconv = CC_STDCALL;
  desc.cParams = static_cast<SHORT>(count);
  desc.lprgelemdescParam = params.data();
  desc.elemdescFunc.tdesc = pool.types[in.byte() % kPoolSize];
  type.AddFuncDesc(in.byte() % 4, &desc);
}

void add_variable(fuzz::ByteReader& in, ICreateTypeInfo& type, Descriptions& pool) {
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I4;
  VARDESC desc{};
  desc.memid = static_cast<int8_t>(in.byte());
  desc.varkind = static_cast<VARKIND>(in.byte() % 4);
  // lpvarValue shares a union with oInst, so it is set only for the kind that reads it as a
  // pointer.
  if (desc.varkind == VAR_CONST) desc.lpvarValue = &value;
  desc.elemdescVar.tdesc = pool.types[in.byte() % kPoolSize];
  type.AddVarDesc(in.byte() % 4, &desc);
}

void set_names(fuzz::ByteReader& in, ICreateTypeInfo& type) {
  std::array<std::u16string, kMaxParams + 1> texts;
  std::array<LPOLESTR, kMaxParams + 1> names{};
  // The count runs from 0 to 4, which just fills the arrays. The strings in texts must stay in
  // place while names points into them.
  const UINT count = in.byte() % (kMaxParams + 2);
  for (UINT i = 0; i < count; ++i) {
    texts[i] = name(in);
    names[i] = texts[i].data();
  }
  const UINT index = in.byte() % 4;
  if (in.byte() & 1) {
    type.SetFuncAndParamNames(index, names.data(), count);
  } else if (count) {
    // A variable takes exactly one name, so an empty list is passed over here, while the function
    // call above also gets a count of 0.
    type.SetVarName(index, names[0]);
  }
}

/// One change that another module might make to the library.
void change(fuzz::ByteReader& in, Library& lib, Descriptions& pool) {
  // Step 0 makes a type and the other nine change one, so they do nothing until a type exists.
  const uint8_t step = in.byte() % 10;
  if (step == 0) {
    if (lib.types.size() >= kMaxTypes) return;
    std::u16string text = name(in);
    ICreateTypeInfo* made = nullptr;
    if (lib.library->CreateTypeInfo(text.data(), static_cast<TYPEKIND>(in.byte() % 8), &made) == S_OK) {
      // CreateTypeInfo hands over a reference, which the list then holds until the library is done
      // with.
      lib.types.push_back(InterfacePtr<ICreateTypeInfo>::adopt(made));
    }
    return;
  }
  ICreateTypeInfo* type = lib.pick(in);
  if (!type) return;
  switch (step) {
    case 1:
      // The second pick is independent of the first, so a type may come to refer to itself.
      if (ICreateTypeInfo* other = lib.pick(in)) {
        HREFTYPE href;
        type->AddRefTypeInfo(query<ITypeInfo>(other).get(), &href);
      }
      return;
    case 2:
      type->AddImplType(in.byte() % 3 == 0 ? static_cast<UINT>(-1) : in.byte() % 3, in.byte() % 8);
      return;
    case 3:
      return add_function(in, *type, pool);
    case 4:
      return add_variable(in, *type, pool);
    case 5:
      return set_names(in, *type);
    case 6: {
      const HRESULT laid = type->LayOut();
      // Looping or oversized descriptions may make the layout fail, but only with one of these
      // codes.
      fuzz::require(laid == S_OK || laid == TYPE_E_NAMECONFLICT || laid == TYPE_E_SIZETOOBIG);
      return;
    }
    case 7: {
      GUID guid{};
      // Only four GUIDs can occur, so several types may well get the same one.
      guid.Data1 = in.byte() % 4;
      type->SetGuid(guid);
      return;
    }
    case 8:
      type->SetTypeDescAlias(&pool.types[in.byte() % kPoolSize]);
      return;
    default: {
      std::u16string dll = name(in);
      type->DefineFuncAsDllEntry(in.byte() % 4, dll.data(), dll.data());
      return;
    }
  }
}

/// What a client asks of a type; every answer is an HRESULT, and what the attributes count is there.
void read_type(fuzz::ByteReader& in, ITypeInfo& info) {
  TYPEATTR* attr = nullptr;
  fuzz::require(info.GetTypeAttr(&attr) == S_OK && attr);
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* f = nullptr;
    fuzz::require(info.GetFuncDesc(i, &f) == S_OK && f);
  }
  for (UINT i = 0; i < attr->cVars; ++i) {
    VARDESC* v = nullptr;
    fuzz::require(info.GetVarDesc(i, &v) == S_OK && v);
  }
  std::u16string text = name(in);
  LPOLESTR names[] = {text.data()};
  MEMBERID id;
  info.GetIDsOfNames(names, 1, &id);
  const MEMBERID memid = static_cast<int8_t>(in.byte());
  std::array<OwnedBstr, 3> strings;
  info.GetDocumentation(memid, strings[0].out(), strings[1].out(), nullptr, strings[2].out());
  info.GetDllEntry(memid, static_cast<INVOKEKIND>(in.byte() % 16), strings[0].out(), strings[1].out(), nullptr);
  info.GetMops(memid, strings[0].out());
  std::array<BSTR, kMaxParams + 1> list{};
  UINT count = 0;
  info.GetNames(memid, list.data(), static_cast<UINT>(list.size()), &count);
  // GetNames is told how much room the list has and must not report more than that.
  fuzz::require(count <= list.size());
  // The caller owns the returned strings, so each is passed to an OwnedBstr.
  for (UINT i = 0; i < count; ++i) const OwnedBstr name(list[i]);
}

}  // namespace
}  // namespace vorn

/// Another module builds types from descriptions that may point at each other in loops and at types that don't
/// exist; every call answers with an HRESULT, and every type reads back as what it counts.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  fuzz::ByteReader in(data, size);
  Descriptions pool(in);
  Library lib;
  for (size_t step = 0; step < kMaxSteps; ++step) change(in, lib, pool);
  const auto built = query<ITypeLib>(lib.library.get());
  for (UINT i = 0; i < built->GetTypeInfoCount(); ++i) {
    ITypeInfo* info = nullptr;
    fuzz::require(built->GetTypeInfo(i, &info) == S_OK);
    // The temporary keeps the reference until read_type has returned.
    read_type(in, *InterfacePtr<ITypeInfo>::adopt(info));
  }
  std::u16string text = name(in);
  bool found = false;
  built->IsName(text.data(), 0, &found);
  std::array<ITypeInfo*, 4> infos{};
  std::array<MEMBERID, 4> ids{};
  // The count goes in as the room in both arrays and comes out as the number of matches.
  USHORT count = infos.size();
  built->FindName(text.data(), 0, infos.data(), ids.data(), &count);
  fuzz::require(count <= infos.size());
  // Each match comes with a reference of its own, held here by a raw pointer, so it is released by
  // hand.
  for (USHORT i = 0; i < count; ++i) infos[i]->Release();
  return 0;
}
