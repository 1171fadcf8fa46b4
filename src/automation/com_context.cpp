/*
 * Lets a script read, set and call the members of a COM automation object by number. The members
 * that the type description lists take the lowest numbers. Those enumerated through IDispatchEx
 * follow, and then those first met in a look-up by name. Properties and methods share one set of
 * functions, which a Kind record steers to the right tables. Each access turns its number into a
 * DISPID, converts the values to VARIANTs, goes through invokeInt and turns a failure into text,
 * which is raised as ContextException. A successful call also drops the properties found by name,
 * so their numbers do not outlast it.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include <boost/container/small_vector.hpp>

#include <halvo/monitors.h>
#include <vorn/automation/com_context.h>
#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_safe_array.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/exceptions.h>
#include <vorn/host/programs/version.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/error_info.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/safearray.h>
#include <vorn/ole/variant.h>
#include <vorn/resources/texts.h>
#include <vorn/text/printf.h>
#include <vorn/text/split.h>
#include <vorn/threads/thread.h>

#include "automation/com_type_records.h"
#include "automation/conversions.h"

namespace vorn {
namespace {

/// The bytes of a SAFEARRAY descriptor that tell whether a callee changed the array in place: dimension count,
/// features, element size, lock count, data pointer and the first bound.
constexpr size_t kArrayHeadBytes = 32;

using ArrayHead = std::array<unsigned char, kArrayHeadBytes>;

/// Most calls pass a handful of arguments, which the call keeps without touching the heap.
constexpr size_t kFewArguments = 8;

// Whoever calls Invoke owns these strings. Each pointer is nulled as it is taken, so a second run
// on the same record frees nothing twice.
void free_texts(EXCEPINFO& excepinfo) {
  const OwnedBstr source(std::exchange(excepinfo.bstrSource, nullptr));
  const OwnedBstr description(std::exchange(excepinfo.bstrDescription, nullptr));
  const OwnedBstr helpFile(std::exchange(excepinfo.bstrHelpFile, nullptr));
}

// The result is borrowed from the variant. It is null for anything but an array, and also for a
// by-reference array whose outer pointer is null.
SAFEARRAY* array_of(const VARIANT& v) {
  if (!(v.vt & VT_ARRAY)) return nullptr;
  return (v.vt & VT_BYREF) ? (v.pparray ? *v.pparray : nullptr) : v.parray;
}

// Bytes beyond a shorter descriptor stay zero, so two heads compare reliably: where SAFEARRAY
// takes 24 bytes, the last 8 are zero in both. A null array gives all zeros, hence two null arrays
// count as equal.
ArrayHead head_of(const SAFEARRAY* psa) {
  ArrayHead head{};
  if (psa) std::memcpy(head.data(), psa, std::min(sizeof(SAFEARRAY), kArrayHeadBytes));
  return head;
}

/// The state of one argument before the call, to tell afterwards whether the callee changed it.
struct Saved {
  /// The value form as it was, bit for bit: its pointers are compared, never followed, so that an array changed in
  /// place still counts as the same array.
  VARIANT copy;
  /// The interface that `copy` names, held so that its address can't come back as another object's.
  InterfacePtr<IUnknown> held;
  /// Set for an array only.
  ArrayHead arrayHead;
};

/// `n` elements, inside the object when they are few: most calls pass a handful of arguments. Only the `n` are made.
template <class T>
class Slots {
 public:
  // Eight elements still fit inside the object; a ninth moves all of them to the heap vector.
  explicit Slots(size_t n) : n_(n) {
    if (n > kInline) {
      spilled_.resize(n);
      data_ = spilled_.data();
    } else {
      data_ = std::launder(reinterpret_cast<T*>(inline_));
      std::uninitialized_default_construct_n(data_, n);
    }
  }
  // The inline elements were constructed by hand and must be destroyed by hand. Spilled ones
  // belong to the vector, which destroys them itself.
  ~Slots() {
    if (n_ <= kInline) std::destroy_n(data_, n_);
  }
  // `data_` may point into this very object, so a copied or moved one would refer to the storage
  // of its source.
  Slots(const Slots&) = delete;
  Slots& operator=(const Slots&) = delete;

  std::span<T> all() noexcept { return {data_, n_}; }
  T& operator[](size_t i) noexcept { return data_[i]; }

 private:
  static constexpr size_t kInline = kFewArguments;

  size_t n_;
  alignas(T) std::byte inline_[kInline * sizeof(T)];
  halvo::Vector<T> spilled_;
  T* data_;
};

/// `text` is what a BSTR held before.
bool unchanged(const VARIANT& now, const Saved& saved, const WString& text) {
  const VARIANT& before = saved.copy;
  if (now.vt != before.vt) return false;
  // This sees a replaced or reshaped array but not changed elements. copyBack therefore copies the
  // elements of an array even when this says that nothing changed.
  if (now.vt & VT_ARRAY) return now.parray == before.parray && head_of(now.parray) == saved.arrayHead;
  switch (now.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return true;
    // Types of the same width share a case, because the members of the VARIANT union overlap: a
    // VT_BOOL is compared through iVal, as the same 16 bits.
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
      return now.iVal == before.iVal;
    case VT_I4:
    case VT_ERROR:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      return now.lVal == before.lVal;
    case VT_I1:
    case VT_UI1:
      return now.bVal == before.bVal;
    case VT_R4:
      return now.fltVal == before.fltVal;
    // A NaN differs from itself, so an argument that holds one counts as changed and is written
    // back.
    case VT_R8:
    case VT_DATE:
      return now.dblVal == before.dblVal;
    // The text is compared rather than the pointer, since the callee may have freed the old string
    // and a new one may lie at the same address.
    case VT_BSTR:
      return bstr_view(now.bstrVal) == text.view();
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return now.punkVal == before.punkVal;
    // A type not listed here counts as changed, which costs a conversion back but loses no result.
    default:
      return false;
  }
}

/// The text of each failure of a call but an exception; the numbered ones name the argument.
struct DispatchError {
  HRESULT hr;
  const char* key;
  bool numbered;
};

// errorHandling searches this by `hr`. DISP_E_EXCEPTION has no row, since its text comes from the
// EXCEPINFO or the thread's error object.
constexpr DispatchError kDispatchErrors[] = {
    {DISP_E_UNKNOWNINTERFACE, "IDS_DISP_E_UNKNOWNINTERFACE", false},
    {DISP_E_MEMBERNOTFOUND, "IDS_DISP_E_MEMBERNOTFOUND", false},
    {DISP_E_PARAMNOTFOUND, "IDS_DISP_E_PARAMNOTFOUND", true},
    {DISP_E_TYPEMISMATCH, "IDS_DISP_E_TYPEMISMATCH", true},
    {DISP_E_NONAMEDARGS, "IDS_DISP_E_NONAMEDARGS", false},
    {DISP_E_BADVARTYPE, "IDS_DISP_E_BADVARTYPE", false},
    {DISP_E_OVERFLOW, "IDS_DISP_E_OVERFLOW", false},
    {DISP_E_UNKNOWNLCID, "IDS_DISP_E_UNKNOWNLCID", false},
    {DISP_E_BADPARAMCOUNT, "IDS_DISP_E_BADPARAMCOUNT", false},
    {DISP_E_PARAMNOTOPTIONAL, "IDS_DISP_E_PARAMNOTOPTIONAL", false},
};

/// The arguments of one call in reverse order, in the form they have as values and in the form they are passed,
/// with what is needed to tell afterwards which of them the callee changed.
struct CallArguments {
  explicit CallArguments(size_t count) : n(count), values(count), passed(count) {}

  /// Keeps the state of argument `i` before the call. Only what the object gets by reference can come back changed.
  void remember(size_t i) {
    // copyBack skips by the same test, so it never indexes `saved` for an argument that was not
    // remembered.
    if (!(passed[i].get().vt & VT_BYREF)) return;
    // Sized for all arguments at once, so that `saved` and `texts` take the same index as
    // `values`.
    if (saved.empty()) saved.resize(n);
    const VARIANT& value = values[i].get();
    saved[i].copy = value;
    if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN) saved[i].held = InterfacePtr<IUnknown>(value.punkVal);
    // The value may itself refer to another variant. The array or string at the end of that chain
    // is the one whose state is kept.
    const VARIANT& final = innermost_variant(value);
    if (final.vt & VT_ARRAY) saved[i].arrayHead = head_of(array_of(final));
    if ((final.vt & ~VT_BYREF) == VT_BSTR) {
      if (texts.empty()) texts.resize(n);
      texts[i] = WString(bstr_view((final.vt & VT_BYREF) ? *final.pbstrVal : final.bstrVal));
    }
  }

  /// Gives the arguments passed by reference what the callee left in them. An array it changed in place is copied
  /// into the argument's own array object.
  void copyBack(Arguments& args, bool typeCache) {
    for (size_t i = 0; i < n; ++i) {
      if (!(passed[i].get().vt & VT_BYREF)) continue;
      // The variants are in reverse order: of three arguments, variant 0 belongs to args[2] and
      // variant 2 to args[0].
      GenericValue* argument = args[n - 1 - i];
      if (!argument) continue;
      VARIANT& value = values[i].get();
      if (!unchanged(value, saved[i], texts.empty() ? WString() : texts[i])) {
        variant_to_value(value, *argument, 0, typeCache);
        continue;
      }
      // Reached only when the variant looks the same. For an array the elements may still differ,
      // so they are copied in each case; any other type is done here.
      SAFEARRAY* psa = array_of(value);
      if (!psa) continue;
      auto copy = make_com_safe_array(SafeArrayHolder::copy(psa, value.vt & VT_TYPEMASK), typeCache);
      // Filling the existing array object keeps its identity, so other holders of it see the new
      // elements too. An argument that holds no such object gets the copy instead.
      if (const auto existing = query<ICOMSafeArray>(argument->getIValue().get())) {
        existing->copyFrom(query<ICOMSafeArray>(copy.get()).get());
      } else {
        argument->assign(copy.get());
      }
    }
  }

  size_t n;
  // Declared before `passed` and thus destroyed after it. What the callee does to an argument
  // passed by reference is read back from here.
  Slots<OwnedVariant> values;
  Slots<OwnedVariant> passed;
  /// Made for the first argument passed by reference, since most calls pass none.
  boost::container::small_vector<Saved, kFewArguments> saved;
  /// What the strings passed by reference held; only calls that pass strings need them.
  halvo::Vector<WString> texts;
};

WString text_of(const char* key) { return load_own_wstring(key); }

/// Runs `operation`, which gives false on failure with the text of the failure, or an empty one when there is nothing
/// to tell; raises that text as ContextException.
template <class Operation>
bool raising_failure(Operation&& operation) {
  // An empty text is the quiet failure: the caller gets false and no exception, for example when
  // there is no dispatch interface or a property value does not convert.
  WString error;
  if (operation(error)) return true;
  if (!error.empty()) throw ContextException(std::move(error));
  return false;
}

/// Appends " (" `format` ")" of `number`.
void append_in_parentheses(WString& text, const char16_t* format, uint32_t number) {
  WString formatted;
  string_printf(formatted, format, number);
  text += u" (";
  text += formatted;
  text += u")";
}

}  // namespace

InterfacePtr<IContextDef> COMContext::definition() { return query<IContextDef>(getCOMType()); }

// Caches the interface for as long as getCOMType gives the same pointer, so that a call does not
// query for it each time. Null if the description does not offer it.
ICOMTypeRecords* COMContext::records() {
  ICOMType* type = getCOMType();
  if (type != recordsOf_) {
    recordsOf_ = type;
    // Borrowed: the description keeps itself while getCOMType gives it.
    records_ = query<ICOMTypeRecords>(type).get();
  }
  return records_;
}

// Either way of putting, by value or by reference, makes a property writable.
uint8_t COMContext::access_of(DWORD properties) {
  return static_cast<uint8_t>(((properties & fdexPropCanGet) ? kReadable : 0) |
                              ((properties & (fdexPropCanPut | fdexPropCanPutRef)) ? kWritable : 0));
}

// Holds all that differs between properties and methods, as pointers to members, so that find,
// enumerate and the others are written once. `other` links the two kinds, because a name may
// belong to only one of them.
struct COMContext::Kind {
  Members COMContext::*members;
  const Kind* other;
  int32_t (IContextDef::*count)();
  const char16_t* (IContextDef::*name)(int32_t, int32_t);
  int32_t (IContextDef::*find)(std::u16string_view);
  /// The properties of which a member of this kind has at least one.
  DWORD marks;
  /// What a look-up by name asks an IDispatchEx for.
  DWORD asked;
  /// Whether a name that an IDispatchEx lists twice stands for the last member listed, or else for the first.
  bool lastListedWins;
};

constinit const COMContext::Kind COMContext::kProperties{
    .members = &COMContext::properties_,
    .other = &COMContext::kMethods,
    .count = &IContextDef::getNProps,
    .name = &IContextDef::getPropName,
    .find = &IContextDef::findProp,
    .marks = fdexPropCanGet | fdexPropCanPut | fdexPropCanPutRef,
    .asked = grfdexPropCanAll,
    .lastListedWins = false,
};
constinit const COMContext::Kind COMContext::kMethods{
    .members = &COMContext::methods_,
    .other = &COMContext::kProperties,
    .count = &IContextDef::getNMethods,
    .name = &IContextDef::getMethodName,
    .find = &IContextDef::findMethod,
    .marks = fdexPropCanCall,
    .asked = grfdexPropAll,
    .lastListedWins = true,
};

// Takes the public number, not an index into `entries`: with 5 described members, number 5 is
// entries[0]. A negative number turns into a huge unsigned one and ends as null, like any other
// number past the end.
const COMContext::Entry* COMContext::Members::entry(int32_t number) const {
  if (static_cast<uint32_t>(number) < typeCount) return nullptr;
  const size_t at = static_cast<size_t>(number) - typeCount;
  return at < entries.size() ? &entries[at] : nullptr;
}

// Gives the new member's public number: with 5 described members and 2 entries, the third entry
// becomes number 7. A name already in the index keeps its earlier position.
int32_t COMContext::Members::add(Entry found) {
  entries.push_back(std::move(found));
  const auto position = static_cast<uint32_t>(entries.size() - 1);
  index.try_emplace(entries.back().name, position);
  return static_cast<int32_t>(typeCount + position);
}

// Entries past enumeratedCount came from look-ups by name. Cutting them off leaves the numbers of
// described and enumerated members as they were.
void COMContext::Members::forgetFound() {
  if (entries.size() == enumeratedCount) return;
  for (size_t i = enumeratedCount; i < entries.size(); ++i) {
    const auto found = index.find(entries[i].name);
    // The index may lead from this name to an enumerated entry that stays, so it is erased only if
    // it points to the entry being dropped.
    if (found != index.end() && found->second == i) index.erase(found);
  }
  entries.resize(enumeratedCount);
}

// Without IDispatchEx only the described members are counted; names found through a plain
// IDispatch have numbers at or above this count.
int32_t COMContext::countOf(const Kind& kind) {
  if (IDispatchEx* ex = getDispatchEx()) return enumerate(kind, ex);
  const auto def = definition();
  return def ? (def.get()->*kind.count)() : 0;
}

// An alias matters only to a described member. Any other has a single name, and an unknown number
// gives null. The text of an entry lives no longer than the entry.
const char16_t* COMContext::nameOf(const Kind& kind, int32_t number, int32_t alias) {
  if (described(kind, number)) return (definition().get()->*kind.name)(number, alias);
  const Entry* entry = (this->*kind.members).entry(number);
  return entry ? entry->name.c_str() : nullptr;
}

// Goes from the cheapest source to the dearest: the type description, the names already known, and
// only then the object itself. A hit from the object is stored, so the next look-up of that name
// stops at the index.
int32_t COMContext::find(const Kind& kind, std::u16string_view name) {
  const auto def = definition();
  if (def) {
    if (const int32_t found = (def.get()->*kind.find)(name); found >= 0) return found;
  }
  Members& members = read(kind);
  if (const auto found = members.index.find(name); found != members.index.end())
    return static_cast<int32_t>(members.typeCount + found->second);
  // A name that the other kind knows is no member of this one.
  if (def && (def.get()->*kind.other->find)(name) >= 0) return kNoMember;
  // A plain IDispatch can't tell a property from a method, so the first kind asked claims the
  // name. After findProp("Foo") succeeds, findMethod("Foo") gives kNoMember until the found
  // properties are dropped.
  if (read(*kind.other).index.contains(name)) return kNoMember;
  WString key(name);
  DISPID id = DISPID_UNKNOWN;
  if (failed(getIDsOfNamesInt(key.c_str(), &id))) return kNoMember;
  // Stays in force when the object gives no properties for the member: it is then taken as both
  // readable and writable, and of the kind that was asked for.
  uint8_t access = kReadable | kWritable;
  if (IDispatchEx* ex = getDispatchEx()) {
    DWORD properties = 0;
    if (succeeded(ex->GetMemberProperties(id, kind.asked, &properties))) {
      if (!(properties & kind.marks)) return kNoMember;
      access = access_of(properties);
    }
  }
  return members.add({std::move(key), id, access});
}

void COMContext::countType(const Kind& kind) {
  if (const auto def = definition())
    (this->*kind.members).typeCount = static_cast<uint32_t>((def.get()->*kind.count)());
}

// Brings the tables up to date before they are used: the count of described members first, since
// the numbers of all others start from it, then the enumeration if it is still due.
COMContext::Members& COMContext::read(const Kind& kind) {
  Members& members = this->*kind.members;
  if (members.typeCount == 0) countType(kind);
  if (members.toEnumerate) {
    if (IDispatchEx* ex = getDispatchEx()) enumerate(kind, ex);
  }
  return members;
}

// True implies that definition() is not null, since typeCount is set only from it; callers rely on
// this and do not check. The call also fills the tables, so it must come before a look-up with
// entry().
bool COMContext::described(const Kind& kind, int32_t number) {
  return static_cast<uint32_t>(number) < read(kind).typeCount;
}

int32_t COMContext::enumerate(const Kind& kind, IDispatchEx* ex) {
  Members& members = this->*kind.members;
  // Once enumerated, the list is not read from the object again while toEnumerate stays false.
  // This count includes the members found by name since then.
  if (!members.toEnumerate) return static_cast<int32_t>(members.entries.size() + members.typeCount);
  if (members.typeCount == 0) countType(kind);
  members.entries.clear();
  members.index.clear();
  DISPID id = DISPID_STARTENUM;
  // The call puts the next DISPID into `id`, so each `continue` below moves on to the next member
  // rather than repeating this one.
  while (ex->GetNextDispID(fdexEnumAll, id, &id) == S_OK) {
    // A described member already has a number below typeCount; listing it here would give it a
    // second one.
    if (searchInType(id)) continue;
    DWORD properties = 0;
    if (failed(ex->GetMemberProperties(id, grfdexPropAll, &properties)) || !(properties & kind.marks)) continue;
    OwnedBstr name;
    if (failed(ex->GetMemberName(id, name.out())) || !name.get()) continue;
    members.entries.push_back({WString(bstr_view(name.get())), id, access_of(properties)});
    const auto position = static_cast<uint32_t>(members.entries.size() - 1);
    // For a name listed twice both entries keep their numbers; only the one that a look-up finds
    // depends on the kind.
    if (kind.lastListedWins) {
      members.index.insert_or_assign(members.entries.back().name, position);
    } else {
      members.index.try_emplace(members.entries.back().name, position);
    }
  }
  members.enumeratedCount = static_cast<uint32_t>(members.entries.size());
  members.toEnumerate = false;
  return static_cast<int32_t>(members.enumeratedCount + members.typeCount);
}

int32_t COMContext::getNPropsEx(IDispatchEx* ex) { return enumerate(kProperties, ex); }

int32_t COMContext::getNMethodsEx(IDispatchEx* ex) { return enumerate(kMethods, ex); }

void COMContext::readPropCache() { read(kProperties); }

void COMContext::readMethCache() { read(kMethods); }

void COMContext::clearPropCache() { properties_.forgetFound(); }

int32_t COMContext::getNProps() { return countOf(kProperties); }

const char16_t* COMContext::getPropName(int32_t prop, int32_t alias) { return nameOf(kProperties, prop, alias); }

bool COMContext::isPropReadable(int32_t prop) {
  if (described(kProperties, prop)) return definition()->isPropReadable(prop);
  const Entry* entry = properties_.entry(prop);
  // A number with no entry counts as readable, so the refusal is left to the access itself.
  return !entry || (entry->access & kReadable);
}

bool COMContext::isPropWritable(int32_t prop) {
  if (described(kProperties, prop)) return definition()->isPropWritable(prop);
  const Entry* entry = properties_.entry(prop);
  return !entry || (entry->access & kWritable);
}

int32_t COMContext::findProp(std::u16string_view name) { return find(kProperties, name); }

int32_t COMContext::getNMethods() { return countOf(kMethods); }

const char16_t* COMContext::getMethodName(int32_t method, int32_t alias) { return nameOf(kMethods, method, alias); }

int32_t COMContext::getNParams(int32_t method) {
  return described(kMethods, method) ? definition()->getNParams(method) : 0;
}

bool COMContext::isParamIn(int32_t method, int32_t param) {
  return described(kMethods, method) && definition()->isParamIn(method, param);
}

bool COMContext::isParamOut(int32_t method, int32_t param) {
  return described(kMethods, method) && definition()->isParamOut(method, param);
}

// An undescribed method reports the marker of an omitted argument as its default, which
// putOneParam later passes on as such.
bool COMContext::getParamDefValue(int32_t method, int32_t param, GenericValue* out) {
  if (described(kMethods, method)) return definition()->getParamDefValue(method, param, out);
  if (out) out->assign(kMissingArgumentValue);
  return true;
}

bool COMContext::hasRetVal(int32_t method) { return described(kMethods, method) && definition()->hasRetVal(method); }

int32_t COMContext::findMethod(std::u16string_view name) { return find(kMethods, name); }

// Null for an IDispatchEx, whose members can go beyond the type description, so the definition
// alone would not cover them.
IContextDef* COMContext::getIContextDef() {
  if (getDispatchEx()) return nullptr;
  // The type description keeps its definition alive.
  return definition().get();
}

bool COMContext::searchInType(DISPID id) {
  ICOMType* type = getCOMType();
  return type && type->hasMember(id);
}

HRESULT COMContext::getIDsOfNamesInt(const char16_t* name, DISPID* id) {
  const OwnedBstr text(SysAllocString(name));
  BSTR names[] = {text.get()};
  // IDispatchEx is asked first, without regard to case. Without either interface the name counts
  // as unknown.
  if (IDispatchEx* ex = getDispatchEx()) return ex->GetDispID(names[0], fdexNameCaseInsensitive, id);
  if (IDispatch* dispatch = getDispatch()) return dispatch->GetIDsOfNames(IID{}, names, 1, 0, id);
  return DISP_E_UNKNOWNNAME;
}

bool COMContext::propertyDesc(int32_t prop, PropDesc& desc) {
  if (described(kProperties, prop)) return getCOMType() && getCOMType()->getPropDesc(prop, desc);
  const Entry* entry = properties_.entry(prop);
  if (!entry) return false;
  desc.dispid = desc.putDispid = entry->dispid;
  // An entry has one DISPID for getting and putting, so setPropVal has nothing left to look up.
  desc.putResolved = true;
  return true;
}

bool COMContext::getPropVal(int32_t prop, GenericValue& out) {
  PropDesc desc;
  return propertyDesc(prop, desc) &&
         raising_failure([&](WString& error) { return getProperty(desc.dispid, out, error); });
}

bool COMContext::setPropVal(int32_t prop, const GenericValue& value) {
  PropDesc desc;
  if (!propertyDesc(prop, desc)) return false;
  // A described property may be put under another DISPID than it is read from. The object is asked
  // by name the first time, and the answer is stored in the type description for later puts. A
  // blank or unknown name falls back to the DISPID for reading.
  if (!desc.putResolved) {
    DISPID put = DISPID_UNKNOWN;
    desc.putDispid = !is_blank_string(desc.name.view()) && succeeded(getIDsOfNamesInt(desc.name.c_str(), &put)) &&
                             put != DISPID_UNKNOWN
                         ? put
                         : desc.dispid;
    desc.putResolved = true;
    getCOMType()->setPropDesc(prop, desc);
  }
  return raising_failure([&](WString& error) { return setProperty(desc.putDispid, desc.type.get(), value, error); });
}

bool COMContext::getProperty(DISPID id, VARIANT& result, WString& error) {
  if (!getDispatch()) return false;
  error = WString();
  EXCEPINFO excepinfo{};
  UINT argErr = static_cast<UINT>(-1);
  DISPPARAMS none{};
  // Objects expose their enumerator either as a method or as a property, so both flags are given
  // for it.
  const WORD flags = id == DISPID_NEWENUM ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_PROPERTYGET;
  const HRESULT hr = invokeInt(id, flags, &none, &result, &excepinfo, &argErr);
  if (hr == S_OK) return true;
  errorHandling(hr, excepinfo, argErr, error);
  return false;
}

bool COMContext::setProperty(DISPID id, const VARIANT& value, WString& error) {
  if (!getDispatch()) return false;
  error = WString();
  // A bitwise copy, since DISPPARAMS needs a non-const pointer. It owns nothing and must not be
  // cleared; the contents remain the caller's.
  VARIANT argument = value;
  // A put has to name its one argument DISPID_PROPERTYPUT, and this holds for a put by reference
  // as well.
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&argument, &named, 1, 1};
  EXCEPINFO excepinfo{};
  UINT argErr = static_cast<UINT>(-1);
  // Objects, arrays and references are first put by reference. An object that refuses gets the
  // same value as a plain put, and only the failure of that second try is reported.
  if (value.vt == VT_DISPATCH || value.vt == VT_UNKNOWN || (value.vt & (VT_ARRAY | VT_BYREF))) {
    if (invokeInt(id, DISPATCH_PROPERTYPUTREF, &params, nullptr, &excepinfo, &argErr) == S_OK) return true;
    free_texts(excepinfo);
    excepinfo = {};
  }
  const HRESULT hr = invokeInt(id, DISPATCH_PROPERTYPUT, &params, nullptr, &excepinfo, &argErr);
  if (hr == S_OK) return true;
  errorHandling(hr, excepinfo, argErr, error);
  return false;
}

bool COMContext::getProperty(DISPID id, GenericValue& value, WString& error) {
  if (!getDispatch()) return false;
  OwnedVariant result;
  if (!getProperty(id, result.get(), error)) return false;
  try {
    variant_to_value(result.get(), value, 0, useTypeCache());
  } catch (const COMException&) {
    return false;
  }
  return true;
}

bool COMContext::setProperty(DISPID id, VariantParamType* type, const GenericValue& value, WString& error) {
  if (!getDispatch()) return false;
  OwnedVariant work;
  OwnedVariant passed;
  try {
    value_to_variant(value, type, work.get(), passed.get());
  } catch (const COMException&) {
    return false;
  }
  // The passed form is shaped for the declared type; without a type the plain value form goes out.
  return setProperty(id, type ? passed.get() : work.get(), error);
}

bool COMContext::call(int32_t method, GenericValue* result, Arguments& args) {
  if (!described(kMethods, method)) {
    const Entry* entry = methods_.entry(method);
    return entry && callRaising(entry->dispid, nullptr, result, args);
  }
  // The record is borrowed from the description, which avoids copying the method's parameters on
  // each call.
  if (ICOMTypeRecords* own = records()) {
    const MethodDesc* record = own->methodRecord(method);
    return record && callRaising(record->dispid, record, result, args);
  }
  // Only a description of another module is copied out.
  MethodDesc copy;
  return getCOMType() && getCOMType()->getMethodDesc(method, copy) && callRaising(copy.dispid, &copy, result, args);
}

bool COMContext::callRaising(DISPID id, const MethodDesc* desc, GenericValue* result, Arguments& args) {
  // An argument that can't be converted leaves callMethod as an exception and not as a text, so it
  // passes through here unchanged.
  if (!raising_failure([&](WString& error) { return callMethod(id, desc, result, args, error); })) return false;
  // The method may have changed which properties the object has. Numbers that findProp gave for
  // names found on the object are invalid from here on, while described and enumerated ones stay.
  clearPropCache();
  return true;
}

HRESULT COMContext::invokeInt(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepinfo,
                              UINT* argErr) {
  const halvo::SuspendScope mayBlock;
  try {
    if (IDispatchEx* ex = getDispatchEx()) return ex->InvokeEx(id, 0, flags, params, result, excepinfo, nullptr);
    if (IDispatch* dispatch = getDispatch())
      return dispatch->Invoke(id, IID{}, 0, flags, params, result, excepinfo, argErr);
    return E_FAIL;
  } catch (const Exception& e) {
    if (excepinfo) {
      // The string that the object may have left here is freed by `old` after the new one has
      // taken its place.
      const OwnedBstr old(std::exchange(excepinfo->bstrDescription,
                                        SysAllocStringLen(e.descr().data(), static_cast<UINT>(e.descr().size()))));
    }
    return DISP_E_EXCEPTION;
  } catch (...) {
    return E_FAIL;
  }
}

void COMContext::putOneParam(GenericValue* value, const ParamDesc* desc, VARIANT& valueForm, VARIANT& passedForm) {
  // Held until the conversion is done, since `given` is only a borrowed pointer. A null argument
  // is passed as Undefined.
  const InterfacePtr<IValue> held = value ? value->getIValue() : nullptr;
  IValue* given = held ? held.get() : create_undefined_value();
  if (given == kMissingArgumentValue) {
    const OwnedVariant droppedValue(valueForm);
    const OwnedVariant droppedPassed(passedForm);
    // VT_ERROR with DISP_E_PARAMNOTFOUND is how automation marks an optional argument that was
    // left out.
    valueForm.vt = passedForm.vt = VT_ERROR;
    valueForm.scode = passedForm.scode = DISP_E_PARAMNOTFOUND;
    return;
  }
  try {
    value_to_variant(given, desc ? desc->type.get() : nullptr, valueForm, passedForm);
  } catch (...) {
    const OwnedVariant droppedPassed(passedForm);
    const OwnedVariant droppedValue(valueForm);
    throw;
  }
}

bool COMContext::callMethod(DISPID id, const MethodDesc* desc, GenericValue* ret, Arguments& args, WString& error) {
  if (!getDispatch()) return false;
  error.clear();
  const size_t n = args.size();
  CallArguments call(n);
  Slots<OwnedVariant>& valueVariants = call.values;
  Slots<OwnedVariant>& passedVariants = call.passed;
  // Stays true only if no argument lacks a description that it should have. It decides whether a
  // mismatch earns a second try below.
  bool fullTypeInfo = true;
  for (size_t i = 0; i < n; ++i) {
    // DISPPARAMS lists the arguments from last to first: of three, i = 0 takes args[2], with the
    // description of parameter 2.
    const size_t position = n - 1 - i;
    const ParamDesc* param = nullptr;
    if (!desc) {
      fullTypeInfo = false;
    } else if (desc->optionalCount != -1) {
      if (desc->dispid == DISPID_UNKNOWN || position >= desc->params.size()) {
        fullTypeInfo = false;
      } else {
        param = &desc->params[position];
      }
    }
    putOneParam(args[position], param, valueVariants[i].get(), passedVariants[i].get());
    // Must follow the conversion, which fills both forms, and precede the call, which may change
    // them.
    call.remember(i);
  }
  OwnedVariant result;
  // With a result wanted, the member may also be a property that takes arguments, so both kinds of
  // access are allowed.
  const WORD flags = ret ? DISPATCH_METHOD | DISPATCH_PROPERTYGET : DISPATCH_METHOD;
  EXCEPINFO excepinfo{};
  UINT argErr = static_cast<UINT>(-1);
  DISPPARAMS params{OwnedVariant::array(passedVariants.all()), nullptr, static_cast<UINT>(n), 0};
  HRESULT hr = invokeInt(id, flags, &params, ret ? &result.get() : nullptr, &excepinfo, &argErr);
  // Without full type information the form of an argument is a guess. If the object rejects the
  // types, the call is repeated once with the plain value forms; the texts of the first failure
  // are freed first.
  if (!fullTypeInfo && (hr == DISP_E_TYPEMISMATCH || hr == E_INVALIDARG)) {
    free_texts(excepinfo);
    excepinfo = {};
    params.rgvarg = OwnedVariant::array(valueVariants.all());
    hr = invokeInt(id, flags, &params, ret ? &result.get() : nullptr, &excepinfo, &argErr);
  }
  if (succeeded(hr)) {
    const bool typeCache = useTypeCache();
    call.copyBack(args, typeCache);
    // Written after the arguments, so a holder that serves as both argument and result ends with
    // the result.
    if (ret) variant_to_value(result.get(), *ret, 0, typeCache);
    return true;
  }
  // Turns the index into the reversed list into a position counted from 1: with 3 arguments, index
  // 0 is argument 3 and index 2 is argument 1.
  errorHandling(hr, excepinfo, static_cast<UINT>(n) - argErr, error);
  return false;
}

void COMContext::errorHandling(HRESULT hr, EXCEPINFO& excepinfo, UINT argNumber, WString& error) {
  // Frees the texts on each way out, including the throw of ThreadDeath. `detailed` copies what it
  // needs into `error` before that.
  const ScopeExit release([&] { free_texts(excepinfo); });
  if (hr != DISP_E_EXCEPTION) {
    const DispatchError* row = std::ranges::find(kDispatchErrors, hr, &DispatchError::hr);
    if (row == std::end(kDispatchErrors)) {
      error = text_of("IDS_DISP_E_UNKNOWN_ERROR");
      return;
    }
    error = text_of(row->key);
    // A type mismatch at argument 2 ends in " (2)".
    if (row->numbered) append_in_parentheses(error, u"%u", argNumber);
    return;
  }
  // The end of a thread passes through the object as an error code. It is thrown again as
  // ThreadDeath, so it does not turn into an ordinary error text.
  if (excepinfo.wCode == kThreadDeathCode || excepinfo.scode == kThreadDeathCode) throw ThreadDeath{};
  error = text_of("IDS_DISP_E_EXCEPTION");
  const auto detailed = [&](std::u16string_view source, std::u16string_view description) {
    if (!source.empty()) {
      error += u" (";
      error += source;
      error += u")";
    }
    error += u": ";
    error += description;
  };
  // The object's own description comes first, then the error object of the thread, and the bare
  // code only when neither has a text.
  if (excepinfo.bstrDescription) return detailed(bstr_view(excepinfo.bstrSource), bstr_view(excepinfo.bstrDescription));
  IErrorInfo* rawInfo = nullptr;
  // GetErrorInfo hands over the reference and clears the thread's error object, so it can be read
  // only once.
  if (GetErrorInfo(0, &rawInfo) == S_OK && rawInfo) {
    const auto info = InterfacePtr<IErrorInfo>::adopt(rawInfo);
    // What a failing call leaves in its output is not a string of its own.
    OwnedBstr description;
    if (failed(info->GetDescription(description.out()))) description.release();
    if (description.get()) {
      OwnedBstr source;
      if (failed(info->GetSource(source.out()))) source.release();
      detailed(bstr_view(source.get()), bstr_view(description.get()));
      return;
    }
  }
  // An object fills either wCode or scode. A wCode of 1004 gives " (1004)"; otherwise scode is
  // shown in hexadecimal, such as " (0x80004005)".
  if (excepinfo.wCode != 0) {
    append_in_parentheses(error, u"%u", excepinfo.wCode);
  } else {
    append_in_parentheses(error, u"0x%x", static_cast<uint32_t>(excepinfo.scode));
  }
}

}  // namespace vorn
