#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/io/url.h>
#include <vorn/base/strings.h>

// Actions that run once, recorded in a profile file, and a few questions to the system.
//
//     constexpr GUID kMyModule = "c501d98a-1053-4d1b-9ebe-0ad4c92214e4"_guid;  // the program's source of settings
//     perform_one_time_action(file, kMyModule, u"Migrations/Fonts", &migrate_fonts, &settings);

namespace vorn {

/// Runs `action(argument)` unless the profile in `profileFile` holds True under `key`, and then records True there.
/// Nothing happens for a null action. Two processes that start the same action at the same time may both run it.
/// Throws what the profile and the action throw.
VORN_API void perform_one_time_action(const URL& profileFile, const GUID& sourceId, const WString& key,
                                      void (*action)(void*), void* argument);

/// Lets the action run again.
VORN_API void reset_one_time_action(const URL& profileFile, const GUID& sourceId, const WString& key);

/// What the service below asks of its handler, which another module supplies.
struct VORN_API IOneTimeActionHandler : IUnknown {
  virtual bool allows() = 0;
};

/// Holds the one handler that is asked before such actions. A service of the process; any thread may call it.
struct VORN_API IOneTimeActionService : IUnknown {
  static constexpr GUID kIid = "2eeeae1d-d63c-4177-a68b-9eab2f7fe6ba"_guid;

  /// Replaces the handler, which may be null.
  virtual void setHandler(IOneTimeActionHandler* handler) = 0;
  /// The handler's answer; true without one.
  virtual bool askHandler() = 0;
};

inline constexpr GUID kOneTimeActionServiceClsid = "0864d9fb-ddf9-4462-9a6b-7bf18fd6abd5"_guid;

/// The host's name; with `fullyQualified`, its canonical name. A failure goes to the technological log.
VORN_API WString get_computer_name(bool fullyQualified);

/// Whether the user counts as an administrator: the effective user is the superuser, or a member of a group whose
/// members may become it ("sudo", "wheel" or "admin"), whether or not it has done so.
VORN_API bool isCurrentOSUserAdmin();

enum class ShellOpenStatus : int32_t {
  Opened = 0,
  NoAssociation = 1,  ///< the desktop has no application for it, or no opener at all
  Failed = 255,
};

/// Opens a URL or file with the desktop's application for it, and waits until the opener is done.
VORN_API ShellOpenStatus shell_open_url(const WString& url);

}  // namespace vorn
