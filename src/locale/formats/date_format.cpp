
/*
 * Builds a locale's standard date and time patterns, and prints and parses dates by any ICU
 * pattern. DateFormat holds the patterns in data that its copies may share, so setPattern calls
 * unshare before it writes. format and parse borrow a ReadyDateFormat for the locale and apply the
 * caller's pattern to it on each call. Years get special care on the way: short ones are widened
 * in standard patterns, and a lone "y" is marked, printed by ICU and then shortened.
 */
#include <vorn/base/empty_string.h>
#include <vorn/calendar/date.h>
#include <vorn/locale/date_format.h>
#include <vorn/text/characters.h>
#include <vorn/text/split.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

#include "locale/borrowed.h"
#include "locale/icu_calendar.h"
#include "locale/icu_text.h"
#include "locale/locale_cache.h"

namespace vorn {
namespace {

using Pattern = DateFormat::Pattern;

constexpr size_t kMaxFormattedLength = 1024;
constexpr int kDefaultYearsBack = 80;
constexpr char16_t kNarrowSpace = u'\u202F';

// ICU prints a lone "y" in full, in whichever calendar and digits the locale has. Two noncharacters around it show
// where it went, so that it can be shortened afterwards.
constexpr char16_t kYearBegin = u'\uFDD0';
constexpr char16_t kYearEnd = u'\uFDD1';
constexpr char16_t kMarkedYear[] = {kYearBegin, u'y', kYearEnd, 0};

/// Calls `visit(text, isYear)` for the successive pieces of an ICU pattern; a year is an unquoted run of "y".
template <class Visit>
void split_at_years(std::u16string_view pattern, Visit visit) {
  // "d.MM.yyyy" is visited as "d.MM.", the year "yyyy" and an empty rest. Pieces that aren't years
  // may be empty, and together the pieces make up the whole pattern.
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // A doubled quote, which stands for a literal one, toggles twice and so changes nothing.
    if (pattern[i] == u'\'') quoted = !quoted;
    if (quoted || pattern[i] != u'y') continue;
    visit(pattern.substr(start, i - start), false);
    start = std::min(pattern.find_first_not_of(u'y', i), pattern.size());
    visit(pattern.substr(i, start - i), true);
    // The loop's increment then lands on the first character after the year.
    i = start - 1;
  }
  visit(pattern.substr(start), false);
}

/// Puts `replacement` for every year of at most `maxLetters` letters.
WString replace_years(std::u16string_view pattern, size_t maxLetters, std::u16string_view replacement) {
  WString result;
  split_at_years(pattern, [&](std::u16string_view piece, bool isYear) {
    result += isYear && piece.size() <= maxLetters ? replacement : piece;
  });
  return result;
}

bool has_year(std::u16string_view pattern) {
  bool found = false;
  split_at_years(pattern, [&](std::u16string_view, bool isYear) { found |= isYear; });
  return found;
}

/// Leaves of each marked year its last two digits, less a leading zero.
void shorten_marked_years(icu::UnicodeString& text) {
  for (int32_t begin = 0; (begin = text.indexOf(kYearBegin, begin)) >= 0;) {
    const int32_t end = text.indexOf(kYearEnd, begin);
    if (end < 0) return;
    // With the markers at 0 and 5 around "2024", the tens digit is 2, so `kept` is 3 and "24"
    // remains. For "2005" the tens digit is 0, `kept` is 4 and "5" remains.
    const bool hasTens = end - begin > 2 && digit(text[end - 2]) > 0;
    const int32_t kept = std::max(begin + 1, end - (hasTens ? 2 : 1));
    // The end marker goes first, since removing the front would shift its position.
    text.remove(end, 1).remove(begin, kept - begin);
  }
}

// Takes ownership of `made`, which ICU's factory functions leave to their caller.
WString pattern_of(icu::DateFormat* made) {
  icu::UnicodeString pattern;
  return WString(view_of(adopt_icu<icu::SimpleDateFormat>(made)->toPattern(pattern)));
}

WString date_pattern(Locale locale, icu::DateFormat::EStyle style) {
  const WString pattern = pattern_of(icu::DateFormat::createDateInstance(style, locale.key()));
  // Standard dates show the full year: "dd.MM.yy" becomes "dd.MM.yyyy".
  return WString(replace_years(pattern, 3, u"yyyy"));
}

WString time_pattern(Locale locale, icu::DateFormat::EStyle style) {
  return pattern_of(icu::DateFormat::createTimeInstance(style, locale.key()));
}

// Doesn't check the range; getPattern does so before it calls this.
WString& slot(DateFormatData& data, Pattern pattern) { return data.patterns[static_cast<size_t>(pattern)]; }

// Must run after each change to the long date, the short date or the time, or the joined patterns
// would keep the old parts.
void join_dates_with_time(DateFormatData& data) {
  const WString& time = slot(data, Pattern::Time);
  slot(data, Pattern::LongDateTime) = slot(data, Pattern::LongDate) + u" " + time;
  slot(data, Pattern::ShortDateTime) = slot(data, Pattern::ShortDate) + u" " + time;
}

int beginning_of_century() {
  if (Thread* thread = current_thread()) return thread->getBeginningOfCentury();
  // Worked out once, at the first call without a thread. In 2024 it gives 1944, so that "44" is
  // read as 1944 and "43" as 2043.
  static const int defaultYear = Date::getCurrentDate().getYear() - kDefaultYearsBack;
  return defaultYear;
}

/// The date in a calendar that has just been parsed into.
Date date_of(const icu::Calendar& calendar, bool hasYear) {
  UErrorCode status = U_ZERO_ERROR;
  const auto field = [&](UCalendarDateFields which) { return calendar.get(which, status); };
  // A year BC gives a default Date, and parse still reports success.
  if (field(UCAL_ERA) == icu::GregorianCalendar::BC) return {};
  // ICU counts months from 0. Without a year in the pattern the date falls in year 1.
  return {hasYear ? field(UCAL_YEAR) : 1, field(UCAL_MONTH) + 1, field(UCAL_DATE),
          field(UCAL_HOUR_OF_DAY),        field(UCAL_MINUTE),    field(UCAL_SECOND)};
}

/// A thread's own ICU format and calendar for one locale. Changing the pattern costs little more than copying it.
class ReadyDateFormat {
 public:
  ReadyDateFormat(Locale locale, const DateFormatData& data)
      : locale_(locale),
        format_(adopt_icu<icu::SimpleDateFormat>(data.prototype->clone())),
        calendar_(open_gregorian_calendar(locale)) {}

