#pragma once

#include <span>

#include <vorn/values/type.h>
#include <vorn/values/type_domain_pattern.h>

namespace vorn {

/// A type description resolved against the current process: it holds only types that the process knows. TypedValue
/// keeps a value within one.
///
/// Resolving or adding a type throws IllegalStateException on a thread without a process.
class VORN_API TypeDomain : public QualifiedTypes {
 public:
  TypeDomain() = default;

  /// Replaces each ITypeDomainPatternProvider type with what it stands for. The result stays with the pattern and its
  /// copies until they change, so classes that are registered later do not show.
  TypeDomain(const TypeDomainPattern& pattern);

  explicit TypeDomain(const GUID& type) { addType(type); }

  /// Ignores Undefined, and a type that the current process does not know.
  void addType(const GUID& type);
  void addTypes(std::span<const GUID> types);

  /// Widens this domain to allow what `other` names too.
  void merge(const TypeDomain& other) { unite(other); }

  /// A domain of several types contains Undefined as well.
  bool contains(const GUID& type) const noexcept;

  /// The only type; Undefined if there are several or none.
  Type defaultType() const;

  /// The default value of defaultType(); for a string of fixed length, that many spaces. Never null.
  InterfacePtr<IValue> createDefaultValue() const;

 private:
  static TypeDomain resolve(const TypeDomainPattern& pattern);

  void addQualifiedType(const TypeDomainPattern& source, const GUID& type);
};

}  // namespace vorn
