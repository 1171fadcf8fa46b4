/*
 * Keeps shared zones by id for the whole program and decides which ids are valid: those in ICU's
 * database and forms such as GMT+5. named looks in zones_, then builds and inserts a zone; fixed
 * does much the same for zones read from a stream, whose offset comes with them. mutex_ is held
 * for the lookup and for the insertion but not while a zone is built, so two threads may build the
 * same one, and insert keeps the first.
 */
#include "calendar/time_zone_cache.h"

#include <algorithm>
#include <string>

#include <unicode/simpletz.h>
#include <unicode/strenum.h>

#include <tsu/immortal.h>
#include <vorn/calendar/time_zone_exception.h>
#include <vorn/text/characters.h>

#include "locale/icu_text.h"

namespace vorn {
namespace {

constexpr std::u16string_view kGmt = u"GMT";

std::unique_ptr<icu::TimeZone> load_rules(std::u16string_view id) {
  // For an id it does not know, ICU returns an unknown zone that behaves like GMT instead of
  // failing, so named checks the id beforehand.
  return adopt_icu<icu::TimeZone>(icu::TimeZone::createTimeZone(icu_alias(id)));
}

std::vector<WString> load_database_ids() {
  UErrorCode status = U_ZERO_ERROR;
  const auto names = adopt_icu<icu::StringEnumeration>(icu::TimeZone::createEnumeration(status));
  std::vector<WString> ids;
  while (const icu::UnicodeString* id = names->snext(status)) ids.emplace_back(view_of(*id));
  // inDatabase does a binary search, which needs this same order.
  std::sort(ids.begin(), ids.end(), std::less<std::u16string_view>());
  return ids;
}

/// Whether `id` starts with "GMT+" or "GMT-".
bool has_gmt_prefix(std::u16string_view id) noexcept { return id.starts_with(u"GMT+") || id.starts_with(u"GMT-"); }

/// An id such as "GMT+5" or "GMT-03:30".
class GmtForm {
 public:
  static std::optional<GmtForm> parse(std::u16string_view id) noexcept {
    if (!has_gmt_prefix(id)) return std::nullopt;
    // The prefix check has made sure that there is a sign to skip, so the rest may be empty but
    // substr cannot throw.
    const std::u16string_view time = id.substr(kGmt.size() + 1);
    const size_t colon = time.find(u':');
    const auto hours = number(time.substr(0, colon), 1);
    const auto minutes = colon == time.npos ? 0 : number(time.substr(colon + 1), 2);
    // GMT+5 gives 5 and 0, GMT-03:30 gives 3 and 30; GMT+24, GMT+530 and GMT+5:3 are refused.
    if (!hours || *hours >= 24 || !minutes || *minutes >= 60) return std::nullopt;
    return GmtForm(id[kGmt.size()], *hours, *minutes);
  }

  std::u16string normalId() const {
    return std::u16string(kGmt) + sign_ + twoDigits(hours_) + u':' + twoDigits(minutes_);
  }

  DateSpan offset() const noexcept {
    return DateSpan((sign_ == u'-' ? -1 : 1) * (hours_ * kTicksPerHour + minutes_ * kTicksPerMinute));
  }

 private:
  GmtForm(char16_t sign, int hours, int minutes) noexcept : sign_(sign), hours_(hours), minutes_(minutes) {}

  /// From `minDigits` to two ASCII digits.
  static std::optional<int> number(std::u16string_view digits, size_t minDigits) noexcept {
    if (digits.size() < minDigits || digits.size() > 2) return std::nullopt;
    int value = 0;
    for (const char16_t unit : digits) {
      if (!is_ascii_digit(unit)) return std::nullopt;
      value = value * 10 + (unit - u'0');
    }
    return value;
  }

  static std::u16string twoDigits(int value) {
    return {static_cast<char16_t>(u'0' + value / 10), static_cast<char16_t>(u'0' + value % 10)};
  }

