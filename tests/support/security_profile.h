#pragma once

#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/files/aliases.h>
#include <vorn/url/scheme.h>

namespace vorn::test {

/// An active profile with one list of aliases. Each text macro gives its own letter in upper case, except "%u".
class FakeProfile final : public Implements<FakeProfile, ISecurityProfile> {
 public:
  explicit FakeProfile(halvo::Vector<AliasEntry> aliases) : entries(std::move(aliases)) {}

  GUID macroI() override { return "00000000-0000-0000-0000-00000000000a"_guid; }
  GUID macroP() override { return "00000000-0000-0000-0000-00000000000b"_guid; }
  uint32_t macroS() override { return 7; }
  uint32_t macroC() override { return 4000000000; }
  WString macroR() override { return u"R"; }
  WString macroZ() override { return u"Z"; }
  WString macroN() override { return u"N"; }
  WString macroE() override { return u"E"; }
  WString macroT() override { return u"T"; }
  WString macroU() override { return user; }
  WString macroA() override { return u"A"; }
  GUID id() override { return profileId; }
  bool isActive() override { return active; }
  void aliases(AliasKind, halvo::Vector<AliasEntry>& out) override { out = entries; }

  halvo::Vector<AliasEntry> entries;
  WString user = u"ann";
  GUID profileId = "00000000-0000-0000-0000-00000000000c"_guid;
  bool active = true;
};

/// Those of the current process.
inline InterfacePtr<ISFileAliases> current_aliases() {
  return query<ISFileAliases>(current_file_system_service()->findScheme(kSafeFileScheme));
}

/// Restricts the "sfile" scheme of the current process to these aliases.
inline InterfacePtr<FakeProfile> attach_profile(halvo::Vector<AliasEntry> aliases) {
  InterfacePtr<FakeProfile> profile = make<FakeProfile>(std::move(aliases));
  current_aliases()->setProfile(profile);
  return profile;
}

}  // namespace vorn::test
