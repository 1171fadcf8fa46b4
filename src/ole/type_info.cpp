#include <optional>

#include <vorn/ole/type_info.h>

#include "ole/type_library.h"

namespace vorn::ole {
namespace {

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

}  // namespace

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

}  // namespace vorn::ole
