#include "locale/locale_cache.h"

#include <tuple>

#include <tsu/immortal.h>
#include <vorn/base/sync/mutex.h>

#include "locale/locale_table.h"

namespace vorn {
namespace {

class LocaleCache {
 public:
  /// Never destroyed, since the module's shut-down clears it from a static destructor.
  static LocaleCache& instance() {
    static tsu::Immortal<LocaleCache> cache;
    return *cache;
  }

  template <class Record>
  SharedPtr<Record> acquire(Locale locale) {
    auto& slot = std::get<SharedPtr<Record>>(entries_[LocaleTable::indexOf(locale)]);
    if (const SharedLock lock(mutex_); slot) return slot;

    // One maker at a time, since ICU fills some statics on first use in a way that ThreadSanitizer reports as a race.
    // That lock is recursive, and `mutex_` is not held: an allocation that fails loads its message, which may need this
    // cache.
    const ExclusiveLock making(makerMutex_);
    if (const SharedLock lock(mutex_); slot) return slot;
    const auto made = SharedPtr<Record>::make(locale);
    const ExclusiveLock lock(mutex_);
    if (!slot) slot = made;
    return slot;
  }

  void clear() {
    const ExclusiveLock lock(mutex_);
    entries_.fill({});
  }

 private:
  using Entry = std::tuple<SharedPtr<NumberFormatHandle>, SharedPtr<DateFormatData>, SharedPtr<CollatorPair>,
                           SharedPtr<WeekRule>>;

  IMutexImpl makerMutex_;
  RWMutex mutex_;
  std::array<Entry, LocaleTable::kSize> entries_;
};

}  // namespace

SharedPtr<NumberFormatHandle> acquire_number_format(Locale locale) {
  return LocaleCache::instance().acquire<NumberFormatHandle>(locale);
}

SharedPtr<DateFormatData> acquire_date_format_data(Locale locale) {
  return LocaleCache::instance().acquire<DateFormatData>(locale);
}

SharedPtr<CollatorPair> acquire_collator_pair(Locale locale) {
  return LocaleCache::instance().acquire<CollatorPair>(locale);
}

WeekInfo locale_week_info(Locale locale) { return LocaleCache::instance().acquire<WeekRule>(locale)->info; }

void clear_locale_cache() { LocaleCache::instance().clear(); }

}  // namespace vorn
