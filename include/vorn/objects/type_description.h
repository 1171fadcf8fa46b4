#pragma once

#include <vorn/objects/qualifiers_values.h>
#include <vorn/values/interfaces.h>
#include <vorn/values/type_domain_pattern.h>

// The script type TypeDescription: an immutable type description, which answers every question through the domain
// that it resolves to in the current process.

namespace vorn {

inline constexpr GUID kTypeDescriptionTypeId = "f5c65050-3bbb-11d5-b988-0050bae0a95d"_guid;
inline constexpr GUID kTypeDescriptionValueClsid = "f5c65051-3bbb-11d5-b988-0050bae0a95d"_guid;

inline constexpr Term kTypeDescriptionTerm{u"TypeDescription", u"ОписаниеТипов"};
inline constexpr Term kTypeDomainPatternNumericQualifiersTerm = kNumericQualifiersTerm;
inline constexpr Term kTypeDomainPatternStringQualifiersTerm = kStringQualifiersTerm;
inline constexpr Term kTypeDomainPatternDateQualifiersTerm = kDateQualifiersTerm;
inline constexpr Term kTypeDomainPatternBinaryQualifiersTerm = kBinaryQualifiersTerm;

struct VORN_API ITypeDomainPatternValue : IUnknown {
  static constexpr GUID kIid = "fd3a880b-fda8-4d71-8c8a-5a8a6a9c2cab"_guid;

  /// Valid as long as the value, which never changes it.
  virtual const TypeDomainPattern& getPattern() = 0;

  /// New qualifier values holding the records of the resolved domain.
  virtual InterfacePtr<IValue> numberQualifiers() = 0;
  virtual InterfacePtr<IValue> stringQualifiers() = 0;
  virtual InterfacePtr<IValue> dateQualifiers() = 0;
  virtual InterfacePtr<IValue> binaryDataQualifiers() = 0;
};

/// A new value that shares the record of `pattern`.
VORN_API InterfacePtr<ITypeDomainPatternValue> create_type_domain_val(const TypeDomainPattern& pattern);

}  // namespace vorn
