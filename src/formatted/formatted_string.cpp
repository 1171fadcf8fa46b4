#include <algorithm>

#include <vorn/base/io/list_stream.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/formatted/string_search.h>

#include "formatted/fmt_text.h"

namespace vorn {
namespace fmt {

bool equal_markup(const WString& a, const WString& b) {
  return a == b || equal_texts(*parse_markup(a.view(), true), *parse_markup(b.view(), true));
}

}  // namespace fmt

FormattedString::FormattedString(IFormattedStringValue* value, ILangSettings* settings) : formatted_(true) {
  WString text;
  value->getText(text);
  data_.setString(settings->mainLanguage(), text);
}

FormattedString& FormattedString::operator=(const LocalWString& data) {
  data_ = data;
  return *this;
}

bool FormattedString::getString(WString& out, ILangSettings* settings) const {
  out = data_.getString(settings->mainLanguage());
  return true;
}

WString FormattedString::getPureString(std::u16string_view language) const {
  WString text = data_.getString(language);
  return formatted_ ? get_pure_string(text) : text;
}

bool FormattedString::getPureString(WString& out, ILangSettings* settings) const {
  out = getPureString(settings->mainLanguage());
  return true;
}

bool FormattedString::compareExt(const LocalWString& other, const LocaleKeySet& keys) const {
  return !formatted_ && data_.compareExt(other, keys);
}

bool FormattedString::equalTexts(const FormattedString& other, std::u16string_view language) const {
  const WString mine = data_.getString(language);
  const WString theirs = other.data_.getString(language);
  return !mine.empty() && !theirs.empty() && fmt::equal_markup(mine, theirs);
}

bool FormattedString::compareExt(const FormattedString& other, const LocaleKeySet& keys) const {
  if (formatted_ != other.formatted_) return false;
  if (!formatted_) return data_.compareExt(other.data_, keys);
  const halvo::Vector<LocalWStringItem> items = data_.content();
  if (!keys.inForce) {
    if (items.size() != other.data_.content().size()) return false;
    return std::all_of(items.begin(), items.end(),
                       [&](const LocalWStringItem& item) { return equalTexts(other, item.language.view()); });
  }
  if (items.size() < keys.languages.size() || other.data_.content().size() < keys.languages.size()) return false;
  return std::all_of(keys.languages.begin(), keys.languages.end(),
                     [&](const WString& language) { return equalTexts(other, language.view()); });
}

void FormattedString::getPureData(LocalWString& out) const {
  if (!formatted_) {
    out = data_;
    return;
  }
  for (const LocalWStringItem& item : data_.content()) out.setString(item.language, get_pure_string(item.text));
}

void FormattedString::pureData() {
  if (!formatted_) return;
  for (const LocalWStringItem& item : data_.content()) data_.setString(item.language, get_pure_string(item.text));
  formatted_ = false;
}

void FormattedString::encodeData() {
  if (formatted_) return;
  for (LocalWStringItem& item : data_.content()) {
    encode_to_formatted_string(item.text);
    data_.setString(item.language, item.text);
  }
  formatted_ = true;
}

int32_t FormattedString::hash() const { return data_.hash() + (formatted_ ? 1 : 0); }

int32_t FormattedString::hash_nocase() const { return data_.hash_nocase() + (formatted_ ? 1 : 0); }

void FormattedString::serialize(ListOutStream& out) const {
  constexpr uint32_t kFormVersion = 1;
  out.putVersionedRecord(kFormVersion, [&] {
    data_.serialize(out);
    out.put(formatted_);
  });
}

void FormattedString::deserialize(ListInStream& in) {
  in.getVersionedRecord([&](uint32_t /*version*/) {  // Later versions only append.
    data_.deserialize(in);
    in.get(formatted_);
  });
}

WString get_pure_string(const WString& markup) {
  return markup.empty() ? WString() : fmt::plain_text(*fmt::parse_markup(markup.view(), true));
}

void encode_to_formatted_string(WString& text) {
  if (text.view().find_first_of(u"<>") == std::u16string_view::npos) return;
  WString encoded;
  encoded.reserve(text.size() + text.size() / 8);
  for (const char16_t unit : text.view()) {
    encoded.push_back(unit);
    if (unit == u'<' || unit == u'>') encoded.push_back(unit);
  }
  text = std::move(encoded);
}

bool highlight_formatted_string(const WString& markup, const halvo::Vector<WString>& words, WString& out, bool allWords,
                                bool mode) {
  const auto state = begin_string_search(words, mode ? kMatchAnywhere : kMatchWordStart, true);
  const StringSearchResult found = state->search(markup, true, nullptr, &out, nullptr);
  return allWords ? found == kAllWordsFound : found != kNoWordFound;
}

InterfacePtr<IFormattedStringValue> create_formatted_string(const WString& markup) {
  InterfacePtr<IFormattedStringValue> value = create_formatted_string_value();
  if (value) value->setText(markup);
  return value;
}

}  // namespace vorn
