/*
 * Builds descriptions of COM objects from their type information: properties, methods, events,
 * enumerations and the other types that members refer to. get_com_type finds the object's type
 * information and source interfaces and asks the cache, which calls describe on a miss. There a
 * TypeReader fills a TypeDescription, first the members and last the name indexes. After that a
 * description stays as it is, apart from the put DISPIDs of its properties, which are atomic.
 * Default values may be objects that need descriptions themselves, so describing can nest, and it
 * runs without the cache's lock.
 */
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <unordered_map>

#include <vorn/automation/com_type.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/com/uuid.h>
#include <vorn/base/scope_exit.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/ole/bstr.h>
#include <vorn/ole/owned.h>
#include <vorn/ole/variant.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/script/connection_point.h>
#include <vorn/text/compare.h>

#include "automation/com_type_records.h"

namespace vorn {
namespace {

constexpr GUID kFontDispIid = "bef6e003-a874-101a-8bba-00aa00300cab"_guid;
constexpr GUID kOleColorGuid = "66504301-be0f-101a-8bbb-00aa00300cab"_guid;
/// Aliases and pointers may refer to each other without end in a broken library; a deeper type has no descriptor.
constexpr int kMaxTypeDepth = 32;
constexpr uint32_t kConnectionPointBatch = 256;
/// How many descriptions may wait for the objects among their default values to be described.
constexpr size_t kMaxNestedDescriptions = 16;

/// FNV-1a over the four bytes of a DISPID.
struct DispidHash {
  size_t operator()(DISPID id) const noexcept {
    uint32_t hash = 2166136261u;
    const auto bits = static_cast<uint32_t>(id);
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((bits >> shift) & 0xFF)) * 16777619u;
    return hash;
  }
};

using DispidIndex = std::unordered_map<DISPID, int32_t, DispidHash, std::equal_to<>,
                                       halvo::Allocator<std::pair<const DISPID, int32_t>>>;
using NameIndex = std::unordered_map<WString, int32_t, HashNocase, CompareNocase,
                                     halvo::Allocator<std::pair<const WString, int32_t>>>;

/// The header of a type that members refer to: records, modules, interfaces, unions and classes.
struct ReferencedType : Refcountable<ReferencedType> {
  GUID guid{};
  WString name;
  WString help;
};

/// The kinds of referenced types after enumerations, in the order of their type codes.
enum ReferencedKind { kRecordKind, kModuleKind, kInterfaceKind, kUnionKind, kCoclassKind, kReferencedKinds };

/// Releases what a type information gave out, on every way out.
template <class Desc, void (ITypeInfo::*Release)(Desc*)>
class Described {
 public:
  // Keeps a plain pointer to the type information, which must outlive this object because the
  // destructor calls it.
  Described(ITypeInfo& info, Desc* desc) noexcept : info_(&info), desc_(desc) {}
  Described(const Described&) = delete;
  Described& operator=(const Described&) = delete;
  ~Described() {
    if (desc_) (info_->*Release)(desc_);
  }
  explicit operator bool() const noexcept { return desc_ != nullptr; }
  Desc* operator->() const noexcept { return desc_; }

