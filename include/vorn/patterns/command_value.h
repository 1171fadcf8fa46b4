#pragma once

#include <cstddef>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// Reads the value of the command-line option whose name ends just before `pos`. White space before it is skipped.
///
///     /Fname          up to the next white space; `end` is behind the value
///     /F "a ""b"""    quoted, with inner quotes doubled; `end` is at the closing quote
///     "/Fa b"         the same, with the option inside the quotes
///
/// If only white space follows, `value` is empty and `end` is WString::npos. If the closing quote is missing, `value`
/// is empty and `end` is the length of `text`.
VORN_API void getCommandValue(std::u16string_view text, size_t pos, size_t& end, WString& value);

}  // namespace vorn
