#pragma once

#include <string>
#include <utility>
#include <vector>

#include <vorn/logging/logger.h>

namespace vorn {

/// The class that implements ISCOM_LogLevelConfig.
inline constexpr GUID kLogLevelConfigClsid = "fffe5acd-6a21-4d7e-9c21-f69b1b59b8ec"_guid;

/// The thresholds that were set for one component.
struct ComponentLogLevels {
  std::string component;
  SCOM_LogLevel level = SCOM_LogLevel::None;  ///< None if the component has no threshold of its own.
  std::vector<std::pair<std::string, SCOM_LogLevel>> categories;
};

/// A set of thresholds that never changes, for any number of threads at once.
struct VORN_API ISCOM_LogLevels : IUnknown {
  static constexpr GUID kIid = "9004efba-4ecd-4725-8a97-2d3196e3cfaf"_guid;

  /// Compares `level` with the first threshold found: that of the pair, of the category, of the component, the default.
  /// Either name may be null.
  virtual bool isEnabled(SCOM_LogLevel level, const char* component, const char* category) = 0;

  /// Lists the component's categories in order, up to the name "{".
  virtual ComponentLogLevels componentLevels(const char* component) = 0;
};

/// Collects the thresholds by which a backend filters events. Everything is off at first.
struct VORN_API ISCOM_LogLevelConfig : IUnknown {
  static constexpr GUID kIid = "b5366855-d87f-4d43-af80-37ccc9476d07"_guid;

  /// Sets the threshold of a component, a category or a pair of them, unless it has one already. With both names null
  /// it replaces the default threshold.
  virtual void setLevel(SCOM_LogLevel level, const char* component, const char* category) = 0;

  /// The thresholds as they are now.
  virtual InterfacePtr<ISCOM_LogLevels> snapshot() = 0;
};

}  // namespace vorn
