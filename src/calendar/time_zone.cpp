/*
 * Answers questions about a time zone through a reference-counted TimeZoneImpl, which copies share
 * and TimeZoneCache supplies. A zone works from its fixedOffset, which wins when present, or from
 * ICU rules. Some fixed zones have no rules at all, so methods test for one or the other before
 * use. Conversions between universal and local time go through getOffset.
 */
#include <utility>

#include <unicode/locid.h>

#include <vorn/base/io/list_stream.h>
#include <vorn/calendar/time_zone.h>
#include <vorn/locale/locale.h>

#include "calendar/time_zone_cache.h"
#include "locale/icu_calendar.h"
#include "locale/icu_text.h"

namespace vorn {
namespace {

using Counting = IntrusiveRefcount<const TimeZoneImpl>;

constexpr size_t kMaxDisplayName = 256;

constexpr DateSpan from_milliseconds(int32_t milliseconds) noexcept {
  return DateSpan(milliseconds * kTicksPerMillisecond);
}

/// In milliseconds.
struct Offsets {
  int32_t standard = 0;
  int32_t daylight = 0;
};

// The date is read as local time when local is set, otherwise as universal time.
Offsets offsets_at(const icu::TimeZone& rules, Date date, bool local) {
  Offsets offsets;
  UErrorCode status = U_ZERO_ERROR;
  rules.getOffset(icu_time(date), static_cast<UBool>(local), offsets.standard, offsets.daylight, status);
  return offsets;
}

}  // namespace

TimeZone::TimeZone(const char16_t* id) : TimeZone(WString::viewOf(id)) {}

TimeZone::TimeZone(std::u16string_view id) : TimeZone(TimeZoneCache::instance().named(id)) {}

TimeZone::TimeZone(const TimeZoneImpl& impl) noexcept : impl_(&impl) { Counting::acquire(impl_); }

TimeZone::TimeZone(const TimeZone& other) noexcept : TimeZone(*other.impl_) {}

TimeZone& TimeZone::operator=(const TimeZone& other) noexcept {
  // The copy takes its reference before the old one is dropped, so assigning a zone to itself
  // works.
  TimeZone copy(other);
  std::swap(impl_, copy.impl_);
  return *this;
}

TimeZone::~TimeZone() { Counting::release(impl_); }

const TimeZone& TimeZone::system() { return TimeZoneCache::instance().system(); }

const TimeZone& TimeZone::utc() { return TimeZoneCache::instance().utc(); }

std::vector<WString> TimeZone::availableTimeZones() { return TimeZoneCache::instance().databaseIds(); }

const WString& TimeZone::id() const noexcept { return impl_->id; }

WString TimeZone::displayName(const Locale& locale) const {
  if (!impl_->rules) return id();
  icu::UnicodeString name;
  impl_->rules->getDisplayName(icu::Locale(locale.key()), name);
  // Long names are cut at 256 UTF-16 units.
  return WString(view_of(name).substr(0, kMaxDisplayName));
}

bool TimeZone::simple() const noexcept { return impl_->fixedOffset.has_value(); }

DateSpan TimeZone::getRawOffset() const {
  // A zone without a fixedOffset must have rules.
  return impl_->fixedOffset ? *impl_->fixedOffset : from_milliseconds(impl_->rules->getRawOffset());
}

bool TimeZone::useDaylightTime() const { return impl_->rules && impl_->rules->useDaylightTime() != 0; }

DateSpan TimeZone::getDSTSavings() const {
  return useDaylightTime() ? from_milliseconds(impl_->rules->getDSTSavings()) : DateSpan();
}

DateSpan TimeZone::getOffset(const Date& date, bool local) const {
  if (impl_->fixedOffset) return *impl_->fixedOffset;
  const Offsets offsets = offsets_at(*impl_->rules, date, local);
  return from_milliseconds(offsets.standard + offsets.daylight);
}

DateSpan TimeZone::getDSTOffset(const Date& date, bool local) const {
  return impl_->rules ? from_milliseconds(offsets_at(*impl_->rules, date, local).daylight) : DateSpan();
}

Date TimeZone::toLocalTime(const Date& universal) const { return universal + getOffset(universal, false); }

// When clocks go back a local time occurs twice, so converting there and back need not return the
// same date.
Date TimeZone::toUniversalTime(const Date& local) const { return local - getOffset(local, true); }

void TimeZone::serialize(ListOutStream& out) const {
  // deserialize relies on this order. The offset is stored for fixed zones only; the others are
  // stored by id and take the rules of the program that reads them.
  out.putRecord([&] {
    out.put(simple());
    out.put(id());
    if (impl_->fixedOffset) out.put(impl_->fixedOffset->getTicks());
  });
}

void TimeZone::deserialize(ListInStream& in) {
  *this = in.getRecord([&] {
    const auto fixed = in.next<bool>();
    // The id is read in its own statement because the evaluation order of function arguments is
    // not fixed, while the order in the stream is.
    const auto storedId = in.next<WString>();
    return fixed ? TimeZoneCache::instance().fixed(storedId, DateSpan(in.next<int64_t>())) : TimeZone(storedId);
  });
}

}  // namespace vorn