  // The patterns in the data don't matter here, because format and parse each apply their own.
  bool serves(Locale locale, const DateFormatData&) const { return locale_ == locale; }

  WString format(const Date& date, std::u16string_view pattern) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    date.split(year, month, day, hour, minute, second);
    // Setting the six fields leaves the milliseconds alone, so those of an earlier use must be
    // cleared.
    calendar_->clear();
    calendar_->set(year, month - 1, day, hour, minute, second);

    const WString marked = replace_years(pattern, 1, kMarkedYear);
    format_->applyPattern(icu_alias(marked));
    icu::UnicodeString text;
    icu::FieldPosition ignored;
    format_->format(*calendar_, text, ignored);
    // Each marked year makes the pattern two characters longer, so equal sizes mean that there is
    // nothing to shorten.
    if (marked.size() != pattern.size()) shorten_marked_years(text);
    return WString(view_of(text).substr(0, kMaxFormattedLength));
  }

  std::optional<Date> parse(std::u16string_view text, std::u16string_view pattern, int beginningOfCentury) {
    // Standard patterns have a narrow space where people type a plain one, which ICU doesn't always take for it.
    icu::UnicodeString icuPattern = icu_alias(pattern);
    if (text.find(kNarrowSpace) == text.npos) icuPattern.findAndReplace(kNarrowSpace, u' ');
    format_->applyPattern(icuPattern);
    UErrorCode status = U_ZERO_ERROR;
    // Set anew on each call, because the beginning of the century can differ between the threads
    // and calls that borrow this format.
    format_->set2DigitYearStart(icu_time(Date(beginningOfCentury, 1, 1)), status);

    // A zone in the text would stay in the calendar.
    const auto calendar = adopt_icu<icu::Calendar>(calendar_->clone());
    calendar->clear();
    icu::ParsePosition position;
    format_->parse(icu_alias(text), *calendar, position);
    const auto end = static_cast<size_t>(position.getIndex());
    // The whole text must be used up, except for blanks: "1.2.2024 " passes, "1.2.2024x" doesn't.
    // The limit on `end` keeps substr from throwing.
    if (end == 0 || position.getErrorIndex() >= 0 || !is_blank_string(text.substr(std::min(end, text.size())))) {
      return std::nullopt;
    }
    // Coming from a locale's other calendar, ICU sets every field, whatever the pattern has.
    return date_of(*calendar, calendar->isSet(UCAL_YEAR) && has_year(pattern));
  }

