/*
 * Turns class ids, names and type codes into type objects, and supplies the values that represent
 * types. Values that aren't static are created on demand and cached by a service, which Type
 * reaches through the current service lookup. An id or name for which no type can be created ends
 * in a TypeException.
 */
#include <unordered_map>

#include <vorn/base/com/guid_forms.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/exception_class.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/values/type.h>
#include <vorn/values/type_exception.h>

#include "values/primitive_types.h"

namespace vorn {
namespace {

class TypeValueProvider final : public ImplementsAggregatable<TypeValueProvider, ITypeValueProvider> {
 public:
  ITypeValue* getTypeValue(const GUID& clsid) override {
    if (ITypeValue* value = find_static_type_value(clsid)) return value;
    {
      const SharedLock lock(mutex_);
      if (const auto found = values_.find(clsid); found != values_.end()) return found->second.get();
    }
    // Created without a lock, so two threads may both get here for one id. try_emplace keeps the
    // first value and both threads return that one; the other is released on return, after the
    // lock. The map owns the result, and the caller gets a plain pointer.
    InterfacePtr<ITypeValue> value = create_type_value(clsid);
    const ExclusiveLock lock(mutex_);
    return values_.try_emplace(clsid, std::move(value)).first->second.get();
  }

 private:
  IRWMutexSimpleImpl mutex_;
  std::unordered_map<GUID, InterfacePtr<ITypeValue>> values_;
};

const ServiceEntry<TypeValueProvider, ITypeValueProvider> kTypeValueProviderClass{kTypeValueProviderClsid};
const ExceptionClass<TypeException> kTypeExceptionClass;

}  // namespace

ITypeValueProvider* type_value_provider() { return current_service<ITypeValueProvider>(); }

WString undefined_type_text(std::u16string_view name) {
  return load_own_wstring("IDS_TYPEERROR_TYPENOTDEFINED") + u" '" + name + u'\'';
}

TypeException::TypeException(const GUID& clsid) : TypeException(to_string(clsid).view()) {}

TypeException::TypeException(std::u16string_view name) : ExceptionOf(undefined_type_text(name)) {}

// A null value gives the Undefined type; otherwise the value's data must be a GUID, and an id
// without a class throws.
Type::Type(ITypeValue* value)
    : type_(value ? create_type(*static_cast<const GUID*>(value->getDataPtr())) : create_type(Code::Undefined)) {}

ITypeValue* Type::getITypeValue() const {
  ITypeValueProvider* provider = type_value_provider();
  if (!provider) throw_illegal_state();
  return provider->getTypeValue(getCLSID());
}

IType* Type::create_type(Code code) noexcept { return primitive_type(code); }

InterfacePtr<IType> Type::create_type(const GUID& clsid) {
  if (auto type = create_instance<IType>(clsid)) return type;
  throw TypeException(clsid);
}

InterfacePtr<IType> Type::create_type(std::u16string_view name) {
  if (auto type = create_instance_by_name<IType>(name)) return type;
  throw TypeException(name);
}

}  // namespace vorn
