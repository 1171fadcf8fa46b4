#pragma once

#include <vorn/errors/exception.h>
#include <vorn/ole/dispatch.h>

namespace vorn {

/// The wCode of an EXCEPINFO that describes a platform exception.
inline constexpr WORD kPlatformExceptionCode = 1001;
/// The wCode (or scode) of a call stopped because its thread is being ended; the caller raises ThreadDeath.
inline constexpr WORD kThreadDeathCode = 1002;

/// Describes `e` to an automation client: the source is the module and its version, the description the distinct
/// descriptions of `e` and its causes, outermost first, one a line. Whatever `excepinfo` held is overwritten, not
/// freed. Does nothing for null.
VORN_API void fill_excepinfo(const Exception& e, EXCEPINFO* excepinfo);

}  // namespace vorn
