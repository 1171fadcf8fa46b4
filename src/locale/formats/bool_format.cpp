/*
 * Writes and reads truth values in the words of a locale's language. The constructor copies one
 * row of the table, and format picks a pair from it by the compatibility version. parse asks
 * format for the words, so it accepts just the pair that format would write at that moment.
 */
#include <algorithm>

#include <vorn/locale/bool_format.h>
#include <vorn/scom/compatibility.h>
#include <vorn/text/characters.h>
#include <vorn/text/split.h>

namespace vorn {
namespace {

struct Words {
  std::string_view language;
  std::u16string_view falseWord;
  std::u16string_view trueWord;
  std::u16string_view no;
  std::u16string_view yes;
};

// The first row stands in for missing languages. Some words are poor translations, but stored texts use them.
constexpr Words kWords[] = {
    {"en", u"false", u"true", u"No", u"Yes"},        {"az", u"yalan", u"Doğru", u"yox", u"bəli"},
    {"bg", u"лъжа", u"истина", u"Не", u"Да"},        {"cs", u"nepravda", u"pravda", u"Ne", u"Ano"},
    {"da", u"falsk", u"sand", u"Nej", u"Ja"},        {"de", u"falsch", u"wahr", u"Nein", u"Ja"},
    {"el", u"ψευδές", u"αληθές", u"Δεν", u"Ναι"},    {"es", u"falso", u"verdadero", u"No", u"Sí"},
    {"fi", u"epätosi", u"tosi", u"Ei", u"Joo"},      {"fr", u"faux", u"vrai", u"No", u"Oui"},
    {"hu", u"hamis", u"igaz", u"Nem", u"Sőt"},       {"hy", u"կեղծ", u"ճշմարիտ", u"Ոչ", u"Այո"},
    {"it", u"falso", u"allineare", u"No", u"Sì"},    {"ka", u"მცდარი", u"ჭეშმარიტი", u"არა", u"დიახ"},
    {"kk", u"жалған", u"ақіқат", u"Жоқ", u"Иә"},     {"lt", u"klaidinga", u"teisinga", u"Ne", u"Taip"},
    {"lv", u"nepareizs", u"īsts", u"Nē", u"Jā"},     {"mn", u"худал", u"үнэн", u"ямар ч", u"Хэрэв тийм бол"},
    {"nb", u"usann", u"sann", u"Nei", u"Ja"},        {"nl", u"onwaar", u"waar", u"Neen", u"Ja"},
    {"nn", u"usann", u"sann", u"usann", u"sann"},    {"pl", u"fałsz", u"prawda", u"Nie", u"Tak"},
    {"pt", u"falso", u"verdadeiro", u"Não", u"Sim"}, {"ro", u"fals", u"adevărat", u"Nu", u"Da"},
    {"ru", u"ложь", u"истина", u"Нет", u"Да"},       {"sl", u"neresnično", u"resnično", u"Ne", u"Da"},
    {"sv", u"falskt", u"sant", u"Nej", u"Ja"},       {"tk", u"ýalan", u"hakykat", u"Ýok", u"Hawa"},
    {"tr", u"yanlış", u"doğru", u"Hayır", u"Evet"},  {"uk", u"хибність", u"істина", u"Ні", u"Так"},
    {"vi", u"Sai", u"Đúng", u"Không", u"Có"},        {"zh", u"误", u"正", u"假", u"真"},
};

constexpr size_t kLanguageLength = 2;
constexpr int32_t kFirstVersionWithYesAndNo = 2;

const Words& words_of(Locale locale) {
  // The region plays no part: "de_AT" is cut to "de" and gets the German row.
  const std::string_view language(locale.key(), kLanguageLength);
  const Words* found = std::ranges::find(kWords, language, &Words::language);
  return found != std::end(kWords) ? *found : kWords[0];
}

bool starts_with_word(std::u16string_view text, std::u16string_view word) {
  const auto lower = [](char16_t unit) { return to_lower(unit); };
  // std::ranges::equal also compares the lengths, so a text shorter than the word doesn't match:
  // "Ye" is not "Yes". Case is ignored.
  return std::ranges::equal(text.substr(0, word.size()), word, {}, lower, lower);
}

}  // namespace

BoolFormat::BoolFormat(Locale locale) : locale_(locale) {
  const Words& words = words_of(locale);
  no_ = WString(words.no);
  yes_ = WString(words.yes);
  false_ = WString(words.falseWord);
  true_ = WString(words.trueWord);
}

const WString& BoolFormat::format(bool value) const {
  // Versions below 2 write "true" and "false" in English, later ones "Yes" and "No".
  if (compatibility_version() < kFirstVersionWithYesAndNo) return value ? true_ : false_;
  return value ? yes_ : no_;
}

bool BoolFormat::parse(std::u16string_view text, bool& value) const {
  text = trim_left_view(text);
  if (text.empty()) return false;
  for (const bool candidate : {false, true}) {
    // The view stays valid because format returns a reference to a member.
    const std::u16string_view word = format(candidate);
    // Only blanks may follow the word: "no  " is false, but "nobody" leaves "body" and is refused.
    // Splitting the text at its blanks instead would break the words that contain some, such as
    // the Mongolian ones.
    if (starts_with_word(text, word) && is_blank_string(text.substr(word.size()))) {
      value = candidate;
      return true;
    }
  }
  // `value` keeps what it had.
  return false;
}

}  // namespace vorn
