#pragma once

#include <tsu/string.h>

namespace vorn {

using tsu::CString;
using tsu::WString;

}  // namespace vorn
