#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/io/url.h>
#include <vorn/base/strings.h>

// The folders of a process. When a process starts they become "Dir/" settings of its settings profile:
//
//   "Dir/AppData"         the user's data folder        (under $XDG_CONFIG_HOME, else ~/.config)
//   "Dir/LocalAppData"    the user's local data folder  (under $XDG_DATA_HOME, else ~/.local/share)
//   "Dir/CommonAppData"   the data folder of all users  (under the first of $XDG_CONFIG_DIRS, else /etc/xdg)
//   "Dir/Bin", "Dir/Tmp", "Dir/Documents"
//   "Dir/Conf"            "conf/" in "Dir/Bin"
//   "Dir/Branding"        "common/" beside the folder that "ConfLocation" of "conf.cfg" names, or empty
//   "Dir/ConfAdditonal"   "conf/" in "Dir/LocalAppData"
//   "Dir/ConfCommon"      "conf/" in "Dir/CommonAppData"
//
// and "CurrentDesignAlias" (0) and "IsHiddenMode" (False). Folders end in '/'. A data folder is "Mirq/mirqox" in the
// user's folder, unless its "location.cfg" names another (see docs/formats/location_cfg.md).

namespace vorn {

struct SCOM_Process;

/// The kinds of data folder: the user's, the user's local one, that of all users. Any other kind is the home.
inline constexpr int32_t kUserDataFolder = 0;
inline constexpr int32_t kLocalDataFolder = 1;
inline constexpr int32_t kCommonDataFolder = 2;

/// The user's folder of that kind, ending in '/'.
VORN_API WString get_special_folder(int32_t kind);

/// The data folder of that kind, which is made when it is missing. Older folders are taken over: a "Mirq/Mirqox2" is
/// used in place of a new "Mirq/mirqox", and a "mirqox" that holds "oxib.lst" is followed by "mirqox3". Throws
/// FileException when a folder can't be looked at.
VORN_API WString get_data_folder(int32_t kind);

/// The "location" of "location.cfg" in `folder`, left alone when the file has none. False when there is no such file.
VORN_API bool read_location_cfg(const URL& folder, WString& location);

/// Makes "location.cfg" in `folder` name `target`.
VORN_API void write_location_cfg(const URL& folder, const URL& target);

/// Puts the three data folders into the process settings profile.
VORN_API void init_app_data_settings(SCOM_Process* process);

/// Puts every folder setting into the process settings profile, and turns the circular-reference check on when
/// "EnableCheckScriptCircularRefs" of "conf.cfg" is "true" in any letter case.
VORN_API void init_directory_settings(SCOM_Process* process);

/// Makes the locale that "SystemLanguage" of "conf.cfg" names, else that of the first "*.res" file of the
/// configuration folders, the process's resource language. "System", or a name that is no locale, changes nothing.
VORN_API void init_resource_language(SCOM_Process* process);

/// The user's documents, ending in '/'.
VORN_API WString get_documents_path();

/// The user's home, without a final separator.
VORN_API WString get_homedir_path();

/// Does nothing: components are found in the folder of this library anyway.
VORN_API void set_component_directory();

/// Asked when a process starts, before any other module's classes are registered.
struct VORN_API IProcessStartCallback : IUnknown {
  static constexpr GUID kIid = "e88f99be-faab-4e8c-a88d-9108ef74db70"_guid;

  virtual void onProcessStart(SCOM_Process* process) = 0;
};

/// The callback that runs init_directory_settings(); a class of the category IProcessStartCallback.
inline constexpr GUID kDirectorySettingsCallbackClsid = "2f1f4384-82ca-49bb-a24a-8ca84bd67a8f"_guid;

}  // namespace vorn
