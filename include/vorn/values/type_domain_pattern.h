#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include <vorn/base/com/unknown.h>
#include <vorn/values/qualified_types.h>

namespace vorn {

class ListInStream;
class ListOutStream;

/// A type description as it was declared and as it is stored. Its types need not be known to any process; TypeDomain
/// is the resolved form, which checks values.
///
///     #include <vorn/values/primitives.h>
///
///     TypeDomainPattern amount{kNumberTypeId, kNullTypeId};
///     amount.setNumericQualifiers({15, 2});
class VORN_API TypeDomainPattern : public QualifiedTypes {
 public:
  TypeDomainPattern() = default;

  /// Keeps any GUID, even those that addType() ignores.
  explicit TypeDomainPattern(const GUID& type) { insert(type); }

  explicit TypeDomainPattern(std::span<const GUID> types) { addTypes(types); }
  TypeDomainPattern(std::initializer_list<GUID> types) { addTypes(types); }

  /// Ignores Undefined and the null GUID.
  void addType(const GUID& type);
  void addTypes(std::span<const GUID> types);

  /// Widens this description to allow what `other` names too.
  void merge(const TypeDomainPattern& other) { unite(other); }

  bool contains(const GUID& type) const noexcept { return holds(type); }

  /// Compares the qualifiers of one type, whether or not the sets hold it. True for a type that has none.
  bool hasEqualQualifier(const TypeDomainPattern& other, const GUID& type) const noexcept;

  /// Whether `other` allows all that this description does. Lengths compare as plain numbers, so an unlimited one is
  /// the shortest, and the qualifiers of `other` count even if it is empty.
  bool isSubset(const TypeDomainPattern& other) const noexcept;

  /// Qualifiers count only for the types in the set.
  bool operator==(const TypeDomainPattern& other) const noexcept;

  /// Whether that is the only type.
  bool operator==(const GUID& type) const noexcept { return size() == 1 && front() == type; }

  /// Of the types alone.
  uint32_t hash() const noexcept;

  /// The stored form is described in docs/formats/values.md. After a ListStreamException the description holds what
  /// was read before it.
  void serialize(ListOutStream& out) const;
  void deserialize(ListInStream& in);

 private:
  friend class TypeDomain;
};

/// A type that stands for a whole description, such as "any reference". The ID is also the category of such classes.
struct VORN_API ITypeDomainPatternProvider : IUnknown {
  static constexpr GUID kIid = "b02d79fd-e43e-4880-917a-b9eb1392353d"_guid;

  /// Valid as long as this object.
  virtual const TypeDomainPattern* getPattern() = 0;
};

}  // namespace vorn
