#include <optional>
#include <utility>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/method_function.h>

namespace vorn {
namespace {

/// A pointer that keeps its object alive unless it is weak.
template <class I>
class MaybeWeak {
 public:
  MaybeWeak(I& object, bool weak) : object_(object), owner_(weak ? nullptr : &object) {}

  I* operator->() const noexcept { return &object_; }
  bool isWeak() const noexcept { return !owner_; }

 private:
  I& object_;
  InterfacePtr<I> owner_;
};

class MethodParam final : public Implements<MethodParam, IFunctionParam> {
 public:
  MethodParam(MaybeWeak<IContextDef> definition, int32_t method, int32_t param)
      : definition_(std::move(definition)), method_(method), param_(param) {}

  bool isIn() override { return definition_->isParamIn(method_, param_); }
  bool isOut() override { return definition_->isParamOut(method_, param_); }
  bool getDefValue(GenericValue* out) override { return definition_->getParamDefValue(method_, param_, out); }

 private:
  MaybeWeak<IContextDef> definition_;
  int32_t method_;
  int32_t param_;
};

class MethodFunction final : public Implements<MethodFunction, IFunction> {
 public:
  MethodFunction(IContext_& context, int32_t method, bool weak) : context_(context, weak), method_(method) {}

  bool hasRetVal() override { return context_->hasRetVal(method_); }
  int32_t getNParams() override { return context_->getNParams(method_); }
  bool call(GenericValue* result, Arguments& args) override { return context_->call(method_, result, args); }

  IFunctionParam* getParam(int32_t param) override {
    if (param < 0 || param >= getNParams()) return nullptr;
    if (!params_) params_ = makeParams();
    // The method may have gained parameters since the list was made.
    return std::cmp_less(param, params_->size()) ? (*params_)[param].get() : nullptr;
  }

 private:
  using Params = std::vector<InterfacePtr<IFunctionParam>>;

  Params makeParams() {
    const MaybeWeak definition(detail::or_missing(context_->getIContextDef()), context_.isWeak());
    const int32_t count = getNParams();
    Params params;
    params.reserve(count);
    for (int32_t param = 0; param < count; ++param) params.emplace_back(make<MethodParam>(definition, method_, param));
    return params;
  }

  MaybeWeak<IContext_> context_;
  int32_t method_;
  std::optional<Params> params_;
};

}  // namespace

InterfacePtr<IFunction> context_method_to_function(IContext_* context, int32_t method, bool weak) {
  if (!context->getIContextDef() || method < 0 || method >= context->getNMethods()) throw_illegal_argument();
  return make<MethodFunction>(*context, method, weak);
}

InterfacePtr<IFunction> context_method_to_function(IContext_* context, std::u16string_view name, bool weak) {
  IContextDef* definition = context->getIContextDef();
  return context_method_to_function(context, definition ? definition->findMethod(name) : kNoMember, weak);
}

}  // namespace vorn
