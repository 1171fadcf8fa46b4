#pragma once

#include <vorn/url/scheme.h>

namespace vorn {

/// The handler of "oxres", which opens the binary resource of oxres://module/name as a read-only file, in the resource
/// locale of the calling thread. The module "vorn" is this one.
InterfacePtr<IScheme> create_resource_scheme();

}  // namespace vorn