 private:
  ITypeInfo* info_;
  Desc* desc_;
};

using Attributes = Described<TYPEATTR, &ITypeInfo::ReleaseTypeAttr>;
using Function = Described<FUNCDESC, &ITypeInfo::ReleaseFuncDesc>;
using Variable = Described<VARDESC, &ITypeInfo::ReleaseVarDesc>;

// A failure gives an object without a descriptor, so each caller tests the result before using it.
Attributes attributes_of(ITypeInfo& info) {
  TYPEATTR* attr = nullptr;
  if (failed(info.GetTypeAttr(&attr))) attr = nullptr;
  return {info, attr};
}

/// The name and help string of a member; empty where the type information gives none.
void documentation(ITypeInfo& info, MEMBERID id, WString* name, WString* help) {
  OwnedBstr n;
  OwnedBstr h;
  // Null goes in for a text that the caller doesn't want. On failure the caller's strings are left
  // untouched, so they should be empty beforehand.
  if (succeeded(info.GetDocumentation(id, name ? n.out() : nullptr, help ? h.out() : nullptr, nullptr, nullptr))) {
    if (name) *name = WString(bstr_view(n.get()));
    if (help) *help = WString(bstr_view(h.get()));
  }
}

InterfacePtr<ITypeInfo> referenced_info(ITypeInfo& info, HREFTYPE href) {
  // The raw pointer already carries a reference, and adopt() takes it over without adding another.
  ITypeInfo* found = nullptr;
  if (failed(info.GetRefTypeInfo(href, &found))) return nullptr;
  return InterfacePtr<ITypeInfo>::adopt(found);
}

/// The type information of implemented interface `index`, or null at the end of the list.
InterfacePtr<ITypeInfo> implemented(ITypeInfo& info, UINT index) {
  HREFTYPE href = 0;
  if (failed(info.GetRefTypeOfImplType(index, &href))) return nullptr;
  return referenced_info(info, href);
}

SharedPtr<VariantParamType> plain(int32_t type) { return SharedPtr<VariantParamType>::make(type); }

// Changes the object itself, so no one else may be holding it. addProperty passes one that type()
// has just made.
SharedPtr<VariantParamType> without_byref(SharedPtr<VariantParamType> type) {
  // The codes of referenced types lie below VT_BYREF too, so a reference to one is marked the same way.
  if (type) type->type &= ~VT_BYREF;
  return type;
}

class TypeDescription final
    : public Implements<TypeDescription, ICOMType, IContextDef, IEventDescription, ICOMTypeRecords> {
 public:
  // ICOMType
  void getTypeName(WString& out) override { out = name_; }
  int32_t getEnumCount() override { return static_cast<int32_t>(enums_.size()); }
  bool getEnum(int32_t index, COMEnumDesc& out) override {
    if (!within(index, enums_)) return false;
    const COMEnumDesc& found = *enums_[index];
    out.guid = found.guid;
    out.name = found.name;
    out.help = found.help;
    out.items = found.items;
    return true;
  }
  bool getPropDesc(int32_t index, PropDesc& out) override {
    if (!within(index, props_)) return false;
    out = props_[index];
    // One load yields the DISPID and its flag together, so a reader can't see a resolved flag
    // beside an old DISPID. These two fields replace what props_ holds, which is the state at the
    // time of reading.
    const uint64_t put = puts_[index].load(std::memory_order_acquire);
    out.putResolved = (put & kResolved) != 0;
    out.putDispid = static_cast<DISPID>(static_cast<uint32_t>(put));
    return true;
  }
  bool getMethodDesc(int32_t index, MethodDesc& out) override {
    if (!within(index, methods_)) return false;
    out = methods_[index];
    return true;
  }
  // Gives a pointer into the description instead of a copy. It stays valid as long as the
  // description does, as the list no longer changes once it has been read.
  const MethodDesc* methodRecord(int32_t index) override {
    return within(index, methods_) ? &methods_[index] : nullptr;
  }
  const COMEnumDesc* enumRecord(int64_t index) override {
    return index >= 0 && static_cast<uint64_t>(index) < enums_.size() ? enums_[index].get() : nullptr;
  }
  const halvo::Vector<IID>& getSourceInterfaces() override { return sources_; }
  DISPID getEventMethod(int32_t index, GUID& iid) override {
    // The index isn't checked. The IID is that of the interface which declares the event, possibly
    // a base of the source interface, since the same DISPID may occur in several interfaces.
    iid = events_[index].iid;
    return events_[index].dispid;
  }
  bool hasMember(DISPID id) override { return propIds_.contains(id) || methodIds_.contains(id); }
  // Stores only the put DISPID and its flag, and ignores the rest of `desc`. This is the one
  // change allowed on a description that other threads may be reading.
  void setPropDesc(int32_t index, const PropDesc& desc) override {
    if (!within(index, props_)) return;
    puts_[index].store(packed_put(desc.putDispid, desc.putResolved), std::memory_order_release);
  }

  // IContextDef
  int32_t getNProps() override { return static_cast<int32_t>(props_.size()); }
  const char16_t* getPropName(int32_t prop, int32_t alias) override { return english_name(props_, prop, alias); }
  bool isPropReadable(int32_t) override { return true; }
  bool isPropWritable(int32_t prop) override { return !props_[prop].readOnly; }
  int32_t findProp(std::u16string_view name) override { return find(propNames_, name); }
  int32_t getNMethods() override { return static_cast<int32_t>(methods_.size()); }
  const char16_t* getMethodName(int32_t method, int32_t alias) override {
    return english_name(methods_, method, alias);
  }
  int32_t getNParams(int32_t method) override { return static_cast<int32_t>(methods_[method].paramCount); }
  bool isParamIn(int32_t, int32_t) override { return true; }
  bool isParamOut(int32_t method, int32_t param) override {
    const auto& type = methods_[method].params[param].type;
    // A parameter whose type couldn't be described counts as an out parameter, as does one that is
    // passed by reference.
    return !type || (type->type & VT_BYREF);
  }
  bool getParamDefValue(int32_t method, int32_t param, GenericValue* out) override {
    // Gives a value for every parameter, including those for which the type information names no
    // default.
    if (out) out->assign(methods_[method].params[param].defaultValue);
    return true;
  }
  bool hasRetVal(int32_t method) override { return methods_[method].hasResult; }
  int32_t findMethod(std::u16string_view name) override { return find(methodNames_, name); }

  // IEventDescription
  int32_t getNEvents() override { return static_cast<int32_t>(events_.size()); }
  const char16_t* getEventName(int32_t event, int32_t alias) override { return english_name(events_, event, alias); }
  int32_t getNEventParams(int32_t event) override { return static_cast<int32_t>(events_[event].paramCount); }
  int32_t findEvent(std::u16string_view name) override { return find(eventNames_, name); }

 private:
  friend class TypeReader;

  // The bit just above the 32 bits of the DISPID.
  static constexpr uint64_t kResolved = uint64_t{1} << 32;

  static uint64_t packed_put(DISPID id, bool resolved) {
    // The conversion to unsigned comes first because DISPIDs may be negative. -4 becomes
    // 0xFFFFFFFC, and with the flag 0x1FFFFFFFC; widening the signed number would set the flag's
    // bit by itself.
    return static_cast<uint32_t>(id) | (resolved ? kResolved : 0);
  }
  template <class Vector>
  static bool within(int32_t index, const Vector& items) {
    return index >= 0 && static_cast<size_t>(index) < items.size();
  }
  /// A type library names its members in English only.
  template <class Vector>
  static const char16_t* english_name(const Vector& items, int32_t index, int32_t alias) {
    return alias == kEnglish ? items[index].name.c_str() : nullptr;
  }
  static int32_t find(const NameIndex& names, std::u16string_view name) {
    const auto found = names.find(name);
    return found == names.end() ? kNoMember : found->second;
  }

  /// The first item of a name wins.
  template <class Vector>
  static void index_names(const Vector& items, NameIndex& names) {
    for (size_t i = 0; i < items.size(); ++i) names.try_emplace(items[i].name, static_cast<int32_t>(i));
  }

  /// Indexes the names once everything is read.
  void index() {
    // Needs the final number of properties, because an array of atomics can't grow. That is why
    // TypeReader calls index() after everything else.
    puts_ = std::make_unique<std::atomic<uint64_t>[]>(props_.size());
    // Relaxed stores are enough, since no other thread has this description yet.
    for (size_t i = 0; i < props_.size(); ++i)
      puts_[i].store(packed_put(props_[i].putDispid, props_[i].putResolved), std::memory_order_relaxed);
    index_names(props_, propNames_);
    index_names(methods_, methodNames_);
    index_names(events_, eventNames_);
  }

  WString name_;
  halvo::Vector<PropDesc> props_;
  // Maps a DISPID to its position in props_. It also keeps a property that several interfaces
  // declare from being listed twice.
  DispidIndex propIds_;
  /// The put DISPID and its resolved flag of each property, which setPropDesc may store while others read.
  std::unique_ptr<std::atomic<uint64_t>[]> puts_;
  halvo::Vector<MethodDesc> methods_;
  DispidIndex methodIds_;
  // Has no DISPID index of its own: the events of all source interfaces share this list, and their
  // DISPIDs may coincide.
  halvo::Vector<MethodDesc> events_;
  halvo::Vector<IID> sources_;
  halvo::Vector<SharedPtr<COMEnumDesc>> enums_;
  // One list for each ReferencedKind, whose last enumerator serves as the number of kinds. The
  // index of a VariantParamType is a position in one of these lists, so entries are only ever
  // appended.
  std::array<halvo::Vector<SharedPtr<ReferencedType>>, kReferencedKinds> referenced_;
  NameIndex propNames_;
  NameIndex methodNames_;
  NameIndex eventNames_;
};

/// Reads a type information into a description.
class TypeReader {
 public:
  // typeCache is passed on when default values and constants are converted.
  TypeReader(TypeDescription& into, bool typeCache) : into_(into), typeCache_(typeCache) {}

