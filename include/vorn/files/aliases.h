#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/io/url.h>

// The "sfile" scheme shows the local files through a security profile: the path of its URLs begins with an alias, such
// as /data, which the profile maps to a real folder. Without an active profile it is a plain local path.

namespace vorn {

struct AliasEntry {
  /// Matches whole segments, in any letter case.
  WString alias;
  /// The real folder, which may hold macros (see ISecurityProfile).
  WString folder;
  bool readAllowed = false;
  bool writeAllowed = false;
};

/// What a list of aliases is wanted for.
enum class AliasKind : int32_t { CleanUp = 0, Resolution = 1 };

/// A security profile, which the host provides. `macroX` is the value of "%x" in the folder of an alias; "%%" is '%'.
struct ISecurityProfile : IUnknown {
  static constexpr GUID kIid = "6f0f4c1e-52b7-4d0c-9a53-1c8e7b2d94a6"_guid;

  virtual GUID macroI() = 0;
  virtual uint32_t macroS() = 0;
  /// Tells this profile from others.
  virtual GUID id() = 0;
  virtual uint32_t macroC() = 0;
  virtual GUID macroP() = 0;
  virtual WString macroR() = 0;
  virtual WString macroZ() = 0;
  virtual WString macroN() = 0;
  virtual WString macroE() = 0;
  virtual WString macroT() = 0;
  virtual WString macroU() = 0;
  virtual WString macroA() = 0;
  virtual bool isActive() = 0;
  /// The first entry that matches a path wins.
  virtual void aliases(AliasKind kind, halvo::Vector<AliasEntry>& out) = 0;
};

/// What an "sfile" URL stands for.
struct AliasRecord {
  URL safeURL;
  URL fileURL;
  bool readAllowed = true;
  bool writeAllowed = true;
  /// How much of `safeURL` after its "://" is the alias.
  uint32_t aliasLength = 0;
  /// How much of `fileURL` after its "://" is the alias's real folder.
  uint32_t rootLength = 0;
  GUID profile{};
};

/// Offered by the "sfile" handler. Failures raise FileException.
struct ISFileAliases : IUnknown {
  static constexpr GUID kIid = "a9203891-bf8c-4d3f-8093-0b1939d50547"_guid;

  /// Raises the access denial for a path that lies under no alias or has a ".." segment. While not restricted, both
  /// URLs of the record are `url` itself and everything is allowed.
  virtual void resolve(const URL& url, AliasRecord& record) = 0;
  /// Null detaches the profile.
  virtual void setProfile(InterfacePtr<ISecurityProfile> profile) = 0;
  /// Puts in the values of the profile's macros, and folds doubled separators after the leading ones.
  virtual WString expandMacros(const WString& folder) = 0;

  /// These remove the real folder of every alias that uses "%s", "%c" or "%p", with all that is in it.
  virtual void removeAliasFoldersS() = 0;
  virtual void removeAliasFoldersC() = 0;
  virtual void removeAliasFoldersP() = 0;

  /// Whether a profile is attached and active.
  virtual bool isRestricted() = 0;
  /// Creates the real folder of an alias that begins with "/temp".
  virtual void prepareWrite(AliasRecord& record) = 0;
};

/// The "file" URL that an "sfile" URL stands for, ready to be written if `needWrite`. Any other URL comes back as it
/// is, and so does every URL while no profile restricts access. Raises FileException (Access) for a permission that is
/// needed and missing.
VORN_API URL url_from_alias(const URL& url, bool needRead, bool needWrite);

}  // namespace vorn
