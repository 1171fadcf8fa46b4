/*
 * Turns date patterns written with Latin or Cyrillic letters into ICU patterns. parseOxPattern()
 * cuts the text into runs of one repeated unit and gives them to the builder as fields or as
 * quoted literals. The builder remembers its last field, because the form of a month depends on
 * whether a day stands beside it.
 */
#include <algorithm>
#include <array>

#include <halvo/string.h>
#include <vorn/locale/date_format.h>

namespace vorn {
namespace {

constexpr char16_t kQuote = u'\'';
constexpr char16_t kDoubleQuote = u'"';

struct Letter {
  char16_t latin;
  char16_t cyrillic;
  std::array<std::u16string_view, 4> icuFields;  ///< For runs of one to four; empty where the run is literal.
};

// Months start in the stand-alone form L. Runs with no entry, such as hhh or ddddd, become literal
// text.
constexpr Letter kLetters[] = {
    {u'd', u'д', {u"d", u"dd", u"EEE", u"EEEE"}},
    {u'M', u'М', {u"L", u"LL", u"LLL", u"LLLL"}},
    {u'y', u'г', {u"y", u"yy", u"yyyy", u"yyyy"}},
    {u'h', u'ч', {u"h", u"hh"}},
    {u'H', u'Ч', {u"H", u"HH"}},
    {u'm', u'м', {u"m", u"mm"}},
    {u's', u'с', {u"s", u"ss"}},
    {u't', u'в', {u"a", u"aa"}},
    {u'q', u'к', {u"q", u"qq"}},
};

const Letter* find_letter(char16_t unit) {
  const auto matches = [unit](const Letter& letter) { return letter.latin == unit || letter.cyrillic == unit; };
  const Letter* found = std::ranges::find_if(kLetters, matches);
  return found != std::end(kLetters) ? found : nullptr;
}

class IcuPatternBuilder {
 public:
  std::u16string_view pattern() const { return pattern_; }

  /// Neighbouring literals share one pair of quotes.
  void addLiteral(std::u16string_view text) {
    // Quotes come from this method alone, so one at the end closes a literal, and removing it
    // reopens that.
    if (pattern_.ends_with(kQuote)) {
      pattern_.pop_back();
    } else {
      pattern_ += kQuote;
    }
    for (const char16_t unit : text) pattern_.append(unit == kQuote ? 2 : 1, unit);
    pattern_ += kQuote;
  }

  void addRun(std::u16string_view run, const Letter& letter) {
    // Callers must pass no empty run, which would wrap the index.
    if (run.size() <= letter.icuFields.size() && !letter.icuFields[run.size() - 1].empty()) {
      addField(letter.icuFields[run.size() - 1]);
    } else {
      addLiteral(run);
    }
  }

 private:
  static constexpr char16_t kDay = u'd';
  static constexpr char16_t kLoneMonth = u'L';
  static constexpr char16_t kMonthInDate = u'M';

  struct Field {
    size_t position = 0;
    size_t length = 0;
    char16_t letter = 0;
  };

  void addField(std::u16string_view field) {
    const Field current{pattern_.size(), field.size(), field.front()};
    pattern_ += field;
    // Literals don't reset previous_, so "d MMMM" and "MMMM d" both count as neighbours. A
    // weekday's letter is E, so it inflects nothing.
    if (previous_.letter == kDay && current.letter == kLoneMonth) {
      previous_ = inflect(current);
      return;
    }
    if (previous_.letter == kLoneMonth && current.letter == kDay) inflect(previous_);
    previous_ = current;
  }

  /// A month beside a day is "марта", not "март".
  Field inflect(Field month) {
    month.letter = kMonthInDate;
    // The length stays the same, so stored positions remain valid.
    pattern_.replace(month.position, month.length, month.length, month.letter);
    return month;
  }

  halvo::String<char16_t> pattern_;
  Field previous_;
};

}  // namespace

WString DateFormat::parseOxPattern(std::u16string_view pattern) {
  IcuPatternBuilder builder;
  // Holds the unit that opened the quotation, or 0; the other kind of quote is literal inside it.
  // For example, d "de" MMMM becomes d' de 'MMMM.
  char16_t openQuote = 0;
  while (!pattern.empty()) {
    const char16_t unit = pattern.front();
    const std::u16string_view run = pattern.substr(0, pattern.find_first_not_of(unit));
    pattern.remove_prefix(run.size());

    const bool isQuote = openQuote ? unit == openQuote : unit == kQuote || unit == kDoubleQuote;
    if (isQuote) {
      // Doubled quotes are dropped; one left over opens or closes.
      if (run.size() % 2 != 0) openQuote = openQuote ? 0 : unit;
    } else if (const Letter* letter = openQuote ? nullptr : find_letter(unit)) {
      builder.addRun(run, *letter);
    } else {
      builder.addLiteral(run);
    }
  }
  return WString(builder.pattern());
}

}  // namespace vorn
