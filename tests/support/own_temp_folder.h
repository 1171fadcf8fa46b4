#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "support/process_test.h"
#include "support/scratch_folder.h"

namespace vorn::test {

/// Makes a scratch folder the system's temporary folder for a scope.
class OwnTempFolder {
 public:
  OwnTempFolder() {
    if (const char* value = std::getenv(kVariable)) previous_ = value;
    setenv(kVariable, scratch.path().c_str(), 1);
  }
  ~OwnTempFolder() { previous_ ? setenv(kVariable, previous_->c_str(), 1) : unsetenv(kVariable); }

  const ScratchFolder scratch;

 private:
  static constexpr char kVariable[] = "TMPDIR";

  std::optional<std::string> previous_;
};

/// A ProcessTest whose temporary files go to `scratch`.
class TempFolderTest : public OwnTempFolder, public ProcessTest {};

}  // namespace vorn::test
