#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include <grp.h>
#include <netdb.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/console/control_signals.h"
#include "platform/host_identity.h"
#include "platform/system_error.h"

extern char** environ;

namespace vorn::platform {
namespace {

/// What xdg-open answers when no application handles the target.
constexpr int kNoApplicationExit = 3;
/// What a spawned program that can't be run ends with.
constexpr int kNotRunExit = 127;
/// The groups whose members may become the superuser, on the systems that have them.
constexpr const char* kAdministratorGroups[] = {"sudo", "wheel", "admin"};
/// Room for one group's record with its members.
constexpr size_t kGroupRecordBytes = 1 << 16;

}  // namespace

std::string computer_name(bool qualified, uint32_t& error) {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) {
    error = system_error_from_errno(errno);
    return {};
  }
  error = 0;
  if (!qualified) return name;
  addrinfo hints{};
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  std::string result = name;
  if (getaddrinfo(name, nullptr, &hints, &found) == 0) {
    if (found && found->ai_canonname && *found->ai_canonname) result = found->ai_canonname;
    freeaddrinfo(found);
  }
  return result;
}

std::string node_name() {
  utsname system{};
  return uname(&system) == 0 ? std::string(system.nodename) : std::string();
}

bool is_superuser() noexcept { return geteuid() == 0; }

bool is_administrator() {
  if (is_superuser()) return true;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(count > 0 ? static_cast<size_t>(count) : 0);
  if (count > 0 && getgroups(count, groups.data()) < 0) groups.clear();
  groups.push_back(getegid());
  std::vector<char> buffer(kGroupRecordBytes);
  for (const char* name : kAdministratorGroups) {
    group record{};
    group* found = nullptr;
    if (getgrnam_r(name, &record, buffer.data(), buffer.size(), &found) != 0 || !found) continue;
    if (std::ranges::find(groups, found->gr_gid) != groups.end()) return true;
  }
  return false;
}

OpenResult open_with_desktop(const std::string& target) {
  char program[] = "xdg-open";
  char* arguments[] = {program, const_cast<char*>(target.c_str()), nullptr};
  int child = 0;
  const int spawned = spawn_unmasked(child, program, true, arguments, environ);
  if (spawned == ENOENT) return OpenResult::NoHandler;
  if (spawned != 0) return OpenResult::Failed;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return OpenResult::Failed;
  }
  if (!WIFEXITED(status)) return OpenResult::Failed;
  switch (WEXITSTATUS(status)) {
    case 0:
      return OpenResult::Opened;
    case kNoApplicationExit:
    case kNotRunExit:
      return OpenResult::NoHandler;
    default:
      return OpenResult::Failed;
  }
}

}  // namespace vorn::platform
