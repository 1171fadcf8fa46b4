#pragma once

#include <concepts>
#include <cstdint>
#include <utility>

#include <halvo/memory.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/com/unknown.h>

// A class names its interfaces once, and gets lookup and counting from the lifetime that it chooses:
//
//     #include <vorn/url/scheme.h>
//
//     class FileScheme final : public Implements<FileScheme, ISchemeEx, IFileRename> { ... };
//
//     InterfacePtr<IFileRename> scheme = make<FileScheme>();
//
// Lookup follows the list, and answers for the `Base` of each interface too. The first entry is the object's
// `IUnknown`. An entry may also be a class that implements part of the job; if it stands for several interfaces it
// names them: `using Interfaces = InterfaceList<IValue, IContext_>;`.
//
// The class may define any of these as a public member:
//
//     void* queryOther(const IID&)   asked for IDs that the list lacks; returns a counted pointer or null
//     void finalRelease()            runs at the last release; may throw, and the object is destroyed all the same
//     void deleteSelf() noexcept     runs after that in place of `delete`, for an object that may put its end off

namespace vorn {

template <class... Entries>
struct InterfaceList {};

/// An entry that implements `Interface` but is found only as its ancestor `Listed`. `queryOther` may offer the rest.
template <class Interface, class Listed = IUnknown>
struct ListedAs : Interface {
  using Interfaces = InterfaceList<Listed>;
};

/// Counts as a use of the module while it lives.
class VORN_API ModuleLock {
 public:
  ModuleLock() noexcept { lock(); }
  ~ModuleLock() { unlock(); }
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;

  static void lock() noexcept;
  static void unlock() noexcept;
  static int32_t count() noexcept;
};

namespace detail {

template <class Entry>
void* find_interface(Entry* entry, const IID& iid) noexcept;

template <class Object, class... Entries>
void* find_among(Object* object, const IID& iid, InterfaceList<Entries...>) noexcept {
  void* found = nullptr;
  static_cast<void>(((found = find_interface<Entries>(object, iid)) || ...));
  return found;
}

template <class Entry>
void* find_interface(Entry* entry, const IID& iid) noexcept {
  if constexpr (requires { typename Entry::Interfaces; }) {
    return find_among(entry, iid, typename Entry::Interfaces{});
  } else {
    constexpr IID own = Entry::kIid;
    if (iid == own) return entry;
    if constexpr (requires { typename Entry::Base; }) return find_interface<typename Entry::Base>(entry, iid);
    return nullptr;
  }
}

template <class Object, class First, class... Rest>
IUnknown* first_unknown(Object* object, InterfaceList<First, Rest...>) noexcept {
  First* first = object;
  if constexpr (requires { typename First::Interfaces; }) {
    return first_unknown(first, typename First::Interfaces{});
  } else {
    return first;
  }
}

/// What the lifetimes share: the entries as bases, the lookup, and memory from `halvo`.
template <class Derived, class... Entries>
class VORN_API InterfaceMap : public Entries... {
 public:
  /// The object's identity, uncounted. A plain conversion is ambiguous in a class with several interfaces.
  IUnknown* asUnknown() noexcept { return first_unknown(this, InterfaceList<Entries...>{}); }

  static void* operator new(size_t size) { return halvo_new(size); }
  static void operator delete(void* block) noexcept {
    *static_cast<volatile uint64_t*>(block) = kFreedObjectMark;
    halvo_delete(block);
  }

 protected:
  InterfaceMap() = default;

  /// Passes arguments on to the first entry.
  template <class First, class... Rest>
    requires(!std::derived_from<std::remove_cvref_t<First>, InterfaceMap>)
  constexpr explicit InterfaceMap(First&& first, Rest&&... rest)
      : Head<Entries...>::Type(std::forward<First>(first), std::forward<Rest>(rest)...) {}

  Derived* derived() noexcept { return static_cast<Derived*>(this); }

  /// `QueryInterface` over the list; `count` adds the reference for an interface found in it.
  HRESULT lookUp(const IID& iid, void** out, auto count) {
    if (!out) return E_POINTER;
    *out = iid == IUnknown::kIid ? asUnknown() : find_among(this, iid, InterfaceList<Entries...>{});
    if (*out) {
      count();
    } else if constexpr (requires { derived()->queryOther(iid); }) {
      *out = derived()->queryOther(iid);
    }
    return *out ? S_OK : E_NOINTERFACE;
  }

  /// Ends the object after its last release.
  [[gnu::noinline]] void destroy(AtomicCounter& count) {
    count.markDestroyed();
    struct Deleter {
      Derived* object;
      ~Deleter() {
        if constexpr (requires(Derived& own) { own.deleteSelf(); }) {
          object->deleteSelf();
        } else {
          delete object;
        }
      }
    } deleter{derived()};
    if constexpr (requires { derived()->finalRelease(); }) derived()->finalRelease();
  }

 private:
  template <class First, class...>
  struct Head {
    using Type = First;
  };
};

}  // namespace detail

/// A counted object: the last release destroys it. A class that is derived from again needs a virtual destructor.
template <class Derived, class... Entries>
class VORN_API Implements : public detail::InterfaceMap<Derived, Entries...> {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) override {
    return this->lookUp(iid, out, [this] { count_.increment(); });
  }
  uint32_t AddRef() final { return count_.increment(); }
  uint32_t Release() final {
    const int32_t count = count_.decrement();
    if (count == 0) this->destroy(count_);
    return count;
  }

