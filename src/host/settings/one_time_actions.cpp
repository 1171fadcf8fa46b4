/*
 * Runs an action at most once per key for as long as a boolean under that key in a profile file
 * stays true, and lets a caller set that boolean back to false. Each of the two functions opens
 * the profile, changes it and unloads it before returning, so no state passes between them but the
 * file. A separate service holds a replaceable handler that is asked for permission. The rest
 * turns platform calls for the computer name, administrator check and desktop opener into the
 * host's types.
 */
#include <mutex>

#include <tsu/utf8.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/description.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/host/settings/one_time_actions.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/class_map.h>
#include <vorn/text/split.h>
#include <vorn/values/value.h>

#include "platform/files/file_system.h"
#include "platform/host_identity.h"
#include "platform/system_error.h"

namespace vorn {
namespace {

// The mutex that callers take through IMutex is the one that guards the handler, so while a caller
// holds it, another thread can neither replace nor ask the handler.
class OneTimeActionService final : public ImplementsAggregatable<OneTimeActionService, IOneTimeActionService, IMutex> {
 public:
  void setHandler(IOneTimeActionHandler* handler) override {
    // Both references are declared outside the locked block, so the old handler is released after
    // the mutex is free, and a destructor that it runs can't block on it.
    const InterfacePtr<IOneTimeActionHandler> replacement(handler);
    InterfacePtr<IOneTimeActionHandler> previous;
    {
      std::lock_guard hold(mutex_);
      previous = std::exchange(handler_, replacement);
    }
  }

  bool askHandler() override {
    std::lock_guard hold(mutex_);
    // With no handler set the answer is yes. The handler is called under the mutex, so a
    // replacement waits until it has answered.
    return !handler_ || handler_->allows();
  }

  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  IMutexImpl mutex_;
  InterfacePtr<IOneTimeActionHandler> handler_;
};

const ServiceEntry<OneTimeActionService, IOneTimeActionService> kOneTimeActionServiceClass{kOneTimeActionServiceClsid};

/// A system call that failed is recorded, not raised.
void report_failure(const char16_t* call, uint32_t error) {
  WString text(call);
  WString detail;
  os_detail(static_cast<int32_t>(error), detail);
  text += detail;
  write_exception_to_techlog(Exception(std::move(text)));
}

}  // namespace

void perform_one_time_action(const URL& profileFile, const GUID& sourceId, const WString& key, void (*action)(void*),
                             void* argument) {
  if (!action) return;
  const InterfacePtr<IProfile> profile = open_specific_profile(profileFile, sourceId);
  profile->setDefault(key, sourceId, Value(false));
  bool done = false;
  profile->readValue(key, done);
  if (!done) {
    // The flag is set only after the action returns: one that throws leaves it false, and the next
    // call runs the action again.
    action(argument);
    profile->updateValue(key, Value(true));
  }
  // Unloaded here, so that a failure to save reaches the caller.
  profile->unload();
}

void reset_one_time_action(const URL& profileFile, const GUID& sourceId, const WString& key) {
  const InterfacePtr<IProfile> profile = open_specific_profile(profileFile, sourceId);
  profile->updateValue(key, Value(false));
  profile->unload();
}

WString get_computer_name(bool fullyQualified) {
  uint32_t error = 0;
  WString name = tsu::from_utf8(platform::computer_name(fullyQualified, error));
  if (error != 0) {
    report_failure(fullyQualified ? u"GetComputerNameEx(ComputerNameDnsFullyQualified, ...): "
                                  : u"GetComputerNameEx(ComputerNameDnsHostname, ...): ",
                   error);
  }
  // A blank name takes this path whether or not an error was reported; if the node name is empty
  // too, the caller gets an empty string.
  if (is_blank_string(name)) {
    name = tsu::from_utf8(platform::node_name());
    if (name.empty()) report_failure(u"GetComputerName(...): ", platform::last_error());
  }
  return name;
}

bool isCurrentOSUserAdmin() { return platform::is_administrator(); }

ShellOpenStatus shell_open_url(const WString& url) {
  std::string target(tsu::to_utf8(url).view());
  // The opener would take a leading '-' for an option of its own: a file of such a name goes as "./-...", and any
  // other such text is refused.
  if (target.starts_with('-')) {
    platform::FileStatus file;
    if (platform::file_status(target, platform::Links::Follow, file) != 0) return ShellOpenStatus::Failed;
    // For example, "-a.txt" becomes "./-a.txt", which still names the same file in the current
    // directory.
    target.insert(0, "./");
  }
  switch (platform::open_with_desktop(target)) {
    case platform::OpenResult::Opened:
      return ShellOpenStatus::Opened;
    case platform::OpenResult::NoHandler:
      return ShellOpenStatus::NoAssociation;
    case platform::OpenResult::Failed:
      break;
  }
  return ShellOpenStatus::Failed;
}

}  // namespace vorn
