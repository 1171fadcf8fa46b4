/*
 * Creates exception objects by class id and searches a chain of causes for one.
 */
#include <vorn/errors/exception.h>
#include <vorn/errors/exception_object.h>
#include <vorn/scom/instances.h>

namespace vorn {

InterfacePtr<IExceptionObject> create_exception_object(const GUID& clsid) {
  return create_instance<IExceptionObject>(clsid);
}

InterfacePtr<IPersistentObject> create_persistent_object(const GUID& clsid) {
  return create_instance<IPersistentObject>(clsid);
}

// The search starts with `object` itself and returns the outermost match, or null once the chain
// ends.
InterfacePtr<IExceptionObject> get_exception_object(IExceptionObject* object, const GUID& clsid) {
  InterfacePtr<IExceptionObject> link = object;
  while (link && link->exception()->clsid() != clsid) link = link->exception()->inner();
  return link;
}

}  // namespace vorn
