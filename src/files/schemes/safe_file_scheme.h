#pragma once

#include <vorn/base/sync/mutex.h>
#include <vorn/files/aliases.h>

#include "files/schemes/file_scheme.h"

namespace vorn {

/// The handler of "sfile". It resolves each URL through the security profile, checks the permission that the operation
/// needs, and leaves the work to a "file" handler of its own.
class SafeFileScheme final : public Implements<SafeFileScheme, LocalGrammar, ISFileAliases> {
 public:
  SafeFileScheme() : Implements(kSafeFileScheme) {}

  InterfacePtr<IFile> openURL(const URL& url, int32_t mode) override;
  InterfacePtr<IFileStat> findFile(const URL& url, const char16_t* mask) override;
  void createDirectory(const URL& url) override;
  void remove(const URL& url, const char16_t* mask) override;
  void copy(const URL& from, const URL& to) override;
  void move(const URL& from, const URL& to) override;

  void resolve(const URL& url, AliasRecord& record) override;
  void setProfile(InterfacePtr<ISecurityProfile> profile) override;
  WString expandMacros(const WString& folder) override;
  void removeAliasFoldersS() override { removeAliasFolders(u"%s"); }
  void removeAliasFoldersC() override { removeAliasFolders(u"%c"); }
  void removeAliasFoldersP() override { removeAliasFolders(u"%p"); }
  bool isRestricted() override { return activeProfile() != nullptr; }
  void prepareWrite(AliasRecord& record) override;

  /// As resolve(), but the record has a real "file" URL even while not restricted. Raises unless the profile allows
  /// `access`, made of kOpenRead and kOpenWrite, and unless `mask` stays within the folder.
  AliasRecord recordOf(const URL& url, int32_t access = 0, const char16_t* mask = nullptr);

 private:
  InterfacePtr<ISecurityProfile> attachedProfile();
  /// Null while not restricted.
  InterfacePtr<ISecurityProfile> activeProfile();
  AliasRecord resolveThrough(ISecurityProfile& profile, const URL& url) const;
  void removeAliasFolders(std::u16string_view macro);

  const InterfacePtr<FileScheme> files_ = make<FileScheme>();
  IRWMutexSimpleImpl mutex_;
  InterfacePtr<ISecurityProfile> profile_;
};

}  // namespace vorn
