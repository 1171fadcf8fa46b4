#include "editor/tech_log_report.h"

#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>

namespace vorn::editor {

void report_to_tech_log(std::exception_ptr failure, const SourcePlace& place) noexcept {
  try {
    std::rethrow_exception(std::move(failure));
  } catch (const Exception& exception) {
    try {
      if (ITechLogService* log = current_tech_log_service()) {
        log->writeException(exception, place.line(), place.path().c_str(), 0);
      }
    } catch (...) {  // NOLINT(bugprone-empty-catch): the log is the last resort
    }
  } catch (...) {  // NOLINT(bugprone-empty-catch): only the family's exceptions can be logged
  }
}

}  // namespace vorn::editor
