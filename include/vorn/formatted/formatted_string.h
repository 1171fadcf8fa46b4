#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/buffers/local_wstring.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/values/term.h>

namespace vorn {

class ListInStream;
class ListOutStream;

inline constexpr Term kFormattedStringTypeString{u"FormattedString", u"ФорматированнаяСтрока"};
inline constexpr GUID kFormattedStringTypeId = "140b5ff4-37b1-4df5-b5ec-a0bfd2b94f8f"_guid;
inline constexpr GUID kFormattedStringValueClsid = "fb44a283-921b-494f-9c35-4f59bbc46377"_guid;

/// The script value FormattedString: one text in mark-up. It is not changed after it is made, except through
/// setText(), which must not run beside readers.
struct VORN_API IFormattedStringValue : IUnknown {
  static constexpr GUID kIid = "0247b9f3-a2de-45ed-8c51-24352e748ae0"_guid;

  virtual void setText(const WString& markup) = 0;
  virtual void getText(WString& out) = 0;
};

/// A multilingual text whose texts are mark-up when `formatted` is set and plain otherwise. Setting texts leaves the
/// flag alone, and nothing checks that they agree with it. A value: copies share storage and may live on different
/// threads.
class VORN_API FormattedString {
 public:
  FormattedString() noexcept = default;
  /// One text in the main language of `settings`, formatted.
  FormattedString(IFormattedStringValue* value, ILangSettings* settings);

  FormattedString& operator=(const LocalWString& data);

  /// The stored text of exactly that language, or the empty string; mark-up stays as it is.
  WString getString(std::u16string_view language) const { return data_.getString(language); }
  /// The text of the main language of `settings`. Always true.
  bool getString(WString& out, ILangSettings* settings) const;
  /// An empty text removes the language.
  void setString(const WString& language, const WString& text) { data_.setString(language, text); }

  /// The text of that language, as plain text when formatted.
  WString getPureString(std::u16string_view language) const;
  /// Always true.
  bool getPureString(WString& out, ILangSettings* settings) const;

  /// Never equal when formatted.
  bool compareExt(const LocalWString& other, const LocaleKeySet& keys) const;
  /// Formatted texts compare by content, so the way tags split equal text doesn't matter.
  bool compareExt(const FormattedString& other, const LocaleKeySet& keys) const;

  bool empty() const noexcept { return data_.empty(); }
  bool getFormatted() const noexcept { return formatted_; }
  void setFormatted(bool formatted) noexcept { formatted_ = formatted; }

  const LocalWString& getData() const noexcept { return data_; }
  void setData(const LocalWString& data) { data_ = data; }
  /// Sets the plain texts into `out`, whose other languages stay; a plain text that is empty removes its language.
  void getPureData(LocalWString& out) const;
  /// Turns formatted texts into plain ones and clears the flag.
  void pureData();
  /// Turns plain texts into mark-up that reads back as the same text, and sets the flag.
  void encodeData();

  /// Those of the texts, plus 1 when formatted.
  int32_t hash() const;
  int32_t hash_nocase() const;

  /// The list {1, texts, formatted}; see docs/formats/formatted_text.md.
  void serialize(ListOutStream& out) const;
  /// Reads any version and skips what a later one appends.
  void deserialize(ListInStream& in);

 private:
  bool equalTexts(const FormattedString& other, std::u16string_view language) const;

  LocalWString data_;
  bool formatted_ = false;
};

/// The plain text of mark-up.
VORN_API WString get_pure_string(const WString& markup);
/// Doubles every '<' and '>', so that a plain text reads back unchanged as mark-up.
VORN_API void encode_to_formatted_string(WString& text);
/// `out` = `markup` with the found words highlighted, case ignored; `mode` true finds a word anywhere, false only at
/// the start of a run of letters, digits, spaces or other characters. Whether all words (with `allWords`) or any word
/// was found.
VORN_API bool highlight_formatted_string(const WString& markup, const halvo::Vector<WString>& words, WString& out,
                                         bool allWords, bool mode);
/// A new FormattedString value with that text; null when the current process can't make one.
VORN_API InterfacePtr<IFormattedStringValue> create_formatted_string(const WString& markup);

/// A new empty FormattedString value, made through the current process; null without one.
VORN_API InterfacePtr<IFormattedStringValue> create_formatted_string_value();

InterfacePtr<IFormattedStringValue> query_formatted_string_value(const auto& object) {
  return query<IFormattedStringValue>(object);
}

InterfacePtr<IPictureValue> query_picture_value(const auto& object) { return query<IPictureValue>(object); }

}  // namespace vorn
