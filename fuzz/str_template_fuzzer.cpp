// The first byte says how many parameters are given; the rest is the template.

#include <vorn/errors/exceptions.h>
#include <vorn/functions/global_context.h>
#include <vorn/scom/instances.h>

#include "fuzzer.h"
#include "support/test_process.h"

namespace vorn {
namespace {

constexpr size_t kParameters = 10;

/// The result, or nothing if the template is refused, with a description.
std::optional<WString> filled(IContext_& context, const WString& pattern, size_t given, const Value& parameter) {
  std::vector<Value> values{Value(pattern)};
  values.resize(1 + kParameters);
  for (size_t i = 1; i <= given; ++i) values[i] = parameter;
  Arguments args;
  for (Value& value : values) args.push_back(&value);
  Value result;
  try {
    context.call(context.findMethod(u"StrTemplate"), &result, args);
  } catch (const ContextException& error) {
    fuzz::require(!error.descr().empty());
    return std::nullopt;
  }
  return to_string(result);
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  static const auto context = create_instance<IContext_>(kGlobalContextClsid);
  if (size == 0) return 0;

  const size_t given = data[0] % (kParameters + 1);
  const WString pattern(fuzz::as_text(data + 1, size - 1));
  const std::optional<WString> empty = filled(*context, pattern, given, Value(u""));
  const std::optional<WString> full = filled(*context, pattern, given, Value(u"value"));
  // Whether a template is accepted doesn't depend on the texts of the parameters; empty ones only take room away.
  fuzz::require(empty.has_value() == full.has_value());
  fuzz::require(!empty || (empty->size() <= pattern.size() && full->size() >= empty->size()));
  return 0;
}
