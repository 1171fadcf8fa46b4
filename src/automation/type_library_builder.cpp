#include <limits>
#include <unordered_set>

#include <halvo/vector.h>
#include <vorn/automation/com_type_exception.h>
#include <vorn/automation/type_library_builder.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/script/value_bases.h>
#include <vorn/text/compare.h>
#include <vorn/text/printf.h>

namespace vorn {
namespace {

constexpr WORD kMajorVersion = 8;
constexpr WORD kMinorVersion = 3;
constexpr char16_t kLibraryName[] = u"VornObjects";
constexpr char16_t kLibraryTitle[] = u"Objects of the platform";
constexpr char16_t kBaseInterfaceName[] = u"IOxObject";

LPOLESTR text(const char16_t* s) { return const_cast<LPOLESTR>(s); }

/// The standard library and the description of IDispatch that every builder takes from it, loaded once.
struct StandardTypes {
  RWMutex lock;
  InterfacePtr<ITypeLib> library;
};

StandardTypes& standard_types() {
  static StandardTypes types;
  return types;
}

class UnknownObjectType final : public ImplementsStatic<UnknownObjectType, ObjectTypeVorn> {
 public:
  const GUID& getCLSID() override { return kUnknownObjectTypeClsid; }
  InterfacePtr<IValue> createIValue() override { return make<Object>(this); }

 private:
  class Object final : public Implements<Object, ObjectValueVorn> {
   public:
    explicit Object(IType* type) : type_(type) {}
    IType* getIType() override { return type_; }

   private:
    IType* type_;
  };
};

/// Adds one function of a dispatch interface at `index`; the first failure raises the HRESULT as it stands.
class Functions {
 public:
  /// What the 16-bit counts of a type and of a function can say. A class of another module may claim more, and is
  /// refused before it is described any further.
  static constexpr UINT kMostFunctions = 0xFFFF;
  static constexpr int32_t kMostParameters = std::numeric_limits<SHORT>::max();

  explicit Functions(ICreateTypeInfo& type) : type_(type) {}

  void add(MEMBERID memid, INVOKEKIND kind, VARTYPE result, std::span<ELEMDESC> params, std::span<LPOLESTR> names,
           const WString& doc) {
    if (next_ >= kMostFunctions || params.size() > static_cast<size_t>(kMostParameters)) step(TYPE_E_SIZETOOBIG);
    FUNCDESC desc{};
    desc.memid = memid;
    desc.funckind = FUNC_DISPATCH;
    desc.invkind = kind;
    desc.callconv = CC_STDCALL;
    desc.lprgelemdescParam = params.empty() ? nullptr : params.data();
    desc.cParams = static_cast<SHORT>(params.size());
    desc.elemdescFunc.tdesc.vt = result;
    step(type_.AddFuncDesc(next_, &desc));
    if (!names.empty()) step(type_.SetFuncAndParamNames(next_, names.data(), static_cast<UINT>(names.size())));
    step(type_.SetFuncDocString(next_, text(doc.c_str())));
    step(type_.SetFuncHelpContext(next_, 0));
    ++next_;
  }

  void addToString() {
    LPOLESTR names[] = {text(u"ToString")};
    add(kToStringId, INVOKE_FUNC, VT_BSTR, {}, names, WString(u"Convert to string"));
  }

  static void step(HRESULT result) {
    if (failed(result)) throw result;
  }

