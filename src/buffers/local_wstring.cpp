#include <algorithm>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/buffers/local_wstring.h>
#include <vorn/locale/locale.h>
#include <vorn/text/characters.h>
#include <vorn/text/compare.h>
#include <vorn/text/letter_case.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

namespace vorn {
namespace {

constexpr int32_t kListVersion = 1;

/// Tries `language` and then its shorter forms ("en_US_POSIX", "en_US", "en") until `find` gives something else than
/// `missing`.
template <class Result, class Find>
Result find_with_fallback(std::u16string_view language, const Result& missing, Find find) {
  for (size_t length = language.size(); length != language.npos; length = language.rfind(u'_')) {
    language = language.substr(0, length);
    if (Result found = find(language); found != missing) return found;
  }
  return missing;
}

Locale thread_resource_locale() {
  const Thread* const thread = current_thread();
  return thread ? thread->getResourceLocale() : Locale::moduleDefault();
}

}  // namespace

struct LocalWString::FurtherItems final : Refcountable<FurtherItems> {
  halvo::Vector<LocalWStringItem> items;
};

LocalWString::LocalWString() noexcept = default;
LocalWString::LocalWString(const LocalWString& other) noexcept = default;
LocalWString& LocalWString::operator=(const LocalWString& other) noexcept = default;
LocalWString::~LocalWString() = default;

LocalWString::LocalWString(const halvo::Vector<LocalWStringItem>& items) {
  for (const auto& [language, text] : items) {
    if (!text.empty()) addItem(language, text);
  }
}

LocalWString::LocalWString(LocalWString&& other) noexcept { *this = std::move(other); }

LocalWString& LocalWString::operator=(LocalWString&& other) noexcept {
  count_ = std::exchange(other.count_, 0);
  first_ = std::exchange(other.first_, {});
  further_ = std::exchange(other.further_, nullptr);
  return *this;
}

WString LocalWString::getString(std::u16string_view language) const {
  const size_t index = indexOf(language);
  return index < count_ ? getItem(index).text : WString();
}

WString LocalWString::selectString(std::u16string_view language, ILangSettings* settings) const {
  if (count_ <= 1) return first_.text;
  WString text = selectLocalString(language);
  if (text.empty() && settings) text = selectBySettings(*settings);
  return text.empty() ? selectLocalString(thread_resource_locale().name()) : text;
}

halvo::Vector<LocalWStringItem> LocalWString::content() const {
  halvo::Vector<LocalWStringItem> items;
  items.reserve(count_);
  for (size_t i = 0; i < count_; ++i) items.push_back(getItem(i));
  return items;
}

bool LocalWString::compareExt(const LocalWString& other, const LocaleKeySet& keys) const {
  if (!keys.inForce) return compareUnconditionally(other);
  return std::ranges::all_of(keys.languages,
                             [&](const WString& language) { return getString(language) == other.getString(language); });
}

int32_t LocalWString::hash() const { return hashItems(false); }

int32_t LocalWString::hash_nocase() const { return hashItems(true); }

uint64_t LocalWString::memorySize() const {
  uint64_t units = 0;
  for (size_t i = 0; i < std::max<size_t>(count_, 1); ++i) {
    units += getItem(i).language.capacity() + getItem(i).text.capacity();
  }
  return units * sizeof(char16_t);
}

void LocalWString::setString(const WString& language, const WString& text) {
  const size_t index = indexOf(language);
  if (index == count_) {
    if (!text.empty()) addItem(language, text);
  } else if (text.empty()) {
    deleteItem(index);
  } else {
    editItem(index).text = text;
  }
}

void LocalWString::merge(const LocalWString& other, const LocaleKeySet& keys) {
  for (const auto& [language, text] : other.content()) {
    if (indexOf(language) == count_ || (keys.inForce && keys.languages.contains(to_upper(language.view())))) {
      setString(language, text);
    }
  }
}

void LocalWString::serialize(ListOutStream& out) const {
  out.putRecord([&] {
    out.put(kListVersion);
    out.put(static_cast<uint32_t>(count_));
    for (size_t i = 0; i < count_; ++i) {
      out.putRecord([&] {
        out.put(getItem(i).language);
        out.put(getItem(i).text);
      });
    }
  });
}

void LocalWString::deserialize(ListInStream& in) {
  in.getRecord([&] {
    in.next<uint32_t>();  // Every version of the form begins alike.
    auto count = in.next<uint32_t>();
    *this = LocalWString();
    for (; count != 0; --count) {
      const auto item = in.getRecord([&] { return LocalWStringItem{in.next<WString>(), in.next<WString>()}; });
      if (!item.text.empty()) addItem(item.language, item.text);
    }
  });
}

const LocalWStringItem& LocalWString::getItem(size_t index) const {
  return index == 0 ? first_ : further_->items[index - 1];
}

LocalWStringItem& LocalWString::editItem(size_t index) {
  return index == 0 ? first_ : editFurtherItems().items[index - 1];
}

/// Creates the block, or parts from the copies that share it.
LocalWString::FurtherItems& LocalWString::editFurtherItems() {
  if (!further_ || further_->refcount() > 1) {
    auto own = SharedPtr<FurtherItems>::make();
    if (further_) own->items = further_->items;
    further_ = std::move(own);
  }
  return *further_;
}

void LocalWString::addItem(const WString& language, const WString& text) {
  if (count_ == 0) {
    first_ = {language, text};
  } else {
    editFurtherItems().items.push_back({language, text});
  }
  ++count_;
}

void LocalWString::deleteItem(size_t index) {
  if (count_ == 1) {
    first_ = {};
  } else {
    auto& items = editFurtherItems().items;
    if (index == 0) first_ = items.front();
    items.erase(items.begin() + static_cast<ptrdiff_t>(index == 0 ? 0 : index - 1));
    if (items.empty()) further_ = nullptr;
  }
  --count_;
}

/// `count_` when there is no such item.
size_t LocalWString::indexOf(std::u16string_view language) const {
  size_t index = 0;
  while (index < count_ && !equal_nocase(getItem(index).language, language)) ++index;
  return index;
}

WString LocalWString::selectLocalString(std::u16string_view language) const {
  return find_with_fallback(language, WString(), [this](std::u16string_view code) { return getString(code); });
}

WString LocalWString::selectBySettings(ILangSettings& settings) const {
  const WString second = settings.secondLanguage();
  const WString text = selectLocalString(settings.mainLanguage());
  return text.empty() ? selectLocalString(second) : text;
}

bool LocalWString::compareUnconditionally(const LocalWString& other) const {
  if (count_ != other.count_) return false;
  for (size_t i = 0; i < count_; ++i) {
    if (other.getString(getItem(i).language) != getItem(i).text) return false;
  }
  return true;
}

int32_t LocalWString::hashItems(bool foldTexts) const {
  uint32_t sum = 0;
  const auto add = [&sum](const WString& units, bool fold) {
    for (const char16_t unit : units) sum = sum * 5 + (fold ? to_lower(unit) : unit);
  };
  for (size_t i = 0; i < count_; ++i) {
    add(getItem(i).language, true);
    add(getItem(i).text, foldTexts);
  }
  return static_cast<int32_t>(sum);
}

halvo::Vector<LocalWStringItem>::const_iterator fuzzy_lang_search(const halvo::Vector<LocalWStringItem>& items,
                                                                  std::u16string_view language) {
  return find_with_fallback(language, items.end(), [&](std::u16string_view code) {
    return std::ranges::find_if(items, [&](const auto& item) { return equal_nocase(item.language, code); });
  });
}

}  // namespace vorn
