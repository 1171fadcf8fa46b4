#include <vorn/presentation/enumerations/kinds.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/style.h>
#include <vorn/scom/instances.h>
#include <vorn/script/enumeration.h>
#include <vorn/text/split.h>

#include "presentation/values/ox_value.h"

namespace vorn {
namespace {

constexpr int32_t kNormalWeight = 400;
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kWholeScale = 100;
constexpr int32_t kNoSize = -1;
/// The standard style's NormalTextFont, which a font without a face stands for.
constexpr CompositeID kNormalTextFontId{-31};

// The compatibility versions from which the constructor behaves as it now does.
constexpr int32_t kFacelessFontIsStyleItem = 80313;
constexpr int32_t kSizeResetsScale = 80322;
// Any version later than the first ones makes a font with a face absolute.
constexpr int32_t kFaceMakesAbsolute = 3;

constexpr Term kFontTerm{u"Font", u"Шрифт"};
constexpr Term kFontNameTerm{u"FontName", u"ИмяШрифта"};
constexpr Term kSizeTerm{u"Size", u"Размер"};
constexpr Term kBoldTerm{u"Bold", u"Полужирный"};
constexpr Term kItalicsTerm{u"Italics", u"Наклонный"};
constexpr Term kUnderscoreTerm{u"Underscore", u"Подчеркнутый"};
constexpr Term kStrikeOutTerm{u"StrikeOut", u"Зачеркнутый"};
constexpr Term kScaleTerm{u"Scale", u"Масштаб"};
constexpr Term kGetAbsoluteTerm{u"GetAbsolute", u"ПолучитьАбсолютный"};

// The Boolean view of an argument that is there and not Undefined.
std::optional<bool> flag_argument(const Arguments& args, size_t index) {
  bool flag = false;
  if (index >= args.size() || is_undefined_value(*args[index]) || !args[index]->getBoolean(flag)) return {};
  return flag;
}

std::optional<Numeric> number_argument(const Arguments& args, size_t index) {
  Numeric number;
  if (index >= args.size() || !args[index]->getNumeric(number)) return {};
  return number;
}

// The scale argument at `i`, in percent. Left out after a size, the font is at its whole scale.
void set_scale(Font& font, const Arguments& args, size_t i, bool sizeGiven, int32_t version) {
  if (i >= args.size()) {
    if (sizeGiven) {
      font.scale = kWholeScale;
      font.mask &= ~kFontScale;
    }
    return;
  }
  const std::optional<Numeric> scale = number_argument(args, i);
  if (!scale) return;
  const int32_t percent = truncated_int32(*scale);
  if (sizeGiven) {
    font.scale = percent;
  } else if (font.logFont.lfHeight != 0 && version < kSizeResetsScale) {
    font.logFont.lfHeight = MulDiv(font.logFont.lfHeight, font.scale, kWholeScale);
    font.mask |= kFontHeight;
    font.scale = percent;
  } else {
    font.applyScale(percent);
  }
}

class FontValue final : public MaskedValue<FontValue, IOxFontValue, Font, fonts_diff> {
 public:
  static const TypeTable kType;

  void setFont(const Font& font) override { value_ = font; }
  void getFont(Font& out) override { out = value_; }

  // The differences add up, so that a font compared with several shows all in which they differ.
  void takeDifference(IUnknown* other) override {
    if (const InterfacePtr<IOxFontValue> peer = query<IOxFontValue>(other)) {
      differenceMask_ |= fonts_diff(value_, valueOf(*peer));
    }
  }

  // Fonts are equal by their attributes alone, whatever differences they have been shown.
  bool equals(IOxFontValue& other) { return valueOf(other) == value_; }
  void addKeyFields(KeyHasher& hash) override { add_key_fields(hash, value_); }

  bool getString(WString& out) override {
    out = font_presentation(nullptr, value_, differenceMask_);
    return true;
  }

  static void read(IOxFontValue& value, Font& out) { value.getFont(out); }
  static void write(IOxFontValue& value, const Font& font) { value.setFont(font); }
  static InterfacePtr<IOxFontValue> create() { return create_ox_font_value(); }

 private:
  void make(Arguments& args);

  bool fixes(uint32_t attribute) const { return value_.kind == Font::Absolute || (value_.mask & attribute); }

  WString name() const { return fixes(kFontFaceName) ? WString(value_.logFont.faceName()) : WString(); }

  int32_t size() const {
    return fixes(kFontHeight) ? static_cast<int32_t>(font_points(value_.logFont.lfHeight)) : kNoSize;
  }

  template <uint32_t Attribute>
  Value attribute() const {
    if (!fixes(Attribute)) return {};
    const OxLogFont& log = value_.logFont;
    switch (Attribute) {
      case kFontWeight:
        return Value(log.lfWeight > kNormalWeight);
      case kFontItalic:
        return Value(log.lfItalic == 1);
      case kFontUnderline:
        return Value(log.lfUnderline == 1);
      default:
        return Value(log.lfStrikeOut == 1);
    }
  }