  void read(ITypeInfo& info, const halvo::Vector<COMTypeSource>& sources) {
    documentation(info, MEMBERID_NIL, &into_.name_, nullptr);
    properties(info);
    methods(info, into_.methods_, &into_.methodIds_);
    events(info, sources);
    // Comes last, because the indexes hold positions in the finished lists.
    into_.index();
  }

 private:
  /// Keeps an interface that implements itself, directly or through others, from being read without end.
  class OnPath {
   public:
    // Looks only at the interfaces between the start and this one. An interface that is reached by
    // two separate routes is read on both, and repeated members are then dropped by DISPID where
    // an index is kept.
    OnPath(halvo::Vector<GUID>& path, const GUID& iid) : path_(path) {
      entered_ = std::find(path.begin(), path.end(), iid) == path.end();
      if (entered_) path.push_back(iid);
    }
    OnPath(const OnPath&) = delete;
    OnPath& operator=(const OnPath&) = delete;
    ~OnPath() {
      // An instance that didn't enter must not remove the entry of the outer one that did.
      if (entered_) path_.pop_back();
    }
    explicit operator bool() const noexcept { return entered_; }

   private:
    halvo::Vector<GUID>& path_;
    bool entered_;
  };

  template <class Step>
  void walk(ITypeInfo& info, Step&& step) {
    const Attributes attr = attributes_of(info);
    // The walk stops at IDispatch, whose own functions aren't members of the object.
    if (!attr || attr->guid == IDispatch::kIid) return;
    const OnPath entered(path_, attr->guid);
    if (!entered) return;
    // An interface is handled before those it derives from, so where a DISPID occurs in both, the
    // derived declaration is the one that is kept.
    step(info, *attr.operator->());
    for (UINT i = 0; i < attr->cImplTypes; ++i) {
      const auto base = implemented(info, i);
      if (!base) break;
      walk(*base, step);
    }
  }

