#pragma once

#include <string_view>

#include <vorn/scom/scom_process.h>
#include <vorn/threads/current.h>

namespace vorn {

/// Interface `I` of an object of class `clsid`. Null if `classes` (a process, usually) is null or can't give it.
template <class I>
InterfacePtr<I> create_instance(SCOM_ClassBundle* classes, const GUID& clsid) {
  void* object = nullptr;
  if (!classes || !classes->createInstance(clsid, I::kIid, &object)) return nullptr;
  return InterfacePtr<I>::adopt(static_cast<I*>(object));
}

/// The same through the current process.
template <class I>
InterfacePtr<I> create_instance(const GUID& clsid) {
  return create_instance<I>(current_process(), clsid);
}

/// Interface `I` of an object of the class with that script name, English or Russian, in any letter case; or null.
template <class I>
InterfacePtr<I> create_instance_by_name(SCOM_ClassBundle* classes, std::u16string_view name) {
  void* object = nullptr;
  if (!classes || !classes->createInstanceByName(name, I::kIid, &object)) return nullptr;
  return InterfacePtr<I>::adopt(static_cast<I*>(object));
}

/// The same through the current process.
template <class I>
InterfacePtr<I> create_instance_by_name(std::u16string_view name) {
  return create_instance_by_name<I>(current_process(), name);
}

/// The service that serves `I`, borrowed. Null if `process` is null or has no such service.
template <class I>
I* get_service(SCOM_Process* process) {
  return process ? static_cast<I*>(process->getService(I::kIid)) : nullptr;
}

/// The same of the current process.
template <class I>
I* current_service() {
  return get_service<I>(current_process());
}

}  // namespace vorn
