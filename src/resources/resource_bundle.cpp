#include <algorithm>
#include <atomic>
#include <string_view>
#include <vector>

#include <halvo/memory.h>
#include <tsu/immortal.h>
#include <tsu/utf8.h>
#include <vorn/base/source_place.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/locale/locale.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/scom/folders.h>

#include "resources/icu_bundle.h"

namespace vorn {
namespace {

constinit std::atomic<ResourceFallbackListener*> fallbackListener = nullptr;

/// The listener, if there is one and the lookup in `bundle` that ended with `lookup` fell back to the base language.
ResourceFallbackListener* listener_for(const UResourceBundle* bundle, UErrorCode lookup) {
  ResourceFallbackListener* listener = fallbackListener.load(std::memory_order_acquire);
  if (!listener || lookup == U_USING_DEFAULT_WARNING) return listener;
  UErrorCode status = U_ZERO_ERROR;
  const char* language = ures_getLocaleByType(bundle, ULOC_ACTUAL_LOCALE, &status);
  return language && std::string_view(language) == kBaseLanguage ? listener : nullptr;
}

}  // namespace

IcuBundle open_icu_bundle(const char* name, const char* language) {
  const CString package = tsu::to_utf8(get_bin_dir()) + name;
  UErrorCode status = U_ZERO_ERROR;
  IcuBundle bundle(ures_open(package.c_str(), language, &status));
  // This warning means that ICU may have put the system's language in place of the missing one.
  if (status == U_USING_DEFAULT_WARNING) {
    status = U_ZERO_ERROR;
    bundle.adoptInstead(ures_openDirect(package.c_str(), kBaseLanguage, &status));
  }
  return U_SUCCESS(status) ? std::move(bundle) : IcuBundle();
}

class SCOM_ResourceBundle::State : public halvo::Allocated {
 public:
  explicit State(const char* name) : name_(name) {}

  const char* name() const noexcept { return name_; }

  /// Null if nothing can be opened; the next call then tries again.
  const UResourceBundle* bundleOf(Locale locale) {
    if (const SharedLock lock(mutex_); const UResourceBundle* bundle = find(locale)) return bundle;

    // Opened outside the lock: an allocation that a memory limit refuses loads its message, perhaps from this bundle.
    IcuBundle opened = open_icu_bundle(name_, locale.key());
    const ExclusiveLock lock(mutex_);
    if (const UResourceBundle* bundle = find(locale)) return bundle;
    return opened.isValid() ? languages_.emplace_back(Language{locale, std::move(opened)}).bundle.getAlias() : nullptr;
  }

  void close() {
    const ExclusiveLock lock(mutex_);
    languages_ = std::vector<Language>();
  }

 private:
  struct Language {
    Locale locale;
    IcuBundle bundle;
  };

  const UResourceBundle* find(Locale locale) const {
    const auto found = std::ranges::find(languages_, locale, &Language::locale);
    return found != languages_.end() ? found->bundle.getAlias() : nullptr;
  }

  const char* name_;
  RWMutex mutex_;
  std::vector<Language> languages_;
};

SCOM_ResourceBundle::SCOM_ResourceBundle(const char* name) : state_(std::make_unique<State>(name)) {}

SCOM_ResourceBundle::~SCOM_ResourceBundle() = default;

const char* SCOM_ResourceBundle::name() const noexcept { return state_->name(); }

const char16_t* SCOM_ResourceBundle::getString(const char* key, const Locale& locale, size_t& length) {
  length = 0;
  const UResourceBundle* bundle = key ? state_->bundleOf(locale) : nullptr;
  if (!bundle) return nullptr;

  UErrorCode status = U_ZERO_ERROR;
  int32_t size = 0;
  const char16_t* text = ures_getStringByKey(bundle, key, &size, &status);
  if (auto* listener = listener_for(bundle, status)) listener->onStringFallback(name(), key);
  if (U_FAILURE(status)) return nullptr;
  length = static_cast<size_t>(size);
  return text;
}

const void* SCOM_ResourceBundle::getBinary(const char* key, const Locale& locale, size_t& length) {
  length = 0;
  const UResourceBundle* bundle = key ? state_->bundleOf(locale) : nullptr;
  if (!bundle) return nullptr;

  UErrorCode status = U_ZERO_ERROR;
  const IcuBundle resource(ures_getByKey(bundle, key, nullptr, &status));
  if (auto* listener = listener_for(bundle, status)) listener->onBinaryFallback(name(), key);
  int32_t size = 0;
  const uint8_t* bytes = ures_getBinary(resource.getAlias(), &size, &status);
  if (U_FAILURE(status)) return nullptr;
  length = static_cast<size_t>(size);
  return bytes;
}

void SCOM_ResourceBundle::cleanup() { state_->close(); }

SCOM_ResourceBundle& own_resource_bundle() {
  static tsu::Immortal<SCOM_ResourceBundle> bundle(kOwnModuleName);
  return *bundle;
}

void set_resource_fallback_listener(ResourceFallbackListener* listener) noexcept {
  fallbackListener.store(listener, std::memory_order_release);
}

}  // namespace vorn
