#pragma once

#include <string_view>

#include <vorn/scom/scom_process.h>
#include <vorn/threads/process.h>

namespace vorn::test {

/// A running process, current on the constructing thread, with the locale en_US and the time zone UTC.
///
/// It also has the classes of the test program's own module, "tests": a ClassEntry at namespace scope is all it takes.
class TestProcess {
 public:
  TestProcess();
  ~TestProcess();

  TestProcess(const TestProcess&) = delete;
  TestProcess& operator=(const TestProcess&) = delete;

  SCOM_Process& process() const { return *rootProcess_->processData()->process(); }
  SCOM_ClassRegistrar& registrar() const { return *rootProcess_->processData()->registrar(); }
  Process& rootProcess() const { return *rootProcess_; }

  /// Sets the locale, the resource locale, the three formats and the first day of the week.
  void useLocale(std::u16string_view name);

 private:
  SharedPtr<Process> rootProcess_;
};

}  // namespace vorn::test
