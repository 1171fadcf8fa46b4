#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <vorn/base/io/url.h>

// Between the paths and names of URLs and those of the system.

namespace vorn {

/// The path as the system takes it: UTF-8, with '/' for '\'. Nothing for a path that names no file here: one with a
/// drive or a share, a zero or an unpaired surrogate.
std::optional<std::string> native_path(std::u16string_view path);

/// The same for a URL's path. Where that gives nothing, throws FileException: DirNotFound for a drive or a share,
/// otherwise BadPath, which is also the answer to a broken URL.
std::string native_path_of(const URL& url);

/// The URL of the entry that has the raw `name` in `folder`, a "file" URL that is empty or ends with a separator. A
/// name that no URL can express gives a readable URL that names no file at all.
URL entry_url(const URL& folder, std::string_view name);

bool has_wildcards(std::u16string_view mask) noexcept;

/// Whether the raw `name` fits the mask, whatever the letter case. '*' stands for any text and '?' for one character;
/// a final ".*" also fits a name without an extension.
bool matches_mask(std::string_view name, std::u16string_view mask);

}  // namespace vorn
