#pragma once

#include <string>

#include <halvo/memory.h>

namespace halvo {

/// A string whose characters count against the thread's memory limits.
template <class Ch>
using String = std::basic_string<Ch, std::char_traits<Ch>, Allocator<Ch>>;

}  // namespace halvo
