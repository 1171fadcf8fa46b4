#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/threads/event.h"

namespace vorn::platform {
namespace {

/// Leaves room for a hash within the longest name that the system takes.
constexpr size_t kLongestSpelling = 220;

/// Any text can name an event, so all but the plainest characters are spelled in hexadecimal, and a hash stands for
/// what doesn't fit.
std::string shared_memory_name(std::u16string_view name) {
  std::string result = "/vorn-event-" + std::to_string(geteuid()) + '-';
  for (const char16_t unit : name) {
    if ((unit >= u'0' && unit <= u'9') || (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z') ||
        unit == u'-' || unit == u'_' || unit == u'.') {
      result += static_cast<char>(unit);
    } else {
      char escape[sizeof "%ffff;"];
      std::snprintf(escape, sizeof escape, "%%%x;", unsigned{unit});
      result += escape;
    }
  }
  if (result.size() <= kLongestSpelling) return result;
  return result.substr(0, kLongestSpelling) + '~' + std::to_string(std::hash<std::u16string_view>()(name));
}

/// One word of named shared memory. Every holder keeps a read lock on it, so whoever can get the write lock is alone:
/// on the way in it clears what a dead process may have left, on the way out it removes the name.
class SharedWord {
 public:
  explicit SharedWord(std::string name) : name_(std::move(name)) {}
  SharedWord(const SharedWord&) = delete;
  SharedWord& operator=(const SharedWord&) = delete;

  ~SharedWord() {
    if (memory_ != MAP_FAILED) munmap(memory_, sizeof(FutexWord));
    if (descriptor_ < 0) return;
    if (lock(F_WRLCK, F_OFD_SETLK) && isLinked()) shm_unlink(name_.c_str());
    close(descriptor_);
  }

  bool open(IfMissing ifMissing) noexcept {
    const int flags = ifMissing == IfMissing::Create ? O_RDWR | O_CREAT : O_RDWR;
    do {
      if (descriptor_ >= 0) close(descriptor_);
      descriptor_ = shm_open(name_.c_str(), flags, S_IRUSR | S_IWUSR);
      if (descriptor_ < 0 || !isOwnFile()) return false;
      if (lock(F_WRLCK, F_OFD_SETLK) && (ifMissing == IfMissing::Fail || ftruncate(descriptor_, 0) != 0)) return false;
      if (!lock(F_RDLCK, F_OFD_SETLKW)) return false;
    } while (!isLinked());  // The last holder removed the name before we got our lock.

    if (ftruncate(descriptor_, sizeof(FutexWord)) != 0) return false;
    memory_ = mmap(nullptr, sizeof(FutexWord), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor_, 0);
    return memory_ != MAP_FAILED;
  }

  FutexWord& word() const noexcept { return *static_cast<FutexWord*>(memory_); }

 private:
  bool lock(int16_t type, int command) const noexcept {
    struct flock whole {};
    whole.l_type = type;
    while (fcntl(descriptor_, command, &whole) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }

  struct stat status() const noexcept {
    struct stat result {};
    fstat(descriptor_, &result);
    return result;
  }

  bool isLinked() const noexcept { return status().st_nlink > 0; }
  bool isOwnFile() const noexcept { return status().st_uid == geteuid(); }

  const std::string name_;
  int descriptor_ = -1;
  void* memory_ = MAP_FAILED;
};

class NamedEvent final : public Event {
 public:
  explicit NamedEvent(std::unique_ptr<SharedWord> shared) : Event(shared->word()), shared_(std::move(shared)) {}

 private:
  std::unique_ptr<SharedWord> shared_;
};

}  // namespace

std::shared_ptr<Event> open_named_event(std::u16string_view name, IfMissing ifMissing) {
  if (name.empty()) return ifMissing == IfMissing::Create ? std::make_shared<Event>() : nullptr;
  auto shared = std::make_unique<SharedWord>(shared_memory_name(name));
  if (!shared->open(ifMissing)) return nullptr;
  return std::make_shared<NamedEvent>(std::move(shared));
}

}  // namespace vorn::platform
