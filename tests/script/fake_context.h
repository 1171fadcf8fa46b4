/*
 * Gives tests a context built from two public name tables, so a test can add, drop or rename
 * members while other code holds the object. Counts and names are read from the tables at each
 * call, and a call leaves copies of its arguments in received for the test to look at.
 */
#pragma once

#include <utility>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/name_lookup.h>
#include <vorn/values/value.h>

namespace vorn::test {

/// A context whose members a test sets and changes. A property holds its own English name, and a method returns it.
class FakeContext final : public Implements<FakeContext, ContextVorn> {
 public:
  using Members = std::vector<std::vector<const char16_t*>>;

  FakeContext(Members propNames, Members methodNames) : props(std::move(propNames)), methods(std::move(methodNames)) {}

  int32_t getNProps() override { return static_cast<int32_t>(props.size()); }
  const char16_t* getPropName(int32_t prop, int32_t alias) override { return nameAt(props, prop, alias); }
  int32_t findProp(std::u16string_view name) override { return ContextDefNoncached::findProp(this, name); }
  int32_t getNMethods() override { return static_cast<int32_t>(methods.size()); }
  const char16_t* getMethodName(int32_t method, int32_t alias) override { return nameAt(methods, method, alias); }
  int32_t findMethod(std::u16string_view name) override { return ContextDefNoncached::findMethod(this, name); }
  int32_t getNParams(int32_t) override { return paramCount; }
  // Parameter 1 is the output of whatever method is asked about, even one that does not exist.
  bool isParamOut(int32_t, int32_t param) override { return param == 1; }
  IContextDef* getIContextDef() override { return hasDefinition ? this : nullptr; }

  bool getPropVal(int32_t prop, GenericValue& out) override {
    out.assign(getPropName(prop, 0));
    return true;
  }

  // The arguments are copied before the number is checked, so received changes even when a number
  // past the end is refused.
  bool call(int32_t method, GenericValue* result, Arguments& args) override {
    received.clear();
    for (const GenericValue* argument : args) received.emplace_back(*argument);
    if (result) result->assign(getMethodName(method, 0));
    return method < getNMethods();
  }

  using Implements::refcount;

  Members props;
  Members methods;
  int32_t paramCount = 2;
  bool hasDefinition = true;
  std::vector<Value> received;

 private:
  // A negative number turns into a huge size_t here and fails the same check as one past the end.
  // The null after the last alias is what stops a loop over aliases.
  static const char16_t* nameAt(const Members& members, size_t member, size_t alias) {
    return member < members.size() && alias < members[member].size() ? members[member][alias] : nullptr;
  }
};

inline InterfacePtr<FakeContext> fake_context(FakeContext::Members props, FakeContext::Members methods = {}) {
  return make<FakeContext>(std::move(props), std::move(methods));
}

}  // namespace vorn::test
