#include "objects/read_only_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <vorn/base/com/implements.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/file_exception.h>

namespace vorn {
namespace {

/// `base + offset`, held within the range of a signed 64-bit number.
int64_t saturated_sum(uint64_t base, int64_t offset) noexcept {
  constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  const auto start = static_cast<int64_t>(std::min(base, kMax));
  int64_t sum = 0;
  if (!__builtin_add_overflow(start, offset, &sum)) return sum;
  return offset < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

/// Shares the file of its owner, and the owner's lock, with the owner and its other views. Whoever reads through the
/// file last moved its position, and says so to the owner; the others move it back before they read.
class ReadOnlyFileEx final : public Implements<ReadOnlyFileEx, IFileEx> {
 public:
  ReadOnlyFileEx(IFilePositionOwner* owner, IRWMutex* lock, IFileEx* file, const char* memory, uint64_t start,
                 uint64_t length)
      : owner_(owner), lock_(*lock), file_(file), memory_(memory), start_(start), position_(start), length_(length) {
    if (!file_) return;
    const ExclusiveLock guard(lock_);
    if (!owner_->positionHolder()) takeFile();
  }

  ~ReadOnlyFileEx() {
    const ExclusiveLock guard(lock_);
    if (owner_->positionHolder() == this) owner_->setPositionHolder(owner_.get());
  }

  URL url() override { return file_ ? file_->url() : URL(); }

  size_t read(void* buffer, size_t count) override {
    const ExclusiveLock guard(lock_);
    size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, end() - position_));
    if (file_) {
      if (owner_->positionHolder() != this) takeFile();
      wanted = file_->read(buffer, wanted);
    } else if (wanted != 0) {
      std::memcpy(buffer, memory_ + position_, wanted);
    }
    position_ += wanted;
    return wanted;
  }

  void write(const void* /*buffer*/, size_t /*count*/) override { throw_unexpected_call(shownURL(), kWrite); }
  void flush() override {}

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    const ExclusiveLock guard(lock_);
    int64_t target = 0;
    switch (origin) {
      case SeekOrigin::Begin:
        target = saturated_sum(start_, offset);
        break;
      case SeekOrigin::Current:
        target = saturated_sum(position_, offset);
        break;
      case SeekOrigin::End:
        target = saturated_sum(end(), offset);
        break;
      default:
        return position_ - start_;
    }
    const uint64_t position = target < 0 ? start_ : std::clamp(static_cast<uint64_t>(target), start_, end());
    if (position != position_) {
      position_ = position;
      if (file_) takeFile();
    }
    return position_ - start_;
  }

  uint64_t setEOF() override { throw_unexpected_call(shownURL(), kSetEOF); }

 private:
  static constexpr const char16_t* kWrite = u"ReadOnlyFileEx::write";
  static constexpr const char16_t* kSetEOF = u"ReadOnlyFileEx::setEOF";

  uint64_t end() const noexcept { return start_ + length_; }

  void takeFile() {
    file_->seek(static_cast<int64_t>(position_), SeekOrigin::Begin);
    owner_->setPositionHolder(this);
  }

  URL shownURL() { return file_ ? file_->url() : URL(memory_ ? u"mem" : u"null"); }

  const InterfacePtr<IFilePositionOwner> owner_;
  IRWMutex& lock_;
  const InterfacePtr<IFileEx> file_;
  const char* const memory_;
  const uint64_t start_;
  uint64_t position_;
  const uint64_t length_;
};

class EmptyFileEx final : public Implements<EmptyFileEx, IFileEx> {
 public:
  URL url() override { return {}; }
  size_t read(void* /*buffer*/, size_t /*count*/) override { return 0; }
  void write(const void* /*buffer*/, size_t /*count*/) override {
    throw_unexpected_call(URL(u"null"), u"EmptyFileEx::write");
  }
  void flush() override {}
  uint64_t seek(int64_t /*offset*/, SeekOrigin /*origin*/) override { return 0; }
  uint64_t setEOF() override { throw_unexpected_call(URL(u"null"), u"EmptyFileEx::setEOF"); }
};

}  // namespace

InterfacePtr<IFileEx> create_read_only_file_ex(IFilePositionOwner* owner, IRWMutex* lock, IFileEx* file, uint64_t start,
                                               uint64_t length) {
  return make<ReadOnlyFileEx>(owner, lock, file, nullptr, start, length);
}

InterfacePtr<IFileEx> create_memory_view(IFilePositionOwner* owner, IRWMutex* lock, const char* base, uint64_t length) {
  return make<ReadOnlyFileEx>(owner, lock, nullptr, base, 0, length);
}

InterfacePtr<IFileEx> create_empty_file() { return make<EmptyFileEx>(); }

}  // namespace vorn
