#include <span>

#include <vorn/presentation/color_tables.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/system_fonts.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/name_lookup.h>
#include <vorn/script/script_class.h>
#include <vorn/values/type_domain_pattern.h>

namespace vorn {
namespace {

/// The read-only collection of the values that `Rows` names: a property for each row, under the row's names, whose
/// value is a new Color or Font value each time it is read. `Rows` has the rows, the type of the values, and
/// `valueAt(index)`.
template <class Rows>
class PresentationCollection final : public ScriptObject<PresentationCollection<Rows>, ContextDefExtBase> {
 public:
  static const TypeTable kType;

  IContextDef* getIContextDef() override { return nullptr; }
  int32_t getNProps() override { return static_cast<int32_t>(std::size(Rows::kRows)); }
  const char16_t* getPropName(int32_t prop, int32_t alias) override {
    if (!contains(prop) || (alias != kEnglish && alias != kRussian)) return nullptr;
    const Term& names = Rows::kRows[static_cast<size_t>(prop)].names;
    return alias == kEnglish ? names.english : names.russian;
  }
  bool isPropReadable(int32_t prop) override { return contains(prop); }
  bool isPropWritable(int32_t /*prop*/) override { return false; }
  int32_t findProp(std::u16string_view name) override { return ContextDefNoncached::findProp(this, name); }
  bool getPropVal(int32_t prop, GenericValue& out) override {
    if (!contains(prop)) return false;
    out.assign(Rows::valueAt(static_cast<size_t>(prop)));
    return true;
  }
  bool setPropVal(int32_t /*prop*/, const GenericValue& /*value*/) override { return false; }

 private:
  static bool contains(int32_t prop) { return prop >= 0 && static_cast<size_t>(prop) < std::size(Rows::kRows); }

  IContextDefBase& describedDefinition() override { return *this; }
  bool getPropTypes(int32_t prop, TypeDomainPattern& types) override {
    if (!contains(prop)) return false;
    types = TypeDomainPattern(Rows::kValueTypeId);
    return true;
  }
};

InterfacePtr<IOxColorValue> color_value(const Color& color) {
  InterfacePtr<IOxColorValue> value = create_ox_color_value();
  if (value) value->setColor(color);
  return value;
}

struct WebColorRows {
  static constexpr const auto& kRows = kWebColors;
  static constexpr GUID kValueTypeId = kOxColorTypeId;
  static InterfacePtr<IOxColorValue> valueAt(size_t index) {
    return color_value(Color(Color::WebColor, CompositeID(kRows[index].id)));
  }
};

struct WindowsColorRows {
  static constexpr const auto& kRows = kWinColors;
  static constexpr GUID kValueTypeId = kOxColorTypeId;
  static InterfacePtr<IOxColorValue> valueAt(size_t index) {
    return color_value(Color(Color::WindowsColor, CompositeID(kRows[index].index)));
  }
};

struct WindowsFontRows {
  static constexpr const auto& kRows = kSystemFonts;
  static constexpr GUID kValueTypeId = kOxFontTypeId;
  static InterfacePtr<IOxFontValue> valueAt(size_t index) {
    InterfacePtr<IOxFontValue> value = create_ox_font_value();
    if (value) value->setFont(Font(Font::WindowsFont, static_cast<int32_t>(index)));
    return value;
  }
};

template <>
constinit const TypeTable PresentationCollection<WebColorRows>::kType{
    .name = {u"WebColors", u"WebЦвета"},
    .id = kWebColorsTypeId,
    .instanceId = kWebColorsClsid,
    .presentation = "IDS_TYPE_PRESENTATION_WEBCOLORCONTEXT",
};

template <>
constinit const TypeTable PresentationCollection<WindowsColorRows>::kType{
    .name = {u"WindowsColors", u"WindowsЦвета"},
    .id = kWindowsColorsTypeId,
    .instanceId = kWindowsColorsClsid,
    .presentation = "IDS_TYPE_PRESENTATION_WINCOLORCONTEXT",
};

template <>
constinit const TypeTable PresentationCollection<WindowsFontRows>::kType{
    .name = {u"WindowsFonts", u"WindowsШрифты"},
    .id = kWindowsFontsTypeId,
    .instanceId = kWindowsFontsClsid,
    .presentation = "IDS_TYPE_PRESENTATION_SYSTEMFONTSCONTEXT",
};

const ScriptClass<PresentationCollection<WebColorRows>> kWebColorsClass;
const ScriptClass<PresentationCollection<WindowsColorRows>> kWindowsColorsClass;
const ScriptClass<PresentationCollection<WindowsFontRows>> kWindowsFontsClass;

}  // namespace
}  // namespace vorn