  void properties(ITypeInfo& start) {
    walk(start, [this](ITypeInfo& info, const TYPEATTR& attr) {
      for (UINT i = 0; i < attr.cVars; ++i) {
        VARDESC* raw = nullptr;
        if (failed(info.GetVarDesc(i, &raw))) continue;
        // Wrapped at once, so that leaving the loop body early still releases the descriptor.
        const Variable var(info, raw);
        // A hidden variable is left out, and so is one whose DISPID a more derived interface has
        // already given.
        if ((var->wVarFlags & VARFLAG_FHIDDEN) || into_.propIds_.contains(var->memid)) continue;
        addProperty(info, var->memid, type(info, var->elemdescVar.tdesc), (var->wVarFlags & VARFLAG_FREADONLY) != 0,
                    var->wVarFlags);
      }
      for (UINT i = 0; i < attr.cFuncs; ++i) {
        FUNCDESC* raw = nullptr;
        if (failed(info.GetFuncDesc(i, &raw))) continue;
        const Function func(info, raw);
        const bool get = func->invkind & INVOKE_PROPERTYGET;
        const bool put = func->invkind & (INVOKE_PROPERTYPUT | INVOKE_PROPERTYPUTREF);
        if ((func->wFuncFlags & FUNCFLAG_FHIDDEN) || !(get || put)) continue;
        // Getter and setter share a DISPID, so the second one finds the property that the first
        // has added. After a getter it is read-only; the setter then clears the flag and adds
        // nothing.
        if (const auto known = into_.propIds_.find(func->memid); known != into_.propIds_.end()) {
          if (put) into_.props_[known->second].readOnly = false;
          continue;
        }
        addProperty(info, func->memid, propertyType(info, *func.operator->(), get), !put, func->wFuncFlags);
      }
    });
  }

  SharedPtr<VariantParamType> propertyType(ITypeInfo& info, const FUNCDESC& func, bool get) {
    // With only a setter to go by, the type of its first parameter is taken, and a setter without
    // parameters gives no type.
    if (!get) return func.cParams > 0 ? type(info, func.lprgelemdescParam[0].tdesc) : nullptr;
    // Outside dispatch interfaces a getter usually returns an HRESULT and passes the value through
    // a retval parameter. A retval of type long* is described as VT_I4 | VT_BYREF, and addProperty
    // then removes the reference.
    if (func.funckind != FUNC_DISPATCH) {
      for (SHORT k = 0; k < func.cParams; ++k) {
        if (func.lprgelemdescParam[k].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)
          return type(info, func.lprgelemdescParam[k].tdesc);
      }
      // Only VT_EMPTY and VT_NULL lie below VT_I2, and neither of them describes a value.
      if (func.elemdescFunc.tdesc.vt < VT_I2) return nullptr;
    }
    return type(info, func.elemdescFunc.tdesc);
  }

  void addProperty(ITypeInfo& info, MEMBERID id, SharedPtr<VariantParamType> propType, bool readOnly, WORD flags) {
    PropDesc desc;
    desc.dispid = id;
    desc.type = without_byref(std::move(propType));
    // The reference mark is gone by now, so a getter that returns an enumeration through a pointer
    // is recognised as well.
    if (desc.type && desc.type->type == VariantParamType::kEnumeration && desc.type->index >= 0)
      desc.enumGuid = into_.enums_[desc.type->index]->guid;
    desc.readOnly = readOnly;
    const int32_t vt = desc.type ? desc.type->type : VT_EMPTY;
    // The flags may come from a variable or from a function; the two bits tested here have the
    // same values in VARFLAGS and FUNCFLAGS. Properties that give an object are never browsable.
    desc.noBrowse = vt == VT_DISPATCH || vt == VT_UNKNOWN || (flags & FUNCFLAG_FNONBROWSABLE);
    desc.defaultBind = (flags & FUNCFLAG_FDEFAULTBIND) != 0;
    documentation(info, id, &desc.name, &desc.help);
    // Runs before the push, while the size is still the position that the new property will get.
    into_.propIds_.emplace(id, static_cast<int32_t>(into_.props_.size()));
    into_.props_.push_back(std::move(desc));
  }

