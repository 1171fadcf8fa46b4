#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <vorn/collections/key_and_value.h>
#include <vorn/errors/exceptions.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumerator.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/refusals.h"
#include "support/script.h"

namespace vorn::test {

inline Value map_of(std::initializer_list<std::pair<Value, Value>> pairs) {
  Value map = construct(u"Map");
  for (const auto& [key, value] : pairs) call_method(map, u"Insert", {key, value});
  return map;
}

inline InterfacePtr<IEnumValue> enumerator_of(const Value& collection) {
  InterfacePtr<IEnumValue> enumerator;
  as_interface<IEnumValueSource>(collection)->createEnumerator(enumerator.put());
  return enumerator;
}

/// A value with all that a loop finds in it, such as "Structure(a:1 b:Array(? x))". Undefined is "?", and the pairs of
/// a map are sorted.
inline std::string shown(const Value& value) {
  if (is_undefined_value(value)) return "?";
  if (const auto pair = as_interface<IKeyAndValue>(value)) return shown(pair->key()) + ':' + shown(pair->value());
  std::string text = utf8(to_string(value));
  if (!as_interface<IEnumValueSource>(value)) return text;

  std::vector<std::string> items;
  for (const Value& item : items_of(value)) items.push_back(shown(item));
  if (text.ends_with("Map")) std::ranges::sort(items);
  text += '(';
  for (const std::string& item : items) text += (&item == items.data() ? "" : " ") + item;
  return text + ')';
}

/// What is left of a loop.
inline std::string shown(const InterfacePtr<IEnumValue>& enumerator) {
  std::string text;
  for (Value item; enumerator->next(item);) text += (text.empty() ? "" : " ") + shown(item);
  return text;
}

}  // namespace vorn::test
