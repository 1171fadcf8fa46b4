#pragma once

#include <cstdint>
#include <string_view>

#include <halvo/unordered_set.h>
#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

namespace vorn {

/// The owners that still need their temporary files.
using LiveOwners = halvo::UnorderedSet<GUID>;

/// What a temp-file host and the temp-file service have in common. Safe on any thread.
///
/// `defaultHost` tells the service which of its two hosts to ask; an ordinary host ignores it.
struct TempFileNames : IUnknown {
  static constexpr std::u16string_view kDefaultExtension = u".tmp";

  /// A full path that has not been handed out before; the file is made by whoever opens it. The extension may be empty
  /// or lack its point; one with a separator or a wildcard raises FileException. The null GUID means no owner.
  virtual WString createTempFileName(std::u16string_view extension, bool defaultHost, const GUID& owner) = 0;
  virtual WString createTempFileName(bool defaultHost, const GUID& owner) {
    return createTempFileName(kDefaultExtension, defaultHost, owner);
  }

  /// The folder of the names, ending in a separator.
  virtual WString tempFolder(bool defaultHost) = 0;

  /// Notes that the owner no longer needs the names that it has so far.
  virtual void releaseOwner(const GUID& owner) = 0;

  /// Deletes the files of names that were released more than twenty minutes ago.
  virtual void collectExpired() = 0;

  /// Deletes what dead processes left in the folder, and the files of owners that are not live and got their last name
  /// before `tick`, a value of get_milliseconds().
  virtual void collectOrphans(const LiveOwners& liveOwners, uint32_t tick) = 0;
};

/// Hands out the names of temporary files in one folder, and sees to it that the files are deleted.
///
/// From its first name on a host holds a lock file, such as `oxl1A2B.TMP`, and its names form that file's *family*:
/// `ox_1A2B_1.tmp`, `ox_1A2B_2.tmp`, and so on. The family goes when the host or its process ends. After a crash, the
/// next host in the folder finds the lock file unheld and deletes the family, two minutes after its own first name.
struct ITempFileHost : TempFileNames {
  static constexpr GUID kIid = "eaf357ec-2c38-4c2c-b94e-f466ca960fca"_guid;

  /// Makes running and later collections stop at their next file, and says whether that was asked before.
  virtual bool cancelCleanup() = 0;
};

/// Also answered by a host over an "sfile" folder, which keeps an ordinary host for each real folder that it has met.
/// Forgetting one deletes its files.
struct IAliasTempFileHost : IUnknown {
  static constexpr GUID kIid = "40e73fa1-5cf0-42ca-af4b-392640629a14"_guid;

  /// Forgets the real folder that the host's folder stands for now.
  virtual void forgetCurrentFolder() = 0;
  /// Forgets the real folders that came from that security profile.
  virtual void forgetProfile(const GUID& profile) = 0;
};

/// Fired by the host application, with an IProfileChange as argument, when a security profile has changed.
inline constexpr GUID kProfileChangeEvent = "f03dc6cf-4ee9-45df-ad58-4f13504c6d23"_guid;

struct IProfileChange : IUnknown {
  static constexpr GUID kIid = "c6b42613-6d27-4c5a-95da-27c261aff943"_guid;

  virtual const GUID& profileId() = 0;
};

/// A host over a local folder, which the first name creates. An empty `folder` stands for the user's private folder
/// inside get_temp_dir(); if something else has taken its place, asking for a name or the folder raises FileException.
VORN_API InterfacePtr<ITempFileHost> create_temp_file_host(const WString& folder);

/// The same, but `folder` is not looked at before the first call.
VORN_API InterfacePtr<ITempFileHost> create_lazy_temp_file_host(const WString& folder);

/// A host over an "sfile" folder, whose names are "sfile" paths too. With `useService`, the default host of the
/// temp-file service answers instead while no security profile restricts the file system.
VORN_API InterfacePtr<ITempFileHost> create_temp_file_host_auto(const WString& folder, bool useService);

}  // namespace vorn
