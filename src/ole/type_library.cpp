/*
 * Keeps a library's types and finds them by index, GUID or name. types_ owns the types, while the
 * maps beside it hold plain pointers that add no reference. Public methods take the lock
 * themselves, shared to read and exclusive to change; the helpers lookUp, indexOf, moveGuid,
 * addName and removeName rely on the caller's. Each interface handed out carries a reference for
 * the caller to release.
 */
#include "ole/type_library.h"

#include <vorn/ole/type_info.h>

namespace vorn {
namespace ole {

HRESULT TypeLibrary::CreateTypeInfo(LPOLESTR name, TYPEKIND kind, ICreateTypeInfo** out) {
  if (out) *out = nullptr;
  if (!name) return E_INVALIDARG;
  return guarded([&] {
    const ExclusiveLock lock(lock_);
    // The type copies the library's locale as it stands now; a later SetLcid does not reach it.
    auto type = std::make_unique<TypeInfo>(*this, WString(name), kind, attr_.lcid);
    // The map ignores case, so Point and POINT clash. Nothing is registered yet, so the new type
    // is simply dropped.
    if (byName_.contains(type->name())) return TYPE_E_NAMECONFLICT;
    reserve_one_more(types_);
    // Keyed by the ITypeInfo pointer, because that is what own() is asked with.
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
  // GetTypeInfo takes the lock itself, so none is held here.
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
  // -1 means the library itself. Any other index goes to that type before this method takes the
  // lock, and a failed fetch reads as TYPE_E_ELEMENTNOTFOUND.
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

// Finds the uses of a name, or null. A hash of 0 skips the hash check. The name must not be null.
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
  // Read only after lookUp has succeeded, which proves that the entry exists. If Point is stored,
  // a caller's POINT is rewritten as Point.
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
    // `count` comes in as the room in both arrays: with room for 2 and 3 uses stored, the first 2
    // are written and it goes out as 2.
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
  // The new entry goes in before the old one comes out, so an insert that throws leaves the type
  // findable under `from`.
  byGuid_.emplace(to, type);
  // `from` may be unregistered or belong to another type, whose entry must stay.
  if (const auto old = byGuid_.find(from); old != byGuid_.end() && old->second == type) byGuid_.erase(old);
  return S_OK;
}

void TypeLibrary::addName(std::u16string_view name, ITypeInfo* info, MEMBERID memid) {
  if (name.empty()) return;
  auto found = names_.find(name);
  // The first spelling added stays the key, and is the one IsName writes back.
  if (found == names_.end()) found = names_.emplace(WString(name), NameList()).first;
  found->second.push_back({info, memid});
}

void TypeLibrary::removeName(std::u16string_view name, ITypeInfo* info, MEMBERID memid) {
  const auto found = names_.find(name);
  if (found == names_.end()) return;
  NameList& list = found->second;
  std::erase_if(list, [&](const Named& named) { return named.info == info && named.memid == memid; });
  // A name without uses must go, or IsName would still report it.
  if (list.empty()) names_.erase(found);
}

}  // namespace ole

InterfacePtr<ICreateTypeLib> create_type_library() { return make<ole::TypeLibrary>(); }

ULONG LHashValOfNameSys(SYSKIND, LCID, LPCOLESTR name) noexcept {
  // System kind and locale do not affect the hash, and names that differ only in case share it.
  return name ? static_cast<ULONG>(hash_nocase(std::u16string_view(name))) : 0;
}

}  // namespace vorn
