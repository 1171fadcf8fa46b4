#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include <tsu/export.h>

namespace tsu {

/// Owns the singletons that the modules of one process share, and destroys them in reverse order of creation.
class VORN_API OrderedUniqueInstanceMap {
 public:
  /// An object of any type, with the function that destroys it.
  using Instance = std::unique_ptr<void, void (*)(void*)>;

  OrderedUniqueInstanceMap();
  ~OrderedUniqueInstanceMap();

  /// The map of the process: the executable's, if it exports `tsu_get_unique_instance_map`, else this module's own.
  /// Throws NotSupported if the executable can't be inspected.
  static OrderedUniqueInstanceMap& current();

  /// The instance under `key`, made by `create` if there is none yet. Thread-safe; `create` may ask for other keys.
  void* findOrCreate(std::string_view key, Instance (*create)());

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// A string literal as a template argument.
template <size_t N>
struct InstanceName {
  consteval InstanceName(const char (&literal)[N]) { std::char_traits<char>::copy(text, literal, N); }

  char text[N]{};
};

/// The one `T` of the process under `Name`, value-initialised on first use and alive until the module is unloaded.
/// Modules share it when both the name and the type agree. The constructor of `T` may ask for other unique instances.
///
///     uint32_t* counter = get_unique_instance<"REQUEST_COUNTER", uint32_t>();
template <InstanceName Name, class T>
T* get_unique_instance() {
  // A guarded static would add a second lock, which constructors that ask for other instances could take in any order.
  static constinit std::atomic<T*> cached = nullptr;

  T* instance = cached.load(std::memory_order_acquire);
  if (!instance) [[unlikely]] {
    const auto create = [] {
      return OrderedUniqueInstanceMap::Instance(new T(), [](void* object) { delete static_cast<T*>(object); });
    };
    const std::string key = std::string(Name.text) + ':' + typeid(T).name();
    instance = static_cast<T*>(OrderedUniqueInstanceMap::current().findOrCreate(key, create));
    cached.store(instance, std::memory_order_release);
  }
  return instance;
}

}  // namespace tsu

/// This module's own map, made on the first call. An executable may export a function of this name to supply the map.
extern "C" VORN_API std::shared_ptr<tsu::OrderedUniqueInstanceMap>* tsu_get_unique_instance_map();
