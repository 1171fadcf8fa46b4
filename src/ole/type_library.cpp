#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/strings.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/type_info.h>
#include <vorn/ole/variant.h>
#include <vorn/text/compare.h>

#include "ole/element_size.h"
#include "ole/guarded.h"
#include "ole/type_descriptions.h"

namespace vorn {
namespace {

using ole::guarded;

constexpr LCID kDefaultLcid = 1033;
constexpr SHORT kVirtualSlot = 8;
constexpr WORD kSlotSize = 4;
constexpr WORD kDispatchTableSize = 0x38;
constexpr uint64_t kMaxTableSize = 0xFFFF;
constexpr size_t kMaxCount = 0xFFFF;
constexpr ULONG kInterfaceInstance = 4;
constexpr WORD kDefaultAlignment = 4;
constexpr int kMaxNesting = 16;
constexpr UINT kAppend = static_cast<UINT>(-1);

template <class Key, class Value, class Hash = std::hash<Key>, class Equal = std::equal_to<>>
using HashMap = std::unordered_map<Key, Value, Hash, Equal, halvo::Allocator<std::pair<const Key, Value>>>;
template <class Key>
using HashSet = std::unordered_set<Key, std::hash<Key>, std::equal_to<>, halvo::Allocator<Key>>;

/// The types that one search has asked, and how deep it is.
struct SearchedTypes {
  HashSet<const void*> asked;
  int depth = 0;
};

/// One search of a type and, in turn, of the types that it implements, for a member that the first of them lacks.
/// The types asked are kept for the thread until the outermost search ends. One asked again answers nothing: the
/// search found nothing there the first time, or it would have ended. Nor does one nested deeper than kMaxNesting,
/// so that neither types that implement each other nor a long chain of them can exhaust the stack, and each type is
/// asked once however often it is implemented.
class ImplementedSearch {
 public:
  /// Throws std::bad_alloc, leaving the thread as it was.
  explicit ImplementedSearch(const void* type) {
    if (!current_) current_ = &own_.emplace();
    try {
      open_ = current_->depth < kMaxNesting && current_->asked.insert(type).second;
    } catch (...) {
      if (own_) current_ = nullptr;
      throw;
    }
    ++current_->depth;
  }
  ~ImplementedSearch() {
    --current_->depth;
    if (own_) current_ = nullptr;
  }
  ImplementedSearch(const ImplementedSearch&) = delete;
  ImplementedSearch& operator=(const ImplementedSearch&) = delete;

  /// False when this type is to answer nothing.
  bool open() const { return open_; }

 private:
  static thread_local SearchedTypes* current_;

