#pragma once

#include <cstddef>
#include <memory>

#include <tsu/export.h>

namespace vorn {

class Locale;

/// The texts and binary resources of one module in all its languages: the ICU bundles
/// `<folder of this library>/<name>/<locale>.res`, each opened on first use.
///
/// A locale falls back to its language and then to "root", never to the system's language. Lookups raise no errors
/// and may run on any thread. What they return stays valid until cleanup() or destruction.
class VORN_API SCOM_ResourceBundle {
 public:
  /// `name` is borrowed for the life of the bundle.
  explicit SCOM_ResourceBundle(const char* name);
  ~SCOM_ResourceBundle();
  SCOM_ResourceBundle(const SCOM_ResourceBundle&) = delete;
  SCOM_ResourceBundle& operator=(const SCOM_ResourceBundle&) = delete;

  const char* name() const noexcept;

  /// Null, with `length` 0, if the key or the bundle is missing. Don't rely on a terminator.
  const char16_t* getString(const char* key, const Locale& locale, size_t& length);
  const void* getBinary(const char* key, const Locale& locale, size_t& length);

  /// Closes every language; later lookups open them again. No other thread may be using the bundle.
  void cleanup();

 private:
  class State;
  std::unique_ptr<State> state_;
};

/// This module's bundle. It is never destroyed, so static constructors and destructors may use it.
VORN_API SCOM_ResourceBundle& own_resource_bundle();

/// Hears of the lookups that the base language had to answer, which are those that still lack a translation.
/// Called on the thread of the lookup.
class VORN_API ResourceFallbackListener {
 public:
  virtual void onStringFallback(const char* bundleName, const char* key) = 0;
  virtual void onBinaryFallback(const char* bundleName, const char* key) = 0;

 protected:
  ~ResourceFallbackListener() = default;
};

/// Sets the one listener for all bundles, or none. It is borrowed, and must outlive the lookups under way.
VORN_API void set_resource_fallback_listener(ResourceFallbackListener* listener) noexcept;

}  // namespace vorn
