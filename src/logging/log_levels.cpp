/*
 * Keeps log thresholds by component, category or both, and answers whether a level passes them. A
 * configuration and its snapshots share one set of maps, and setLevel copies the set first if
 * anyone else holds it, so a snapshot never changes.
 */
#include <map>
#include <string_view>

#include <vorn/base/com/refcount.h>
#include <vorn/logging/log_levels.h>
#include <vorn/text/compare.h>

#include "logging/log_level_config.h"

namespace vorn {
namespace {

/// Orders names by their bytes taken as signed.
struct NameLess {
  using is_transparent = void;

  bool operator()(std::string_view a, std::string_view b) const noexcept { return compare(a, b) < 0; }
};

template <class T>
using ByName = std::map<std::string, T, NameLess>;

template <class T>
const T* find(const ByName<T>& map, const char* name) {
  // A null name matches nothing, which sends threshold on to its next, less specific choice.
  const auto found = name ? map.find(std::string_view(name)) : map.end();
  return found != map.end() ? &found->second : nullptr;
}

}  // namespace

/// The thresholds at one moment, shared by a configuration and its snapshots until the configuration changes.
struct LogLevelSnapshot : Refcountable<LogLevelSnapshot> {
  // The most specific setting wins: the pair, then the category, then the component, then the
  // default. If "net" has a level as a category and "core" as a component, the two together get
  // that of "net".
  SCOM_LogLevel threshold(const char* component, const char* category) const {
    const auto* ofComponent = find(pairs, component);
    const SCOM_LogLevel* level = ofComponent ? find(*ofComponent, category) : nullptr;
    if (!level) level = find(categories, category);
    if (!level) level = find(components, component);
    return level ? *level : byDefault;
  }

  SCOM_LogLevel byDefault = SCOM_LogLevel::None;
  ByName<SCOM_LogLevel> components;
  ByName<SCOM_LogLevel> categories;
  ByName<ByName<SCOM_LogLevel>> pairs;  ///< By component, then category.
};

namespace {

class LogLevelsView final : public Implements<LogLevelsView, ISCOM_LogLevels> {
 public:
  explicit LogLevelsView(SharedPtr<LogLevelSnapshot> levels) noexcept : levels_(std::move(levels)) {}

  bool isEnabled(SCOM_LogLevel level, const char* component, const char* category) override {
    // Without the first test, None would pass against the default threshold None.
    return level != SCOM_LogLevel::None && level >= levels_->threshold(component, category);
  }

  ComponentLogLevels componentLevels(const char* component) override {
    // "{" directly follows "z" in ASCII, so the list stops before categories that start with "{"
    // or a later ASCII character.
    constexpr std::string_view kLastCategory = "{";
    ComponentLogLevels result;
    if (component) result.component = component;
    if (const SCOM_LogLevel* own = find(levels_->components, component)) result.level = *own;
    if (const auto* pairs = find(levels_->pairs, component)) {
      result.categories.assign(pairs->begin(), pairs->lower_bound(kLastCategory));
    }
    return result;
  }

 private:
  SharedPtr<LogLevelSnapshot> levels_;
};

}  // namespace

LogLevelConfig::LogLevelConfig() : levels_(SharedPtr<LogLevelSnapshot>::make()) {}

LogLevelConfig::~LogLevelConfig() = default;

void LogLevelConfig::setLevel(SCOM_LogLevel level, const char* component, const char* category) {
  // A count above one means a snapshot still reads these maps.
  if (levels_->refcount() > 1) levels_ = SharedPtr<LogLevelSnapshot>::make(*levels_);

  if (component && category) {
    // try_emplace keeps an existing entry, so the first level set for a key stays, whereas the
    // default takes the latest.
    levels_->pairs[component].try_emplace(category, level);
  } else if (component) {
    levels_->components.try_emplace(component, level);
  } else if (category) {
    levels_->categories.try_emplace(category, level);
  } else {
    levels_->byDefault = level;
  }
}

InterfacePtr<ISCOM_LogLevels> LogLevelConfig::snapshot() { return make<LogLevelsView>(levels_); }

}  // namespace vorn
