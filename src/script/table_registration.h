#pragma once

#include <vorn/script/table_checks.h>

namespace vorn {

/// In a debug build, prints what breaks the rules in a table that registers, and stops the program: its members
/// couldn't be told apart, or their numbers would move. Does nothing in a release build.
void check_registration(const TypeTable& table) noexcept;
void check_registration(const EnumerationTable& table) noexcept;

}  // namespace vorn
