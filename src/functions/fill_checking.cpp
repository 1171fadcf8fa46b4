/*
 * Decides whether a script value counts as filled. A value is first asked about itself through the
 * interfaces it offers; one that answers none of them is compared with a new value of its type.
 * The two public checks share these steps and part only where the type is mutable:
 * value_is_filled() throws, while value_is_filled_ext() compares with a blank made by a fresh type
 * object. Two small helpers for sets of names stand beside them.
 */
#include <optional>

#include <vorn/collections/array.h>
#include <vorn/collections/map.h>
#include <vorn/collections/value_collection.h>
#include <vorn/errors/exception_class.h>
#include <vorn/functions/fill_checking.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/script/enumerator.h>
#include <vorn/tables/data_source.h>
#include <vorn/values/type.h>

#include "resources/own_texts.h"

namespace vorn {
namespace {

/// The texts of ValueIsFilledException's codes.
class ValueIsFilledTexts final : public ImplementsStatic<ValueIsFilledTexts, IErrorTextProvider> {
 public:
  WString text(int32_t code) override {
    return code == static_cast<int32_t>(ValueIsFilledError::MutableType)
               ? load_own_wstring("IDS_VALUE_IS_FILLED_ERROR_DESCR_MUTABLE_TYPE")
               : WString();
  }
};

const ExceptionClass<ValueIsFilledException> kValueIsFilledExceptionClass;
const SingletonEntry<ValueIsFilledTexts> kValueIsFilledTextsClass{kValueIsFilledTextsClsid};

WString code_text(ValueIsFilledError error, std::u16string_view detail) {
  const auto texts = create_instance<IErrorTextProvider>(kValueIsFilledTextsClsid);
  WString text = texts ? texts->text(static_cast<int32_t>(error)) : WString();
  if (!detail.empty()) text.append(u": ").append(detail);
  return text;
}

/// What the value says of itself; nothing if it answers none of the questions.
std::optional<bool> filled_by_itself(IValue& value) {
  // The order matters: a value that offers IEmptyCheck is judged by that alone, even if it is also
  // a collection with elements.
  if (const auto empty = query<IEmptyCheck>(&value)) return !empty->isDefaultValue();
  if (const auto collection = query<IValueCollection>(&value)) return collection->count() != 0;
  if (const auto map = query<IMapValueRO>(&value)) return map->count() != 0;
  // One step of the enumerator is enough, as a first item already means filled; scratch only
  // receives it. A source that gives no enumerator falls through to the next question.
  if (const auto source = query<IEnumValueSource>(&value)) {
    InterfacePtr<IEnumValue> items;
    source->createEnumerator(items.put());
    if (items) {
      Value scratch;
      return items->next(scratch);
    }
  }
  // A data source counts as filled without a look at its contents.
  if (query<IOxDataSource>(&value)) return true;
  return std::nullopt;
}

/// Whether `value` differs from the new value of `type`, which has none to compare with when it can't make one.
bool differs_from_new(IValue& value, IType& type) {
  const InterfacePtr<IValue> fresh = type.createIValue();
  return !fresh || !fresh->isEqual(&value);
}

}  // namespace

ValueIsFilledException::ValueIsFilledException(Error error, std::u16string_view detail)
    : CodedException(error, code_text(error, detail)) {}

bool value_is_filled(const GenericValue& value) {
  const InterfacePtr<IValue> held = value.getIValue();
  if (const std::optional<bool> filled = filled_by_itself(*held)) return *filled;
  IType& type = *held->getIType();
  // Reached only by mutable values that couldn't answer for themselves, so a mutable collection
  // doesn't throw.
  if (type.isValueMutable()) throw ValueIsFilledException(ValueIsFilledError::MutableType);
  return differs_from_new(*held, type);
}

bool value_is_filled_ext(const GenericValue& value) {
  const InterfacePtr<IValue> held = value.getIValue();
  if (const std::optional<bool> filled = filled_by_itself(*held)) return *filled;
  IType& type = *held->getIType();
  if (!type.isValueMutable()) return differs_from_new(*held, type);
  // A mutable type object may have changed its new value; a fresh one has not. Without one, the type's own serves.
  const auto fresh = create_instance<IType>(type.getCLSID());
  const InterfacePtr<IValue> blank = (fresh ? *fresh : type).createIValue();
  return !blank || !held->isEqual(blank.get());
}

bool find_processed_name(const NameSet& names, std::u16string_view name, std::u16string_view alias) {
  // An empty alias means there is none; without that test an empty name in the set would match
  // each name that has no alias.
  return names.contains(name) || (!alias.empty() && names.contains(alias));
}

void convert_strings_value_array_to_set(IValueArray* array, NameSet& names) {
  // Adds to what the set already holds. Elements that give no string are skipped.
  const uint64_t count = array->count();
  for (uint64_t index = 0; index < count; ++index) {
    WString name;
    if (array->get(index).getString(name)) names.insert(std::move(name));
  }
}

}  // namespace vorn
