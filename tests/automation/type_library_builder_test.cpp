/*
 * Checks the service that describes script classes to COM as type information. FixtureType and
 * WideType play such classes and are registered under fixed CLSIDs; the tests build the library,
 * ask for a class by its CLSID and compare the ITypeInfo with what the class reports about itself.
 * A library has to be built before a class can be described, and a description is made on the
 * first request and then reused. WideType takes its member counts from static fields, so a test
 * sets them before that first request.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/automation/com_type_exception.h>
#include <vorn/automation/type_library_builder.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/script/value_bases.h>
#include <vorn/text/compare.h>

#include "support/process_test.h"

namespace vorn {
namespace {

/// A class with a read-write property "Name" and a method "Do" whose second parameter is out.
template <const CLSID& Clsid, const char16_t* English, const char16_t* Russian>
class FixtureType final
    : public ImplementsStatic<FixtureType<Clsid, English, Russian>, ObjectTypeVorn, IContextDef, IExportableType> {
 public:
  const GUID& getCLSID() override { return Clsid; }
  const char16_t* getTypeString(int32_t language) override {
    // Null says that the class has no name in that language, which differs from an empty name:
    // UnknownNamed returns null for English, Unnamed returns "".
    return language == kEnglish ? English : language == kRussian ? Russian : nullptr;
  }
  void getString(WString& out) override { out = u"A fixture"; }
  InterfacePtr<IValue> createIValue() override { return nullptr; }

  int32_t getNProps() override { return 1; }
  const char16_t* getPropName(int32_t prop, int32_t alias) override {
    return prop == 0 && alias == kEnglish ? u"Name" : nullptr;
  }
  bool isPropReadable(int32_t) override { return true; }
  bool isPropWritable(int32_t) override { return true; }
  int32_t findProp(std::u16string_view name) override { return equal_nocase(name, u"Name") ? 0 : kNoMember; }
  int32_t getNMethods() override { return 1; }
  const char16_t* getMethodName(int32_t method, int32_t alias) override {
    return method == 0 && alias == kEnglish ? u"Do" : nullptr;
  }
  int32_t getNParams(int32_t) override { return 2; }
  // Both parameters are in and the second is also out, so the description has to carry both flags
  // for it.
  bool isParamIn(int32_t, int32_t) override { return true; }
  bool isParamOut(int32_t, int32_t param) override { return param == 1; }
  bool getParamDefValue(int32_t, int32_t, GenericValue*) override { return false; }
  bool hasRetVal(int32_t) override { return false; }
  int32_t findMethod(std::u16string_view name) override { return equal_nocase(name, u"Do") ? 0 : kNoMember; }
};

constexpr CLSID kFixtureClsid = "5b0c7d2e-8f41-4a63-9e15-2d7c4b8a0f11"_guid;
constexpr CLSID kUnnamedClsid = "5b0c7d2e-8f41-4a63-9e15-2d7c4b8a0f12"_guid;
constexpr CLSID kUnknownNamedClsid = "5b0c7d2e-8f41-4a63-9e15-2d7c4b8a0f13"_guid;
// The names are arrays at namespace scope because a string literal can't be a template argument.
constexpr char16_t kFixtureName[] = u"Fixture";
constexpr char16_t kEmpty[] = u"";
constexpr char16_t kUnknownRussian[] = u"НеизвестныйОбъект";

using Fixture = FixtureType<kFixtureClsid, kFixtureName, kFixtureName>;
using Unnamed = FixtureType<kUnnamedClsid, kEmpty, kEmpty>;
using UnknownNamed = FixtureType<kUnknownNamedClsid, nullptr, kUnknownRussian>;
const SingletonEntry<Fixture> kFixtureClass{kFixtureClsid};
const SingletonEntry<Unnamed> kUnnamedClass{kUnnamedClsid};
const SingletonEntry<UnknownNamed> kUnknownNamedClass{kUnknownNamedClsid};

/// A class of another module with as many read-write properties and methods of one parameter as it is told, and a
/// name of 10^5 units.
class WideType final : public ImplementsStatic<WideType, ObjectTypeVorn, IContextDef, IExportableType> {
 public:
  // Static, because the tests never hold the registered instance. The values outlive a test, so
  // each test that describes this class sets them itself.
  static inline int32_t members = 0;
  static inline int32_t parameters = 1;
  static constexpr CLSID kClsid = "5b0c7d2e-8f41-4a63-9e15-2d7c4b8a0f14"_guid;

  // Makes the names Member0 to Member39999 once. The name methods return pointers into these
  // strings, so names_ must not change afterwards.
  WideType() {
    for (int32_t i = 0; i < kMostMembers; ++i) {
      const std::string digits = std::to_string(i);
      names_.push_back(u"Member" + std::u16string(digits.begin(), digits.end()));
    }
  }

  const GUID& getCLSID() override { return kClsid; }
  const char16_t* getTypeString(int32_t language) override {
    return language == kEnglish ? long_name().c_str() : nullptr;
  }
  void getString(WString& out) override { out = long_name(); }
  InterfacePtr<IValue> createIValue() override { return nullptr; }

  int32_t getNProps() override { return members; }
  // The remainder keeps the index in range whatever count is claimed: property 40000 gets 40000 %
  // 40000 = 0, thus "Member0" again.
  const char16_t* getPropName(int32_t prop, int32_t alias) override {
    // A class may claim more members than it has names for; those repeat.
    return alias == kEnglish ? names_[static_cast<size_t>(prop) % names_.size()].c_str() : nullptr;
  }
  bool isPropReadable(int32_t) override { return true; }
  bool isPropWritable(int32_t) override { return true; }
  int32_t findProp(std::u16string_view) override { return kNoMember; }
  int32_t getNMethods() override { return members; }
  // A method has the same name as the property of its number, so only their member ids tell them
  // apart.
  const char16_t* getMethodName(int32_t method, int32_t alias) override { return getPropName(method, alias); }
  int32_t getNParams(int32_t) override { return parameters; }
  bool isParamIn(int32_t, int32_t) override { return true; }
  bool isParamOut(int32_t, int32_t) override { return false; }
  bool getParamDefValue(int32_t, int32_t, GenericValue*) override { return false; }
  bool hasRetVal(int32_t) override { return true; }
  int32_t findMethod(std::u16string_view) override { return kNoMember; }

  static constexpr int32_t kMostMembers = 40000;
  // The string is a function's static, so the pointer that getTypeString takes from it stays valid
  // after the call.
  static const std::u16string& long_name() {
    static const std::u16string name(100000, u'W');
    return name;
  }

 private:
  std::vector<std::u16string> names_;
};
const SingletonEntry<WideType> kWideClass{WideType::kClsid};

class TypeLibraryBuilder : public test::ProcessTest {
 protected:
  // Set after the base class is constructed, so the service is looked up when ProcessTest's
  // constructor has already run.
  ICOMTypeLibBuilder& builder = *current_service<ICOMTypeLibBuilder>();
};

// Asks for the name of a member, or of the type itself when memid is MEMBERID_NIL. The string is
// copied out before OwnedBstr frees it.
std::u16string name_of(ITypeInfo& info, MEMBERID memid) {
  OwnedBstr name;
  info.GetDocumentation(memid, name.out(), nullptr, nullptr, nullptr);
  return std::u16string(bstr_view(name.get()));
}

TEST_F(TypeLibraryBuilder, DescribesNothingBeforeTheFirstBuild) {
  builder.clear_type_library();
  EXPECT_EQ(builder.get_class_type_info(kFixtureClsid, nullptr), nullptr);
}

TEST_F(TypeLibraryBuilder, DescribesAClassByItsDefinition) {
  builder.build_type_library();
  // The pointer is borrowed: the tests don't release it, and one that needs it beyond a rebuild
  // takes its own reference.
  ITypeInfo* info = builder.get_class_type_info(kFixtureClsid, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(builder.get_class_type_info(kFixtureClsid, nullptr), info);  // built once
  TYPEATTR* attr;
  info->GetTypeAttr(&attr);
  EXPECT_EQ(attr->guid, kFixtureClsid);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_EQ(attr->wTypeFlags, TYPEFLAG_FDISPATCHABLE);
  EXPECT_EQ(attr->wMajorVerNum, 8);
  // ToString, a getter and a setter for "Name", and "Do" make four functions.
  ASSERT_EQ(attr->cFuncs, 4);
  struct Expected {
    MEMBERID memid;
    INVOKEKIND kind;
    SHORT params;
  } expected[] = {{kToStringId, INVOKE_FUNC, 0},
                  {kFirstPropertyId, INVOKE_PROPERTYGET, 0},
                  {kFirstPropertyId, INVOKE_PROPERTYPUT, 1},
                  {kFirstMethodId, INVOKE_FUNC, 2}};
  // The order matters as well as the content: ToString comes first, then the properties, each
  // getter before its setter, then the methods. Getter and setter share one member id and differ
  // in the kind; the setter's one parameter is the new value.
  for (UINT i = 0; i < 4; ++i) {
    FUNCDESC* f;
    ASSERT_EQ(info->GetFuncDesc(i, &f), S_OK);
    EXPECT_EQ(f->memid, expected[i].memid) << i;
    EXPECT_EQ(f->invkind, expected[i].kind) << i;
    EXPECT_EQ(f->cParams, expected[i].params) << i;
    EXPECT_EQ(f->funckind, FUNC_DISPATCH);
  }
  FUNCDESC* method;
  info->GetFuncDesc(3, &method);
  EXPECT_EQ(method->lprgelemdescParam[0].tdesc.vt, VT_VARIANT);
  EXPECT_EQ(method->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FIN);
  // An out parameter is a pointer to a VARIANT, so that the callee can write through it, while the
  // first one is a plain VARIANT.
  EXPECT_EQ(method->lprgelemdescParam[1].tdesc.vt, VT_PTR);
  EXPECT_EQ(method->lprgelemdescParam[1].tdesc.lptdesc->vt, VT_VARIANT);
  EXPECT_EQ(method->lprgelemdescParam[1].paramdesc.wParamFlags, PARAMFLAG_FIN | PARAMFLAG_FOUT);
  EXPECT_EQ(name_of(*info, kToStringId), u"ToString");
  EXPECT_EQ(name_of(*info, kFirstPropertyId), u"Name");
  EXPECT_EQ(name_of(*info, MEMBERID_NIL), u"Fixture");
  OwnedBstr names[3];
  BSTR given[3];
  UINT count;
  ASSERT_EQ(info->GetNames(kFirstMethodId, given, 3, &count), S_OK);
  ASSERT_EQ(count, 3u);
  // GetNames gives the function's own name first and its parameters after it, so index 2 is the
  // second parameter, "P1" when counted from 0. The caller owns these strings, and OwnedBstr frees
  // them.
  for (UINT i = 0; i < count; ++i) names[i] = OwnedBstr(given[i]);
  EXPECT_EQ(bstr_view(names[2].get()), u"P1");

  ITypeLib* library;
  UINT index;
  ASSERT_EQ(info->GetContainingTypeLib(&library, &index), S_OK);
  // IsName ignores case and writes the library's own spelling back into the buffer, so it needs
  // writable text and not a literal.
  std::u16string buffer = u"NAME";
  bool found = false;
  library->IsName(buffer.data(), 0, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(buffer, u"Name");
  ITypeInfo* base;
  ASSERT_EQ(library->GetTypeInfoOfGuid(kBaseInterfaceGuid, &base), S_OK);
  EXPECT_EQ(name_of(*base, MEMBERID_NIL), u"IOxObject");
  base->Release();
  library->Release();
}

TEST_F(TypeLibraryBuilder, RefusesTypesWithoutADescription) {
  builder.build_type_library();
  // These three give null: the unknown object type, a class with only a Russian name, and a CLSID
  // that no class here has. An empty name is different and throws.
  EXPECT_EQ(builder.get_class_type_info(kUnknownObjectTypeClsid, nullptr), nullptr);
  EXPECT_EQ(builder.get_class_type_info(kUnknownNamedClsid, nullptr), nullptr);
  EXPECT_EQ(builder.get_class_type_info("5b0c7d2e-8f41-4a63-9e15-2d7c4b8a0fff"_guid, nullptr), nullptr);
  try {
    builder.get_class_type_info(kUnnamedClsid, nullptr);
    ADD_FAILURE() << "an empty name was described";
  } catch (const COMTypeException& e) {
    EXPECT_EQ(e.kind(), COMTypeException::Kind::TypeNameMissing);
  }
}

TEST_F(TypeLibraryBuilder, DescribesAClassOfManyMembersAndALongName) {
  builder.build_type_library();
  // Set before the request, because the class is asked for its counts while it is described.
  WideType::members = 10000;
  WideType::parameters = 1;
  ITypeInfo* info = builder.get_class_type_info(WideType::kClsid, nullptr);
  ASSERT_NE(info, nullptr);
  TYPEATTR* attr;
  info->GetTypeAttr(&attr);
  // ToString, two functions for each property and one for each method: 30001, which still fits the
  // 16 bits of cFuncs.
  EXPECT_EQ(attr->cFuncs, 1 + 3 * 10000);
  EXPECT_EQ(name_of(*info, MEMBERID_NIL), WideType::long_name());
  EXPECT_EQ(name_of(*info, kFirstPropertyId + 9999), u"Member9999");
  EXPECT_EQ(name_of(*info, kFirstMethodId + 9999), u"Member9999");

  // More functions or parameters than the counts of a type and a function can say are refused, not shown in part,
  // and a class that claims far more is refused as soon as it passes that.
  const auto refusal = [&](int32_t members, int32_t parameters) {
    // Starts a new library each time; otherwise the description made earlier for 10000 members
    // would be returned and nothing refused.
    builder.build_type_library();
    WideType::members = members;
    WideType::parameters = parameters;
    try {
      builder.get_class_type_info(WideType::kClsid, nullptr);
    } catch (const COMTypeException& e) {
      return e.hresult();
    }
    return S_OK;
  };
  // 40000 members would need 1 + 3 * 40000 = 120001 functions, and cFuncs ends at 65535.
  EXPECT_EQ(refusal(WideType::kMostMembers, 1), TYPE_E_SIZETOOBIG);
  EXPECT_EQ(refusal(INT32_MAX, 1), TYPE_E_SIZETOOBIG);
  // Here the functions are few, but cParams is a signed 16-bit count that ends at 32767.
  EXPECT_EQ(refusal(1, 40000), TYPE_E_SIZETOOBIG);
  EXPECT_EQ(refusal(1, INT32_MAX), TYPE_E_SIZETOOBIG);
  WideType::parameters = 1;
}

TEST_F(TypeLibraryBuilder, AfterARebuildDescribesClassesAgain) {
  builder.build_type_library();
  ITypeInfo* first = builder.get_class_type_info(kFixtureClsid, nullptr);
  ASSERT_NE(first, nullptr);
  // Holding the first description also keeps its address from being reused, without which the
  // comparison of second with first would prove nothing.
  InterfacePtr<ITypeInfo> kept(first);  // keeps its library
  builder.clear_type_library();
  builder.build_type_library();
  ITypeInfo* second = builder.get_class_type_info(kFixtureClsid, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(name_of(*kept, MEMBERID_NIL), u"Fixture");
}

// One thread adds types while two read names and functions. The readers check no values: the test
// is that the calls run to their end while the library grows.
TEST_F(TypeLibraryBuilder, ClientsReadTheLibraryWhileClassesAreAdded) {
  builder.build_type_library();
  ITypeInfo* info = builder.get_class_type_info(kFixtureClsid, nullptr);
  ASSERT_NE(info, nullptr);
  ITypeLib* raw;
  info->GetContainingTypeLib(&raw, nullptr);
  const auto library = InterfacePtr<ITypeLib>::adopt(raw);
  std::atomic<bool> done = false;
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      while (!done.load(std::memory_order_acquire)) {
        // The count is asked for again on each step because it rises during the loop. Each type
        // received carries a reference, released before the next one.
        for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
          ITypeInfo* type = nullptr;
          if (failed(library->GetTypeInfo(i, &type))) continue;
          name_of(*type, MEMBERID_NIL);
          FUNCDESC* f;
          type->GetFuncDesc(0, &f);
          type->Release();
        }
      }
    });
  }
  for (int i = 0; i < 20; ++i) {
    ICreateTypeInfo* added = nullptr;
    // The names run from "AddedA" to "AddedT", so no two added types share one.
    const std::u16string name = u"Added" + std::u16string(1, char16_t(u'A' + i));
    auto created = query<ICreateTypeLib>(library.get());
    created->CreateTypeInfo(const_cast<LPOLESTR>(name.c_str()), TKIND_DISPATCH, &added);
    added->LayOut();
    added->Release();
    builder.get_class_type_info(kFixtureClsid, nullptr);
  }
  // Set only after the last type is added, so the readers overlap with all the additions; they
  // must be joined before done and library go out of scope.
  done.store(true, std::memory_order_release);
  for (std::thread& t : readers) t.join();
}

}  // namespace
}  // namespace vorn
