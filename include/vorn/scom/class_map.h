#pragma once

#include <atomic>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/scom/class_bundle.h>
#include <vorn/scom/scom_module.h>

// A class joins the class map of its library with one line beside its definition:
//
//     #include <vorn/collections/array.h>
//     #include <vorn/scom/events.h>
//
//     constexpr GUID kReaderClsid = "cf7cb237-285c-44c3-8a15-b74531a66d09"_guid;  // the class's own, for good
//     const ClassEntry<Reader> kReaderClass{kReaderClsid};
//     const SingletonEntry<ArrayType> kArrayClass{kArrayClsid, {.names = {u"Array", u"Массив"}}};
//     const ServiceEntry<EventService, IEventService> kEventServiceClass{kEventServiceClsid};

namespace vorn {

/// What a class may say about itself besides its ID.
struct ClassTraits {
  std::vector<std::u16string_view> names{};  ///< Script names, English first. The texts are not copied.
  std::vector<GUID> categories{};            ///< Those that the class implements.
  std::vector<GUID> requiredCategories{};    ///< Those that it expects of its host; not registered.
  bool aggregatedOnly = false;               ///< A creation without an outer object gives E_FAIL.
};

/// Makes a `T` as IClassFactory::CreateInstance does. It can be aggregated if it derives from ImplementsAggregatable.
template <class T, class... Args>
HRESULT create_class_object(IUnknown* outer, const GUID& iid, void** out, Args&&... args) {
  if (outer) {
    if constexpr (requires { requires T::kAggregatable; }) {
      return make_aggregated<T>(outer, std::forward<Args>(args)...)->QueryInterface(iid, out);
    } else {
      return CLASS_E_NOAGGREGATION;
    }
  }
  // The query takes the first reference, so an object that refuses it has no owner.
  std::unique_ptr<T> object(new T(std::forward<Args>(args)...));
  const HRESULT result = object->QueryInterface(iid, out);
  if (succeeded(result)) static_cast<void>(object.release());
  return result;
}

/// One class of a module's class map, which it is part of for as long as it lives.
///
/// Derive from this where the templates below don't do: for objects that are made from a table, say.
class VORN_API ClassMapEntry {
 public:
  ClassMapEntry(const ClassMapEntry&) = delete;
  ClassMapEntry& operator=(const ClassMapEntry&) = delete;

  const GUID& clsid() const noexcept { return clsid_; }
  ClassKind kind() const noexcept { return kind_; }
  const ClassTraits& traits() const noexcept { return traits_; }

  /// The interface under which a service is found; the null GUID for other classes.
  const GUID& serviceIid() const noexcept { return serviceIid_; }

  /// The class's factory, made by the first call; null if memory runs out.
  InterfacePtr<IClassFactory> factory() const noexcept;

  /// Makes a new object, usually with create_class_object(). `*out` is null on entry. May throw std::bad_alloc.
  virtual HRESULT createInstance(IUnknown* outer, const GUID& iid, void** out) const = 0;

 protected:
  ClassMapEntry(SCOM_Module& module, const GUID& clsid, ClassKind kind, ClassTraits traits = {},
                const GUID& serviceIid = kNullGuid) noexcept;
  ~ClassMapEntry();

 private:
  friend class SCOM_Module;

  /// Called with true when the module starts and with false when it ends.
  virtual void objectMain(bool /*starting*/) const noexcept {}

  void releaseFactory() const noexcept;

  SCOM_Module& module_;
  GUID clsid_;
  GUID serviceIid_;
  ClassKind kind_;
  ClassTraits traits_;
  mutable std::atomic<IClassFactory*> factory_ = nullptr;
  mutable const ClassMapEntry* next_;
};

/// The entry of a default-constructible class, which may define `static void objectMain(bool starting)`.
template <class T, ClassKind Kind = ClassKind::PerRequest>
class ClassEntry : public ClassMapEntry {
 public:
  explicit ClassEntry(const GUID& clsid, ClassTraits traits = {}, SCOM_Module& module = this_module()) noexcept
      : ClassMapEntry(module, clsid, Kind, std::move(traits)) {}

  HRESULT createInstance(IUnknown* outer, const GUID& iid, void** out) const final {
    return create_class_object<T>(outer, iid, out);
  }

 protected:
  ClassEntry(const GUID& clsid, ClassTraits traits, SCOM_Module& module, const GUID& serviceIid) noexcept
      : ClassMapEntry(module, clsid, Kind, std::move(traits), serviceIid) {}

 private:
  void objectMain([[maybe_unused]] bool starting) const noexcept final {
    if constexpr (requires { T::objectMain(starting); }) T::objectMain(starting);
  }
};

/// The entry of a class with one object in each process. A class that derives from ImplementsStatic is destroyed with
/// the process, whoever still points to it.
template <class T>
using SingletonEntry = ClassEntry<T, ClassKind::PerBundle>;

/// The entry of the service that serves interface `I`. `T` derives from ImplementsAggregatable. The services of a
/// module start once all its classes are registered, in its ServiceOrder.
template <class T, class I>
class ServiceEntry : public ClassEntry<T, ClassKind::Service> {
 public:
  explicit ServiceEntry(const GUID& clsid, SCOM_Module& module = this_module()) noexcept
      : ClassEntry<T, ClassKind::Service>(clsid, {.aggregatedOnly = true}, module, I::kIid) {}
};

}  // namespace vorn
