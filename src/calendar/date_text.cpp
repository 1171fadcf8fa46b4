/*
 * Writes dates as text and reads them back, in a compact digit form and in XML and ISO forms, and
 * moves raw ticks through binary streams. DateText fills a layout; read_compact and
 * TimestampReader collect Fields, which date_from_fields checks and converts. A TimestampReader
 * serves one text: readXml or readIso runs first, then finish applies rounding and zone. Text that
 * is not accepted leaves the empty date.
 */
#include <array>
#include <optional>
#include <string_view>

#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/reader.h>
#include <vorn/base/io/writer.h>
#include <vorn/calendar/date.h>
#include <vorn/calendar/time_zone.h>
#include <vorn/text/characters.h>
#include <vorn/text/stream_text.h>

#include "text/scanner.h"

namespace vorn {
namespace {

constexpr std::u16string_view kCompactLayout = u"YYYYMMDDhhmmss";
constexpr std::u16string_view kXmlLayout = u"YYYY-MM-DDThh:mm:ss";

/// A stream gives up one digit more than the compact form has.
constexpr size_t kMaxStreamDigits = kCompactLayout.size() + 1;

/// The fields of a date as they are written, the month and the day counting from 1.
struct Fields {
  int year = 0;
  // Month and day start at 1 so that ISO text ending early still names a date: "2024-05" is 1 May
  // 2024.
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;

  bool toDate(Date& out) const noexcept {
    return date_from_fields(year - 1, month - 1, day - 1, hour, minute, second, out);
  }

  bool operator==(const Fields&) const = default;
};

/// A date written into a layout, whose letters stand for the digits of the fields.
class DateText {
 public:
  DateText(Date date, std::u16string_view layout) noexcept : size_(layout.size()) {
    constexpr std::u16string_view kLetters = u"YMDhms";
    std::array<int, kLetters.size()> fields{};
    // A date out of range is written as the empty one; split would give 0 for its year, month and
    // day.
    const Date shown = date.getTicks() <= Date::kMaxTicks ? date : Date();
    shown.split(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    // Going from right to left lets each field give up its lowest digit first: 2024 fills YYYY
    // with 4, 2, 0 and 2. Characters that are not field letters stay as they are.
    for (size_t i = size_; i-- > 0;) {
      text_[i] = layout[i];
      if (const size_t field = kLetters.find(layout[i]); field != kLetters.npos) {
        text_[i] = static_cast<char16_t>(u'0' + fields[field] % 10);
        fields[field] /= 10;
      }
    }
  }

  std::u16string_view view() const noexcept { return {text_.data(), size_}; }

 private:
  // Sized for the longer layout, so a layout may have at most 19 characters.
  std::array<char16_t, kXmlLayout.size()> text_{};
  size_t size_;
};

/// Returns where reading stopped.
template <class Ch>
const Ch* read_compact(const Ch* text, Date& date) noexcept {
  date = Date();
  Scanner in(text);
  const Ch* const firstDigit = in.position();
  Fields fields;
  if (!in.take(4, fields.year) || !in.take(2, fields.month) || !in.take(2, fields.day)) return text;
  if (int hourAndMinute = 0; in.take(4, hourAndMinute)) {
    // Hour and minute were read as one number: 1530 splits into 15 and 30. A value such as 2460 is
    // refused later, by toDate.
    fields.hour = hourAndMinute / 100;
    fields.minute = hourAndMinute % 100;
    in.take(2, fields.second);
  }
  // All zeros are accepted as the empty date, though month 0 and day 0 would fail the check in
  // toDate.
  const bool allZero = fields == Fields{.month = 0, .day = 0};
  return allZero || fields.toDate(date) ? in.position() : firstDigit;
}

/// Reads the XML Schema and ISO 8601 forms. Each step answers false when the text does not match.
class TimestampReader {
 public:
  explicit TimestampReader(const char16_t* text) noexcept : text_(text), in_(text) {}

  bool readXml() noexcept {
    if (!in_.take(4, fields_.year) || !field('-', fields_.month) || !field('-', fields_.day)) return false;
    if (in_.take('T')) {
      // Once there is a T, hour, minute and second are all required.
      if (!in_.take(2, fields_.hour) || !field(':', fields_.minute) || !field(':', fields_.second)) return false;
      if (!fraction()) return false;
    }
    return zone([this](int& minutes) { return field(':', minutes) && minutes < 60; });
  }

