#pragma once

#include <string_view>

#include <vorn/script/cached_interface.h>
#include <vorn/script/context.h>

// Bases for definitions and contexts that are written by hand. Most types need only <vorn/script/script_class.h>.

namespace vorn {

/// The answers of a definition without members, for IContextDef or IContext_. Lookup is left to the derived class.
template <class Interface>
class VORN_API EmptyDefinition : public Interface {
 public:
  int32_t getNProps() override { return 0; }
  const char16_t* getPropName(int32_t, int32_t) override { return nullptr; }
  bool isPropReadable(int32_t) override { return true; }
  bool isPropWritable(int32_t) override { return true; }
  int32_t getNMethods() override { return 0; }
  const char16_t* getMethodName(int32_t, int32_t) override { return nullptr; }
  int32_t getNParams(int32_t) override { return 0; }
  bool isParamIn(int32_t, int32_t) override { return true; }
  bool isParamOut(int32_t, int32_t) override { return true; }
  bool getParamDefValue(int32_t, int32_t, GenericValue*) override { return false; }
  bool hasRetVal(int32_t) override { return false; }
};

/// Adds the answers of a context that does nothing.
template <class Definition>
class VORN_API InertContext : public Definition {
 public:
  bool getPropVal(int32_t, GenericValue&) override { return false; }
  bool setPropVal(int32_t, const GenericValue&) override { return false; }
  bool call(int32_t, GenericValue*, Arguments&) override { return false; }
};

using ContextDefVorn = EmptyDefinition<IContextDef>;
using ContextVorn = InertContext<EmptyDefinition<IContext_>>;

namespace detail {

/// A definition without members, which stands in for one that can't be had.
VORN_API IContextDef& missing_definition() noexcept;

inline IContextDef& or_missing(IContextDef* definition) noexcept {
  return definition ? *definition : missing_definition();
}

/// The operations of the definition that `Holder::IContext_getIContextDef` gives.
template <class Holder>
class VORN_API HeldDefinition {
 protected:
  int32_t IContextDef_getNProps() { return held().getNProps(); }
  const char16_t* IContextDef_getPropName(int32_t prop, int32_t alias) { return held().getPropName(prop, alias); }
  bool IContextDef_isPropReadable(int32_t prop) { return held().isPropReadable(prop); }
  bool IContextDef_isPropWritable(int32_t prop) { return held().isPropWritable(prop); }
  int32_t IContextDef_findProp(std::u16string_view name) { return held().findProp(name); }
  int32_t IContextDef_getNMethods() { return held().getNMethods(); }
  const char16_t* IContextDef_getMethodName(int32_t method, int32_t alias) {
    return held().getMethodName(method, alias);
  }
  int32_t IContextDef_getNParams(int32_t method) { return held().getNParams(method); }
  bool IContextDef_isParamIn(int32_t method, int32_t param) { return held().isParamIn(method, param); }
  bool IContextDef_isParamOut(int32_t method, int32_t param) { return held().isParamOut(method, param); }
  bool IContextDef_getParamDefValue(int32_t method, int32_t param, GenericValue* out) {
    return held().getParamDefValue(method, param, out);
  }
  bool IContextDef_hasRetVal(int32_t method) { return held().hasRetVal(method); }
  int32_t IContextDef_findMethod(std::u16string_view name) { return held().findMethod(name); }

 private:
  IContextDef& held() { return or_missing(static_cast<Holder*>(this)->IContext_getIContextDef()); }
};

}  // namespace detail

/// Passes the definition operations of IContextDef or IContext_ on to another definition.
template <class Interface>
class VORN_API ForwardingDefinition : public Interface {
 public:
  int32_t getNProps() override { return target().getNProps(); }
  const char16_t* getPropName(int32_t prop, int32_t alias) override { return target().getPropName(prop, alias); }
  bool isPropReadable(int32_t prop) override { return target().isPropReadable(prop); }
  bool isPropWritable(int32_t prop) override { return target().isPropWritable(prop); }
  int32_t findProp(std::u16string_view name) override { return target().findProp(name); }
  int32_t getNMethods() override { return target().getNMethods(); }
  const char16_t* getMethodName(int32_t method, int32_t alias) override {
    return target().getMethodName(method, alias);
  }
  int32_t getNParams(int32_t method) override { return target().getNParams(method); }
  bool isParamIn(int32_t method, int32_t param) override { return target().isParamIn(method, param); }
  bool isParamOut(int32_t method, int32_t param) override { return target().isParamOut(method, param); }
  bool getParamDefValue(int32_t method, int32_t param, GenericValue* out) override {
    return target().getParamDefValue(method, param, out);
  }
  bool hasRetVal(int32_t method) override { return target().hasRetVal(method); }
  int32_t findMethod(std::u16string_view name) override { return target().findMethod(name); }

 protected:
  /// Borrowed. With null, the object has no members.
  virtual IContextDef* getExternalContextDef() = 0;