 private:
  ICreateTypeInfo& type_;
  UINT next_ = 0;
};

/// Makes a dispatch interface that implements IDispatch and starts with ToString.
InterfacePtr<ICreateTypeInfo> dispatch_interface(ICreateTypeLib& library, const char16_t* name, ITypeInfo* dispatch,
                                                 const WString& doc, const GUID& guid, bool isDefault) {
  ICreateTypeInfo* created = nullptr;
  Functions::step(library.CreateTypeInfo(text(name), TKIND_DISPATCH, &created));
  auto type = InterfacePtr<ICreateTypeInfo>::adopt(created);
  HREFTYPE href;
  Functions::step(type->AddRefTypeInfo(dispatch, &href));
  Functions::step(type->AddImplType(0, href));
  if (isDefault) Functions::step(type->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT));
  Functions::step(type->SetDocString(doc.c_str()));
  Functions::step(type->SetGuid(guid));
  Functions::step(type->SetTypeFlags(TYPEFLAG_FDISPATCHABLE));
  Functions::step(type->SetVersion(kMajorVersion, kMinorVersion));
  return type;
}

/// Describes the members of `definition` after ToString.
void add_members(Functions& functions, IContextDef& definition) {
  const auto name_of = [](const char16_t* english, const char16_t* russian) {
    if (!english && !russian) Functions::step(E_FAIL);
    return WString(english ? english : russian);
  };
  for (int32_t p = 0; p < definition.getNProps(); ++p) {
    WString name = name_of(definition.getPropName(p, kEnglish), definition.getPropName(p, kRussian));
    LPOLESTR names[] = {text(name.c_str())};
    const bool readable = definition.isPropReadable(p);
    if (readable) functions.add(kFirstPropertyId + p, INVOKE_PROPERTYGET, VT_VARIANT, {}, names, name);
    if (definition.isPropWritable(p)) {
      ELEMDESC value{};
      value.tdesc.vt = VT_VARIANT;
      value.paramdesc.wParamFlags = PARAMFLAG_FIN;
      // A put function after a get function shares its name.
      functions.add(kFirstPropertyId + p, INVOKE_PROPERTYPUT, VT_VOID, {&value, 1},
                    readable ? std::span<LPOLESTR>() : std::span<LPOLESTR>(names), name);
    }
  }
  for (int32_t m = 0; m < definition.getNMethods(); ++m) {
    const int32_t count = std::max(definition.getNParams(m), 0);
    if (count > Functions::kMostParameters) Functions::step(TYPE_E_SIZETOOBIG);
    WString name = name_of(definition.getMethodName(m, kEnglish), definition.getMethodName(m, kRussian));
    halvo::Vector<ELEMDESC> params(static_cast<size_t>(count));
    halvo::Vector<TYPEDESC> pointed(static_cast<size_t>(count));
    halvo::Vector<WString> paramNames(static_cast<size_t>(count));
    halvo::Vector<LPOLESTR> names{text(name.c_str())};
    for (int32_t i = 0; i < count; ++i) {
      const bool in = definition.isParamIn(m, i);
      const bool out = definition.isParamOut(m, i);
      pointed[i].vt = VT_VARIANT;
      if (out) {
        params[i].tdesc.vt = VT_PTR;
        params[i].tdesc.lptdesc = &pointed[i];
      } else {
        params[i].tdesc.vt = VT_VARIANT;
      }
      params[i].paramdesc.wParamFlags = (in ? PARAMFLAG_FIN : 0) | (out ? PARAMFLAG_FOUT : 0);
      string_printf(paramNames[i], u"P%u", static_cast<unsigned>(i));
      names.push_back(text(paramNames[i].c_str()));
    }
    functions.add(kFirstMethodId + m, INVOKE_FUNC, VT_VARIANT, params, names, name);
  }
}

class COMTypeLibBuilder final : public ImplementsAggregatable<COMTypeLibBuilder, ICOMTypeLibBuilder> {
 public:
  COMTypeLibBuilder() : genericType_(create_instance<IType>(kUnknownObjectTypeClsid)) {}

  ~COMTypeLibBuilder() {
    clear_type_library();
    const ExclusiveLock lock(standard_types().lock);
    dispatch_.reset();
  }

  void build_type_library() override {
    if (!loadDispatch()) return;
    InterfacePtr<ICreateTypeLib> library = create_type_library();
    InterfacePtr<ITypeInfo> base;
    try {
      Functions::step(library->SetDocString(text(kLibraryTitle)));
      Functions::step(library->SetGuid(kBuiltTypeLibraryGuid));
      Functions::step(library->SetLcid(0));
      Functions::step(library->SetLibFlags(0));
      Functions::step(library->SetName(text(kLibraryName)));
      Functions::step(library->SetVersion(kMajorVersion, kMinorVersion));
      Functions::step(library->SetHelpContext(0));
      Functions::step(library->SetHelpFileName(text(u"")));
      const WString doc = WString(u"Interface: ") + kBaseInterfaceName;
      auto type = dispatch_interface(*library, kBaseInterfaceName, dispatchInfo(), doc, kBaseInterfaceGuid, false);
      Functions(*type).addToString();
      Functions::step(type->LayOut());
      base = query<ITypeInfo>(type.get());
    } catch (HRESULT) {
      base.reset();
    }
    const ExclusiveLock lock(lock_);
    library_ = base ? query<ITypeLib>(library.get()) : nullptr;
    base_ = std::move(base);
    built_.clear();
  }