  /// The functions of `start` and the interfaces it implements; those whose DISPID `ids` knows are skipped.
  void methods(ITypeInfo& start, halvo::Vector<MethodDesc>& into, DispidIndex* ids) {
    walk(start, [&](ITypeInfo& info, const TYPEATTR& attr) {
      for (UINT i = 0; i < attr.cFuncs; ++i) {
        FUNCDESC* raw = nullptr;
        if (failed(info.GetFuncDesc(i, &raw))) continue;
        const Function func(info, raw);
        // The kind of invocation isn't tested, so accessors of properties are listed too. A getter
        // and its setter have one DISPID, and with an index only the first of them is kept. Events
        // come without an index and keep every function that isn't hidden.
        if ((func->wFuncFlags & FUNCFLAG_FHIDDEN) || (ids && ids->contains(func->memid))) continue;
        MethodDesc method;
        // The declaring interface, not the one where the walk began; getEventMethod hands it out
        // together with the DISPID.
        method.iid = attr.guid;
        method.dispid = func->memid;
        documentation(info, func->memid, &method.name, nullptr);
        method.paramCount = func->cParams;
        method.optionalCount = func->cParamsOpt;
        method.hasResult = func->elemdescFunc.tdesc.vt >= VT_I2;
        for (SHORT k = 0; k < func->cParams; ++k) method.params.push_back(parameter(info, *func.operator->(), k));
        if (ids) ids->emplace(func->memid, static_cast<int32_t>(into.size()));
        into.push_back(std::move(method));
      }
    });
  }

  ParamDesc parameter(ITypeInfo& info, const FUNCDESC& func, SHORT k) {
    const ELEMDESC& elem = func.lprgelemdescParam[k];
    const USHORT flags = elem.paramdesc.wParamFlags;
    ParamDesc param;
    param.type = type(info, elem.tdesc);
    // With neither flag in the type library the direction is 0, which means that it is unknown and
    // not that it is in.
    param.direction =
        ((flags & PARAMFLAG_FIN) ? ParamDesc::kParamIn : 0) | ((flags & PARAMFLAG_FOUT) ? ParamDesc::kParamOut : 0);
    if ((flags & PARAMFLAG_FHASDEFAULT) && elem.paramdesc.pparamdescex) {
      variant_to_value(elem.paramdesc.pparamdescex->varDefaultValue, param.defaultValue, 0, typeCache_);
    } else if (func.cParamsOpt > 0 && k >= func.cParams - func.cParamsOpt) {
      param.defaultValue.assign(kMissingArgumentValue);
    }
    return param;
  }

  void events(ITypeInfo& info, const halvo::Vector<COMTypeSource>& sources) {
    into_.sources_.clear();
    ITypeLib* rawLibrary = nullptr;
    UINT position = 0;
    // A type without a library isn't an error; the sources then have to bring their own type
    // information.
    if (failed(info.GetContainingTypeLib(&rawLibrary, &position))) rawLibrary = nullptr;
    const auto library = InterfacePtr<ITypeLib>::adopt(rawLibrary);
    for (const COMTypeSource& source : sources) {
      // Listed even if no description turns up below, so getSourceInterfaces gives every source in
      // the order it was found.
      into_.sources_.push_back(source.iid);
      InterfacePtr<ITypeInfo> described;
      ITypeInfo* found = nullptr;
      // The library that contains the object's type is asked first, and the information that came
      // with the source is the fallback. A source from a connection point has none, and if the
      // library doesn't know it either, it adds no events.
      if (library && succeeded(library->GetTypeInfoOfGuid(source.iid, &found))) {
        described = InterfacePtr<ITypeInfo>::adopt(found);
      } else {
        described.reset(source.info);
      }
      if (described) methods(*described, into_.events_, nullptr);
    }
  }

