#pragma once

#include <optional>
#include <string_view>

#include <vorn/files/aliases.h>

#include "platform/files/file_status.h"

// The path work behind the aliases of the "sfile" scheme.

namespace vorn {

/// How much of `path` is the alias; nothing unless the path lies under it. Letter case doesn't count, and neither does
/// the kind or the number of the separators between two segments.
std::optional<size_t> match_alias(std::u16string_view path, std::u16string_view alias);

/// Whether one of the segments between `delimiters` is "..", with or without blanks after it.
bool has_parent_segment(std::u16string_view path, std::u16string_view delimiters);

struct ExpandedFolder {
  WString path;
  /// The letter of the first macro whose value holds a separator, or another symbol that no file name may hold, or is
  /// "." or "..", and so would put the folder somewhere else than its template means; 0 if there is none.
  char16_t strayMacro = 0;
};

/// See ISFileAliases::expandMacros. Without a profile only "%%" is a macro.
ExpandedFolder expand_macros(std::u16string_view folder, ISecurityProfile* profile);

/// Whether the alias of the record begins with "/temp".
bool is_temporary_alias(const AliasRecord& record);

/// The "file" URL of the real folder of the record's alias.
URL alias_root(const AliasRecord& record);

/// Whether the system, following the symbolic links of `file` as it does, stays in the real folder of the record's
/// alias, which is taken with its links followed too. With `Links::Keep` a link in the last segment stands for itself,
/// as it does for what renames or removes it. A record made without restriction has no folder to leave.
bool stays_in_alias(const URL& file, const AliasRecord& record, platform::Links last);

/// The "sfile" URL of `file`, a "file" URL below the real folder of the record's alias.
URL alias_url_of(const URL& file, const AliasRecord& record);

}  // namespace vorn