  void clear_type_library() override {
    const ExclusiveLock lock(lock_);
    built_.clear();
    base_.reset();
    library_.reset();
  }

  ITypeInfo* get_class_type_info(const CLSID& clsid, IContextDef* context) override {
    const ExclusiveLock lock(lock_);
    if (!library_) return nullptr;
    if (ITypeInfo* found = nullptr; succeeded(library_->GetTypeInfoOfGuid(clsid, &found))) {
      found->Release();  // the library keeps it
      return found;
    }
    if (built_.contains(clsid)) return nullptr;
    const auto type = create_instance<IType>(clsid);
    if (!type || !query<IExportableType>(type.get())) return nullptr;
    int32_t language = kEnglish;
    const char16_t* name = type->getTypeString(kEnglish);
    if (!name) name = type->getTypeString(language = kRussian);
    const char16_t* generic = genericType_ ? genericType_->getTypeString(language) : nullptr;
    if (!name || (generic && equal_nocase(std::u16string_view(name), generic))) return nullptr;
    ITypeInfo* info = describe(*type, context, name);
    if (info) built_.insert(clsid);
    return info;
  }

 private:
  /// Takes IDispatch's description from the standard library, loaded once for the module.
  bool loadDispatch() {
    StandardTypes& standard = standard_types();
    {
      const SharedLock lock(standard.lock);
      if (dispatch_) return true;
    }
    const ExclusiveLock lock(standard.lock);
    if (dispatch_) return true;
    if (!standard.library) {
      ITypeLib* loaded = nullptr;
      if (failed(LoadTypeLib(u"stdole32.tlb", &loaded))) return false;
      standard.library = InterfacePtr<ITypeLib>::adopt(loaded);
    }
    ITypeInfo* dispatch = nullptr;
    if (failed(standard.library->GetTypeInfoOfGuid(IDispatch::kIid, &dispatch))) return false;
    dispatch_ = InterfacePtr<ITypeInfo>::adopt(dispatch);
    return true;
  }

  ITypeInfo* dispatchInfo() {
    const SharedLock lock(standard_types().lock);
    return dispatch_.get();
  }

  ITypeInfo* describe(IType& type, IContextDef* context, const char16_t* name) {
    const auto library = query<ICreateTypeLib>(library_.get());
    try {
      if (!*name) throw COMTypeException(type.getCLSID());
      WString shown;
      type.getString(shown);
      auto created =
          dispatch_interface(*library, name, dispatchInfo(), WString(u"Class: ") + shown, type.getCLSID(), true);
      Functions functions(*created);
      functions.addToString();
      InterfacePtr<IContextDef> own;
      if (!context) context = (own = query<IContextDef>(&type)).get();
      if (context) add_members(functions, *context);
      Functions::step(created->LayOut());
      const auto info = query<ITypeInfo>(created.get());
      return info.get();  // the library keeps it
    } catch (HRESULT result) {
      throw COMTypeException(result, name);
    }
  }

  IMutexImpl lock_;
  InterfacePtr<ITypeLib> library_;
  std::unordered_set<GUID, std::hash<GUID>, std::equal_to<>, halvo::Allocator<GUID>> built_;
  InterfacePtr<ITypeInfo> dispatch_;
  InterfacePtr<ITypeInfo> base_;
  InterfacePtr<IType> genericType_;
};

const ServiceEntry<COMTypeLibBuilder, ICOMTypeLibBuilder> kCOMTypeLibBuilderClass{kCOMTypeLibBuilderClsid};
const SingletonEntry<UnknownObjectType> kUnknownObjectTypeClass{kUnknownObjectTypeClsid};

}  // namespace
}  // namespace vorn