 private:
  Locale locale_;
  std::unique_ptr<icu::SimpleDateFormat> format_;
  std::unique_ptr<icu::Calendar> calendar_;
};

/// The locale's weekday letters from Monday on; empty when it has abbreviations instead.
std::u16string_view weekday_letters(Locale locale) {
  // Only these exact keys have letters; any other region of the two languages gets abbreviations.
  const std::string_view key = locale.key();
  if (key == "pl" || key == "pl_PL") return u"PWŚCPSN";
  if (key == "vi" || key == "vi_VN") return u"HBTNSBC";
  return {};
}

}  // namespace

DateFormatData::DateFormatData(Locale locale) : fullDatePattern(date_pattern(locale, icu::DateFormat::kFull)) {
  auto format = adopt_icu<icu::SimpleDateFormat>(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kMedium, locale.key()));
  // The format still owns its calendar, so a clone is changed and handed back.
  auto calendar = adopt_icu<icu::Calendar>(format->getCalendar()->clone());
  // GMT has no daylight saving time, which would skip or repeat an hour.
  calendar->setTimeZone(*icu::TimeZone::getGMT());
  make_proleptic(*calendar);
  format->adoptCalendar(calendar.release());
  prototype = std::move(format);

  slot(*this, Pattern::LongDate) = date_pattern(locale, icu::DateFormat::kLong);
  slot(*this, Pattern::ShortDate) = date_pattern(locale, icu::DateFormat::kShort);
  slot(*this, Pattern::Time) = time_pattern(locale, icu::DateFormat::kMedium);
  slot(*this, Pattern::ShortTime) = time_pattern(locale, icu::DateFormat::kShort);
  join_dates_with_time(*this);
}

DateFormat::DateFormat(Locale locale) : locale_(locale), data_(acquire_date_format_data(locale)) {}
DateFormat::DateFormat(const DateFormat&) noexcept = default;
DateFormat& DateFormat::operator=(const DateFormat&) noexcept = default;
DateFormat::~DateFormat() = default;

const WString& DateFormat::getPattern(Pattern pattern) const noexcept {
  // A value outside the enumeration gets an empty pattern.
  return static_cast<size_t>(pattern) < DateFormatData::kPatternCount ? slot(*data_, pattern) : empty_string();
}

const WString& DateFormat::getFullDatePattern() const noexcept { return data_->fullDatePattern; }

void DateFormat::setLongDatePattern(std::u16string_view pattern) { setPattern(Pattern::LongDate, WString(pattern)); }
void DateFormat::setShortDatePattern(std::u16string_view pattern) { setPattern(Pattern::ShortDate, WString(pattern)); }
void DateFormat::setTimePattern(std::u16string_view pattern) { setPattern(Pattern::Time, WString(pattern)); }

void DateFormat::setPattern(Pattern which, WString pattern) {
  DateFormatData& data = unshare(data_);
  slot(data, which) = std::move(pattern);
  join_dates_with_time(data);
}

WString DateFormat::format(const Date& date, std::u16string_view pattern) const {
  return Borrowed<ReadyDateFormat>(locale_, *data_)->format(date, pattern);
}

bool DateFormat::parse(std::u16string_view text, std::u16string_view pattern, Date& date) const {
  const auto parsed = Borrowed<ReadyDateFormat>(locale_, *data_)->parse(text, pattern, beginning_of_century());
  // A text that doesn't parse leaves `date` as it was.
  if (parsed) date = *parsed;
  return parsed.has_value();
}

WString DateFormat::shortDayOfWeek(const Date& date) const {
  const std::u16string_view letters = weekday_letters(locale_);
  if (letters.empty()) return format(date, u"EEE");
  // Weekdays count from 1 for Monday, so a Polish Thursday, 4, takes the letter at 3, "C".
  return WString(letters.substr(static_cast<size_t>(date.getWeekDay()) - 1, 1));
}

}  // namespace vorn
