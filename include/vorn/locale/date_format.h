#pragma once

#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/strings.h>
#include <vorn/locale/locale.h>

namespace vorn {

class Date;
struct DateFormatData;

/// Writes and reads dates in the words, digits and calendar of a locale. No time zone is involved.
///
/// Patterns are in ICU's notation; parseOxPattern() translates the platform's own. Copies are cheap and independent:
/// a setter changes only the object it is called on, and ends the life of the references that its getters gave. Any
/// number of threads may use the const members of one object at once.
class VORN_API DateFormat {
 public:
  enum class Pattern : int32_t { LongDate, ShortDate, Time, LongDateTime, ShortDateTime, ShortTime };

  explicit DateFormat(Locale locale);
  DateFormat(const DateFormat& other) noexcept;
  DateFormat& operator=(const DateFormat& other) noexcept;
  ~DateFormat();

  Locale getLocale() const noexcept { return locale_; }

  /// Empty for a value that Pattern doesn't name. The locale's date patterns always have a four-digit year.
  const WString& getPattern(Pattern pattern) const noexcept;
  const WString& getLongDatePattern() const noexcept { return getPattern(Pattern::LongDate); }
  const WString& getShortDatePattern() const noexcept { return getPattern(Pattern::ShortDate); }
  const WString& getTimePattern() const noexcept { return getPattern(Pattern::Time); }
  const WString& getLongDateTimePattern() const noexcept { return getPattern(Pattern::LongDateTime); }
  const WString& getShortDateTimePattern() const noexcept { return getPattern(Pattern::ShortDateTime); }
  const WString& getShortTimePattern() const noexcept { return getPattern(Pattern::ShortTime); }
  const WString& getFullDatePattern() const noexcept;

  /// The date-and-time patterns follow: each is its date pattern, a space and the time pattern.
  void setLongDatePattern(std::u16string_view pattern);
  void setShortDatePattern(std::u16string_view pattern);
  void setTimePattern(std::u16string_view pattern);

  /// At most 1024 units. Unlike in ICU, a lone "y" is the year within its century, without a leading zero.
  WString format(const Date& date, std::u16string_view pattern) const;
  WString format(const Date& date, Pattern pattern) const { return format(date, getPattern(pattern)); }

  /// Reads a date that nothing but white space follows; leaves `date` alone and gives false for any other text.
  ///
  /// Fields overflow (31.02 is in March), a missing year is year 1, and a two-digit year falls into the hundred years
  /// from the thread's beginning of the century. A year outside 1 to 9999 gives true and the empty date.
  bool parse(std::u16string_view text, std::u16string_view pattern, Date& date) const;
  bool parse(std::u16string_view text, Pattern pattern, Date& date) const {
    return parse(text, getPattern(pattern), date);
  }

  /// The abbreviated name of the weekday; a single letter in Polish and Vietnamese.
  WString shortDayOfWeek(const Date& date) const;

  /// Translates a pattern from the platform's notation: "дд.ММ.гггг" and "dd.MM.yyyy" give "dd'.'MM'.'yyyy".
  ///
  /// The letters are d д (day; three or four: weekday), M М (month), y г (year), h ч and H Ч (hour of 12 and of 24),
  /// m м (minute), s с (second), t в (AM or PM) and q к (quarter). Everything else is literal, as is a run too long
  /// for its letter and text in single or double quotes. A month next to a day takes the form it has in a date.
  static WString parseOxPattern(std::u16string_view pattern);

 private:
  void setPattern(Pattern which, WString pattern);

  Locale locale_;
  SharedPtr<DateFormatData> data_;
};

}  // namespace vorn
