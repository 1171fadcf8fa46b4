#pragma once

#include <vorn/base/com/implements.h>
#include <vorn/base/com/refcount.h>
#include <vorn/logging/log_levels.h>

namespace vorn {

struct LogLevelSnapshot;

/// The class kLogLevelConfigClsid. Each snapshot shares the thresholds until the next change copies them.
class LogLevelConfig final : public ImplementsAggregatable<LogLevelConfig, ISCOM_LogLevelConfig> {
 public:
  LogLevelConfig();
  ~LogLevelConfig();

  void setLevel(SCOM_LogLevel level, const char* component, const char* category) override;
  InterfacePtr<ISCOM_LogLevels> snapshot() override;

 private:
  SharedPtr<LogLevelSnapshot> levels_;
};

}  // namespace vorn
