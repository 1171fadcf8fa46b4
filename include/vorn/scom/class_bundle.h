#pragma once

#include <cstdint>
#include <string_view>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

namespace vorn {

/// How many objects a class has.
enum class ClassKind : uint32_t {
  PerRequest = 0,  ///< Every request makes a new object.
  PerBundle = 1,   ///< One object, made by the first request and kept by the class bundle.
  Service = 2,     ///< One object, made when the service is registered and reached only through getService().
};

/// A set of classes that can be listed and created.
///
/// Nothing here throws for an ID or a name that it doesn't know: the answer is false or empty. Any number of threads
/// may ask at once, as long as none is registering or revoking.
struct VORN_API SCOM_ClassBundle : IUnknown {
  static constexpr GUID kIid = "f7909283-2ecf-4eb4-ab59-b2ead09770b9"_guid;

  virtual bool hasClass(const GUID& clsid) = 0;

  /// Like createInstance(), for the class with that script name, English or Russian, in any letter case.
  virtual bool createInstanceByName(std::u16string_view name, const GUID& iid, void** out) = 0;

  /// Stores a counted reference to interface `iid` of an object of the class in `*out`. Answers false, with `*out`
  /// null, if the class is unknown, its factory fails or the object lacks the interface. Throws std::bad_alloc.
  virtual bool createInstance(const GUID& clsid, const GUID& iid, void** out) = 0;

  /// Makes a new object as a part of `outer`. Releases what `*out` holds, then stores the inner object there.
  virtual bool createAggregated(const GUID& clsid, IUnknown* outer, IUnknown** out) = 0;

  /// The script names, in the order of their registration.
  virtual halvo::Vector<WString> namesOfClass(const GUID& clsid) = 0;

  virtual halvo::Vector<GUID> classesOfCategory(const GUID& category) = 0;

  /// The categories, in GUID order.
  virtual halvo::Vector<GUID> categoriesOfClass(const GUID& clsid) = 0;

  virtual bool implementsCategory(const GUID& clsid, const GUID& category) = 0;

  /// The name of the module that registered the class.
  virtual CString classModule(const GUID& clsid) = 0;
};

/// A class bundle that can be changed. The first registration of a class or a name stays; later ones are ignored, as
/// are the names and categories of a class that isn't registered.
struct VORN_API SCOM_ClassRegistrar : SCOM_ClassBundle {
  using Base = SCOM_ClassBundle;
  static constexpr GUID kIid = "dc23c178-867f-4608-87f7-6ebb8d28028a"_guid;

  /// Only the registrar of a process takes services; other bundles ignore them.
  virtual void registerClass(const GUID& clsid, IClassFactory* factory, ClassKind kind, const char* moduleName) = 0;

  /// Removes the class with its names, its categories and its single object. Answers false if the class is unknown, or
  /// is a service that is running.
  virtual bool revokeClass(const GUID& clsid) = 0;

  virtual void registerName(const GUID& clsid, std::u16string_view name) = 0;
  virtual void revokeName(std::u16string_view name) = 0;
  virtual void registerCategory(const GUID& clsid, const GUID& category) = 0;
};

/// Reaches the parent of a bundle that create_SCOM_class_bundle() made.
struct VORN_API SCOM_ClassBundleControl : IUnknown {
  static constexpr GUID kIid = "a4ef89be-7d82-4019-b72e-f4ce5813dc74"_guid;

  /// Borrowed; null if there is none.
  virtual SCOM_ClassBundle* parent() = 0;
  virtual void setParent(SCOM_ClassBundle* parent) = 0;
};

/// Who answers for a class that both a bundle and its parent know.
enum class ClassBundleSearchStrategy : uint32_t { ParentFirst = 0, OwnFirst = 1 };

/// Makes an empty bundle that also offers the classes of `parent`, which may be null.
VORN_API InterfacePtr<SCOM_ClassRegistrar> create_SCOM_class_bundle(SCOM_ClassBundle* parent,
                                                                    ClassBundleSearchStrategy strategy);

/// Revokes a class of the current process. Does nothing without one.
VORN_API void revoke_SCOM_class(const GUID& clsid);

/// Gives a class of the current process another factory. Does nothing without a process, for an unknown class, or once
/// the single object of a ClassKind::PerBundle class exists. The class's script names keep leading to the old factory.
VORN_API void rewrite_SCOM_class_factory(const GUID& clsid, IClassFactory* factory);

}  // namespace vorn
