#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// Return addresses, the innermost first.
using StackTrace = halvo::Vector<uint64_t>;

/// At most `count` frames of the calling stack, from the caller's on, after leaving out `skip`. When memory runs
/// out, the result is shorter.
VORN_API StackTrace get_stack_trace(uint64_t skip, uint64_t count) noexcept;

/// "module:0xOFFSET " for each address. The offset is 0 in a module that isn't the platform's, and an address in no
/// known module is "unknown" at offset 0.
VORN_API WString print_stack_trace(const StackTrace& frames);

}  // namespace vorn
