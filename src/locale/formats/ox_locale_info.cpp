/*
 * Keeps a locale's name together with settings that replace its own, and builds formats from them.
 * The create methods start from the plain locale and apply the fields that are set; empty text, 0
 * or NegativeOrder::OfLocale leaves the locale's choice in place. The settings travel through list
 * streams as one record, which serialize() and deserialize() must walk in the same order.
 */
#include <utility>

#include <vorn/base/io/list_stream.h>
#include <vorn/locale/ox_locale_info.h>

namespace vorn {

OxLocaleInfo::OxLocaleInfo(WString localeName, char16_t decimalSeparator, char16_t groupSeparator,
                           WString digitGrouping, NegativeOrder negativeOrder, WString falseName, WString trueName,
                           WString shortDateFormat, WString timeFormat, bool useSeanceFormats, int32_t firstDayOfWeek)
    : localeName_(std::move(localeName)),
      decimalSeparator_(decimalSeparator),
      groupSeparator_(groupSeparator),
      digitGrouping_(std::move(digitGrouping)),
      negativeOrder_(negativeOrder),
      falseName_(std::move(falseName)),
      trueName_(std::move(trueName)),
      shortDateFormat_(std::move(shortDateFormat)),
      timeFormat_(std::move(timeFormat)),
      useSeanceFormats_(useSeanceFormats),
      firstDayOfWeek_(firstDayOfWeek) {}

NumericFormat OxLocaleInfo::createNumericFormat() const {
  NumericFormat format(createLocale());
  if (!digitGrouping_.empty()) format.setWin32Grouping(digitGrouping_);
  if (decimalSeparator_ != 0) format.setDecimalSeparator(decimalSeparator_);
  if (groupSeparator_ != 0) format.setGroupingSeparator(groupSeparator_);
  // A stored order isn't checked on reading; setWin32NegativeOrder() ignores one outside its
  // table, and a negative one becomes a large number here.
  if (negativeOrder_ != NegativeOrder::OfLocale) format.setWin32NegativeOrder(static_cast<uint32_t>(negativeOrder_));
  return format;
}

DateFormat OxLocaleInfo::createDateFormat() const {
  DateFormat format(createLocale());
  if (!shortDateFormat_.empty()) format.setShortDatePattern(DateFormat::parseOxPattern(shortDateFormat_));
  if (!timeFormat_.empty()) format.setTimePattern(DateFormat::parseOxPattern(timeFormat_));
  return format;
}

BoolFormat OxLocaleInfo::createBoolFormat(Locale locale) const {
  BoolFormat format(locale);
  if (!falseName_.empty()) format.setFalseName(falseName_);
  if (!trueName_.empty()) format.setTrueName(trueName_);
  return format;
}

WeekDay OxLocaleInfo::getFirstDayOfWeek() const {
  // 0 stands for the locale's own first day.
  return firstDayOfWeek_ != 0 ? static_cast<WeekDay>(firstDayOfWeek_) : WeekInfo::of(createLocale()).firstDayOfWeek();
}

void OxLocaleInfo::serialize(IListOutStream* out) const {
  out->putRecord([&] {
    out->put(localeName_);
    out->put(static_cast<uint16_t>(decimalSeparator_));
    out->put(static_cast<uint16_t>(groupSeparator_));
    out->put(digitGrouping_);
    out->put(static_cast<int32_t>(negativeOrder_));
    out->put(falseName_);
    out->put(trueName_);
    out->put(shortDateFormat_);
    out->put(timeFormat_);
    out->put(useSeanceFormats_);
    out->put(firstDayOfWeek_);
  });
}

void OxLocaleInfo::deserialize(IListInStream* in) {
  // Reading goes into a fresh object, so a stream that throws halfway leaves this one as it was.
  OxLocaleInfo read;
  in->getRecord([&] {
    in->get(read.localeName_);
    read.decimalSeparator_ = in->next<uint16_t>();
    read.groupSeparator_ = in->next<uint16_t>();
    in->get(read.digitGrouping_);
    read.negativeOrder_ = static_cast<NegativeOrder>(in->next<int32_t>());
    in->get(read.falseName_);
    in->get(read.trueName_);
    in->get(read.shortDateFormat_);
    in->get(read.timeFormat_);
    // Records may end before the last two fields: without a comma the flag is false and the day
    // keeps its default. A further field belongs after these, here and in serialize(), for shorter
    // records to stay readable.
    read.useSeanceFormats_ = in->getComma() && in->next<bool>();
    if (in->getComma()) in->get(read.firstDayOfWeek_);
  });
  *this = std::move(read);
}

}  // namespace vorn
