#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

// What a regular-expression search found, as scripts see it: a match, ResultOfSearchByRegularExpression, and its
// groups, ResultOfSearchByRegularExpressionGroup. The code that searches creates the values by class ID and fills them
// once; afterwards they don't change. This module stores the numbers as they are given, whatever they count from.

namespace vorn {

inline constexpr GUID kRegExpSearchResultTypeId = "34a7bb21-a18f-4e72-aa4c-ff318ac9ed04"_guid;
inline constexpr GUID kRegExpSearchResultClsid = "83b2c982-5aa8-4559-8c46-a8f96e419839"_guid;
inline constexpr GUID kRegExpSearchResultGroupTypeId = "d4b99662-ab9c-45db-8cfa-cde6f50abd19"_guid;
inline constexpr GUID kRegExpSearchResultGroupClsid = "8443597f-19c9-452f-abec-eef2d3ca0cb8"_guid;

struct VORN_API IRegExpSearchResultGroup : IUnknown {
  static constexpr GUID kIid = "44a07bd5-706e-4842-a45f-c09c5fabf48a"_guid;

  virtual void init(uint64_t startIndex, uint64_t length, const WString& value) = 0;
  virtual uint64_t startIndex() = 0;
  virtual uint64_t length() = 0;
  virtual WString value() = 0;
};

struct VORN_API IRegExpSearchResult : IUnknown {
  static constexpr GUID kIid = "e8d7c838-4ec0-41ec-abb1-8836b020f4c0"_guid;

  using Groups = halvo::Vector<InterfacePtr<IRegExpSearchResultGroup>>;

  /// Takes over the groups by exchanging `groups` with the value's own, which leaves the caller the former ones.
  virtual void init(uint64_t startIndex, uint64_t length, const WString& value, Groups& groups) = 0;
  virtual uint64_t startIndex() = 0;
  virtual uint64_t length() = 0;
  virtual WString value() = 0;
  /// The groups in their order, shared with the value.
  virtual Groups groups() = 0;
};

/// A new group from the current process; null if there is none.
VORN_API InterfacePtr<IRegExpSearchResultGroup> create_regexp_search_group();

}  // namespace vorn
