/*
 * Drives script objects by name, as a script would. A member's name is first turned into a number
 * through the object's IContext_, and the call or property access then uses that number. A failed
 * lookup or a declined access ends in require(), whose std::logic_error names the member or type,
 * while exceptions thrown by the object itself pass through unchanged. array_of() builds on
 * construct() and call_method(); items_of() goes through the collection's enumerator instead.
 */
#include "support/script.h"

#include <stdexcept>
#include <string>
#include <utility>

#include <tsu/utf8.h>
#include <vorn/script/enumerator.h>

namespace vorn::test {
namespace {

void require(bool condition, const char* problem, std::u16string_view name) {
  if (!condition) throw std::logic_error(std::string(problem) + ": " + tsu::to_utf8(name).c_str());
}

InterfacePtr<IContext_> context_of(const Value& object, std::u16string_view member) {
  InterfacePtr<IContext_> context = query_context(object.getIValue());
  require(context != nullptr, "the value has no members", member);
  return context;
}

}  // namespace

ArgumentList::ArgumentList(std::vector<Value> values) : values_(std::move(values)) {
  // The arguments point into values_, so that vector must not grow or be replaced afterwards. A
  // copied list would point to the values of its source, hence the deleted copy operations.
  for (Value& value : values_) arguments_.push_back(&value);
}

Value construct(std::u16string_view type, ArgumentList args) {
  const Type named(type);
  require(named.hasCtor(static_cast<uint32_t>(args.size())), "no constructor takes that many arguments", type);
  return named.ctor(args);
}

Value call_method(const Value& object, std::u16string_view method, ArgumentList args) {
  const InterfacePtr<IContext_> context = context_of(object, method);
  const int32_t number = context->findMethod(method);
  require(number != kNoMember, "no such method", method);
  // Only a surplus is refused: a method with two parameters accepts none, one or two arguments
  // here, and three throw. Omitted ones are left to the call itself.
  require(std::cmp_less_equal(args.size(), context->getNParams(number)), "too many arguments", method);
  Value result;
  // A method without a return value is given a null result pointer, and the caller then gets the
  // default Value.
  require(context->call(number, context->hasRetVal(number) ? &result : nullptr, args), "not called", method);
  return result;
}

Value get_property(const Value& object, std::u16string_view property) {
  const InterfacePtr<IContext_> context = context_of(object, property);
  const int32_t number = context->findProp(property);
  Value value;
  // The number is tested first, so kNoMember never reaches getPropVal().
  require(number != kNoMember && context->getPropVal(number, value), "not read", property);
  return value;
}

void set_property(const Value& object, std::u16string_view property, const Value& value) {
  const InterfacePtr<IContext_> context = context_of(object, property);
  const int32_t number = context->findProp(property);
  // The order matters: the property must exist before it is asked whether it is writable, and be
  // writable before it is set.
  require(number != kNoMember && context->isPropWritable(number) && context->setPropVal(number, value), "not written",
          property);
}

Value array_of(const std::vector<Value>& items) {
  Value array = construct(u"Array");
  for (const Value& item : items) call_method(array, u"Add", {item});
  return array;
}

std::vector<Value> items_of(const Value& collection) {
  const auto source = query<IEnumValueSource>(collection.getIValue());
  require(source != nullptr, "not a collection", to_string(collection));
  InterfacePtr<IEnumValue> enumerator;
  source->createEnumerator(enumerator.put());
  std::vector<Value> items;
  // One item is reused for each step; push_back() copies it before next() fills it again.
  for (Value item; enumerator->next(item);) items.push_back(item);
  return items;
}

}  // namespace vorn::test