  Value kind() const { return enum_value(kFontTypeTypeId, value_.kind); }
  int32_t scale() const { return value_.scale; }

  InterfacePtr<IOxFontValue> getAbsolute() const {
    Font font = value_;
    current_system_presentation().resolveFontToAbsolute(font, nullptr, &kInvalidOxStyleEntryId);
    return from(font);
  }
};

void FontValue::make(Arguments& args) {
  const int32_t version = current_system_presentation().getCompatibilityVersion();
  if (args.empty()) {
    value_ = Font(Font::AutoFont, 0);
    return;
  }
  Font font;
  size_t i = 0;
  const InterfacePtr<IOxFontValue> base = query<IOxFontValue>(args[0]->getIValue());
  if (base) {
    base->getFont(font);
    i = 1;
  }
  if (i < args.size()) {
    WString face;
    args[i]->getString(face);
    if (!is_blank_string(face)) {
      if (version >= kFaceMakesAbsolute && !base) font.kind = Font::Absolute;
      font.logFont.setFaceName(face);
      font.mask |= kFontFaceName;
    } else if (!base && version >= kFacelessFontIsStyleItem) {
      font = Font(kNormalTextFontId);
    }
  }
  bool sizeGiven = false;
  if (const std::optional<Numeric> size = number_argument(args, ++i)) {
    font.logFont.lfHeight = truncated_int32(*size * Numeric(10));
    font.mask |= kFontHeight;
    if (version >= kSizeResetsScale) font.scale = kWholeScale;
    sizeGiven = true;
  }
  if (const std::optional<bool> bold = flag_argument(args, ++i)) {
    font.logFont.lfWeight = *bold ? kBoldWeight : kNormalWeight;
    font.mask |= kFontWeight;
  }
  const std::pair<uint8_t OxLogFont::*, uint32_t> styles[] = {{&OxLogFont::lfItalic, kFontItalic},
                                                              {&OxLogFont::lfUnderline, kFontUnderline},
                                                              {&OxLogFont::lfStrikeOut, kFontStrikeOut}};
  for (const auto& [field, attribute] : styles) {
    if (const std::optional<bool> flag = flag_argument(args, ++i)) {
      font.logFont.*field = *flag ? 1 : 0;
      font.mask |= attribute;
    }
  }
  set_scale(font, args, ++i, sizeGiven, version);
  value_ = font;
}

constexpr Parameter kFontParameters[] = {
    optional(kFontNameTerm, kStringTypeId),    optional(kSizeTerm, kNumberTypeId),
    optional(kBoldTerm, kBooleanTypeId),       optional(kItalicsTerm, kBooleanTypeId),
    optional(kUnderscoreTerm, kBooleanTypeId), optional(kStrikeOutTerm, kBooleanTypeId),
    optional(kScaleTerm, kNumberTypeId)};

constinit const TypeTable FontValue::kType{
    .name = {u"Font", u"Шрифт"},
    .id = kOxFontTypeId,
    .instanceId = kOxFontValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_OXFONT",
    .isMutable = false,
    .constructors = {{constructor<&FontValue::make>},
                     // Either the first argument is a font whose attributes the others change, or there is none.
                     {constructor<&FontValue::make>,
                      {required(kFontTerm, kOxFontTypeId), kFontParameters[0], kFontParameters[1], kFontParameters[2],
                       kFontParameters[3], kFontParameters[4], kFontParameters[5], kFontParameters[6]}},
                     {constructor<&FontValue::make>,
                      {kFontParameters[0], kFontParameters[1], kFontParameters[2], kFontParameters[3],
                       kFontParameters[4], kFontParameters[5], kFontParameters[6]}}},
    .properties = {{{u"Name", u"Имя"}, kStringTypeId, getter<&FontValue::name>},
                   {{u"Size", u"Размер"}, kNumberTypeId, getter<&FontValue::size>},
                   {.name = {u"Bold", u"Полужирный"},
                    .types = kBooleanTypeId,
                    .get = getter<&FontValue::attribute<kFontWeight>>,
                    .aliases = {u"Bold", u"Жирный"}},
                   {{u"Italic", u"Наклонный"}, kBooleanTypeId, getter<&FontValue::attribute<kFontItalic>>},
                   {{u"Underline", u"Подчеркивание"}, kBooleanTypeId, getter<&FontValue::attribute<kFontUnderline>>},
                   {{u"Strikeout", u"Зачеркивание"}, kBooleanTypeId, getter<&FontValue::attribute<kFontStrikeOut>>},
                   {{u"Type", u"Вид"}, kFontTypeTypeId, getter<&FontValue::kind>},
                   {{u"Scale", u"Масштаб"}, kNumberTypeId, getter<&FontValue::scale>}},
    .methods = {{kGetAbsoluteTerm, function<&FontValue::getAbsolute>, {}, kOxFontTypeId}},
};

const ScriptClass<FontValue> kFontValueClass;

}  // namespace

InterfacePtr<IOxFontValue> create_ox_font_value() { return create_instance<IOxFontValue>(kOxFontValueClsid); }

}  // namespace vorn
