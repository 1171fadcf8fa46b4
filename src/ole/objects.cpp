/*
 * Keeps the process-wide tables behind the COM look-up functions: class factories and running
 * objects by CLSID, and CLSIDs by ProgID. The first two share the Registrations class, whose
 * entries hold a counted reference until their cookie is revoked. Creating by name takes two
 * steps: CLSIDFromProgID finds the CLSID, and CoCreateInstance then finds the factory and calls it
 * after the table's lock is released.
 */
#include <algorithm>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/strings.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/ole/objects.h>
#include <vorn/text/letter_case.h>

#include "ole/guarded.h"

namespace vorn {
namespace {

/// Objects listed under a CLSID, each with the number that revokes it. The newest entry of a CLSID wins.
class Registrations {
 public:
  HRESULT add(const CLSID& clsid, IUnknown* object, DWORD context, DWORD* cookie) {
    const ExclusiveLock lock(mutex_);
    // Numbers start at 1, so the 0 that the callers set beforehand stands for no registration.
    entries_.push_back({++lastCookie_, clsid, context, InterfacePtr<IUnknown>(object)});
    *cookie = lastCookie_;
    return S_OK;
  }

  HRESULT remove(DWORD cookie) {
    InterfacePtr<IUnknown> removed;  // released after the lock, since its last release may call back here
    const ExclusiveLock lock(mutex_);
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.cookie == cookie; });
    if (found == entries_.end()) return E_INVALIDARG;
    // Moved out first, so that erase destroys an empty pointer and doesn't release the object
    // under the lock.
    removed = std::move(found->object);
    // The order of the other entries must survive, since find takes the last match as the newest.
    entries_.erase(found);
    return S_OK;
  }

  /// The newest object of `clsid` registered for a context of `context`, counted.
  InterfacePtr<IUnknown> find(const CLSID& clsid, DWORD context) {
    const ExclusiveLock lock(mutex_);
    // Searched from the back because add appends: of cookies 3 and 7 for one CLSID, 7 is found,
    // and once 7 is revoked, 3 is found again.
    const auto found = std::find_if(entries_.rbegin(), entries_.rend(), [&](const Entry& entry) {
      return entry.clsid == clsid && (entry.context & context) != 0;
    });
    // The reference is taken under the lock, so a revocation on another thread can't free the
    // object before the caller has it.
    return found == entries_.rend() ? nullptr : found->object;
  }

 private:
  struct Entry {
    DWORD cookie;
    CLSID clsid;
    DWORD context;
    InterfacePtr<IUnknown> object;
  };

  IMutexImpl mutex_;
  // Each table counts for itself, so the same number may name a class in one and a running object
  // in the other.
  DWORD lastCookie_ = 0;
  halvo::Vector<Entry> entries_;
};

/// The running objects have no contexts; each matches any look-up.
constexpr DWORD kAnyContext = ~DWORD{0};

// Made on the first call, so code that registers during static initialization finds the table
// ready.
Registrations& class_table() {
  static Registrations table;
  return table;
}

Registrations& running_objects() {
  static Registrations table;
  return table;
}

// Maps names to CLSIDs without regard to case. A name has one entry, and adding it again replaces
// the CLSID, where Registrations would keep both.
class ProgIdTable {
 public:
  void add(std::u16string_view progId, const CLSID& clsid) {
    // Folded before the lock is taken, which keeps that work out of the locked section.
    WString key = fold_case(progId);
    const ExclusiveLock lock(mutex_);
    if (Entry* entry = find(key)) {
      entry->clsid = clsid;
      return;
    }
    entries_.push_back({std::move(key), clsid});
  }

  bool remove(std::u16string_view progId) {
    const WString key = fold_case(progId);
    const ExclusiveLock lock(mutex_);
    Entry* entry = find(key);
    if (!entry) return false;
    // The find below returns a pointer, so its distance from the first entry gives the position to
    // erase.
    entries_.erase(entries_.begin() + (entry - entries_.data()));
    return true;
  }

  bool lookUp(std::u16string_view progId, CLSID* out) {
    const WString key = fold_case(progId);
    const ExclusiveLock lock(mutex_);
    const Entry* entry = find(key);
    // A name that isn't found leaves the output as the caller set it.
    if (entry) *out = entry->clsid;
    return entry != nullptr;
  }

