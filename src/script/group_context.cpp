#include <algorithm>
#include <span>

#include <vorn/script/group_context.h>

namespace vorn {
namespace {

using MemberList = std::span<const InterfacePtr<IContext_>>;
using Count = int32_t (IContextDefBase::*)();
using Find = int32_t (IContextDefBase::*)(std::u16string_view);

int32_t total(MemberList members, Count count) {
  int32_t sum = 0;
  for (const auto& member : members) sum += (*member.*count)();
  return sum;
}

IContext_* owner_of(MemberList members, Count count, int32_t& number) {
  for (const auto& member : members) {
    const int32_t own = (*member.*count)();
    if (number < own) return member.get();
    number -= own;
  }
  return nullptr;
}

int32_t find_name(MemberList members, Count count, Find find, std::u16string_view name) {
  int32_t offset = 0;
  for (const auto& member : members) {
    if (const int32_t found = (*member.*find)(name); found >= 0) return offset + found;
    offset += (*member.*count)();
  }
  return kNoMember;
}

}  // namespace

void GroupContext::addContext(IContext_* member) { members_.emplace_back(member); }

void GroupContext::removeContext(IContext_* member) {
  const auto found = std::find(members_.begin(), members_.end(), member);
  if (found != members_.end()) members_.erase(found);
}

void GroupContext::changeContext(IContext_* member, IContext_* replacement) {
  const auto found = std::find(members_.begin(), members_.end(), member);
  if (found != members_.end()) found->reset(replacement);
}

IContext_* GroupContext::findContextByPropPos(int32_t& pos) { return owner_of(members_, &IContext_::getNProps, pos); }

IContext_* GroupContext::findContextByMethodPos(int32_t& pos) {
  return owner_of(members_, &IContext_::getNMethods, pos);
}

int32_t GroupContext::getNProps() { return total(members_, &IContext_::getNProps); }

int32_t GroupContext::getNMethods() { return total(members_, &IContext_::getNMethods); }

int32_t GroupContext::findProp(std::u16string_view name) {
  return find_name(members_, &IContext_::getNProps, &IContext_::findProp, name);
}

int32_t GroupContext::findMethod(std::u16string_view name) {
  return find_name(members_, &IContext_::getNMethods, &IContext_::findMethod, name);
}

const char16_t* GroupContext::getPropName(int32_t prop, int32_t alias) {
  IContext_* member = findContextByPropPos(prop);
  return member ? member->getPropName(prop, alias) : nullptr;
}

bool GroupContext::isPropReadable(int32_t prop) {
  IContext_* member = findContextByPropPos(prop);
  return member && member->isPropReadable(prop);
}

bool GroupContext::isPropWritable(int32_t prop) {
  IContext_* member = findContextByPropPos(prop);
  return member && member->isPropWritable(prop);
}

bool GroupContext::getPropVal(int32_t prop, GenericValue& out) {
  IContext_* member = findContextByPropPos(prop);
  return member && member->getPropVal(prop, out);
}

bool GroupContext::setPropVal(int32_t prop, const GenericValue& value) {
  IContext_* member = findContextByPropPos(prop);
  return member && member->setPropVal(prop, value);
}

const char16_t* GroupContext::getMethodName(int32_t method, int32_t alias) {
  IContext_* member = findContextByMethodPos(method);
  return member ? member->getMethodName(method, alias) : nullptr;
}

int32_t GroupContext::getNParams(int32_t method) {
  IContext_* member = findContextByMethodPos(method);
  return member ? member->getNParams(method) : 0;
}

bool GroupContext::isParamIn(int32_t method, int32_t param) {
  IContext_* member = findContextByMethodPos(method);
  return !member || member->isParamIn(method, param);
}

bool GroupContext::isParamOut(int32_t method, int32_t param) {
  IContext_* member = findContextByMethodPos(method);
  return !member || member->isParamOut(method, param);
}

bool GroupContext::getParamDefValue(int32_t method, int32_t param, GenericValue* out) {
  IContext_* member = findContextByMethodPos(method);
  return member && member->getParamDefValue(method, param, out);
}

bool GroupContext::hasRetVal(int32_t method) {
  IContext_* member = findContextByMethodPos(method);
  return member && member->hasRetVal(method);
}

bool GroupContext::call(int32_t method, GenericValue* result, Arguments& args) {
  IContext_* member = findContextByMethodPos(method);
  return member && member->call(method, result, args);
}

void StableGroupContextBase::reset() noexcept {
  GroupContext::reset();
  propCount_ = 0;
  methodCount_ = 0;
}

void StableGroupContextBase::addContext(IContext_* member) {
  if (!member->getIContextDef()) return;
  GroupContext::addContext(member);
  propCount_ += member->getNProps();
  methodCount_ += member->getNMethods();
}

void StableGroupContextBase::removeContext(IContext_* member) {
  if (!member->getIContextDef()) return;
  propCount_ -= member->getNProps();
  methodCount_ -= member->getNMethods();
  GroupContext::removeContext(member);
}

void StableGroupContextBase::changeContext(IContext_* member, IContext_* replacement) {
  if (replacement->getIContextDef() && member->getNProps() == replacement->getNProps() &&
      member->getNMethods() == replacement->getNMethods()) {
    GroupContext::changeContext(member, replacement);
  }
}

}  // namespace vorn
