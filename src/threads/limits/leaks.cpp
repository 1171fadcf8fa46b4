/*
 * Records where tracked objects were created and reports those still alive when a period ends.
 * Creation adds a record under the object's address and destruction removes it, each locking just
 * one of 128 buckets. A period belongs to one Thread, or to all for a null pointer; its outermost
 * start drops old records, and its outermost finish takes out the remaining ones and sends them to
 * the collector as text. Without a collector no records are added and no periods open.
 */
#include <array>
#include <map>
#include <string_view>

#include <tsu/immortal.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/scom/scom_process.h>
#include <vorn/text/printf.h>
#include <vorn/threads/current.h>
#include <vorn/threads/leaks.h>

namespace vorn {

constinit std::atomic<IMemoryLeaksInfo*> detail::leakCollector = nullptr;

namespace {

// The key of a null Thread pointer, which is how callers name the period that covers all threads.
constexpr uint64_t kGlobalPeriod = 0;

IMemoryLeaksInfo* current_collector() noexcept { return detail::leakCollector.load(std::memory_order_acquire); }

uint64_t key_of(const void* pointer) noexcept { return reinterpret_cast<uintptr_t>(pointer); }

struct Record {
  const char16_t* english;
  const char16_t* russian;
  WString stack;
  uint64_t period;
};

using Records = std::map<uint64_t, Record>;

/// The records of the objects whose addresses agree in some bits, so that threads seldom meet at one lock.
class Bucket {
 public:
  void add(uint64_t address, Record&& record) {
    const ExclusiveLock lock(mutex_);
    // Nothing would remove a record that came after the collector was taken away.
    if (current_collector()) records_.try_emplace(address, std::move(record));
  }

  void remove(uint64_t address) noexcept {
    const ExclusiveLock lock(mutex_);
    records_.erase(address);
  }

  /// Takes out the records of a period; for the global one, all.
  Records take(uint64_t period) noexcept {
    Records taken;
    const ExclusiveLock lock(mutex_);
    // The loop below then finds an empty map. Neither way copies a record: swap and extract move
    // the nodes themselves.
    if (period == kGlobalPeriod) taken.swap(records_);
    for (auto next = records_.begin(); next != records_.end();) {
      const auto record = next++;
      if (record->second.period == period) taken.insert(taken.end(), records_.extract(record));
    }
    return taken;
  }

 private:
  IMutexImpl mutex_;
  Records records_;
};

/// The periods that are open.
class Periods {
 public:
  /// True for the outermost start.
  bool start(uint64_t period) {
    const ExclusiveLock lock(mutex_);
    // A global start ends the threads' own periods, so a later finish of one finds nothing and
    // reports nothing.
    if (period == kGlobalPeriod && !open_.contains(period)) open_.clear();
    return open_[period].starts++ == 0;
  }

  /// True for the outermost finish.
  bool finish(uint64_t period) noexcept {
    const ExclusiveLock lock(mutex_);
    const auto found = open_.find(period);
    // Two starts need two finishes: the first takes starts from 2 to 1 and returns false, the
    // second reaches 0 and closes the period.
    if (found == open_.end() || --found->second.starts > 0) return false;
    open_.erase(found);
    if (period == kGlobalPeriod) open_.clear();
    return true;
  }

  // Ignored for the global period and for one that isn't open. Nested pauses add up, and a surplus
  // resume leaves the count at zero.
  void setPaused(uint64_t period, bool paused) noexcept {
    const ExclusiveLock lock(mutex_);
    const auto found = open_.find(period);
    if (period == kGlobalPeriod || found == open_.end()) return;
    uint32_t& pauses = found->second.pauses;
    if (paused) {
      ++pauses;
    } else if (pauses > 0) {
      --pauses;
    }
  }

  void clear() noexcept {
    const ExclusiveLock lock(mutex_);
    open_.clear();
  }

 private:
  struct Counts {
    uint32_t starts = 0;
    uint32_t pauses = 0;
  };

  IMutexImpl mutex_;
  std::map<uint64_t, Counts> open_;
};

struct Registry {
  // Drops the low three bits, which alignment often leaves zero: 0x1000 goes to bucket 0, 0x1008
  // to bucket 1, and 0x1400 to bucket 0 again.
  Bucket& bucketOf(uint64_t address) noexcept { return buckets[(address >> 3) % buckets.size()]; }