 private:
  struct Entry {
    WString key;
    CLSID clsid;
  };

  // Call it with the lock held; the pointer is valid only until the entries change.
  Entry* find(const WString& key) {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return entry.key == key; });
    return found == entries_.end() ? nullptr : &*found;
  }

  IMutexImpl mutex_;
  halvo::Vector<Entry> entries_;
};

ProgIdTable& prog_ids() {
  static ProgIdTable table;
  return table;
}

// Null reads as an empty name, which RegisterProgID refuses.
std::u16string_view name_of(LPCOLESTR text) { return text ? std::u16string_view(text) : std::u16string_view(); }

}  // namespace

HRESULT CoRegisterClassObject(const CLSID& clsid, IUnknown* factory, DWORD context, DWORD* cookie) noexcept {
  if (!cookie) return E_INVALIDARG;
  *cookie = 0;
  if (!factory) return E_INVALIDARG;
  if ((context & CLSCTX_INPROC) == 0) return E_INVALIDARG;
  if (!query<IClassFactory>(factory)) return E_NOINTERFACE;
  // Other context bits are dropped, so a factory registered for in-process and local server use is
  // found only by in-process look-ups.
  return ole::guarded([&] { return class_table().add(clsid, factory, context & CLSCTX_INPROC, cookie); });
}

HRESULT CoRevokeClassObject(DWORD cookie) noexcept { return class_table().remove(cookie); }

HRESULT CoGetClassObject(const CLSID& clsid, DWORD context, const IID& iid, void** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  const InterfacePtr<IUnknown> factory = class_table().find(clsid, context);
  if (!factory) return REGDB_E_CLASSNOTREG;
  return factory->QueryInterface(iid, out);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid, void** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An aggregated object must first hand its outer object its own IUnknown, so no other interface
  // may be asked for here.
  if (outer && iid != IUnknown::kIid) return E_INVALIDARG;
  const InterfacePtr<IClassFactory> factory = query<IClassFactory>(class_table().find(clsid, context));
  if (!factory) return REGDB_E_CLASSNOTREG;
  const HRESULT result = factory->CreateInstance(outer, iid, out);
  // A factory may fail and still leave something in the output; the caller gets null whenever the
  // call fails.
  if (failed(result)) *out = nullptr;
  return result;
}

HRESULT RegisterProgID(LPCOLESTR progId, const CLSID& clsid) noexcept {
  if (name_of(progId).empty()) return E_INVALIDARG;
  return ole::guarded([&] {
    prog_ids().add(progId, clsid);
    return S_OK;
  });
}

HRESULT RevokeProgID(LPCOLESTR progId) noexcept {
  // A name that was not registered is no error and gives S_FALSE.
  return ole::guarded([&] { return prog_ids().remove(name_of(progId)) ? S_OK : S_FALSE; });
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* out) noexcept {
  if (!out) return E_INVALIDARG;
  *out = CLSID();
  if (!progId) return E_INVALIDARG;
  return ole::guarded([&] { return prog_ids().lookUp(progId, out) ? S_OK : REGDB_E_CLASSNOTREG; });
}

HRESULT RegisterActiveObject(IUnknown* object, const CLSID& clsid, DWORD flags, DWORD* registration) noexcept {
  if (!registration) return E_INVALIDARG;
  *registration = 0;
  if (!object || (flags & ~ACTIVEOBJECT_WEAK) != 0) return E_INVALIDARG;
  return ole::guarded([&] { return running_objects().add(clsid, object, kAnyContext, registration); });
}

HRESULT RevokeActiveObject(DWORD registration, void* reserved) noexcept {
  if (reserved) return E_INVALIDARG;
  return running_objects().remove(registration);
}

HRESULT GetActiveObject(const CLSID& clsid, void* reserved, IUnknown** out) noexcept {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (reserved) return E_INVALIDARG;
  *out = running_objects().find(clsid, kAnyContext).detach();
  // The reference counted by the look-up now belongs to the caller, who must release it.
  return *out ? S_OK : MK_E_UNAVAILABLE;
}

// There is nothing to start, so only null is refused.
HRESULT OleRun(IUnknown* object) noexcept { return object ? S_OK : E_INVALIDARG; }

}  // namespace vorn
