#pragma once

#include <cstdint>

#include <vorn/values/value.h>

// The bodies of the global functions, as the global context's table binds them. Argument indexes in errors count
// from 0, as parameter_type_mismatch() takes them.

namespace vorn::global {

void fill_property_values(Arguments& args);
Value base64_value(const GenericValue& line);
Value base64_string(const GenericValue& data);
bool value_is_filled(const GenericValue& value);

Value str_find_and_highlight(Arguments& args);
/// Writes no result for a direction that is neither FromBegin nor FromEnd.
bool str_find(GenericValue* result, Arguments& args);
WString str_template(Arguments& args);
int32_t str_compare(const GenericValue& first, const GenericValue& second);
bool str_starts_with(const GenericValue& text, const GenericValue& searched);
bool str_ends_with(const GenericValue& text, const GenericValue& searched);
Value str_split(Arguments& args);
WString str_concat(const GenericValue& strings, const GenericValue& separator);

/// The text of a value, or the empty string if it has none.
WString text_of(const GenericValue& value);

}  // namespace vorn::global
