#pragma once

#include <concepts>
#include <cstddef>
#include <exception>
#include <utility>

#include <vorn/base/com/unknown.h>

namespace vorn {

struct IOutPersistenceStorage;
struct IStreamAdapter;

/// Whether the destructor of an `InterfacePtr<T>` lets through an exception from the object's last release. `reset`
/// and assignment by copy always do. It is a property of the few interfaces that need it, because a throwing
/// destructor spreads to every class that holds such a pointer.
template <class T>
inline constexpr bool kReleaseMayThrow = std::same_as<T, IOutPersistenceStorage> || std::same_as<T, IStreamAdapter>;

namespace detail {

/// Records the exception being handled, which a release raised where it cannot be let through.
VORN_API void report_failed_release() noexcept;

}  // namespace detail

/// Null, or one counted reference to an interface or to a class that implements interfaces.
template <class T>
class InterfacePtr {
 public:
  constexpr InterfacePtr() noexcept = default;
  constexpr InterfacePtr(std::nullptr_t) noexcept {}

  /// Adds a reference.
  InterfacePtr(T* object) noexcept : object_(object) {
    if (object_) object_->AddRef();
  }
  InterfacePtr(const InterfacePtr& other) noexcept : InterfacePtr(other.object_) {}
  InterfacePtr(InterfacePtr&& other) noexcept : object_(other.detach()) {}

  template <class U>
    requires std::convertible_to<U*, T*>
  InterfacePtr(const InterfacePtr<U>& other) noexcept : InterfacePtr(static_cast<T*>(other.get())) {}

  template <class U>
    requires std::convertible_to<U*, T*>
  InterfacePtr(InterfacePtr<U>&& other) noexcept : object_(other.detach()) {}

  ~InterfacePtr() noexcept(!kReleaseMayThrow<T>) {
    if (object_) drop(detach());
  }

  InterfacePtr& operator=(const InterfacePtr& other) {
    reset(other.object_);
    return *this;
  }
  // Releasing a storage may throw (see kReleaseMayThrow), and so may dropping the old one here.
  // NOLINTNEXTLINE(performance-noexcept-move-constructor)
  InterfacePtr& operator=(InterfacePtr&& other) noexcept(!kReleaseMayThrow<T>) {
    if (T* old = std::exchange(object_, other.detach())) drop(old);
    return *this;
  }

  /// Takes over a reference that the caller owns.
  [[nodiscard]] static InterfacePtr adopt(T* object) noexcept {
    InterfacePtr result;
    result.object_ = object;
    return result;
  }

  /// Holds `object` instead. The old object is released last, so its destructor sees the new state.
  void reset(T* object = nullptr) {
    if (object) object->AddRef();
    if (T* old = std::exchange(object_, object)) old->Release();
  }

  /// Hands the reference to the caller.
  [[nodiscard]] T* detach() noexcept { return std::exchange(object_, nullptr); }

  /// Empties the pointer and gives its address, for an operation that stores a counted pointer.
  [[nodiscard]] T** put() {
    reset();
    return &object_;
  }
  [[nodiscard]] void** putVoid() { return reinterpret_cast<void**>(put()); }

  void swap(InterfacePtr& other) noexcept { std::swap(object_, other.object_); }

  T* get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  friend bool operator==(const InterfacePtr& a, const InterfacePtr& b) noexcept { return a.object_ == b.object_; }
  friend bool operator==(const InterfacePtr& a, const T* b) noexcept { return a.object_ == b; }
  friend bool operator==(const InterfacePtr& a, std::nullptr_t) noexcept { return !a.object_; }

 private:
  static void drop(T* object) noexcept(!kReleaseMayThrow<T>) {
    if constexpr (kReleaseMayThrow<T>) {
      if (std::uncaught_exceptions() == 0) {
        object->Release();
        return;
      }
    }
    try {
      object->Release();
    } catch (...) {
      detail::report_failed_release();
    }
  }

  T* object_ = nullptr;
};

/// The interface `I` of `object`; null if the object lacks it or is null.
template <class I, class T>
InterfacePtr<I> query(T* object) {
  void* found = nullptr;
  if (!object || failed(object->QueryInterface(I::kIid, &found))) return nullptr;
  return InterfacePtr<I>::adopt(static_cast<I*>(found));
}

template <class I, class T>
InterfacePtr<I> query(const InterfacePtr<T>& object) {
  return query<I>(object.get());
}

/// Whether two interface pointers, either of which may be null, lead to one object.
template <class A, class B>
bool is_same_object(A* a, B* b) {
  return query<IUnknown>(a) == query<IUnknown>(b);
}

}  // namespace vorn
