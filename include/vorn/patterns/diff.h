#pragma once

#include <cstddef>
#include <cstdint>

#include <halvo/list.h>
#include <vorn/base/com/unknown.h>
#include <vorn/errors/coded_exception.h>

namespace vorn {

/// Two sequences, A and B, whose elements can only be compared for equality.
struct IComparableData : IUnknown {
  static constexpr GUID kIid = "0aca68f7-4d89-4a41-8e5e-66e312c8f8aa"_guid;

  virtual size_t sizeA() = 0;
  virtual size_t sizeB() = 0;

  /// Whether A[a] equals B[b].
  virtual bool equal(size_t a, size_t b) = 0;
};

/// One changed region: `countA` elements of A give way to `countB` elements of B. One of the counts may be 0.
struct DiffItem {
  size_t positionA = 0;
  size_t positionB = 0;
  size_t countA = 0;
  size_t countB = 0;

  bool operator==(const DiffItem&) const = default;
};

enum class ComparatorError : int32_t {
  None = 0,
  NoMiddleSnake = 1,  ///< IComparableData::equal contradicted itself.
};

class VORN_API ComparatorException : public CodedException<ComparatorException, ComparatorError> {
 public:
  static constexpr GUID kClsid = "f3553ff2-2831-469a-a033-0c2abba6cd03"_guid;

  explicit ComparatorException(Error error = {});
};

/// Appends to `out`, in order, the regions of a shortest edit script from A[aFirst, aLast) to B[bFirst, bLast).
///
/// For N elements and D edits it takes O(N * D) comparisons and O(N) memory. Throws ComparatorException, or
/// IllegalArgumentException for a range that is not inside its sequence; a call that fails appends nothing.
VORN_API void create_diff(IComparableData* data, halvo::List<DiffItem>& out, size_t aFirst, size_t aLast, size_t bFirst,
                          size_t bLast);

/// Appends the items of `coarse` to `out`, each replacement refined by create_diff() over its two ranges.
VORN_API void precise_diff(IComparableData* data, const halvo::List<DiffItem>& coarse, halvo::List<DiffItem>& out);

}  // namespace vorn
