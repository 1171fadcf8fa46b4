#include <vorn/base/com/implements.h>
#include <vorn/scom/instances.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/context_info.h>
#include <vorn/values/term.h>

namespace vorn {

template class EmptyDefinition<IContextDef>;
template class EmptyDefinition<IContext_>;
template class ForwardingDefinition<IContextDef>;
template class ForwardingDefinition<IContext_>;

namespace {

class MissingDefinition final : public ImplementsOwned<MissingDefinition, ContextDefVorn> {
 public:
  int32_t findProp(std::u16string_view) override { return kNoMember; }
  int32_t findMethod(std::u16string_view) override { return kNoMember; }
};

int32_t no_description(ContextVariantInfo* info) {
  if (info) info->clear();
  return kNoVariant;
}

}  // namespace

IContextDef& detail::missing_definition() noexcept {
  static constinit MissingDefinition definition;
  return definition;
}

IContextDef* IContextExtImplBase::getExternalContextDef() {
  if (IContextDef* definition = definition_.get()) return definition;
  return definition_.publish(create_instance<IContextDef>(getTypeCLSID()).get());
}

ContextDefExternBase::ContextDefExternBase(const GUID* typeCLSID) {
  if (*typeCLSID != kNullGuid) definition_.reset(create_instance<IContextDef>(*typeCLSID).get());
}

IContextDef* ContextDefExternLazed::IContext_getIContextDef0() {
  InterfacePtr<IContextDef> definition;
  const auto provider = create_instance<IContextDefProvider>(typeCLSID_);
  if (provider) provider->getContextDef(definition.put());
  return definition_.publish(definition.get());
}

void ContextDefExtBase::getCollectionItemInfo(ContextValueInfo& info) { info.noType = !getItemTypes(info.types); }

void ContextDefExtBase::getPropInfo(int32_t prop, ContextValueInfo& info) {
  IContextDefBase& definition = describedDefinition();
  info.englishName = WString::viewOf(definition.getPropName(prop, kEnglish));
  info.russianName = WString::viewOf(definition.getPropName(prop, kRussian));
  info.noType = !getPropTypes(prop, info.types);
}

void ContextDefExtBase::getMethodReturnInfo(int32_t method, ContextValueInfo& info) {
  IContextDefBase& definition = describedDefinition();
  info.englishName = WString::viewOf(definition.getMethodName(method, kEnglish));
  info.russianName = WString::viewOf(definition.getMethodName(method, kRussian));
  info.noType = !getMethodReturnTypes(method, info.types);
}

InterfacePtr<IContextDefExt> ForwardingContextDefExt::extension() {
  const InterfacePtr<IContext_> context = query_context(this);
  return context ? query<IContextDefExt>(context->getIContextDef()) : nullptr;
}

bool ForwardingContextDefExt::isCollection() {
  const auto target = extension();
  return target && target->isCollection();
}

void ForwardingContextDefExt::getCollectionItemInfo(ContextValueInfo& info) {
  if (const auto target = extension()) return target->getCollectionItemInfo(info);
  ContextDefExtBase::getCollectionItemInfo(info);
}

void ForwardingContextDefExt::getPropInfo(int32_t prop, ContextValueInfo& info) {
  if (const auto target = extension()) return target->getPropInfo(prop, info);
  ContextDefExtBase::getPropInfo(prop, info);
}

void ForwardingContextDefExt::getMethodReturnInfo(int32_t method, ContextValueInfo& info) {
  if (const auto target = extension()) return target->getMethodReturnInfo(method, info);
  ContextDefExtBase::getMethodReturnInfo(method, info);
}

int32_t ForwardingContextDefExt::getCtrParamInfos(int32_t variant, ContextVariantInfo* info) {
  const auto target = extension();
  return target ? target->getCtrParamInfos(variant, info) : no_description(info);
}

int32_t ForwardingContextDefExt::getMethodParamInfos(int32_t method, int32_t variant, ContextVariantInfo* info) {
  const auto target = extension();
  return target ? target->getMethodParamInfos(method, variant, info) : no_description(info);
}

int32_t ForwardingContextDefExt::getEventParamInfos(int32_t event, ContextVariantInfo* info) {
  const auto target = extension();
  return target ? target->getEventParamInfos(event, info) : no_description(info);
}

}  // namespace vorn
