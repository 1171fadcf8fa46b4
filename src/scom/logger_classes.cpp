#include <vorn/logging/logger.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

#include "logging/log_level_config.h"

// The logger's pieces that go through the class map. They are declared with the logger and defined here, where the
// class map is known.

namespace vorn {
namespace {

const ClassEntry<LogLevelConfig> kLogLevelConfigClass{kLogLevelConfigClsid};

}  // namespace

ISCOM_Logger* SCOM_ModuleLogger::logger() const { return create_instance<ISCOM_Logger>(backendClass_).get(); }

}  // namespace vorn