 private:
  IContextDef& target() { return detail::or_missing(getExternalContextDef()); }
};

extern template class EmptyDefinition<IContextDef>;
extern template class EmptyDefinition<IContext_>;
extern template class ForwardingDefinition<IContextDef>;
extern template class ForwardingDefinition<IContext_>;

/// A context whose members are those of its type. It gets the definition from the current process on first use, which
/// any thread may make.
class VORN_API IContextExtImplBase : public InertContext<ForwardingDefinition<IContext_>> {
 public:
  IContextDef* getIContextDef() override { return getExternalContextDef(); }
  IContextDef* getExternalContextDef() final;

  virtual const GUID& getTypeCLSID() = 0;

  void setIContextDef(IContextDef* definition) { definition_.reset(definition); }

  /// A faster setIContextDef() for a new object and a definition that counts no references.
  void borrowIContextDef(IContextDef* definition) noexcept { definition_.borrow(definition); }

 private:
  detail::CachedInterface<IContextDef> definition_;
};

/// Holds the definition of a type from its construction on.
class VORN_API ContextDefExternBase : public detail::HeldDefinition<ContextDefExternBase> {
 public:
  /// Holds none for the null GUID, or if the current process can't create it.
  explicit ContextDefExternBase(const GUID* typeCLSID);

  /// Borrowed.
  IContextDef* IContext_getIContextDef() const noexcept { return definition_.get(); }
  void setIContextDef(IContextDef* definition) { definition_.reset(definition); }

 private:
  detail::CachedInterface<IContextDef> definition_;
};

/// Gets the definition of a type from its IContextDefProvider on first use, which any thread may make.
class VORN_API ContextDefExternLazed : public detail::HeldDefinition<ContextDefExternLazed> {
 public:
  void setTypeCLSID(const GUID& clsid) noexcept { typeCLSID_ = clsid; }

  /// Borrowed; null if the current process has no such provider.
  IContextDef* IContext_getIContextDef() {
    IContextDef* definition = definition_.get();
    return definition ? definition : IContext_getIContextDef0();
  }

 private:
  IContextDef* IContext_getIContextDef0();

  GUID typeCLSID_ = kNullGuid;
  detail::CachedInterface<IContextDef> definition_;
};

/// The answers of an IContextDefExt that knows only the names of the members. A derived class overrides what it has
/// more to say about; for types, that is the three hooks.
class VORN_API ContextDefExtBase : public IContextDefExt {
 public:
  bool isCollection() override { return false; }
  void getCollectionItemInfo(ContextValueInfo& info) override;
  bool propIndexAccessDisabled(int32_t) override { return false; }
  void getPropInfo(int32_t prop, ContextValueInfo& info) override;
  void getMethodReturnInfo(int32_t method, ContextValueInfo& info) override;
  int32_t getCtrParamInfos(int32_t, ContextVariantInfo*) override { return kNoVariant; }
  int32_t getMethodParamInfos(int32_t, int32_t, ContextVariantInfo*) override { return kNoVariant; }
  int32_t getEventParamInfos(int32_t, ContextVariantInfo*) override { return kNoVariant; }
  InterfacePtr<IUnknown> getPropContextDefBase(int32_t) override { return nullptr; }
  InterfacePtr<IUnknown> getMethodReturnContextDefBase(int32_t) override { return nullptr; }
  bool isPropDefaultTypeProvider(int32_t, TypeDomainPattern&) override { return false; }
  bool isMethodDefaultTypeProvider(int32_t, TypeDomainPattern&) override { return false; }
  bool getPropCatagory(int32_t, Category) override { return false; }
  bool getMethodCatagory(int32_t, Category) override { return false; }

 protected:
  /// The definition that is described; usually the object itself.
  virtual IContextDefBase& describedDefinition() = 0;

  /// The hooks store the types and answer true, or answer false if they know none.
  virtual bool getItemTypes(TypeDomainPattern&) { return false; }
  virtual bool getPropTypes(int32_t, TypeDomainPattern&) { return false; }
  virtual bool getMethodReturnTypes(int32_t, TypeDomainPattern&) { return false; }
};

/// For a value that answers IContextDefExt itself: passes the descriptions on to that of its definition. Without one,
/// it clears the records.
class VORN_API ForwardingContextDefExt : public ContextDefExtBase {
 public:
  bool isCollection() override;
  void getCollectionItemInfo(ContextValueInfo& info) override;
  void getPropInfo(int32_t prop, ContextValueInfo& info) override;
  void getMethodReturnInfo(int32_t method, ContextValueInfo& info) override;
  int32_t getCtrParamInfos(int32_t variant, ContextVariantInfo* info) override;
  int32_t getMethodParamInfos(int32_t method, int32_t variant, ContextVariantInfo* info) override;
  int32_t getEventParamInfos(int32_t event, ContextVariantInfo* info) override;

 private:
  IContextDefBase& describedDefinition() final { return detail::missing_definition(); }
  InterfacePtr<IContextDefExt> extension();
};

}  // namespace vorn
