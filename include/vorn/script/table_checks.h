#pragma once

#include <string>
#include <vector>

#include <vorn/script/enumeration.h>
#include <vorn/script/type_table.h>

// The rules that every table keeps, because lookup and the stored numbers depend on them. In a debug build of the
// library a table is checked as it registers, and one that breaks a rule stops the program with the problems.

namespace vorn {

/// What breaks the rules in `table`, one sentence each in UTF-8; empty if nothing does. The type and each member
/// have an English name; no two properties, and no two methods, share a name or an alias in either language, in any
/// letter case; and members counted from a compatibility version come after all others, oldest first.
VORN_API std::vector<std::string> table_problems(const TypeTable& table);

/// The same for an enumeration: it has an English name, its three class IDs differ from each other and from null,
/// and it has at least one item; each item has an English name, and no two share a name in any language or letter
/// case, nor a number, unless the later one is deprecated.
VORN_API std::vector<std::string> table_problems(const EnumerationTable& table);

}  // namespace vorn
