#include "support/test_process.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include <vorn/calendar/time_zone.h>
#include <vorn/locale/bool_format.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/locale/week_info.h>
#include <vorn/scom/scom_module.h>

namespace vorn {

SCOM_Module& this_module() noexcept {
  static constinit SCOM_Module module{"tests"};
  return module;
}

namespace test {
namespace {

/// A home of the test program's own, since a new process makes its data folders there. A test that sets these
/// variables itself before making a process gets its own folders.
///
/// A test program that another one starts, as a child test or a death test, makes its home inside its parent's, which
/// the variable kHomeVariable names: the parent removes it with its own however the child ends, even by a signal or
/// _exit. A copy forked without exec shares its parent's home and leaves it alone.
class ScratchHome {
 public:
  ScratchHome() : maker_(::getpid()) {
    std::error_code ignored;
    const char* const parent = std::getenv(kHomeVariable);
    const std::filesystem::path within = parent && *parent && std::filesystem::is_directory(parent, ignored)
                                             ? std::filesystem::path(parent)
                                             : std::filesystem::temp_directory_path();
    std::string pattern = within / "vorn-home-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;
    root_ = pattern;
    const std::pair<const char*, const char*> variables[] = {{kHomeVariable, ""},
                                                             {"HOME", ""},
                                                             {"XDG_CONFIG_HOME", "/.config"},
                                                             {"XDG_DATA_HOME", "/.local/share"},
                                                             {"XDG_CONFIG_DIRS", "/xdg"}};
    for (const auto& [name, below] : variables) setenv(name, (root_.string() + below).c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ignored;
    if (!root_.empty() && ::getpid() == maker_) std::filesystem::remove_all(root_, ignored);
  }

 private:
  static constexpr char kHomeVariable[] = "VORN_TEST_HOME";

  pid_t maker_;
  std::filesystem::path root_;
};

/// Made as the program starts rather than with the first process, so that it never overwrites the variables of a test
/// whose process happens to be the program's first, and every test's overrides give back the same home.
const ScratchHome kScratchHome;

}  // namespace

TestProcess::TestProcess() : rootProcess_(SharedPtr<Process>::make(&this_module())) {
  rootProcess_->init();
  useLocale(u"en_US");
  process().setTimeZone(TimeZone::utc());
}

TestProcess::~TestProcess() { rootProcess_->term(); }

void TestProcess::useLocale(std::u16string_view name) {
  const Locale locale(name);
  process().setLocale(locale);
  process().setResourceLocale(locale);
  process().setNumericFormat(NumericFormat(locale));
  process().setDateFormat(DateFormat(locale));
  process().setBoolFormat(BoolFormat(locale));
  process().setFirstDayOfWeek(WeekInfo::of(locale).firstDayOfWeek());
}

}  // namespace test
}  // namespace vorn
