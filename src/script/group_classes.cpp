#include <vorn/scom/class_map.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/group_context.h>

namespace vorn {
namespace {

class DefinitionContext final : public ImplementsAggregatable<DefinitionContext, IDefinitionContext,
                                                              InertContext<ForwardingDefinition<IContext_>>> {
 public:
  void setContextDef(IContextDef* definition) override { definition_.reset(definition); }
  IContextDef* getIContextDef() override { return definition_.get(); }

 private:
  IContextDef* getExternalContextDef() override { return definition_.get(); }

  detail::CachedInterface<IContextDef> definition_;
};

/// A stable group that is filled through `Interface`.
template <class Derived, class Interface>
class OpenGroup : public ImplementsAggregatable<Derived, Interface, StableGroupContextBase> {
 public:
  void addContext(IContext_* member) final { StableGroupContextBase::addContext(member); }
  void removeContext(IContext_* member) final { StableGroupContextBase::removeContext(member); }
  void changeContext(IContext_* member, IContext_* replacement) final {
    StableGroupContextBase::changeContext(member, replacement);
  }
};

class StableGroup final : public OpenGroup<StableGroup, IStableGroupContext> {};

class BasedGroup final : public OpenGroup<BasedGroup, IBasedGroupContext> {
 public:
  void setBaseContext(PlainContext* base) override {
    base_ = base;
    baseProps_ = base ? base->getNProps() : 0;
    baseMethods_ = base ? base->getNMethods() : 0;
  }

  IContextDef* getIContextDef() override { return base_ ? base_->getIContextDef() : nullptr; }

  int32_t getNProps() override { return baseProps_ + Group::getNProps(); }
  int32_t findProp(std::u16string_view name) override {
    const int32_t found = base_ ? base_->findProp(name) : kNoMember;
    return found != kNoMember ? found : after(baseProps_, Group::findProp(name));
  }
  const char16_t* getPropName(int32_t prop, int32_t alias) override {
    return isBaseProp(prop) ? base_->getPropName(prop, alias) : Group::getPropName(prop - baseProps_, alias);
  }
  bool isPropReadable(int32_t prop) override {
    return isBaseProp(prop) ? base_->isPropReadable(prop) : Group::isPropReadable(prop - baseProps_);
  }
  bool isPropWritable(int32_t prop) override {
    return isBaseProp(prop) ? base_->isPropWritable(prop) : Group::isPropWritable(prop - baseProps_);
  }
  bool getPropVal(int32_t prop, GenericValue& out) override {
    return isBaseProp(prop) ? base_->getPropVal(prop, out) : Group::getPropVal(prop - baseProps_, out);
  }
  bool setPropVal(int32_t prop, const GenericValue& value) override {
    return isBaseProp(prop) ? base_->setPropVal(prop, value) : Group::setPropVal(prop - baseProps_, value);
  }

  int32_t getNMethods() override { return baseMethods_ + Group::getNMethods(); }
  int32_t findMethod(std::u16string_view name) override {
    const int32_t found = base_ ? base_->findMethod(name) : kNoMember;
    return found != kNoMember ? found : after(baseMethods_, Group::findMethod(name));
  }
  const char16_t* getMethodName(int32_t method, int32_t alias) override {
    return isBaseMethod(method) ? base_->getMethodName(method, alias)
                                : Group::getMethodName(method - baseMethods_, alias);
  }
  int32_t getNParams(int32_t method) override {
    return isBaseMethod(method) ? base_->getNParams(method) : Group::getNParams(method - baseMethods_);
  }
  bool isParamIn(int32_t method, int32_t param) override {
    return isBaseMethod(method) ? base_->isParamIn(method, param) : Group::isParamIn(method - baseMethods_, param);
  }
  bool isParamOut(int32_t method, int32_t param) override {
    return isBaseMethod(method) ? base_->isParamOut(method, param) : Group::isParamOut(method - baseMethods_, param);
  }
  bool getParamDefValue(int32_t method, int32_t param, GenericValue* out) override {
    return isBaseMethod(method) ? base_->getParamDefValue(method, param, out)
                                : Group::getParamDefValue(method - baseMethods_, param, out);
  }
  bool hasRetVal(int32_t method) override {
    return isBaseMethod(method) ? base_->hasRetVal(method) : Group::hasRetVal(method - baseMethods_);
  }
  bool call(int32_t method, GenericValue* result, Arguments& args) override {
    return isBaseMethod(method) ? base_->call(method, result, args) : Group::call(method - baseMethods_, result, args);
  }

 private:
  using Group = StableGroupContextBase;

  static int32_t after(int32_t baseCount, int32_t found) { return found == kNoMember ? kNoMember : baseCount + found; }

  bool isBaseProp(int32_t prop) const { return base_ && prop < baseProps_; }
  bool isBaseMethod(int32_t method) const { return base_ && method < baseMethods_; }

  PlainContext* base_ = nullptr;
  int32_t baseProps_ = 0;
  int32_t baseMethods_ = 0;
};

const ClassEntry<DefinitionContext> kDefinitionContextClass{kDefinitionContextClsid};
const ClassEntry<StableGroup> kStableGroupClass{kStableGroupContextClsid};
const ClassEntry<BasedGroup> kBasedGroupClass{kBasedGroupContextClsid};

}  // namespace
}  // namespace vorn
