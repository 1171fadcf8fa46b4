#pragma once

#include <string>
#include <string_view>

#include <vorn/base/io/url.h>

// Removal of local files, and of folders with all that is in them. It goes by the system's raw names, which a URL can't
// always express, and removes a symbolic link instead of what it points to.
//
// What is missing counts as removed. Other failures don't stop the work; the first is raised as FileException at the
// end.

namespace vorn {

/// Removes what the last segment of the URL path `path` names, or matches if it has wildcards; never "." or "..".
void remove_matches(std::u16string_view path);

/// Removes whatever has the system path `path`, which `url` stands for in messages.
void remove_tree(const std::string& path, const URL& url);

}  // namespace vorn
