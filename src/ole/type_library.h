#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/strings.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/type_info.h>
#include <vorn/text/compare.h>

#include "ole/guarded.h"
#include "ole/type_descriptions.h"

// The type library held in memory and its types. The library's lock guards the library and all its types: shared
// for every read, exclusive for every change.

namespace vorn::ole {

inline constexpr LCID kDefaultLcid = 1033;
inline constexpr int kMaxNesting = 16;
inline constexpr UINT kAppend = static_cast<UINT>(-1);

template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<>>
using HashMap = std::unordered_map<Key, Value, Hash, Equal, halvo::Allocator<std::pair<const Key, Value>>>;
template <class Key>
using HashSet = std::unordered_set<Key, std::hash<Key>, std::equal_to<>, halvo::Allocator<Key>>;

/// What LayOut has worked out of the types that it reaches, each once: the table slots of an interface and the size of
/// a record, as they stand or, for one still being worked out (a type that holds itself), as 0. Types of other
/// libraries are held while the walk lasts, so that none of their addresses can come back as another's.
struct LayoutWalk {
  HashMap<const ITypeInfo*, uint64_t> slots;
  HashMap<const ITypeInfo*, uint64_t> sizes;
  halvo::Vector<InterfacePtr<ITypeInfo>> held;
  int depth = 0;
};

/// A new BSTR of the text, or null for the empty text; a null `out` is skipped.
inline HRESULT give(std::u16string_view text, BSTR* out) {
  if (!out) return S_OK;
  *out = nullptr;
  if (text.empty()) return S_OK;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

inline WString text_of(const OLECHAR* text) { return text ? WString(text) : WString(); }

struct FunctionRecord {
  FUNCDESC desc{};
  DescriptionStore store;
  halvo::Vector<SCODE> scodes;
  halvo::Vector<ELEMDESC> params;
  WString name;
  halvo::Vector<WString> paramNames;
  WString doc, dll, entry, mops;
  DWORD helpContext = 0;
};

struct VariableRecord {
  VARDESC desc{};
  DescriptionStore store;
  WString name, doc;
  DWORD helpContext = 0;
};

class TypeLibrary;

class TypeInfo final : public ImplementsMember<TypeInfo, ICreateTypeInfo, ITypeInfo> {
 public:
  TypeInfo(TypeLibrary& library, WString name, TYPEKIND kind, LCID lcid) : library_(library), name_(std::move(name)) {
    attr_.lcid = lcid;
    attr_.memidConstructor = MEMBERID_NIL;
    attr_.memidDestructor = MEMBERID_NIL;
    attr_.typekind = kind;
  }
  ~TypeInfo();

  TypeLibrary& owner() { return library_; }
  const WString& name() const { return name_; }

  // ICreateTypeInfo
  HRESULT SetGuid(const GUID& guid) override;
  HRESULT SetTypeFlags(UINT flags) override;
  HRESULT SetDocString(LPCOLESTR doc) override;
  HRESULT SetHelpContext(DWORD context) override;
  HRESULT SetVersion(WORD major, WORD minor) override;
  HRESULT AddRefTypeInfo(ITypeInfo* info, HREFTYPE* out) override;
  HRESULT AddFuncDesc(UINT index, FUNCDESC* desc) override;
  HRESULT AddImplType(UINT index, HREFTYPE href) override;
  HRESULT SetImplTypeFlags(UINT index, INT flags) override;
  HRESULT SetAlignment(WORD alignment) override;
  HRESULT SetSchema(LPOLESTR) override { return E_NOTIMPL; }
  HRESULT AddVarDesc(UINT index, VARDESC* desc) override;
  HRESULT SetFuncAndParamNames(UINT index, LPOLESTR* names, UINT count) override;
  HRESULT SetVarName(UINT index, LPOLESTR name) override;
  HRESULT SetTypeDescAlias(TYPEDESC* desc) override;
  HRESULT DefineFuncAsDllEntry(UINT index, LPOLESTR dll, LPOLESTR entry) override;
  HRESULT SetFuncDocString(UINT index, LPOLESTR doc) override;
  HRESULT SetVarDocString(UINT index, LPOLESTR doc) override;
  HRESULT SetFuncHelpContext(UINT index, DWORD context) override;
  HRESULT SetVarHelpContext(UINT index, DWORD context) override;
  HRESULT SetMops(UINT index, BSTR mops) override;
  HRESULT SetTypeIdldesc(IDLDESC* desc) override;
  HRESULT LayOut() override;

  // ITypeInfo
  HRESULT GetTypeAttr(TYPEATTR** out) override;
  HRESULT GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
  HRESULT GetFuncDesc(UINT index, FUNCDESC** out) override;
  HRESULT GetVarDesc(UINT index, VARDESC** out) override;
  HRESULT GetNames(MEMBERID memid, BSTR* names, UINT max, UINT* count) override;
  HRESULT GetRefTypeOfImplType(UINT index, HREFTYPE* out) override;
  HRESULT GetImplTypeFlags(UINT index, INT* out) override;
  HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override;
  HRESULT Invoke(void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                 UINT* argError) override;
  HRESULT GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override;
  HRESULT GetDllEntry(MEMBERID memid, INVOKEKIND kind, BSTR* dll, BSTR* entry, WORD* ordinal) override;
  HRESULT GetRefTypeInfo(HREFTYPE href, ITypeInfo** out) override;
  HRESULT AddressOfMember(MEMBERID, INVOKEKIND, void**) override { return TYPE_E_BADMODULEKIND; }
  HRESULT CreateInstance(IUnknown*, const IID&, void**) override { return TYPE_E_BADMODULEKIND; }
  HRESULT GetMops(MEMBERID memid, BSTR* out) override;
  HRESULT GetContainingTypeLib(ITypeLib** lib, UINT* index) override;
  void ReleaseTypeAttr(TYPEATTR*) override {}
  void ReleaseFuncDesc(FUNCDESC*) override {}
  void ReleaseVarDesc(VARDESC*) override {}

  /// What LayOut reads of a type, this library's or another's. The caller holds this library's lock.
  static uint64_t function_slots(TypeLibrary& library, ITypeInfo* info, LayoutWalk& walk);
  static uint64_t variables_size(TypeLibrary& library, ITypeInfo* info, LayoutWalk& walk);

 private:
  struct Reference {
    ITypeInfo* info;
    bool counted;  // the types of this library share its count and are not counted
  };

  /// The implemented types, counted, for asking them outside the lock.
  halvo::Vector<InterfacePtr<ITypeInfo>> implementedTypes();
  ITypeInfo* referenced(HREFTYPE href) const { return href < refs_.size() ? refs_[href].info : nullptr; }
  const FunctionRecord* functionOf(MEMBERID memid) const;
  const VariableRecord* variableOf(MEMBERID memid) const;
  uint64_t ownVariablesSize(LayoutWalk& walk);
  uint64_t ownFunctionSlots(LayoutWalk& walk);
  uint64_t elementSize(const TYPEDESC& type, LayoutWalk& walk);
  /// Gives each function its offset in the table, and one without a name the name of the one before it.
  /// TYPE_E_NAMECONFLICT when two share a member ID, or a name, in an invoke kind.
  HRESULT layOutFunctions();
  /// The instance and table sizes, and the alignment, that the kind of type has.
  void sizeInstance();
  template <class Record, class Change>
  HRESULT changeRecord(halvo::Vector<std::unique_ptr<Record>>& records, UINT index, Change change);

  TypeLibrary& library_;
  TYPEATTR attr_{};
  WString name_, doc_, mops_;
  DWORD helpContext_ = 0;
  halvo::Vector<Reference> refs_;
  HashMap<const ITypeInfo*, HREFTYPE> refIndex_;
  halvo::Vector<std::unique_ptr<FunctionRecord>> functions_;
  halvo::Vector<std::pair<HREFTYPE, INT>> implemented_;
  halvo::Vector<std::unique_ptr<VariableRecord>> variables_;
  DescriptionStore alias_;
};

class TypeLibrary final : public Implements<TypeLibrary, ICreateTypeLib, ITypeLib> {
 public:
  TypeLibrary() {
    attr_.lcid = kDefaultLcid;
    attr_.syskind = SYS_WIN16;
  }

  // ICreateTypeLib
  HRESULT CreateTypeInfo(LPOLESTR name, TYPEKIND kind, ICreateTypeInfo** out) override;
  HRESULT SetName(LPOLESTR name) override { return store(name_, name); }
  HRESULT SetVersion(WORD major, WORD minor) override {
    const ExclusiveLock lock(lock_);
    attr_.wMajorVerNum = major;
    attr_.wMinorVerNum = minor;
    return S_OK;
  }
  HRESULT SetGuid(const GUID& guid) override {
    const ExclusiveLock lock(lock_);
    attr_.guid = guid;
    return S_OK;
  }
  HRESULT SetDocString(LPOLESTR doc) override { return store(doc_, doc); }
  HRESULT SetHelpFileName(LPOLESTR file) override { return store(helpFile_, file); }
  HRESULT SetHelpContext(DWORD context) override {
    const ExclusiveLock lock(lock_);
    helpContext_ = context;
    return S_OK;
  }
  HRESULT SetLcid(LCID lcid) override {
    const ExclusiveLock lock(lock_);
    attr_.lcid = lcid ? lcid : kDefaultLcid;
    return S_OK;
  }
  HRESULT SetLibFlags(UINT flags) override {
    const ExclusiveLock lock(lock_);
    attr_.wLibFlags = static_cast<WORD>(flags);
    return S_OK;
  }
  HRESULT SaveAllChanges() override { return S_OK; }

  // ITypeLib
  UINT GetTypeInfoCount() override {
    const SharedLock lock(lock_);
    return static_cast<UINT>(types_.size());
  }
  HRESULT GetTypeInfo(UINT index, ITypeInfo** out) override;
  HRESULT GetTypeInfoType(UINT index, TYPEKIND* out) override;
  HRESULT GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** out) override;
  HRESULT GetLibAttr(TLIBATTR** out) override {
    if (!out) return E_INVALIDARG;
    *out = &attr_;
    return S_OK;
  }
  HRESULT GetTypeComp(ITypeComp**) override { return E_NOTIMPL; }
  HRESULT GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override;
  HRESULT IsName(LPOLESTR name, ULONG hash, bool* found) override;
  HRESULT FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids, USHORT* count) override;
  void ReleaseTLibAttr(TLIBATTR*) override {}