  std::optional<SearchedTypes> own_;
  bool open_ = false;
};

constinit thread_local SearchedTypes* ImplementedSearch::current_ = nullptr;

/// What LayOut has worked out of the types that it reaches, each once: the table slots of an interface and the size of
/// a record, as they stand or, for one still being worked out (a type that holds itself), as 0. Types of other
/// libraries are held while the walk lasts, so that none of their addresses can come back as another's.
struct LayoutWalk {
  HashMap<const ITypeInfo*, uint64_t> slots;
  HashMap<const ITypeInfo*, uint64_t> sizes;
  halvo::Vector<InterfacePtr<ITypeInfo>> held;
  int depth = 0;
};

/// `a` + `b`, and `a` × `b`, held at what a 32-bit size can say.
uint64_t saturated_sum(uint64_t a, uint64_t b) { return std::min<uint64_t>(a + b, UINT32_MAX); }
uint64_t saturated_product(uint64_t a, uint64_t b) {
  uint64_t product;
  return __builtin_mul_overflow(a, b, &product) ? UINT32_MAX : std::min<uint64_t>(product, UINT32_MAX);
}

/// A new BSTR of the text, or null for the empty text; a null `out` is skipped.
HRESULT give(std::u16string_view text, BSTR* out) {
  if (!out) return S_OK;
  *out = nullptr;
  if (text.empty()) return S_OK;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

WString text_of(const OLECHAR* text) { return text ? WString(text) : WString(); }

struct FunctionRecord {
  FUNCDESC desc{};
  ole::DescriptionStore store;
  halvo::Vector<SCODE> scodes;
  halvo::Vector<ELEMDESC> params;
  WString name;
  halvo::Vector<WString> paramNames;
  WString doc, dll, entry, mops;
  DWORD helpContext = 0;
};

struct VariableRecord {
  VARDESC desc{};
  ole::DescriptionStore store;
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
  ole::DescriptionStore alias_;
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

// ---- TypeLibrary

HRESULT TypeLibrary::CreateTypeInfo(LPOLESTR name, TYPEKIND kind, ICreateTypeInfo** out) {
  if (out) *out = nullptr;
  if (!name) return E_INVALIDARG;
  return guarded([&] {
    const ExclusiveLock lock(lock_);
    auto type = std::make_unique<TypeInfo>(*this, WString(name), kind, attr_.lcid);
    if (byName_.contains(type->name())) return TYPE_E_NAMECONFLICT;
    ole::reserve_one_more(types_);
    own_.emplace(static_cast<ITypeInfo*>(type.get()), type.get());
    byName_.emplace(type->name(), type.get());
    addName(type->name(), type.get(), MEMBERID_NIL);
    TypeInfo* created = types_.emplace_back(std::move(type)).get();
    if (out) {
      *out = created;
      created->AddRef();
    }
    return S_OK;
  });
}

HRESULT TypeLibrary::GetTypeInfo(UINT index, ITypeInfo** out) {
  if (!out) return E_INVALIDARG;
  const SharedLock lock(lock_);
  *out = nullptr;
  if (index >= types_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *out = types_[index].get();
  (*out)->AddRef();
  return S_OK;
}

HRESULT TypeLibrary::GetTypeInfoType(UINT index, TYPEKIND* out) {
  if (!out) return E_INVALIDARG;
  ITypeInfo* info;
  if (const HRESULT result = GetTypeInfo(index, &info); failed(result)) return result;
  TYPEATTR* attr;
  info->GetTypeAttr(&attr);
  *out = attr->typekind;
  info->Release();
  return S_OK;
}

HRESULT TypeLibrary::GetTypeInfoOfGuid(const GUID& guid, ITypeInfo** out) {
  if (!out) return E_INVALIDARG;
  const SharedLock lock(lock_);
  const auto found = byGuid_.find(guid);
  *out = found != byGuid_.end() ? found->second : nullptr;
  if (!*out) return TYPE_E_ELEMENTNOTFOUND;
  (*out)->AddRef();
  return S_OK;
}

HRESULT TypeLibrary::GetDocumentation(INT index, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) {
  if (index != -1) {
    ITypeInfo* info;
    if (index < 0 || failed(GetTypeInfo(static_cast<UINT>(index), &info))) return TYPE_E_ELEMENTNOTFOUND;
    const HRESULT result = info->GetDocumentation(MEMBERID_NIL, name, doc, helpContext, helpFile);
    info->Release();
    return result;
  }
  const SharedLock lock(lock_);
  if (helpContext) *helpContext = helpContext_;
  HRESULT result = give(name_, name);
  if (succeeded(result)) result = give(doc_, doc);
  if (succeeded(result)) result = give(helpFile_, helpFile);
  return result;
}

const TypeLibrary::NameList* TypeLibrary::lookUp(const OLECHAR* name, ULONG hash) const {
  const std::u16string_view key(name);
  const auto found = names_.find(key);
  if (found == names_.end()) return nullptr;
  // A hash given by the caller must be the name's own.
  if (hash != 0 && hash != LHashValOfNameSys(SYS_WIN32, 0, name)) return nullptr;
  return &found->second;
}

HRESULT TypeLibrary::IsName(LPOLESTR name, ULONG hash, bool* found) {
  if (!name || !found) return E_INVALIDARG;
  const SharedLock lock(lock_);
  const auto entry = names_.find(std::u16string_view(name));
  *found = lookUp(name, hash) != nullptr;
  if (*found) {
    // Equal without regard to case means equal in length, so the stored name fits the caller's buffer.
    std::char_traits<char16_t>::copy(name, entry->first.data(), entry->first.size());
  }
  return S_OK;
}

HRESULT TypeLibrary::FindName(LPOLESTR name, ULONG hash, ITypeInfo** infos, MEMBERID* ids, USHORT* count) {
  if (!name || !count) return E_INVALIDARG;
  const SharedLock lock(lock_);
  const NameList* list = lookUp(name, hash);
  USHORT written = 0;
  if (list && infos && ids) {
    for (; written < *count && written < list->size(); ++written) {
      infos[written] = (*list)[written].info;
      infos[written]->AddRef();
      ids[written] = (*list)[written].memid;
    }
  }
  *count = written;
  return S_OK;
}

UINT TypeLibrary::indexOf(const TypeInfo* type) const {
  for (size_t i = 0; i < types_.size(); ++i) {
    if (types_[i].get() == type) return static_cast<UINT>(i);
  }
  return kAppend;
}

HRESULT TypeLibrary::moveGuid(TypeInfo* type, const GUID& from, const GUID& to) {
  if (byGuid_.contains(to)) return E_INVALIDARG;
  byGuid_.emplace(to, type);
  if (const auto old = byGuid_.find(from); old != byGuid_.end() && old->second == type) byGuid_.erase(old);
  return S_OK;
}

void TypeLibrary::addName(std::u16string_view name, ITypeInfo* info, MEMBERID memid) {
  if (name.empty()) return;
  auto found = names_.find(name);
  if (found == names_.end()) found = names_.emplace(WString(name), NameList()).first;
  found->second.push_back({info, memid});
}

void TypeLibrary::removeName(std::u16string_view name, ITypeInfo* info, MEMBERID memid) {
  const auto found = names_.find(name);
  if (found == names_.end()) return;
  NameList& list = found->second;
  std::erase_if(list, [&](const Named& named) { return named.info == info && named.memid == memid; });
  if (list.empty()) names_.erase(found);
}

// ---- TypeInfo: filling

TypeInfo::~TypeInfo() {
  for (const Reference& reference : refs_) {
    if (reference.counted) reference.info->Release();
  }
}

HRESULT TypeInfo::SetGuid(const GUID& guid) {
  return guarded([&] {
    const ExclusiveLock lock(library_.lock());
    if (const HRESULT result = library_.moveGuid(this, attr_.guid, guid); failed(result)) return result;
    attr_.guid = guid;
    return S_OK;
  });
}

HRESULT TypeInfo::SetTypeFlags(UINT flags) {
  const ExclusiveLock lock(library_.lock());
  attr_.wTypeFlags = static_cast<WORD>(flags);
  return S_OK;
}

HRESULT TypeInfo::SetDocString(LPCOLESTR doc) {
  return guarded([&] {
    WString text = text_of(doc);
    const ExclusiveLock lock(library_.lock());
    doc_ = std::move(text);
    return S_OK;
  });
}

HRESULT TypeInfo::SetHelpContext(DWORD context) {
  const ExclusiveLock lock(library_.lock());
  helpContext_ = context;
  return S_OK;
}

HRESULT TypeInfo::SetVersion(WORD major, WORD minor) {
  const ExclusiveLock lock(library_.lock());
  attr_.wMajorVerNum = major;
  attr_.wMinorVerNum = minor;
  return S_OK;
}

HRESULT TypeInfo::AddRefTypeInfo(ITypeInfo* info, HREFTYPE* out) {
  if (!info || !out) return E_INVALIDARG;
  return guarded([&] {
    const ExclusiveLock lock(library_.lock());
    const auto [entry, fresh] = refIndex_.try_emplace(info, static_cast<HREFTYPE>(refs_.size()));
    if (fresh) {
      try {
        refs_.push_back({info, false});
      } catch (...) {
        refIndex_.erase(entry);
        throw;
      }
      // A reference to a type of the same library would keep the library from ever being freed.
      refs_.back().counted = library_.own(info) == nullptr;
      if (refs_.back().counted) info->AddRef();
    }
    *out = entry->second;
    return S_OK;
  });
}

HRESULT TypeInfo::AddFuncDesc(UINT index, FUNCDESC* desc) {
  if (!desc || desc->cParams < 0 || desc->cScodes < 0) return E_INVALIDARG;
  return guarded([&] {
    auto record = std::make_unique<FunctionRecord>();
    record->desc = *desc;
    record->scodes.assign(desc->lprgscode, desc->lprgscode + (desc->lprgscode ? desc->cScodes : 0));
    record->params.resize(desc->lprgelemdescParam ? desc->cParams : 0);
    for (size_t i = 0; i < record->params.size(); ++i) {
      if (const HRESULT result = record->store.copy(desc->lprgelemdescParam[i], record->params[i]); failed(result)) {
        return result;
      }
    }
    if (const HRESULT result = record->store.copy(desc->elemdescFunc, record->desc.elemdescFunc); failed(result)) {
      return result;
    }
    record->desc.lprgscode = record->scodes.empty() ? nullptr : record->scodes.data();
    record->desc.cScodes = static_cast<SHORT>(record->scodes.size());
    record->desc.lprgelemdescParam = record->params.empty() ? nullptr : record->params.data();
    record->desc.cParams = static_cast<SHORT>(record->params.size());
    const ExclusiveLock lock(library_.lock());
    if (index > functions_.size()) return TYPE_E_ELEMENTNOTFOUND;
    functions_.insert(functions_.begin() + index, std::move(record));
    return S_OK;
  });
}

HRESULT TypeInfo::AddImplType(UINT index, HREFTYPE href) {
  return guarded([&] {
    const ExclusiveLock lock(library_.lock());
    if (index == kAppend) index = static_cast<UINT>(implemented_.size());
    if (index > implemented_.size()) return TYPE_E_ELEMENTNOTFOUND;
    implemented_.insert(implemented_.begin() + index, {href, 0});
    return S_OK;
  });
}

HRESULT TypeInfo::SetImplTypeFlags(UINT index, INT flags) {
  const ExclusiveLock lock(library_.lock());
  if (index >= implemented_.size()) return TYPE_E_ELEMENTNOTFOUND;
  implemented_[index].second = flags;
  return S_OK;
}

HRESULT TypeInfo::SetAlignment(WORD alignment) {
  const ExclusiveLock lock(library_.lock());
  if (attr_.typekind == TKIND_RECORD || attr_.typekind == TKIND_UNION) attr_.cbAlignment = alignment;
  return S_OK;
}

HRESULT TypeInfo::AddVarDesc(UINT index, VARDESC* desc) {
  if (!desc) return E_INVALIDARG;
  return guarded([&] {
    auto record = std::make_unique<VariableRecord>();
    record->desc = *desc;
    record->desc.lpstrSchema = nullptr;
    if (const HRESULT result = record->store.copy(desc->elemdescVar, record->desc.elemdescVar); failed(result)) {
      return result;
    }
    if (desc->varkind == VAR_CONST && desc->lpvarValue) {
      if (const HRESULT result = record->store.copy(*desc->lpvarValue, record->desc.lpvarValue); failed(result)) {
        return result;
      }
    }
    const ExclusiveLock lock(library_.lock());
    if (index > variables_.size()) return TYPE_E_ELEMENTNOTFOUND;
    variables_.insert(variables_.begin() + index, std::move(record));
    return S_OK;
  });
}

template <class Record, class Change>
HRESULT TypeInfo::changeRecord(halvo::Vector<std::unique_ptr<Record>>& records, UINT index, Change change) {
  return guarded([&] {
    const ExclusiveLock lock(library_.lock());
    if (index >= records.size()) return TYPE_E_ELEMENTNOTFOUND;
    return change(*records[index]);
  });
}

HRESULT TypeInfo::SetFuncAndParamNames(UINT index, LPOLESTR* names, UINT count) {
  if (!names) return E_INVALIDARG;
  return changeRecord(functions_, index, [&](FunctionRecord& f) {
    if (count == 0 || count > static_cast<UINT>(f.desc.cParams) + 1) return E_INVALIDARG;
    halvo::Vector<WString> params;
    for (UINT i = 1; i < count; ++i) params.push_back(text_of(names[i]));
    WString name = text_of(names[0]);
    library_.addName(name, this, f.desc.memid);
    library_.removeName(f.name, this, f.desc.memid);
    f.name = std::move(name);
    f.paramNames = std::move(params);
    return S_OK;
  });
}

HRESULT TypeInfo::SetVarName(UINT index, LPOLESTR name) {
  return changeRecord(variables_, index, [&](VariableRecord& v) {
    WString text = text_of(name);
    library_.addName(text, this, v.desc.memid);
    library_.removeName(v.name, this, v.desc.memid);
    v.name = std::move(text);
    return S_OK;
  });
}

HRESULT TypeInfo::SetTypeDescAlias(TYPEDESC* desc) {
  if (!desc) return E_INVALIDARG;
  return guarded([&] {
    const ExclusiveLock lock(library_.lock());
    return alias_.copy(*desc, attr_.tdescAlias);
  });
}

HRESULT TypeInfo::DefineFuncAsDllEntry(UINT index, LPOLESTR dll, LPOLESTR entry) {
  return changeRecord(functions_, index, [&](FunctionRecord& f) {
    f.dll = text_of(dll);
    f.entry = text_of(entry);
    return S_OK;
  });
}

HRESULT TypeInfo::SetFuncDocString(UINT index, LPOLESTR doc) {
  return changeRecord(functions_, index, [&](FunctionRecord& f) {
    f.doc = text_of(doc);
    return S_OK;
  });
}

HRESULT TypeInfo::SetVarDocString(UINT index, LPOLESTR doc) {
  return changeRecord(variables_, index, [&](VariableRecord& v) {
    v.doc = text_of(doc);
    return S_OK;
  });
}

HRESULT TypeInfo::SetFuncHelpContext(UINT index, DWORD context) {
  return changeRecord(functions_, index, [&](FunctionRecord& f) {
    f.helpContext = context;
    return S_OK;
  });
}

HRESULT TypeInfo::SetVarHelpContext(UINT index, DWORD context) {
  return changeRecord(variables_, index, [&](VariableRecord& v) {
    v.helpContext = context;
    return S_OK;
  });
}

HRESULT TypeInfo::SetMops(UINT index, BSTR mops) {
  if (index == kAppend) {
    return guarded([&] {
      WString text(bstr_view(mops));
      const ExclusiveLock lock(library_.lock());
      mops_ = std::move(text);
      return S_OK;
    });
  }
  return changeRecord(functions_, index, [&](FunctionRecord& f) {
    f.mops = WString(bstr_view(mops));
    return S_OK;
  });
}

HRESULT TypeInfo::SetTypeIdldesc(IDLDESC* desc) {
  if (!desc) return E_INVALIDARG;
  const ExclusiveLock lock(library_.lock());
  attr_.idldescType = *desc;
  return S_OK;
}

// ---- TypeInfo: laying out

uint64_t TypeInfo::ownFunctionSlots(LayoutWalk& walk) {
  uint64_t slots = functions_.size();
  for (const auto& [href, flags] : implemented_) {
    if (ITypeInfo* base = referenced(href)) slots = saturated_sum(slots, function_slots(library_, base, walk));
  }
  return slots;
}

uint64_t TypeInfo::function_slots(TypeLibrary& library, ITypeInfo* info, LayoutWalk& walk) {
  if (walk.depth >= kMaxNesting) return 0;
  const auto [entry, fresh] = walk.slots.try_emplace(info, 0);
  uint64_t& slots = entry->second;  // stays where it is while the map grows
  if (!fresh) return slots;
  ++walk.depth;
  if (TypeInfo* own = library.own(info)) {
    slots = own->ownFunctionSlots(walk);
  } else if (TYPEATTR * attr; succeeded(info->GetTypeAttr(&attr))) {
    uint64_t found = attr->cFuncs;
    const UINT implemented = attr->cImplTypes;
    info->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < implemented; ++i) {
      HREFTYPE href;
      ITypeInfo* base;
      if (failed(info->GetRefTypeOfImplType(i, &href)) || failed(info->GetRefTypeInfo(href, &base)) || !base) continue;
      walk.held.push_back(InterfacePtr<ITypeInfo>::adopt(base));
      found = saturated_sum(found, function_slots(library, base, walk));
    }
    slots = found;
  }
  --walk.depth;
  return slots;
}

uint64_t TypeInfo::elementSize(const TYPEDESC& type, LayoutWalk& walk) {
  switch (type.vt) {
    case VT_HRESULT:
      return 4;
    case VT_PTR:
    case VT_LPSTR:
    case VT_LPWSTR:
    case VT_FILETIME:
      return 8;
    case VT_CLSID:
      return 16;
    case VT_SAFEARRAY:
      return 32;
    case VT_CARRAY: {
      if (!type.lpadesc) return 0;
      uint64_t size = elementSize(type.lpadesc->tdescElem, walk);
      for (USHORT i = 0; i < type.lpadesc->cDims; ++i) {
        size = saturated_product(size, type.lpadesc->rgbounds[i].cElements);
      }
      return size;
    }
    case VT_USERDEFINED: {
      ITypeInfo* other = referenced(type.hreftype);
      return other ? variables_size(library_, other, walk) : 0;
    }
    default:
      return ole::element_size(type.vt);
  }
}

uint64_t TypeInfo::ownVariablesSize(LayoutWalk& walk) {
  uint64_t size = 0;
  for (const auto& v : variables_) size = saturated_sum(size, elementSize(v->desc.elemdescVar.tdesc, walk));
  return size;
}

uint64_t TypeInfo::variables_size(TypeLibrary& library, ITypeInfo* info, LayoutWalk& walk) {
  if (walk.depth >= kMaxNesting) return 0;
  const auto [entry, fresh] = walk.sizes.try_emplace(info, 0);
  uint64_t& size = entry->second;
  if (!fresh) return size;
  ++walk.depth;
  if (TypeInfo* own = library.own(info)) {
    size = own->ownVariablesSize(walk);
  } else if (TYPEATTR * attr; succeeded(info->GetTypeAttr(&attr))) {
    // Another library's record keeps its own layout.
    size = attr->cbSizeInstance;
    info->ReleaseTypeAttr(attr);
  }
  --walk.depth;
  return size;
}

HRESULT TypeInfo::LayOut() {
  return guarded([&] {
    const ExclusiveLock lock(library_.lock());
    HRESULT result = layOutFunctions();
    // The counts are 16 bits wide: a type with more members than they can say is refused, and shows as many as fit.
    const auto count = [&](size_t size, WORD& into) {
      if (size > kMaxCount) result = TYPE_E_SIZETOOBIG;
      into = static_cast<WORD>(std::min(size, kMaxCount));
    };
    count(functions_.size(), attr_.cFuncs);
    count(variables_.size(), attr_.cVars);
    count(implemented_.size(), attr_.cImplTypes);
    sizeInstance();
    return result;
  });
}

HRESULT TypeInfo::layOutFunctions() {
  SHORT offset = 0;
  const WString* previous = nullptr;
  // The invoke kinds taken so far by each name and each member ID, as one mask.
  HashMap<WString, int32_t, HashNocase, CompareNocase> byName;
  HashMap<MEMBERID, int32_t> byId;
  HRESULT result = S_OK;
  const auto clashes = [&](int32_t& kinds, INVOKEKIND kind) {
    const bool clash = (kinds & kind) != 0;
    kinds |= kind;
    return clash;
  };
  for (const auto& f : functions_) {
    f->desc.oVft = offset;
    if (f->desc.funckind == FUNC_VIRTUAL || f->desc.funckind == FUNC_PUREVIRTUAL) offset += kVirtualSlot;
    if (f->name.empty() && previous) f->name = *previous;
    previous = &f->name;
    const bool nameClash = !f->name.empty() && clashes(byName[f->name], f->desc.invkind);
    if (clashes(byId[f->desc.memid], f->desc.invkind) || nameClash) result = TYPE_E_NAMECONFLICT;
  }
  return result;
}

void TypeInfo::sizeInstance() {
  LayoutWalk walk;
  switch (attr_.typekind) {
    case TKIND_ENUM:
    case TKIND_ALIAS:
      attr_.cbSizeInstance = 0;
      attr_.cbSizeVft = 0;
      attr_.cbAlignment = kDefaultAlignment;
      break;
    case TKIND_RECORD:
      attr_.cbSizeInstance = static_cast<ULONG>(variables_size(library_, this, walk));
      attr_.cbSizeVft = 0;
      break;
    case TKIND_MODULE:
      attr_.cbSizeInstance = 0;
      attr_.cbSizeVft = 0;
      attr_.cbAlignment = 0;
      break;
    case TKIND_INTERFACE:
      attr_.cbSizeInstance = kInterfaceInstance;
      attr_.cbSizeVft =
          static_cast<WORD>(std::min<uint64_t>(kSlotSize * function_slots(library_, this, walk), kMaxTableSize));
      attr_.cbAlignment = kDefaultAlignment;
      break;
    case TKIND_DISPATCH:
      attr_.cbSizeInstance = kInterfaceInstance;
      attr_.cbSizeVft = kDispatchTableSize;
      attr_.cbAlignment = kDefaultAlignment;
      break;
    case TKIND_COCLASS:
      attr_.cbSizeInstance = kInterfaceInstance;
      attr_.cbSizeVft = 0;
      attr_.cbAlignment = kDefaultAlignment;
      break;
    default:
      attr_.cbSizeInstance = 0;
      attr_.cbSizeVft = 0;
      break;
  }
}

// ---- TypeInfo: reading

HRESULT TypeInfo::GetTypeAttr(TYPEATTR** out) {
  if (!out) return E_INVALIDARG;
  *out = &attr_;
  return S_OK;
}

HRESULT TypeInfo::GetFuncDesc(UINT index, FUNCDESC** out) {
  if (!out) return E_INVALIDARG;
  const SharedLock lock(library_.lock());
  if (index >= functions_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *out = &functions_[index]->desc;
  return S_OK;
}

HRESULT TypeInfo::GetVarDesc(UINT index, VARDESC** out) {
  if (!out) return E_INVALIDARG;
  const SharedLock lock(library_.lock());
  if (index >= variables_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *out = &variables_[index]->desc;
  return S_OK;
}

const FunctionRecord* TypeInfo::functionOf(MEMBERID memid) const {
  for (const auto& f : functions_) {
    if (f->desc.memid == memid) return f.get();
  }
  return nullptr;
}

const VariableRecord* TypeInfo::variableOf(MEMBERID memid) const {
  for (const auto& v : variables_) {
    if (v->desc.memid == memid) return v.get();
  }
  return nullptr;
}

HRESULT TypeInfo::GetNames(MEMBERID memid, BSTR* names, UINT max, UINT* count) {
  if (!names || !count) return E_INVALIDARG;
  *count = 0;
  const SharedLock lock(library_.lock());
  const auto put = [&](std::u16string_view name) {
    names[*count] = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    if (!names[*count]) return false;
    ++*count;
    return true;
  };
  if (const VariableRecord* v = variableOf(memid)) {
    if (max >= 1 && !put(v->name)) return E_OUTOFMEMORY;
  } else if (const FunctionRecord* f = functionOf(memid)) {
    if (max >= 1 && !put(f->name)) return E_OUTOFMEMORY;
    for (size_t i = 0; i < f->paramNames.size() && *count < max; ++i) {
      if (!put(f->paramNames[i])) return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

HRESULT TypeInfo::GetRefTypeOfImplType(UINT index, HREFTYPE* out) {
  if (!out) return E_INVALIDARG;
  const SharedLock lock(library_.lock());
  if (index >= implemented_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *out = implemented_[index].first;
  return S_OK;
}

HRESULT TypeInfo::GetImplTypeFlags(UINT index, INT* out) {
  if (!out) return E_INVALIDARG;
  const SharedLock lock(library_.lock());
  if (index >= implemented_.size()) return TYPE_E_ELEMENTNOTFOUND;
  *out = implemented_[index].second;
  return S_OK;
}

halvo::Vector<InterfacePtr<ITypeInfo>> TypeInfo::implementedTypes() {
  halvo::Vector<InterfacePtr<ITypeInfo>> types;
  const SharedLock lock(library_.lock());
  for (const auto& [href, flags] : implemented_) {
    if (ITypeInfo* base = referenced(href)) types.emplace_back(base);
  }
  return types;
}

HRESULT TypeInfo::GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) {
  if (!names || !ids) return E_INVALIDARG;
  return guarded([&] {
    for (UINT i = 0; i < count; ++i) {
      const ImplementedSearch search(this);
      if (!search.open()) return DISP_E_MEMBERNOTFOUND;
      const std::u16string_view name = names[i] ? std::u16string_view(names[i]) : std::u16string_view();
      bool found = false;
      {
        const SharedLock lock(library_.lock());
        for (const auto& f : functions_) {
          if (!found && equal_nocase(f->name, name)) {
            ids[i] = f->desc.memid;
            found = true;
          }
        }
        for (const auto& v : variables_) {
          if (!found && equal_nocase(v->name, name)) {
            ids[i] = v->desc.memid;
            found = true;
          }
        }
      }
      for (const auto& base : found ? halvo::Vector<InterfacePtr<ITypeInfo>>() : implementedTypes()) {
        if (!found && succeeded(base->GetIDsOfNames(&names[i], 1, &ids[i]))) found = true;
      }
      if (!found) return DISP_E_MEMBERNOTFOUND;
    }
    return S_OK;
  });
}

HRESULT TypeInfo::Invoke(void* instance, MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                         EXCEPINFO* exception, UINT* argError) {
  if (!instance) return E_INVALIDARG;
  LCID lcid;
  {
    const SharedLock lock(library_.lock());
    lcid = attr_.lcid;
  }
  return static_cast<IDispatch*>(instance)->Invoke(memid, kNullGuid, lcid, flags, params, result, exception, argError);
}

HRESULT TypeInfo::GetDocumentation(MEMBERID memid, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) {
  return guarded([&] {
    const auto answer = [&](std::u16string_view ownName, std::u16string_view ownDoc, DWORD context) {
      if (helpContext) *helpContext = context;
      HRESULT result = give(ownName, name);
      if (succeeded(result)) result = give(ownDoc, doc);
      if (succeeded(result)) result = give(library_.helpFile(), helpFile);
      return result;
    };
    const ImplementedSearch search(this);
    if (!search.open()) return DISP_E_MEMBERNOTFOUND;
    {
      const SharedLock lock(library_.lock());
      if (memid == MEMBERID_NIL) return answer(name_, doc_, helpContext_);
      if (const FunctionRecord* f = functionOf(memid)) return answer(f->name, f->doc, f->helpContext);
      if (const VariableRecord* v = variableOf(memid)) return answer(v->name, v->doc, v->helpContext);
    }
    for (const auto& base : implementedTypes()) {
      if (succeeded(base->GetDocumentation(memid, name, doc, helpContext, nullptr))) {
        const SharedLock lock(library_.lock());
        return give(library_.helpFile(), helpFile);
      }
    }
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT TypeInfo::GetDllEntry(MEMBERID memid, INVOKEKIND kind, BSTR* dll, BSTR* entry, WORD*) {
  return guarded([&] {
    const ImplementedSearch search(this);
    if (!search.open()) return DISP_E_MEMBERNOTFOUND;
    {
      const SharedLock lock(library_.lock());
      for (const auto& f : functions_) {
        if (f->desc.memid != memid || !(f->desc.invkind & kind)) continue;
        if (f->dll.empty() && f->entry.empty()) return TYPE_E_BADMODULEKIND;
        const HRESULT result = give(f->dll, dll);
        return succeeded(result) ? give(f->entry, entry) : result;
      }
    }
    for (const auto& base : implementedTypes()) {
      if (succeeded(base->GetDllEntry(memid, kind, dll, entry, nullptr))) return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT TypeInfo::GetRefTypeInfo(HREFTYPE href, ITypeInfo** out) {
  const SharedLock lock(library_.lock());
  if (href >= refs_.size()) return TYPE_E_ELEMENTNOTFOUND;
  if (out) {
    *out = refs_[href].info;
    (*out)->AddRef();
  }
  return S_OK;
}

HRESULT TypeInfo::GetMops(MEMBERID memid, BSTR* out) {
  if (!out) return E_INVALIDARG;
  return guarded([&] {
    const ImplementedSearch search(this);
    if (!search.open()) return DISP_E_MEMBERNOTFOUND;
    {
      const SharedLock lock(library_.lock());
      if (const FunctionRecord* f = functionOf(memid)) return give(f->mops, out);
    }
    for (const auto& base : implementedTypes()) {
      if (succeeded(base->GetMops(memid, out))) return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  });
}

HRESULT TypeInfo::GetContainingTypeLib(ITypeLib** lib, UINT* index) {
  UINT position;
  {
    const SharedLock lock(library_.lock());
    position = library_.indexOf(this);
  }
  if (position == kAppend) return E_FAIL;
  if (index) *index = position;
  if (lib) {
    *lib = &library_;
    library_.AddRef();
  }
  return S_OK;
}

}  // namespace

InterfacePtr<ICreateTypeLib> create_type_library() { return make<TypeLibrary>(); }

ULONG LHashValOfNameSys(SYSKIND, LCID, LPCOLESTR name) noexcept {
  return name ? static_cast<ULONG>(hash_nocase(std::u16string_view(name))) : 0;
}

}  // namespace vorn