  void forget(uint64_t period) noexcept {
    for (Bucket& bucket : buckets) bucket.take(period);
  }

  std::array<Bucket, 128> buckets;
  Periods periods;
};

Registry& registry() noexcept {
  static tsu::Immortal<Registry> instance;
  return *instance;
}

std::u16string_view without_outer_line_breaks(std::u16string_view text) noexcept {
  constexpr std::u16string_view kLineBreaks = u"\r\n";
  const size_t first = text.find_first_not_of(kLineBreaks);
  if (first == std::u16string_view::npos) return {};
  // For CR LF main CR LF, first is 2 and the last index to keep is 5, so the length is 5 + 1 - 2 =
  // 4.
  return text.substr(first, text.find_last_not_of(kLineBreaks) + 1 - first);
}

bool scripts_are_russian() {
  constexpr uint32_t kRussianVariant = 1;
  SCOM_Process* process = current_process();
  return process && process->getScriptVariant() == kRussianVariant;
}

class Report {
 public:
  Report(IMemoryLeaksInfo& collector, uint64_t period) : collector_(collector), period_(period) {}

  void write(const Record& record) {
    // Tested before the append, so a piece may exceed the limit by its last record. The first
    // piece has no heading; the second is headed Part 1.
    if (text_.size() > kPieceLength) {
      send();
      text_.clear();
      string_printf(text_, u"Part %u\n", ++piece_);
    }
    const std::u16string_view stack = without_outer_line_breaks(record.stack);
    if (stack.empty()) return;
    text_ += u'\n';
    text_ += russian_ && record.russian ? record.russian : record.english;
    text_ += u":\n";
    text_ += stack;
    text_ += u'\n';
  }

  void send() {
    if (!text_.empty()) collector_.report(text_, period_);
  }

 private:
  static constexpr size_t kPieceLength = 10'000'000;

  IMemoryLeaksInfo& collector_;
  const uint64_t period_;
  const bool russian_ = scripts_are_russian();
  WString text_;
  uint32_t piece_ = 0;
};

}  // namespace

void detail::add_leak_record(const void* object, const char16_t* english, const char16_t* russian) {
  IMemoryLeaksInfo* collector = current_collector();
  if (!collector) return;
  Record record{english, russian, {}, kGlobalPeriod};
  collector->describeCreation(record.stack, record.period);
  registry().bucketOf(key_of(object)).add(key_of(object), std::move(record));
}

void detail::remove_leak_record(const void* object) noexcept {
  registry().bucketOf(key_of(object)).remove(key_of(object));
}

void set_leaks_collection(IMemoryLeaksInfo* collector) {
  // Cleared before the records are forgotten: an add that still gets in is then swept out, and one
  // that comes later sees null under the bucket's lock.
  detail::leakCollector.store(collector, std::memory_order_release);
  if (collector) return;
  registry().forget(kGlobalPeriod);
  registry().periods.clear();
}

void start_leaks(Thread* period) {
  if (current_collector() && registry().periods.start(key_of(period))) registry().forget(key_of(period));
}

void finish_leaks(Thread* period) {
  IMemoryLeaksInfo* collector = current_collector();
  if (!collector || !registry().periods.finish(key_of(period))) return;
  Report report(*collector, key_of(period));
  for (Bucket& bucket : registry().buckets) {
    // take has unlocked the bucket by the time its records are written, so the collector isn't
    // called under that lock.
    for (const auto& [address, record] : bucket.take(key_of(period))) report.write(record);
  }
  report.send();
}

void on_leaks_event(Thread* period, MemoryLeaksEvents event) {
  if (IMemoryLeaksInfo* collector = current_collector()) collector->onEvent(period, event);
}

PauseLeaks::PauseLeaks() noexcept {
  if (current_collector()) registry().periods.setPaused(key_of(current_thread()), true);
}

PauseLeaks::~PauseLeaks() {
  if (current_collector()) registry().periods.setPaused(key_of(current_thread()), false);
}

}  // namespace vorn
