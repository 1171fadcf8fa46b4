#pragma once

#include <optional>
#include <string_view>

#include <vorn/files/aliases.h>

// The text work behind the aliases of the "sfile" scheme.

namespace vorn {

/// How much of `path` is the alias; nothing unless the path lies under it. Letter case doesn't count, and neither does
/// the kind or the number of the separators between two segments.
std::optional<size_t> match_alias(std::u16string_view path, std::u16string_view alias);

/// Whether one of the segments between `delimiters` is "..", with or without blanks after it.
bool has_parent_segment(std::u16string_view path, std::u16string_view delimiters);

/// See ISFileAliases::expandMacros. Without a profile only "%%" is a macro.
WString expand_macros(std::u16string_view folder, ISecurityProfile* profile);

/// Whether the alias of the record begins with "/temp".
bool is_temporary_alias(const AliasRecord& record);

/// The "file" URL of the real folder of the record's alias.
URL alias_root(const AliasRecord& record);

/// The "sfile" URL of `file`, a "file" URL below the real folder of the record's alias.
URL alias_url_of(const URL& file, const AliasRecord& record);

}  // namespace vorn
