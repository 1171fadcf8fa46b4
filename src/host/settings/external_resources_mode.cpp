#include <atomic>
#include <string_view>

#include <vorn/host/settings/config_files.h>
#include <vorn/host/settings/external_resources_mode.h>
#include <vorn/host/settings/profile.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/ox_locale_info.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>

namespace vorn {
namespace {

ExternalResourcesMode mode_of(std::u16string_view text) {
  if (text.empty()) return ExternalResourcesMode::None;
  switch (text.front()) {
    case u'A':
      return ExternalResourcesMode::A;
    case u'D':
      return ExternalResourcesMode::D;
    default:
      return ExternalResourcesMode::None;
  }
}

/// Whether a locale name such as "uk_UA" names Ukrainian or Ukraine.
bool is_ukrainian(std::u16string_view name) {
  const std::u16string_view language = name.size() < 3 ? name : name.substr(0, 2);
  const std::u16string_view region = name.size() == 5 ? name.substr(3, 2) : std::u16string_view();
  return equal_nocase(language, u"uk") || equal_nocase(region, u"ua");
}

ExternalResourcesMode locale_mode() {
  ILocaleSettingsService* settings = current_service<ILocaleSettingsService>();
  if (!settings) return ExternalResourcesMode::D;
  const bool ukrainian = is_ukrainian(settings->localeInfo().localeName()) ||
                         is_ukrainian(Locale::moduleDefault().name()) || equal_nocase(settings->regionText(), u"ua");
  return ukrainian ? ExternalResourcesMode::A : ExternalResourcesMode::D;
}

/// Each cached mode is worked out into a local and published once, so a racing thread sees either nothing yet or the
/// final value, and every racer computes the same.
class ExternalResourcesModeService final
    : public ImplementsAggregatable<ExternalResourcesModeService, IExternalResourcesMode> {
 public:
  void setMode(const WString& text) override { setMode_.store(mode_of(text), std::memory_order_relaxed); }

  ExternalResourcesMode mode() override {
    if (!configRead_.load(std::memory_order_acquire)) {
      configMode_.store(mode_of(get_ext_resource_mode_from_config()), std::memory_order_relaxed);
      configRead_.store(true, std::memory_order_release);
    }
    if (const auto configured = configMode_.load(std::memory_order_relaxed); configured != kNone) return configured;
    if (const auto set = setMode_.load(std::memory_order_relaxed); set != kNone) return set;
    ExternalResourcesMode derived = localeMode_.load(std::memory_order_acquire);
    if (derived == kNone) {
      derived = locale_mode();
      localeMode_.store(derived, std::memory_order_release);
    }
    return derived;
  }

  WString modeText() override { return WString(mode() == ExternalResourcesMode::A ? u"A" : u"D"); }

 private:
  static constexpr ExternalResourcesMode kNone = ExternalResourcesMode::None;

  std::atomic<bool> configRead_ = false;
  std::atomic<ExternalResourcesMode> configMode_ = kNone;
  std::atomic<ExternalResourcesMode> localeMode_ = kNone;
  std::atomic<ExternalResourcesMode> setMode_ = kNone;
};

const ServiceEntry<ExternalResourcesModeService, IExternalResourcesMode> kExternalResourcesModeClass{
    kExternalResourcesModeClsid};

}  // namespace

WString get_ext_resource_mode_from_config() {
  return get_config_file_data(kPropConfFileName, u"ExternalResourcesMode", current_process());
}

}  // namespace vorn