 protected:
  using detail::InterfaceMap<Derived, Entries...>::InterfaceMap;

  int32_t refcount() const noexcept { return count_.value(); }

  /// For an uncounted pointer that the destructor clears under a lock: adds a reference unless the last one is gone.
  [[nodiscard]] bool tryAddRef() noexcept { return count_.tryIncrement(); }

 private:
  AtomicCounter count_;
};

/// An object that lives as long as its owner keeps it (a member, a local, a static). References are not counted.
template <class Derived, class... Entries>
class VORN_API ImplementsOwned : public detail::InterfaceMap<Derived, Entries...> {
 public:
  /// What `AddRef` and `Release` answer; the class may hide it.
  static constexpr uint32_t kReportedCount = 1;

  HRESULT QueryInterface(const IID& iid, void** out) override {
    return this->lookUp(iid, out, [] {});
  }
  uint32_t AddRef() final { return Derived::kReportedCount; }
  uint32_t Release() final { return Derived::kReportedCount; }

 protected:
  using detail::InterfaceMap<Derived, Entries...>::InterfaceMap;
};

/// A member of another object, with an identity of its own but the owner's count. `Derived::owner()` names the owner.
template <class Derived, class... Entries>
class VORN_API ImplementsMember : public detail::InterfaceMap<Derived, Entries...> {
 public:
  HRESULT QueryInterface(const IID& iid, void** out) final {
    return this->lookUp(iid, out, [this] { AddRef(); });
  }
  uint32_t AddRef() final { return this->derived()->owner().AddRef(); }
  uint32_t Release() final { return this->derived()->owner().Release(); }

 protected:
  using detail::InterfaceMap<Derived, Entries...>::InterfaceMap;
};

/// An object made with `new` that counts no references; whoever made it ends it through `IBundleDisposal`.
template <class Derived, class... Entries>
class VORN_API ImplementsStatic : public ImplementsOwned<Derived, Entries..., IBundleDisposal> {
 public:
  void dispose() final { delete this->derived(); }

 protected:
  using ImplementsOwned<Derived, Entries..., IBundleDisposal>::ImplementsOwned;
};

template <class T>
class Aggregate;

/// A counted object that can also live inside an outer object (see `make_aggregated`). There its interfaces share the
/// outer object's identity and count.
template <class Derived, class... Entries>
class VORN_API ImplementsAggregatable : public detail::InterfaceMap<Derived, Entries...> {
 public:
  static constexpr bool kAggregatable = true;

  HRESULT QueryInterface(const IID& iid, void** out) final {
    return outer_.object ? outer_.object->QueryInterface(iid, out) : queryOwn(iid, out);
  }
  uint32_t AddRef() final { return outer_.object ? outer_.object->AddRef() : count_.increment(); }
  uint32_t Release() final { return outer_.object ? outer_.object->Release() : releaseOwn(); }

 protected:
  using detail::InterfaceMap<Derived, Entries...>::InterfaceMap;

  /// Borrowed. Null in an object that stands alone, and while the constructor runs.
  IUnknown* outerUnknown() const noexcept { return outer_.object; }

  /// The references to an object that stands alone. Inside an outer object, whose count is its own, it is 0.
  int32_t refcount() const noexcept { return outer_.object ? 0 : count_.value(); }

 private:
  template <class>
  friend class Aggregate;

  /// A copy of an aggregated object stands alone.
  struct Outer {
    Outer() = default;
    Outer(const Outer&) noexcept {}
    Outer& operator=(const Outer&) noexcept { return *this; }
    IUnknown* object = nullptr;
  };

  HRESULT queryOwn(const IID& iid, void** out) {
    return this->lookUp(iid, out, [this] { AddRef(); });
  }
  uint32_t releaseOwn() {
    const int32_t count = count_.decrement();
    if (count == 0) this->destroy(count_);
    return count;
  }

  Outer outer_;
  AtomicCounter count_;
};

/// The inner `IUnknown` of an aggregated `T`: the outer object holds it, and through it the life of the `T`.
template <class T>
class Aggregate final : public Implements<Aggregate<T>, IUnknown> {
 public:
  template <class... Args>
  explicit Aggregate(IUnknown* outer, Args&&... args) : object_(new T(std::forward<Args>(args)...)) {
    inner().count_.increment();
    inner().outer_.object = outer;
  }

  void* queryOther(const IID& iid) {
    void* found = nullptr;
    inner().queryOwn(iid, &found);
    return found;
  }

  void finalRelease() { inner().releaseOwn(); }

 private:
  // The members are reached through the base that declares them, so that a `T` may have members of the same names.
  template <class Derived, class... Entries>
  static ImplementsAggregatable<Derived, Entries...>& base(
      ImplementsAggregatable<Derived, Entries...>& object) noexcept {
    return object;
  }
  auto& inner() noexcept { return base(*object_); }

  ModuleLock moduleLock_;
  T* const object_;
};

/// A new `T` with its first reference.
template <class T, class... Args>
[[nodiscard]] InterfacePtr<T> make(Args&&... args) {
  return InterfacePtr<T>(new T(std::forward<Args>(args)...));
}

/// A new `T` inside `outer`, which is borrowed and keeps the inner `IUnknown` returned here.
template <class T, class... Args>
  requires T::kAggregatable
[[nodiscard]] InterfacePtr<IUnknown> make_aggregated(IUnknown* outer, Args&&... args) {
  return make<Aggregate<T>>(outer, std::forward<Args>(args)...);
}

}  // namespace vorn
