#pragma once

#include <cstdint>

#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

// The optional search for script objects that keep each other alive. The checker belongs to another module.

namespace vorn {

/// What happens when a circle is found; a set of bits. With none, nothing is checked.
enum class CheckDestination : uint32_t { None = 0, FirstReaction = 1, SecondReaction = 2, BothReactions = 3 };

inline constexpr GUID kCircularReferenceCheckerClsid = "1b88faac-e827-4662-95ec-31ac53ec59c4"_guid;

struct VORN_API ICircularReferenceChecker : IUnknown {
  static constexpr GUID kIid = "02de8984-0547-447a-903e-6d43252c9e49"_guid;

  /// Whether `object`, which `text` names for a report, is part of a circle.
  virtual bool check(IUnknown* object, const WString& text) = 0;

  /// An operation that only the owning module uses.
  virtual void reserved() {}

  virtual void firstReaction() = 0;
  virtual void secondReaction() = 0;
};

/// Turns reactions on for every process and for good.
VORN_API void set_usecheck_circular_reference(CheckDestination flags) noexcept;

/// Whether a circle was found, after the reactions to it. False if the current process has no checker.
VORN_API bool check_circular_reference(IUnknown* object, const WString& text);

}  // namespace vorn
