#pragma once

#include <string_view>
#include <vector>

#include <vorn/script/context.h>
#include <vorn/values/value.h>

// Uses values as a script does:
//
//     const Value array = construct(u"Array", {2});
//     call_method(array, u"Add", {u"text"});
//
// A member that doesn't exist or declines, or a count of arguments that isn't declared, throws std::logic_error.

namespace vorn::test {

/// Values, and the list of arguments that points to them.
class ArgumentList {
 public:
  ArgumentList(std::initializer_list<Value> values = {}) : ArgumentList(std::vector<Value>(values)) {}
  explicit ArgumentList(std::vector<Value> values);
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  operator Arguments&() { return arguments_; }
  const Value& operator[](size_t index) const { return values_[index]; }
  size_t size() const { return values_.size(); }

 private:
  std::vector<Value> values_;
  Arguments arguments_;
};

Value construct(std::u16string_view type, ArgumentList args = {});
Value call_method(const Value& object, std::u16string_view method, ArgumentList args = {});
Value get_property(const Value& object, std::u16string_view property);
void set_property(const Value& object, std::u16string_view property, const Value& value);

/// The value's object as `I`; null when it is none.
template <class I>
InterfacePtr<I> as_interface(const Value& value) {
  return query<I>(value._getIValue());
}

/// A new Array of these items, in their order.
Value array_of(const std::vector<Value>& items);

/// What For Each yields.
std::vector<Value> items_of(const Value& collection);

}  // namespace vorn::test