  /// Shared by every read of the library and its types, exclusive for every change.
  RWMutex& lock() { return lock_; }
  const WString& helpFile() const { return helpFile_; }

  /// The type of this library behind `info`, or null. The caller holds the lock.
  TypeInfo* own(ITypeInfo* info) const {
    const auto found = own_.find(info);
    return found != own_.end() ? found->second : nullptr;
  }
  UINT indexOf(const TypeInfo* type) const;

  /// These need the exclusive lock.
  HRESULT moveGuid(TypeInfo* type, const GUID& from, const GUID& to);
  void addName(std::u16string_view name, ITypeInfo* info, MEMBERID memid);
  void removeName(std::u16string_view name, ITypeInfo* info, MEMBERID memid);

 private:
  struct Named {
    ITypeInfo* info;
    MEMBERID memid;
  };
  using NameList = halvo::Vector<Named>;

  HRESULT store(WString& field, const OLECHAR* text) {
    return guarded([&] {
      WString value = text_of(text);
      const ExclusiveLock lock(lock_);
      field = std::move(value);
      return S_OK;
    });
  }
  const NameList* lookUp(const OLECHAR* name, ULONG hash) const;

  RWMutex lock_;
  WString name_, doc_, helpFile_;
  DWORD helpContext_ = 0;
  halvo::Vector<std::unique_ptr<TypeInfo>> types_;
  HashMap<GUID, TypeInfo*> byGuid_;
  HashMap<WString, TypeInfo*, HashNocase, CompareNocase> byName_;
  HashMap<const ITypeInfo*, TypeInfo*> own_;
  TLIBATTR attr_{};
  HashMap<WString, NameList, HashNocase, CompareNocase> names_;
};

}  // namespace vorn::ole
