/*
 * Resolves a pattern into the types that the current process really has, and caches the result in
 * the pattern's record for later domains. Each type passes through addType, which drops unknown
 * ones, and brings its qualifiers along. The finished domain answers membership questions and
 * supplies default values.
 */
#include <halvo/vector.h>
#include <vorn/base/io/failures.h>
#include <vorn/scom/instances.h>
#include <vorn/values/binary_data.h>
#include <vorn/values/primitives.h>
#include <vorn/values/type_domain.h>

namespace vorn {
namespace {

/// Without a process every type would be unknown, and the domain would quietly allow anything.
SCOM_Process& required_process() {
  SCOM_Process* process = current_process();
  if (!process) throw_illegal_state();
  return *process;
}

}  // namespace

TypeDomain::TypeDomain(const TypeDomainPattern& pattern) {
  if (pattern.empty()) return;
  std::atomic<Record*>& cache = pattern.record().domain;
  Record* cached = cache.load(std::memory_order_acquire);
  if (!cached) {
    const TypeDomain built = resolve(pattern);
    // If another thread stored its domain first, the exchange puts that one into `cached` and
    // `built` is dropped. On success the extra acquire() is the cache's own reference, which
    // forgetDomain() releases.
    if (cache.compare_exchange_strong(cached, built.record_.get(), std::memory_order_acq_rel)) {
      cached = built.record_.get();
      cached->acquire();
    }
  }
  record_ = cached;
}

TypeDomain TypeDomain::resolve(const TypeDomainPattern& pattern) {
  TypeDomain domain;
  domain.edit();  // Even a domain without types needs a record that can be cached.
  SCOM_Process& process = required_process();
  for (const GUID& type : pattern) {
    if (!process.implementsCategory(type, ITypeDomainPatternProvider::kIid)) {
      domain.addQualifiedType(pattern, type);
    } else if (const auto provider = create_instance<ITypeDomainPatternProvider>(&process, type)) {
      // Such a type stands for a whole set, so its members are added with the qualifiers of that
      // set. The expansion goes one level deep.
      const TypeDomainPattern& meaning = *provider->getPattern();
      for (const GUID& member : meaning) domain.addQualifiedType(meaning, member);
    }
  }
  return domain;
}

void TypeDomain::addQualifiedType(const TypeDomainPattern& source, const GUID& type) {
  // Must precede addType: the first occurrence of a type copies the qualifiers, a later one merges
  // them.
  foldQualifiers(source, type);
  addType(type);
}

void TypeDomain::addType(const GUID& type) {
  if (type != kUndefinedTypeId && required_process().hasClass(type)) insert(type);
}

void TypeDomain::addTypes(std::span<const GUID> types) {
  for (const GUID& type : types) addType(type);
}

bool TypeDomain::contains(const GUID& type) const noexcept {
  // Undefined is not stored as a member; it belongs to a domain as soon as there are two types to
  // choose from.
  return type == kUndefinedTypeId ? size() > 1 : holds(type);
}

Type TypeDomain::defaultType() const { return size() == 1 ? Type(front()) : Type(); }

InterfacePtr<IValue> TypeDomain::createDefaultValue() const {
  if (size() != 1) return create_undefined_value();
  // fit(0) is the length an empty value must have: a result of 5 gives five spaces, 0 an empty
  // string.
  if (front() == kStringTypeId) return create_string_value(WString(getStringQualifiers().fit(0), u' '));
  if (const uint64_t fixed = getBinaryQualifiers().fit(0); front() == kBinaryDataTypeId && fixed != 0) {
    const halvo::Vector<char> zeros(fixed);
    if (auto value = create_binary_data_val(zeros.data(), zeros.size())) return query<IValue>(value);
  }
  if (InterfacePtr<IValue> value = defaultType().createIValue()) return value;
  return create_undefined_value();
}

}  // namespace vorn
