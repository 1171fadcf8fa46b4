#pragma once

#include <atomic>
#include <cstddef>

#include <halvo/vector.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/refcount.h>
#include <vorn/values/qualifiers.h>

namespace vorn {

/// The one type with qualifiers that is not primitive.
inline constexpr GUID kBinaryDataTypeId = "87126200-3e98-44e0-b931-ccb1d7edc497"_guid;

/// What TypeDomainPattern and TypeDomain have in common: a set of types, ordered by GUID, and the four qualifiers,
/// which are kept whether or not the set has their type. An empty set allows every type.
///
/// Copies share their data until one of them changes, and may be used on different threads. A change ends the life of
/// the references and iterators that the object gave. A moved-from object is empty.
class VORN_API QualifiedTypes {
 public:
  size_t size() const noexcept { return record().types.size(); }
  bool empty() const noexcept { return size() == 0; }
  const GUID* begin() const noexcept { return record().types.data(); }
  const GUID* end() const noexcept { return begin() + size(); }

  /// The set must not be empty.
  const GUID& front() const noexcept { return *begin(); }
  halvo::Vector<GUID> types() const { return {begin(), end()}; }

  /// Whether `predicate` accepts a type; it is not asked about those after that one.
  template <class Predicate>
  bool find(Predicate predicate) const {
    for (const GUID& type : QualifiedTypes(*this)) {
      if (predicate(type)) return true;
    }
    return false;
  }

  template <class Function>
  void forEach(Function function) const {
    for (const GUID& type : QualifiedTypes(*this)) function(type);
  }

  const NumericQualifiers& getNumericQualifiers() const noexcept { return record().qualifiers.numeric; }
  const StringQualifiers& getStringQualifiers() const noexcept { return record().qualifiers.string; }
  const DateQualifiers& getDateQualifiers() const noexcept { return record().qualifiers.date; }
  const BinaryQualifiers& getBinaryQualifiers() const noexcept { return record().qualifiers.binary; }

  void setNumericQualifiers(NumericQualifiers qualifiers) { edit().qualifiers.numeric = qualifiers; }
  void setStringQualifiers(StringQualifiers qualifiers) { edit().qualifiers.string = qualifiers; }
  void setDateQualifiers(DateQualifiers qualifiers) { edit().qualifiers.date = qualifiers; }
  void setBinaryQualifiers(BinaryQualifiers qualifiers) { edit().qualifiers.binary = qualifiers; }

 protected:
  struct Qualifiers {
    NumericQualifiers numeric;
    StringQualifiers string;
    DateQualifiers date;
    BinaryQualifiers binary;
  };

  struct Record : Refcountable<Record> {
    Record() = default;
    Record(const Record& other) : Refcountable(other), types(other.types), qualifiers(other.qualifiers) {}
    Record& operator=(const Record&) = delete;
    ~Record() { forgetDomain(); }

    void forgetDomain() noexcept;

    halvo::Vector<GUID> types;
    Qualifiers qualifiers;
    /// Of a pattern: the record of its domain, with a reference, once that has been built.
    mutable std::atomic<Record*> domain = nullptr;
  };

  QualifiedTypes() = default;

  const Record& record() const noexcept { return record_ ? *record_ : kEmpty; }

  /// A record that no other object sees, and that has no domain.
  Record& edit();

  bool holds(const GUID& type) const noexcept;
  void insert(const GUID& type);

  /// Takes over the qualifiers that `source` has for `type`, or merges them in if the set holds that type already.
  void foldQualifiers(const QualifiedTypes& source, const GUID& type);

  /// Adds the types of `other` with their qualifiers.
  void unite(const QualifiedTypes& other);

  SharedPtr<Record> record_;

 private:
  static const Record& kEmpty;
};

}  // namespace vorn
