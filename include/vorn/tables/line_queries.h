#pragma once

#include <cstdint>

#include <vorn/base/com/unknown.h>
#include <vorn/values/value.h>

namespace vorn {

class ValueTableLine;

/// A caller's order of values, for sorting.
struct ICompareValues : IUnknown {
  static constexpr GUID kIid = "f215ee04-731d-4ce1-89a9-01f7d4577f3a"_guid;

  /// Negative when `a` sorts first, 0 when they are equal. May throw; the sort then stops.
  virtual int32_t compare(IValue* a, IValue* b) = 0;
};

/// One sort key: a column ID and a direction, 0 ascending and 1 descending.
struct VTSortParam {
  VTSortParam(const int32_t& column, uint32_t direction) noexcept : column(column), direction(direction) {}

  int32_t column;
  uint32_t direction;
};

/// One condition of a search: the cell in `column` equals `value`.
struct VTFindParam {
  int32_t column;
  Value value;
};

/// Any order of lines.
class VORN_API VTSortPredicatBase {
 public:
  /// Whether `a` goes before `b`. May throw; the sort then stops.
  virtual bool operator()(ValueTableLine* a, ValueTableLine* b) = 0;

 protected:
  ~VTSortPredicatBase() = default;
};

/// The order of two values of one type code: -1, 0 or 1. Undefined and Null are all equal, false goes before true,
/// Numbers and Dates compare by value, and everything else by its text without trailing spaces, ignoring letter case,
/// in the order of the current locale.
VORN_API int32_t compare_cell_values(int32_t code, IValue* a, IValue* b);

}  // namespace vorn
