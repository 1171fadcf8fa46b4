#pragma once

#include <vorn/base/io/file_stat.h>

#include "files/schemes/safe_file_scheme.h"

namespace vorn {

/// Shows `found`, the result of a search below `record.fileURL`, with "sfile" URLs. Its setters refuse what the record
/// doesn't allow to be written.
InterfacePtr<IFileStat> create_aliased_status(InterfacePtr<IFileStat> found, AliasRecord record,
                                              InterfacePtr<SafeFileScheme> scheme);

}  // namespace vorn
