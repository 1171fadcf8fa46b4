#include <vorn/scom/instances.h>
#include <vorn/script/context.h>
#include <vorn/script/value_bases.h>
#include <vorn/values/primitives.h>

#include "values/conversion_results.h"

namespace vorn {

InterfacePtr<IValue> create_value_object(const GUID& clsid) { return create_instance<IValue>(clsid); }

const char16_t* ObjectTypeVorn::getTypeString(int32_t language) { return term_string(kUnknownObjectTerm, language); }

void ObjectTypeVorn::getString(WString& out) { out.clear(); }

InterfacePtr<IValue> ObjectTypeVorn::ctor(Arguments&) { return createIValue(); }

bool ObjectValueVorn::getBoolean(bool& out) { return refuse(out); }

bool ObjectValueVorn::getNumeric(Numeric& out) { return refuse(out); }

bool ObjectValueVorn::getDate(Date& out) { return refuse(out); }

bool ObjectValueVorn::getString(WString& out) {
  out.clear();
  return true;
}

int32_t ObjectValueVorn::hashCode() { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(this)); }

IType* ValueImplBase::getIType() {
  if (IType* type = type_.get()) return type;
  const GUID& clsid = getTypeCLSID();
  return clsid == kNullGuid ? nullptr : type_.publish(create_instance<IType>(clsid).get());
}

bool ValueImplBase::getString(WString& out) {
  IType* type = getIType();
  out = WString::viewOf(type ? type->getTypeString(current_script_language()) : nullptr);
  return true;
}

}  // namespace vorn
