#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>

#include "fuzzer.h"
#include "support/scratch_folder.h"
#include "support/test_process.h"

namespace vorn {
namespace {

constexpr GUID kSource = "3f1c9e7a-4b2d-4e8f-a1c6-5d7e9f0b2a01"_guid;

/// The tree as text: each folder's values with their texts, then its folders.
void dump(IProfileFolder& folder, WString& out) {
  for (uint32_t index = 0; index < folder.getValueCount(); ++index) {
    WString name;
    WString text;
    folder.getValueNameAt(index, name);
    folder.readValueAt(index, text);
    out.append(name).append(u"=").append(text).append(u"\n");
  }
  for (uint32_t index = 0; index < folder.getFolderCount(); ++index) {
    const auto child = folder.getFolderAt(index);
    out.append(u"[").append(child->getName()).append(u"\n");
    dump(*child, out);
    out.append(u"]\n");
  }
}

/// The tree in the file, or nothing when it can't be read. The profile is unloaded, and so saved, before it is dumped.
std::optional<WString> load(const URL& file) {
  try {
    const InterfacePtr<IProfile> profile = open_specific_profile(file, kSource);
    WString tree;
    dump(*profile, tree);
    profile->unload();
    return tree;
  } catch (const ProfileSrcException&) {
    return std::nullopt;
  }
}

}  // namespace
}  // namespace vorn

/// Whatever reads must save and read again as the same tree.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  static const test::ScratchFolder folder;
  folder.write("p.prf", fuzz::as_bytes(data, size));
  const std::optional<WString> first = load(folder.url("p.prf"));
  if (!first) return 0;
  const std::optional<WString> second = load(folder.url("p.prf"));
  fuzz::require(second && *second == *first);
  return 0;
}
