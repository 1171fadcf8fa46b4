#pragma once

#include <vorn/locale/bool_format.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/numeric/round_mode.h>

namespace vorn {

/// The calling thread's own format, else the current process's, else that of the module's default locale.
VORN_API NumericFormat current_numeric_format();
VORN_API DateFormat current_date_format();
VORN_API BoolFormat current_bool_format();

/// That of the current process; half away from zero without one.
VORN_API NumericRoundMode current_round_mode();

}  // namespace vorn
