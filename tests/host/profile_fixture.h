#pragma once

#include <string>

#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>

#include "support/printers.h"
#include "support/process_test.h"
#include "support/scratch_folder.h"

namespace vorn::test {

/// A test process with a folder of its own for profile files.
class ProfileFileFixture : public ProcessTest {
 protected:
  /// The source that reads and writes the profile file `name` of the folder.
  InterfacePtr<IProfileSrc> source(const char* name = "p.prf") const {
    auto made = create_instance<IProfileSrc>(kFileProfileSrcClsid);
    made->setPath(WString(folder.url(name).content()));
    return made;
  }

  /// The text of the value at `path`, or "<none>".
  static std::string value(IProfileFolder& profile, const char16_t* path) {
    WString out(u"<none>");
    profile.readValue(path, out);
    return utf8(out);
  }

  ScratchFolder folder;
};

}  // namespace vorn::test
