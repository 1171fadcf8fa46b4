#include <vector>

#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>

namespace vorn {

Value DefaultValue::value() const {
  switch (kind_) {
    case Kind::Boolean:
      return number_ != 0;
    case Kind::Number:
      return number_;
    case Kind::Text:
      return text_;
    case Kind::Computed:
      return compute_();
    case Kind::Undefined:
      break;
  }
  return {};
}

bool TableContext::getPropVal(int32_t prop, GenericValue& out) { return getPropIn(typeTable(), prop, out); }

bool TableContext::setPropVal(int32_t prop, const GenericValue& value) { return setPropIn(typeTable(), prop, value); }

bool TableContext::call(int32_t method, GenericValue* result, Arguments& args) {
  return callIn(typeTable(), method, result, args);
}

bool TableContext::callWithDefaults(const Method& method, GenericValue* result, const Arguments& given) {
  std::vector<Value> defaults;
  defaults.reserve(method.params.size() - given.size());
  Arguments args = given;
  while (args.size() < method.params.size()) {
    const Parameter& param = method.params.begin()[args.size()];
    if (!param.isOptional) parameter_type_mismatch(args.size());
    args.push_back(&defaults.emplace_back(param.defaultValue.value()));
  }
  return method.body.invoke(*this, result, args);
}

}  // namespace vorn
