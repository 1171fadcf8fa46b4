#pragma once

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

namespace vorn {

class Exception;
struct IInPersistenceStorage;
struct IOutPersistenceStorage;

/// Carries one exception of a particular class: as the cause of another, as the result of a future, or across a
/// module or process border. Its class ID is that of the exception's class.
struct IExceptionObject : IUnknown {
  static constexpr GUID kIid = "dbda5603-3cc9-44da-b3c6-8cac82fc095f"_guid;

  /// Copies `exception` into the carried one; only the root fields if it is of another class.
  virtual void assign(const Exception& exception) = 0;
  virtual void setDescr(const WString& text) = 0;
  virtual void setInner(IExceptionObject* inner) = 0;
  /// Throws a copy of the carried exception as its own class.
  [[noreturn]] virtual void rethrow() = 0;
  /// Valid while the object lives.
  virtual const Exception* exception() = 0;
  virtual void setOnClientFromServer() = 0;
};

/// An object that can be stored, and made again from its class ID and what it wrote.
struct IPersistentObject : IUnknown {
  static constexpr GUID kIid = "45b81b41-9540-11d4-9427-008048da11f9"_guid;

  virtual const GUID& clsid() = 0;
  virtual void write(IOutPersistenceStorage* storage) = 0;
  virtual void read(IInPersistenceStorage* storage) = 0;
};

/// A new object of the class. Null without a current process, or if that can't create it with this interface.
VORN_API InterfacePtr<IExceptionObject> create_exception_object(const GUID& clsid);
VORN_API InterfacePtr<IPersistentObject> create_persistent_object(const GUID& clsid);

/// The first of `object` and its chain of causes that carries an exception of class `clsid`, or null.
VORN_API InterfacePtr<IExceptionObject> get_exception_object(IExceptionObject* object, const GUID& clsid);

}  // namespace vorn
