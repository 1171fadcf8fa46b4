#pragma once

#include <tsu/export.h>

extern "C" {

/// Starts the library. Loading it has done that already, so a call changes nothing.
VORN_API void VornInit();

/// Does nothing: the library shuts down when the program exits, and stays in memory until then.
VORN_API void VornDeinit();
}

namespace vorn {

/// Starts the library like VornInit(). From then on a process that ends leaves its component libraries in memory.
class VORN_API VornInitManager {
 public:
  VornInitManager();
};

}  // namespace vorn
