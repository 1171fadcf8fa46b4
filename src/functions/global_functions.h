#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include <halvo/vector.h>
#include <vorn/collections/value_collection.h>
#include <vorn/objects/binary_data.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context.h>
#include <vorn/values/value.h>

// The bodies of the global functions, as the global context's table binds them. Argument indexes in errors count
// from 0, as parameter_type_mismatch() takes them.

namespace vorn::global {

/// The text of StrFindAndHighlightByAppearance as mark-up: a String, or a FormattedString as it is.
struct HighlightedText {
  WString markup;
};

/// The words to highlight: those of a String between blanks and tabs, or the texts of the elements of an Array.
struct HighlightedWords {
  halvo::Vector<WString> words;
};

/// The strings of StrConcat: an Array or a FixedArray.
struct StringElements {
  InterfacePtr<IValueCollection> elements;
};

/// The receiver or the source of FillPropertyValues: an object with properties. Any other value is a wrong one.
struct PropertyOwner {
  InterfacePtr<IContext_> context;
};

/// The data of Base64String: BinaryData, or null for a value that isn't an object.
struct BinaryArgument {
  InterfacePtr<IBinaryDataValue> data;
};

}  // namespace vorn::global

namespace vorn {

template <>
struct ArgumentReader<global::HighlightedText> {
  static global::HighlightedText read(const Arguments& args, size_t index);
};
template <>
struct ArgumentReader<global::HighlightedWords> {
  static global::HighlightedWords read(const Arguments& args, size_t index);
};
template <>
struct ArgumentReader<global::StringElements> {
  static global::StringElements read(const Arguments& args, size_t index);
};
template <>
struct ArgumentReader<global::PropertyOwner> {
  static global::PropertyOwner read(const Arguments& args, size_t index);
};
template <>
struct ArgumentReader<global::BinaryArgument> {
  static global::BinaryArgument read(const Arguments& args, size_t index);
};

}  // namespace vorn

namespace vorn::global {

/// `list` and `excluded` are names cut at commas.
void fill_property_values(const PropertyOwner& receiver, const PropertyOwner& source,
                          const std::optional<WString>& list, const std::optional<WString>& excluded);
Value base64_value(const Converted<WString>& line);
Value base64_string(const BinaryArgument& data);
bool value_is_filled(const GenericValue& value);

Value str_find_and_highlight(Arguments& args);
/// Writes no result for a direction that is neither FromBegin nor FromEnd.
bool str_find(GenericValue* result, Arguments& args);
WString str_template(Arguments& args);
int32_t str_compare(const GenericValue& first, const GenericValue& second);
bool str_starts_with(const GenericValue& text, const GenericValue& searched);
bool str_ends_with(const GenericValue& text, const GenericValue& searched);
Value str_split(const GenericValue& text, const GenericValue& separators, Converted<bool> blanks);
WString str_concat(const StringElements& strings, const GenericValue& separator);

/// The text of a value, or the empty string if it has none.
WString text_of(const GenericValue& value);

}  // namespace vorn::global