  char16_t sign_;
  int hours_;
  int minutes_;
};

}  // namespace

TimeZoneCache& TimeZoneCache::instance() {
  // Never destroyed: zones are still asked for while the module shuts down.
  static tsu::Immortal<TimeZoneCache> cache;
  return *cache;
}

// named needs the ids, the map and the lock, so these have to be declared before utc_ in the
// class: members are initialized in the order of their declaration.
TimeZoneCache::TimeZoneCache() : databaseIds_(load_database_ids()), utc_(named(u"UTC")), system_(makeSystemZone()) {
  if (system_.simple()) insert(system_);
}

TimeZone TimeZoneCache::makeZone(std::u16string_view id, std::unique_ptr<icu::TimeZone> rules,
                                 std::optional<DateSpan> fixedOffset) {
  return TimeZone(*new TimeZoneImpl(id, std::move(rules), fixedOffset));
}

TimeZone TimeZoneCache::makeSystemZone() {
  auto rules = adopt_icu<icu::TimeZone>(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  rules->getID(id);
  constexpr std::u16string_view kCustomId = u"GMT+hhmm";
  // GMT+0530 becomes GMT+05:30, the form that normalId gives.
  if (has_gmt_prefix(view_of(id)) && view_of(id).size() == kCustomId.size()) id.insert(id.length() - 2, u':');

  std::optional<DateSpan> fixedOffset;
  if (rules->getDynamicClassID() == icu::SimpleTimeZone::getStaticClassID()) {
    fixedOffset = DateSpan(rules->getRawOffset() * kTicksPerMillisecond);
  }
  return makeZone(view_of(id), std::move(rules), fixedOffset);
}

TimeZone TimeZoneCache::named(std::u16string_view id) {
  if (id.empty()) throw TimeZoneException();
  if (const auto cached = find(id)) return *cached;
  if (inDatabase(id)) return insert(makeZone(id, load_rules(id), std::nullopt));

  const auto gmt = GmtForm::parse(id);
  if (!gmt) throw TimeZoneException(id);
  const std::u16string normalId = gmt->normalId();
  // GMT+5 is cached as GMT+05:00, so the spellings of one offset share a zone.
  if (const auto cached = find(normalId)) return *cached;
  return insert(makeZone(normalId, load_rules(normalId), std::nullopt));
}

TimeZone TimeZoneCache::fixed(std::u16string_view id, DateSpan offset) {
  auto zone = find(id);
  if (!zone) {
    const TimeZone stored = makeZone(id, nullptr, offset);
    // A stream must not change what an id that already has a meaning stands for in the rest of the program.
    const auto gmt = GmtForm::parse(id);
    // Such a zone is returned without being cached, so lookups by id do not find it.
    if (inDatabase(id) || (gmt && gmt->offset() != offset)) return stored;
    zone = insert(stored);
  }
  // A cached zone without a fixedOffset also counts as different here, as does one that another
  // thread has just inserted with another offset.
  if (zone->impl_->fixedOffset != offset) throw TimeZoneException(id);
  return *zone;
}

bool TimeZoneCache::inDatabase(std::u16string_view id) const {
  return std::binary_search(databaseIds_.begin(), databaseIds_.end(), id, std::less<std::u16string_view>());
}

std::optional<TimeZone> TimeZoneCache::find(std::u16string_view id) {
  const SharedLock lock(mutex_);
  const auto entry = zones_.find(id);
  if (entry == zones_.end()) return std::nullopt;
  // The copy takes its reference while the lock is still held.
  return entry->second;
}

TimeZone TimeZoneCache::insert(const TimeZone& zone) {
  const ExclusiveLock lock(mutex_);
  // try_emplace leaves an existing entry alone, so callers have to go on with the returned zone,
  // not the one they passed in.
  return zones_.try_emplace(zone.id(), zone).first->second;
}

}  // namespace vorn