  /// The text may end after any field.
  bool readIso() noexcept {
    if (!in_.take(4, fields_.year) || !optionalField('-', fields_.month) || !optionalField('-', fields_.day)) {
      return false;
    }
    if (in_.atEnd()) return true;
    if (!in_.take('T') || in_.atEnd()) return false;
    in_.take(2, fields_.hour);
    return optionalField(':', fields_.minute) && optionalField(':', fields_.second) && fraction() &&
           zone([this](int& minutes) {
             in_.take(':');
             return in_.atEnd() || in_.take(2, minutes);
           });
  }

  /// The date that was read, or the empty one unless the text `matched` and names a date.
  Date finish(bool matched, const char16_t** end, bool keepUniversal) const {
    Date date;
    const bool valid = matched && in_.atEndOfWord() && fields_.toDate(date);
    // On failure the caller gets back the start of the text, even if part of it was read.
    if (end) *end = valid ? in_.position() : text_;
    if (!valid) return date;
    // Both corrections are spans added to the finished date, so they carry over: 23:59:59.5
    // becomes midnight of the next day. An offset east of Greenwich is subtracted, 12:00+03:00
    // being 09:00 in universal time.
    date += DateSpan((roundUp_ ? kTicksPerSecond : 0) - offset_.value_or(0));
    // Text without a zone has no offset_ and is left as it stands, while Z sets it to 0 and so is
    // still converted.
    return offset_ && !keepUniversal ? TimeZone::system().toLocalTime(date) : date;
  }

 private:
  bool field(char16_t separator, int& value) noexcept { return in_.take(separator) && in_.take(2, value); }

  bool optionalField(char16_t separator, int& value) noexcept {
    if (in_.atEnd()) return true;
    // The separator may be missing, so both 2024-05-01 and 20240501 are read.
    in_.take(separator);
    return in_.take(2, value);
  }

  bool fraction() noexcept {
    if (!in_.take('.')) return true;
    int tenths = 0;
    if (!in_.take(1, tenths)) return false;
    // The first decimal decides alone, .49 rounding down and .5 up; the loop only steps over the
    // rest.
    roundUp_ = tenths >= 5;
    for (int ignored = 0; in_.take(1, ignored);) {
    }
    return true;
  }

  template <class MinutesReader>
  bool zone(MinutesReader readMinutes) noexcept {
    if (in_.take('Z') || in_.take('z')) {
      offset_ = 0;
      return true;
    }
    const bool east = in_.take('+');
    if (!east && !in_.take('-')) return true;
    int hours = 0;
    int minutes = 0;
    if (!in_.take(2, hours) || !readMinutes(minutes)) return false;
    // The ISO form lets impossible minutes pass, and they void the whole offset.
    const int64_t distance = minutes < 60 ? hours * kTicksPerHour + minutes * kTicksPerMinute : 0;
    offset_ = east ? distance : -distance;
    return true;
  }

  const char16_t* text_;
  Scanner<char16_t> in_;
  Fields fields_;
  bool roundUp_ = false;
  /// In ticks east of Greenwich, when the text names a zone.
  std::optional<int64_t> offset_;
};

}  // namespace

WString Date::toString() const { return WString(DateText(*this, kCompactLayout).view()); }

WString Date::toXMLString() const { return WString(DateText(*this, kXmlLayout).view()); }

Date& Date::fromString(const char16_t* text, const char16_t** end) {
  const auto* const stop = read_compact(text, *this);
  if (end) *end = stop;
  return *this;
}

Date& Date::fromString(const char* text, const char** end) {
  const auto* const stop = read_compact(text, *this);
  if (end) *end = stop;
  return *this;
}

Date& Date::fromXMLString(const char16_t* text, const char16_t** end) {
  TimestampReader reader(text);
  return *this = reader.finish(reader.readXml(), end, false);
}

Date& Date::fromISOString(const char16_t* text, const char16_t** end, bool keepUniversal) {
  TimestampReader reader(text);
  return *this = reader.finish(reader.readIso(), end, keepUniversal);
}

void Date::toStream(IWriter* writer) const { writer->write(DateText(*this, kCompactLayout).view()); }

bool Date::fromStream(IReader* reader) {
  *this = Date();
  skip_spaces(reader);
  // The extra element stays zero and ends the text for read_compact, even after 15 digits.
  std::array<char16_t, kMaxStreamDigits + 1> digits{};
  for (size_t i = 0; i < kMaxStreamDigits && is_digit(reader->peek()); ++i) digits[i] = reader->read();
  return read_compact(digits.data(), *this) != digits.data();
}

// The raw count is stored, so a date out of range keeps its value, unlike in the text forms.
void Date::toBinary(IListOutStream* out) const { out->put(ticks_); }

void Date::fromBinary(IListInStream* in) { in->get(ticks_); }

}  // namespace vorn
