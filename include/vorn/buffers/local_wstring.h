#pragma once

#include <cstdint>
#include <string_view>

#include <halvo/set.h>
#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

namespace vorn {

class ListInStream;
class ListOutStream;

/// A text in one language.
struct LocalWStringItem {
  WString language;
  WString text;

  friend bool operator==(const LocalWStringItem&, const LocalWStringItem&) = default;
};

/// The languages that a comparison or a merge attends to.
struct LocaleKeySet {
  /// For a merge they must be in upper case.
  halvo::Set<WString> languages;
  /// When clear, `languages` is not consulted.
  bool inForce = false;
};

struct LangDescription {
  WString language;
  WString firstDescription;
  WString secondDescription;
};

/// The languages of an application.
struct ILangSettings : IUnknown {
  static constexpr GUID kIid = "3b095890-1dde-47e8-a225-fd77d7b31310"_guid;

  virtual WString mainLanguage() = 0;
  /// The fallback after the main language; may be empty.
  virtual WString secondLanguage() = 0;
  /// The language of script names: 0 English, 1 Russian.
  virtual uint32_t scriptVariant() = 0;
  virtual void languages(halvo::Vector<LangDescription>& out) = 0;
};

/// A text in several languages, kept in the order in which they were added. No item has an empty text.
///
/// Language codes are free strings, usually locale names, and match whatever their case. Copies are cheap and may be
/// used on different threads.
class VORN_API LocalWString {
 public:
  LocalWString() noexcept;
  /// Skips empty texts. Of items with one code all are kept, and lookups find the first.
  explicit LocalWString(const halvo::Vector<LocalWStringItem>& items);
  LocalWString(const LocalWString& other) noexcept;
  /// Leaves `other` empty.
  LocalWString(LocalWString&& other) noexcept;
  LocalWString& operator=(const LocalWString& other) noexcept;
  LocalWString& operator=(LocalWString&& other) noexcept;
  ~LocalWString();

  /// The text in exactly that language, or the empty string.
  WString getString(std::u16string_view language) const;

  /// The text to show to a reader of `language`. A lone text serves everybody. Otherwise the first that exists of:
  /// `language`, the main and the second language of `settings` (which may be null), and the thread's resource locale;
  /// each falls back to its shorter forms, "en_US" to "en". Empty when none does.
  WString selectString(std::u16string_view language, ILangSettings* settings = nullptr) const;

  halvo::Vector<LocalWStringItem> content() const;
  bool empty() const noexcept { return count_ == 0; }

  /// Whether both hold the same texts, in any order; with `keys` in force, in those languages only.
  bool compareExt(const LocalWString& other, const LocaleKeySet& keys = {}) const;

  /// Unlike compareExt, the hashes depend on the order of the items. Both ignore the case of the codes.
  int32_t hash() const;
  int32_t hash_nocase() const;

  /// The bytes of string storage held.
  uint64_t memorySize() const;

  /// An empty text removes the language. A code keeps the spelling with which it was added.
  void setString(const WString& language, const WString& text);

  /// Adds the languages that only `other` has, and takes over its texts for those in `keys`, if that is in force.
  void merge(const LocalWString& other, const LocaleKeySet& keys = {});

  /// The list {1, count, {code, text}, ...}.
  void serialize(ListOutStream& out) const;
  /// Accepts any version and skips what it doesn't know. An error of the stream leaves the items read so far.
  void deserialize(ListInStream& in);

 private:
  struct FurtherItems;

  const LocalWStringItem& getItem(size_t index) const;
  LocalWStringItem& editItem(size_t index);
  FurtherItems& editFurtherItems();
  void addItem(const WString& language, const WString& text);
  void deleteItem(size_t index);
  size_t indexOf(std::u16string_view language) const;
  WString selectLocalString(std::u16string_view language) const;
  WString selectBySettings(ILangSettings& settings) const;
  bool compareUnconditionally(const LocalWString& other) const;
  int32_t hashItems(bool foldTexts) const;

  size_t count_ = 0;
  /// Most strings have one language, and need no block for it.
  LocalWStringItem first_;
  /// Shared between copies; null below two items.
  SharedPtr<FurtherItems> further_;
};

/// The item for `language` or, failing that, for the longest of its shorter forms; `items.end()` when there is none.
VORN_API halvo::Vector<LocalWStringItem>::const_iterator fuzzy_lang_search(const halvo::Vector<LocalWStringItem>& items,
                                                                           std::u16string_view language);

}  // namespace vorn