  // Turns a type descriptor into a new object for each call, never a shared one, so callers may
  // change the result. Null means that the type can't be described.
  SharedPtr<VariantParamType> type(ITypeInfo& info, const TYPEDESC& desc, int depth = 0) {
    // Each pointer, array element and alias adds one level, so a chain that leads back to itself
    // ends here with null.
    if (depth >= kMaxTypeDepth) return nullptr;
    switch (desc.vt) {
      case VT_PTR: {
        auto pointed = desc.lptdesc ? type(info, *desc.lptdesc, depth + 1) : nullptr;
        // Further levels of pointers leave no trace: both long* and long** become VT_I4 |
        // VT_BYREF.
        if (pointed) pointed->type |= VT_BYREF;
        return pointed;
      }
      case VT_SAFEARRAY: {
        auto array = plain(VT_SAFEARRAY);
        array->array = SharedPtr<VariantParamArray>::make();
        // An element type that can't be described leaves the array without one, but the array
        // itself is still described, unlike a pointer to such a type.
        if (desc.lptdesc) array->array->element = type(info, *desc.lptdesc, depth + 1);
        return array;
      }
      case VT_CARRAY: {
        auto array = plain(VT_CARRAY);
        array->array = SharedPtr<VariantParamArray>::make();
        if (const ARRAYDESC* bounds = desc.lpadesc) {
          // Copied, because the descriptor belongs to the type information and is released once
          // the member has been read.
          array->array->bounds.assign(bounds->rgbounds, bounds->rgbounds + bounds->cDims);
          array->array->element = type(info, bounds->tdescElem, depth + 1);
        }
        return array;
      }
      case VT_USERDEFINED:
        return userDefined(info, desc.hreftype, depth);
      default:
        return plain(desc.vt);
    }
  }

  SharedPtr<VariantParamType> userDefined(ITypeInfo& info, HREFTYPE href, int depth) {
    const auto referred = referenced_info(info, href);
    if (!referred) return nullptr;
    const Attributes attr = attributes_of(*referred);
    if (!attr) return nullptr;
    switch (attr->typekind) {
      case TKIND_ENUM:
        return entry(VariantParamType::kEnumeration, enumeration(*referred, *attr.operator->()));
      case TKIND_RECORD:
        return entry(VariantParamType::kRecord, header(kRecordKind, *referred, attr->guid));
      case TKIND_MODULE:
        return entry(VariantParamType::kModule, header(kModuleKind, *referred, attr->guid));
      case TKIND_INTERFACE:
        return entry(VariantParamType::kInterface, header(kInterfaceKind, *referred, attr->guid));
      case TKIND_UNION:
        return entry(VariantParamType::kUnion, header(kUnionKind, *referred, attr->guid));
      case TKIND_COCLASS:
        return entry(VariantParamType::kCoclass, header(kCoclassKind, *referred, attr->guid));
      case TKIND_DISPATCH:
        // A dispatch interface isn't listed among the referenced types: it is known as VT_DISPATCH
        // only, apart from the one font interface that has its own code.
        return plain(attr->guid == kFontDispIid ? VariantParamType::kFontDispatch : VT_DISPATCH);
      case TKIND_ALIAS:
        // Has to come before the alias is followed, which would leave just the underlying number
        // and lose the fact that it is a colour.
        if (attr->guid == kOleColorGuid) return plain(VariantParamType::kOleColor);
        return type(*referred, attr->tdescAlias, depth + 1);
    }
    return nullptr;
  }

  SharedPtr<VariantParamType> entry(int32_t code, int64_t index) {
    // The index means something only together with the owner, as each description numbers its own
    // lists.
    auto described = plain(code);
    described->index = index;
    described->owner = &into_;
    return described;
  }

  /// The position of an entry in `list` with the GUID, or with the name when it has one; -1 when there is none.
  template <class Entry>
  static int64_t known(const halvo::Vector<SharedPtr<Entry>>& list, const GUID& guid, const WString& name) {
    for (size_t i = 0; i < list.size(); ++i) {
      // Either match is enough, so two types with different GUIDs but the same name share one
      // entry. A null GUID and an empty name match nothing, and a type that has neither gets a new
      // entry each time.
      if ((guid != GUID{} && list[i]->guid == guid) || (!name.empty() && list[i]->name == name))
        return static_cast<int64_t>(i);
    }
    return -1;
  }

  int64_t header(ReferencedKind kind, ITypeInfo& info, const GUID& guid) {
    auto& list = into_.referenced_[kind];
    WString name;
    WString help;
    documentation(info, MEMBERID_NIL, &name, &help);
    // A type that several members refer to is listed once, and later members get the position of
    // the first entry.
    if (const int64_t found = known(list, guid, name); found >= 0) return found;
    auto made = SharedPtr<ReferencedType>::make();
    made->guid = guid;
    made->name = std::move(name);
    made->help = std::move(help);
    list.push_back(std::move(made));
    return static_cast<int64_t>(list.size() - 1);
  }

