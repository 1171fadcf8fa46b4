#pragma once

#include "support/environment.h"
#include "support/process_test.h"
#include "support/scratch_folder.h"

namespace vorn::test {

/// Makes a scratch folder the system's temporary folder for a scope.
class OwnTempFolder {
 public:
  const ScratchFolder scratch;

 private:
  EnvironmentOverride variable_{"TMPDIR", scratch.path().c_str()};
};

/// A ProcessTest whose temporary files go to `scratch`.
class TempFolderTest : public OwnTempFolder, public ProcessTest {};

}  // namespace vorn::test
