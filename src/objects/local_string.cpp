#include <algorithm>
#include <utility>

#include <vorn/objects/local_string.h>
#include <vorn/resources/texts.h>
#include <vorn/text/compare.h>

#include "objects/stored_value.h"
#include "values/key_hash.h"

namespace vorn {
namespace {

class LocalStringValue final : public StoredValue<LocalStringValue, ILocalString, ICopyableValue, IKeyFields> {
 public:
  static constexpr TypeTable kType{
      .name = kUnknownObjectTerm,
      .id = kLocalStringTypeId,
      .instanceId = kLocalStringValueClsid,
      .presentation = "IDS_TYPE_PRESENTATION_LOCALSTRING",
      .registersName = false,
  };

  explicit LocalStringValue(LocalWString text = {}) : text_(std::move(text)) {}

  using ValueImplBase::getString;
  WString getString(const WString& language) override { return text_.getString(language); }
  WString selectString(const WString& language, ILangSettings* settings) override {
    return text_.selectString(language, settings);
  }
  const LocalWString& localWString() override { return text_; }

  // Lookups find the first item of a language, and a later item of it only counts. So two strings are equal when they
  // hold as many items and each finds, for every language that either holds, the text that the other finds: where no
  // language repeats, that is the comparison of all items; where one does, it is the same from either side.
  bool equals(ILocalString& other) const {
    const LocalWString& theirs = other.localWString();
    const halvo::Vector<LocalWStringItem> mine = text_.content();
    const halvo::Vector<LocalWStringItem> their = theirs.content();
    const auto finds_alike = [&](const halvo::Vector<LocalWStringItem>& items) {
      return std::ranges::all_of(items, [&](const LocalWStringItem& item) {
        return text_.getString(item.language) == theirs.getString(item.language);
      });
    };
    return mine.size() == their.size() && finds_alike(mine) && finds_alike(their);
  }
  int32_t hashCode() override { return text_.hash(); }

  // Equality finds each text by its language, in whatever place and case: so the items hash alone, and their sum
  // counts. A language may stand in several items, of which lookups find the first: the others only count.
  void addKeyFields(KeyHasher& hash) override {
    halvo::Vector<LocalWStringItem> items = text_.content();
    const size_t count = items.size();
    std::ranges::stable_sort(items, OrderNocase(), &LocalWStringItem::language);
    const auto repeated = std::ranges::unique(items, CompareNocase(), &LocalWStringItem::language).begin();
    uint64_t sum = 0;
    for (auto item = items.begin(); item != repeated; ++item)
      sum += KeyHasher().addTextNocase(item->language).addText(item->text).finish();
    hash.addInteger(count).addInteger(sum);
  }
  InterfacePtr<IUnknown> copy() override { return create_local_str_val(text_); }

  // The form is flat, unlike that of LocalWString::serialize.
  void write(IOutPersistenceStorage* storage) override {
    const halvo::Vector<LocalWStringItem> items = text_.content();
    ListOutStream& out = *storage->listStream();
    out.putRecord([&] {
      out.put(uint64_t{items.size()});
      for (const auto& [language, text] : items) {
        out.put(language);
        out.put(text);
      }
    });
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    halvo::Vector<LocalWStringItem> items;
    in.getRecord([&] {
      for (auto left = in.next<uint32_t>(); left != 0; --left)
        items.push_back({in.next<WString>(), in.next<WString>()});
    });
    text_ = LocalWString(items);
  }

 private:
  LocalWString text_;
};

const ScriptClass<LocalStringValue> kLocalStringClass;

class DefaultLangSettings final : public ImplementsStatic<DefaultLangSettings, ILangSettings> {
 public:
  WString mainLanguage() override { return kLanguage; }
  WString secondLanguage() override { return {}; }
  uint32_t scriptVariant() override { return static_cast<uint32_t>(current_script_language()); }
  void languages(halvo::Vector<LangDescription>& out) override { out = {{kLanguage, description_, description_}}; }

 private:
  static constexpr const char16_t* kLanguage = u"#";

  /// Stays in the language of the thread that first asked for the settings.
  const WString description_ = load_own_wstring("IDS_DEFAULT_LANGUAGE_DESCR");
};

const SingletonEntry<DefaultLangSettings> kDefaultLangSettingsClass{kDefaultLangSettingsClsid};

}  // namespace

InterfacePtr<ILocalString> create_local_str_val(const LocalWString& text) { return make<LocalStringValue>(text); }

}  // namespace vorn
