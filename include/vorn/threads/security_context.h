#pragma once

#include <cstdint>

#include <vorn/base/com/refcount.h>
#include <vorn/base/strings.h>

namespace vorn {

/// Describes the script module that a thread is executing to the checks that guard unsafe operations.
struct ExecModuleSecurityContext : Refcountable<ExecModuleSecurityContext> {
  uint32_t protection = 0;  ///< 0 switches the checks off.
  CString moduleIdentity;   ///< What the host's permissions are kept under.
  WString sourceUrl;        ///< Where the module came from.
  WString moduleName;       ///< As shown to the user.
  uint64_t scope = 0;       ///< Chosen by the host; 0 switches the checks off.

  bool isGuarded() const noexcept { return protection != 0 && scope != 0; }
};

}  // namespace vorn
