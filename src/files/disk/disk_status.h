#pragma once

#include <vorn/base/io/file_stat.h>
#include <vorn/base/io/url.h>

// The status objects of the "file" scheme. Both answer IFileStat, IFileStatMatch, IFileStatTimes and IFileStatPosix,
// and describe a symbolic link by its target, if that exists.

namespace vorn {

/// Walks the entries that the URL's path names, with `mask` appended as a further segment unless it is null or empty.
/// A last segment with wildcards finds every entry that matches_mask(), "." and ".." among them; any other is looked up
/// exactly. Null if nothing is found, as for a path that ends with a separator.
InterfacePtr<IFileStat> create_file_stat(const URL& url, const char16_t* mask);

/// Describes the one file or folder at the URL's path, be it the root. Null if there is none.
InterfacePtr<IFileStat> create_single_file_stat(const URL& url);

}  // namespace vorn