  int64_t enumeration(ITypeInfo& info, const TYPEATTR& attr) {
    auto& list = into_.enums_;
    WString name;
    WString help;
    documentation(info, MEMBERID_NIL, &name, &help);
    if (const int64_t found = known(list, attr.guid, name); found >= 0) return found;
    auto made = SharedPtr<COMEnumDesc>::make();
    // An enumeration without a GUID gets a fresh one, so that properties can still refer to it
    // through enumGuid. Such a GUID differs from one description to the next.
    made->guid = attr.guid == GUID{} ? create_UUID() : attr.guid;
    made->name = std::move(name);
    made->help = std::move(help);
    // Listed before its constants are read, so that a constant whose type is the enumeration finds it.
    list.push_back(made);
    for (UINT i = 0; i < attr.cVars; ++i) {
      VARDESC* raw = nullptr;
      if (failed(info.GetVarDesc(i, &raw))) continue;
      const Variable var(info, raw);
      COMEnumItem item;
      item.dispid = var->memid;
      WString itemHelp;
      documentation(info, var->memid, &item.name, &itemHelp);
      // A constant without a name goes by its help string.
      if (item.name.empty()) item.name = std::move(itemHelp);
      item.type = type(info, var->elemdescVar.tdesc);
      // Only real constants have a value to convert; for any other variable the item's value stays
      // as it was made.
      if (var->varkind == VAR_CONST && var->lpvarValue) variant_to_value(*var->lpvarValue, item.value, 0, typeCache_);
      made->items.push_back(std::move(item));
    }
    return static_cast<int64_t>(list.size() - 1);
  }

  TypeDescription& into_;
  bool typeCache_;
  // The interfaces that the current walk is inside of, outermost first. It is empty between walks
  // because each OnPath removes what it added.
  halvo::Vector<GUID> path_;
};

/// The types that the calling thread is describing. A default value may be an object of a type being described, or
/// of one whose defaults lead back to it; such an object gets no description, which would never end, and neither
/// does one nested too deeply.
thread_local halvo::Vector<ITypeInfo*> describing;

InterfacePtr<ICOMType> describe(ITypeInfo& info, const halvo::Vector<COMTypeSource>& sources, bool typeCache) {
  // Objects are told apart by the address of their type information. If A has a default value of
  // type B, and B one of type A, the inner request for A gets null here and both outer
  // descriptions are completed.
  if (describing.size() >= kMaxNestedDescriptions ||
      std::find(describing.begin(), describing.end(), &info) != describing.end())
    return nullptr;
  describing.push_back(&info);
  // Runs on exceptions too. An entry left behind would deny this type a description on this thread
  // from then on.
  const ScopeExit done([] { describing.pop_back(); });
  auto description = make<TypeDescription>();
  TypeReader(*description, typeCache).read(info, sources);
  return description;
}

struct GuidFirstWordHash {
  // Equality still compares whole GUIDs, so two that share their first 32 bits merely land in the
  // same bucket.
  size_t operator()(const GUID& guid) const noexcept { return guid.Data1; }
};

class COMTypeCache final : public ImplementsAggregatable<COMTypeCache, ICOMTypeCache> {
 public:
  static constexpr size_t kInitialBuckets = 8;

  COMTypeCache() : types_(kInitialBuckets) { types_.max_load_factor(1.0f); }

  void getType(const GUID& key, ITypeInfo* info, const halvo::Vector<COMTypeSource>& sources, bool useCache,
               InterfacePtr<ICOMType>& out) override {
    // The null GUID is what objects of unrelated types report when they have no interface of their own.
    const bool shared = useCache && key != GUID{};
    if (shared) {
      const ExclusiveLock lock(lock_);
      if (const auto found = types_.find(key); found != types_.end()) {
        out = found->second;
        return;
      }
    }
    // Described without the lock: a default value may be an object whose own description this cache gives.
    InterfacePtr<ICOMType> built = describe(*info, sources, useCache);
    // A null result isn't stored. It may only mean that the type is being described further up on
    // this thread, and a later request can still succeed.
    if (shared && built) {
      const ExclusiveLock lock(lock_);
      // Two threads may have described the same type at once. The first to arrive keeps its place,
      // and try_emplace gives the other that same description, so all callers share one. The
      // surplus description is released after the lock, as `built` outlives it.
      out = types_.try_emplace(key, std::move(built)).first->second;
      return;
    }
    out = std::move(built);
  }

  // The pointer carries no reference of its own. It stays valid while the cache lives, because
  // entries are never removed or replaced.
  ICOMType* findType(const GUID& key) override {
    const ExclusiveLock lock(lock_);
    const auto found = types_.find(key);
    return found == types_.end() ? nullptr : found->second.get();
  }

