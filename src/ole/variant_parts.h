#pragma once

#include <vorn/ole/types.h>

namespace vorn::ole {

/// True for the types that a VARIANT may hold by value.
bool is_plain_variant_type(VARTYPE vt);

/// Makes `out` a VARIANT that holds, without owning it, what the by-reference `byRef` points to. A VT_VARIANT
/// reference gives the VARIANT referred to, which must not be by reference itself.
HRESULT dereference(const VARIANT& byRef, VARIANT& out);

}  // namespace vorn::ole
