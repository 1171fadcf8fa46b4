#pragma once

#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>

namespace vorn {

/// A file that passes everything on to `file`, but gives `url` as its own, so that the real path stays hidden. It has
/// the seeking, locking and native interfaces that `file` has.
InterfacePtr<IFile> create_aliased_file(InterfacePtr<IFile> file, URL url);

}  // namespace vorn
