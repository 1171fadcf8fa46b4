#include <array>

#include <vorn/objects/fixed_collection.h>
#include <vorn/scom/instances.h>
#include <vorn/script/script_class.h>

namespace vorn {
namespace {

/// The characters, each a String value made on first use.
const Value& special_char(size_t index) {
  static const std::array<Value, 6> kChars{Value(u"\r"), Value(u"\n"), Value(u"\f"),
                                           Value(u"\t"), Value(u"\v"), Value(u"\u00a0")};
  return kChars[index];
}

template <size_t Index>
Value special() {
  return special_char(Index);
}

class CharsValue final : public ScriptObject<CharsValue, ForwardingContextDefExt> {
 public:
  static const TypeTable kType;
};

/// Every value of the type is the one of the process.
class CharsType final : public ScriptTypeWith<CharsType> {
 public:
  using ScriptTypeWith::ScriptTypeWith;

  InterfacePtr<IValue> createIValue() override { return create_instance<IValue>(kCharsClsid); }
};

constinit const TypeTable CharsValue::kType{
    .name = {u"Chars", u"Символы"},
    .id = kCharsTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_SPCCHARS",
    .properties =
        {
            {{u"CR", u"ВК"}, kStringTypeId, getter<special<0>>},
            {{u"LF", u"ПС"}, kStringTypeId, getter<special<1>>},
            {{u"FF", u"ПФ"}, kStringTypeId, getter<special<2>>},
            {{u"Tab", u"Таб"}, kStringTypeId, getter<special<3>>},
            {{u"VTab", u"ВТаб"}, kStringTypeId, getter<special<4>>},
            {{u"NBSp", u"НПП"}, kStringTypeId, getter<special<5>>},
        },
};

const ScriptClass<CharsValue, CharsType> kCharsTypeClass;
const SingletonEntry<CharsValue> kCharsClass{kCharsClsid};

}  // namespace
}  // namespace vorn