 private:
  IMutexImpl lock_;
  // Filled only by getType, and only for callers that use the cache and have a GUID that isn't
  // null.
  std::unordered_map<GUID, InterfacePtr<ICOMType>, GuidFirstWordHash, std::equal_to<>,
                     halvo::Allocator<std::pair<const GUID, InterfacePtr<ICOMType>>>>
      types_;
};

const ServiceEntry<COMTypeCache, ICOMTypeCache> kCOMTypeCacheClass{kCOMTypeCacheClsid};

/// The source interfaces that the object's class names, else those of its connection points. False when the class
/// information can't be read.
bool source_interfaces(IDispatch& dispatch, halvo::Vector<COMTypeSource>& sources,
                       halvo::Vector<InterfacePtr<ITypeInfo>>& keep) {
  // Class information is preferred, as it brings type information for each source. An object that
  // doesn't provide any goes on to its connection points.
  if (const auto provider = query<IProvideClassInfo>(&dispatch)) {
    ITypeInfo* rawClass = nullptr;
    if (succeeded(provider->GetClassInfo(&rawClass)) && rawClass) {
      const auto coclass = InterfacePtr<ITypeInfo>::adopt(rawClass);
      const Attributes attr = attributes_of(*coclass);
      // The only way to get false; every other gap just leaves the list of sources shorter.
      if (!attr) return false;
      for (UINT i = 0; i < attr->cImplTypes; ++i) {
        INT flags = 0;
        // Only interfaces that the class marks as sources raise events; the others are what it
        // implements.
        if (failed(coclass->GetImplTypeFlags(i, &flags)) || !(flags & IMPLTYPEFLAG_FSOURCE)) continue;
        auto source = implemented(*coclass, i);
        if (!source) continue;
        const Attributes sourceAttr = attributes_of(*source);
        if (!sourceAttr) continue;
        // The source list holds a plain pointer, and `keep` holds the reference that keeps it
        // alive. The order matters, since the move empties `source`. That reference also lets
        // sourceAttr release its attributes at the end of the round.
        sources.push_back({sourceAttr->guid, source.get()});
        keep.push_back(std::move(source));
      }
      return true;
    }
  }
  const auto container = query<IConnectionPointContainer>(&dispatch);
  IEnumConnectionPoints* rawPoints = nullptr;
  // An object without connection points just has no events, and its description is still made.
  if (!container || failed(container->EnumConnectionPoints(&rawPoints)) || !rawPoints) return true;
  const auto points = InterfacePtr<IEnumConnectionPoints>::adopt(rawPoints);
  std::array<IConnectionPoint*, kConnectionPointBatch> batch{};
  for (;;) {
    uint32_t fetched = 0;
    const HRESULT result = points->Next(kConnectionPointBatch, batch.data(), &fetched);
    if (failed(result)) break;
    // The reported count is limited to the size of the array, whatever the enumerator claims.
    for (uint32_t i = 0; i < std::min(fetched, kConnectionPointBatch); ++i) {
      // Each pointer is taken over before its IID is asked for, so it is released even if that
      // call fails.
      const auto point = InterfacePtr<IConnectionPoint>::adopt(batch[i]);
      IID iid{};
      if (point && succeeded(point->GetConnectionInterface(&iid))) sources.push_back({iid, nullptr});
    }
    // A short batch is the last one. Exactly 256 points with S_OK lead to another round, which
    // ends the loop when it brings fewer.
    if (result != S_OK || fetched != kConnectionPointBatch) break;
  }
  return true;
}

}  // namespace

InterfacePtr<ICOMType> get_com_type(IDispatch* dispatch, bool useCache) {
  if (!dispatch) return nullptr;
  UINT count = 0;
  // An object without type information isn't an error here; callers get null and have to work
  // without a description.
  if (failed(dispatch->GetTypeInfoCount(&count)) || count == 0) return nullptr;
  ITypeInfo* rawInfo = nullptr;
  if (failed(dispatch->GetTypeInfo(0, 0, &rawInfo)) || !rawInfo) return nullptr;
  const auto info = InterfacePtr<ITypeInfo>::adopt(rawInfo);
  halvo::Vector<COMTypeSource> sources;
  // Must live until the description has been made, because `sources` refers to these objects
  // without owning them.
  halvo::Vector<InterfacePtr<ITypeInfo>> keep;
  if (!source_interfaces(*dispatch, sources, keep)) return nullptr;
  const Attributes attr = attributes_of(*info);
  if (!attr) return nullptr;
  InterfacePtr<ICOMType> type;
  if (auto* cache = current_service<ICOMTypeCache>()) {
    // The GUID of the object's type is the key, so objects of one type share a description along
    // with the put DISPIDs resolved so far.
    cache->getType(attr->guid, info.get(), sources, useCache, type);
  } else {
    // Without the cache service each call makes a new description, and nothing is shared between
    // objects.
    type = describe(*info, sources, useCache);
  }
  return type;
}

}  // namespace vorn
