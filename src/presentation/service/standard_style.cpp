/*
 * Answers which colour, font or border the standard style gives an item, depending on a numeric
 * style variant. Defaults are written as sparse rows per layer and flattened at compile time into
 * tables indexed by layer and item. Negative ids read those tables, while ids from 0 up are
 * aliases that answer with a reference to another item. One catalogue object does the lookups and
 * takes the variant with each call; a style object only stores or finds its variant and forwards
 * to the catalogue. The catalogue must therefore be obtainable before a style can be created.
 */
#include <array>
#include <atomic>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <vorn/presentation/constants.h>
#include <vorn/presentation/picture_collection.h>
#include <vorn/presentation/standard_style.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

// Describes an item but holds no default for it. A new item needs a row here and, under the same
// id, a value in kColors, kFonts or the border branch of getBorder, according to its kind. Nothing
// compares the two at compile time, so an item with only a row here would be listed in the
// description while its lookup returns false.
struct ItemRow {
  std::u16string_view englishName;
  std::u16string_view russianName;
  // Unique across the kinds, not just within one: colours, fonts and the border share a single run
  // of numbers, with gaps such as -2.
  int32_t id;
  // Also decides the class id in make_items: only a border entry gets one, the others get the null
  // GUID.
  StyleEntryKind kind;
  const char* key;
};

// The order of the rows is that of the description.
constexpr ItemRow kItems[] = {
    {u"FormBackColor", u"ЦветФонаФормы", -1, kColorStyleEntry, "IDS_FORM_BKGRND_COLOR_DESCR"},
    {u"FormTextColor", u"ЦветТекстаФормы", -3, kColorStyleEntry, "IDS_FORM_TEXT_COLOR_DESCR"},
    {u"ButtonBackColor", u"ЦветФонаКнопки", -7, kColorStyleEntry, "IDS_BUTTON_BKGND_COLOR_DESCR"},
    {u"ButtonTextColor", u"ЦветТекстаКнопки", -21, kColorStyleEntry, "IDS_BUTTON_TEXT_COLOR_DESCR"},
    {u"FieldBackColor", u"ЦветФонаПоля", -10, kColorStyleEntry, "IDS_EDIT_BKGND_COLOR_DESCR"},
    {u"FieldTextColor", u"ЦветТекстаПоля", -11, kColorStyleEntry, "IDS_EDIT_TEXT_COLOR_DESCR"},
    {u"FieldSelectionBackColor", u"ЦветФонаВыделенияПоля", -14, kColorStyleEntry,
     "IDS_EDIT_SELECTED_BKGRND_COLOR_DESCR"},
    {u"FieldSelectedTextColor", u"ЦветТекстаВыделенияПоля", -15, kColorStyleEntry,
     "IDS_EDIT_SELECTED_TEXT_COLOR_DESCR"},
    {u"FieldAlternativeBackColor", u"АльтернативныйЦветФонаПоля", -13, kColorStyleEntry,
     "IDS_EDIT_ALTERNATION_BKGRND_COLOR_DESCR"},
    {u"ToolTipBackColor", u"ЦветФонаПодсказки", -23, kColorStyleEntry, "IDS_FORM_TOOLTIP_TEXT_COLOR_DESCR"},
    {u"ToolTipTextColor", u"ЦветТекстаПодсказки", -24, kColorStyleEntry, "IDS_TOOLTIP_TEXT_COLOR_DESCR"},
    {u"SpecialTextColor", u"ЦветОсобогоТекста", -16, kColorStyleEntry, "IDS_SPECIAL_TEXT_COLOR_DESCR"},
    {u"NegativeTextColor", u"ЦветОтрицательногоЧисла", -17, kColorStyleEntry, "IDS_NEGATIVE_TEXT_COLOR_DESCR"},
    {u"BorderColor", u"ЦветРамки", -22, kColorStyleEntry, "IDS_BORDER_COLOR_DESCR"},
    {u"ReportHeaderBackColor", u"ЦветФонаШапкиОтчета", -25, kColorStyleEntry, "IDS_TEXT_REPORTTABLEHEADER_DESCR"},
    {u"ReportGroup1BackColor", u"ЦветФонаГруппировкиОтчета1", -26, kColorStyleEntry, "IDS_TEXT_REPORTGROUP1_DESCR"},
    {u"ReportGroup2BackColor", u"ЦветФонаГруппировкиОтчета2", -27, kColorStyleEntry, "IDS_TEXT_REPORTGROUP2_DESCR"},
    {u"ReportLineColor", u"ЦветЛинииОтчета", -28, kColorStyleEntry, "IDS_TEXT_REPORTTABLELINES_DESCR"},
    {u"ControlBorder", u"РамкаЭлементаУправления", -18, kBorderStyleEntry, "IDS_CONTROL_BORDER_DESCR"},
    {u"TextFont", u"ШрифтТекста", -20, kFontStyleEntry, "IDS_TEXT_FONT_DESCR"},
    {u"SmallTextFont", u"МелкийШрифтТекста", -30, kFontStyleEntry, "IDS_SMALL_TEXT_FONT_DESCR"},
    {u"NormalTextFont", u"ОбычныйШрифтТекста", -31, kFontStyleEntry, "IDS_NORMAL_TEXT_FONT_DESCR"},
    {u"LargeTextFont", u"КрупныйШрифтТекста", -32, kFontStyleEntry, "IDS_LARGE_TEXT_FONT_DESCR"},
    {u"ExtraLargeTextFont", u"ОченьКрупныйШрифтТекста", -33, kFontStyleEntry, "IDS_EXTRA_LARGE_TEXT_FONT_DESCR"},
    {u"ButtonBorderColor", u"ЦветРамкиКнопки", -34, kColorStyleEntry, "IDS_BUTTON_BORDER_COLOR"},
    {u"TableHeaderBackColor", u"ЦветФонаШапкиТаблицы", -35, kColorStyleEntry, "IDS_HEADER_BACK_COLOR"},
    {u"TableHeaderTextColor", u"ЦветТекстаШапкиТаблицы", -36, kColorStyleEntry, "IDS_HEADER_TEXT_COLOR"},
    {u"TableFooterBackColor", u"ЦветФонаПодвалаТаблицы", -37, kColorStyleEntry, "IDS_FOOTER_BACK_COLOR"},
    {u"TableFooterTextColor", u"ЦветТекстаПодвалаТаблицы", -38, kColorStyleEntry, "IDS_FOOTER_TEXT_COLOR"},
    {u"ActivityColor", u"ЦветАктивности", -44, kColorStyleEntry, "IDS_ACTIVITY_COLOR"},
    {u"AccentColor", u"ЦветАкцента", -46, kColorStyleEntry, "IDS_ACCENT_COLOR"},
    {u"NavigationColor", u"ЦветНавигации", -42, kColorStyleEntry, "IDS_NAVIGATION_COLOR"},
    {u"AuxiliaryNavigationColor", u"ЦветДополнительнойНавигации", -43, kColorStyleEntry, "IDS_AUX_NAVIGATION_COLOR"},
    {u"ImportantColor", u"ЦветВажного", -47, kColorStyleEntry, "IDS_IMPORTANT_COLOR"},
};

/// The default of an item in each layer; a layer without a value of its own takes that of the layer below.
template <class T, size_t Layers>
struct DefaultRow {
  // Serves as the table index after a change of sign, so the rows may stand in any order.
  int32_t id;
  std::array<std::optional<T>, Layers> layers;
};

/// The standard items are numbered from -1 down to this.
constexpr int32_t kLowestItemId = -47;

/// The value of every item in every layer, indexed by layer and by minus the id, so that a lookup is one load.
template <class T, size_t Layers>
using LayerTables = std::array<std::array<std::optional<T>, 1 - kLowestItemId>, Layers>;

// Runs only at compile time, so reaching the throw stops the build instead of raising an
// exception. Each item's values are carried upwards through the layers. Item -7 has 0xCCD9DE,
// 0xDDF2F5, 0xFFFFFF and kSame, so layer 3 receives 0xFFFFFF; item -44 has only a base value,
// which fills all four layers.
template <class T, size_t Layers, size_t N>
consteval LayerTables<T, Layers> resolve_layers(const std::array<DefaultRow<T, Layers>, N>& rows) {
  // Starts with all slots empty, and the ids without a row keep that state. Slot 0 belongs to no
  // item, since the highest id is -1.
  LayerTables<T, Layers> tables{};
  for (const DefaultRow<T, Layers>& row : rows) {
    // The range tests come first so that the index in the third test is valid. That third test
    // finds a repeated id by looking at layer 0, so it depends on each row having a base value, as
    // the rows below do.
    if (row.id >= 0 || row.id < kLowestItemId || tables[0][static_cast<size_t>(-row.id)]) {
      throw "every row needs an id of its own from -1 down";
    }
    // Declared inside the row loop, so a value can't run over from one item into the next.
    std::optional<T> below;
    for (size_t layer = 0; layer < Layers; ++layer) {
      if (row.layers[layer]) below = row.layers[layer];
      tables[layer][static_cast<size_t>(-row.id)] = below;
    }
  }
  return tables;
}

// The caller must pass a negative id and a layer below Layers; neither is checked. There are two
// kinds of miss: an id below -47 gives a null pointer, and an id within the range but without a
// default, such as -2, gives a pointer to an empty optional. The range test also keeps the
// smallest int32_t away from the negation, which would overflow.
template <class T, size_t Layers>
const std::optional<T>* find_default(const LayerTables<T, Layers>& tables, size_t layer, int32_t id) noexcept {
  if (id < kLowestItemId) return nullptr;
  return &tables[layer][static_cast<size_t>(-id)];
}

using ColorRow = DefaultRow<Color, 4>;
// Has a meaning only above the base layer. In the base there is nothing below to take, so the slot
// would stay empty.
constexpr std::nullopt_t kSame = std::nullopt;

// Layers: the base, variants 2 and 4, variants 8 and 16, variant 32.
constexpr auto kColors = resolve_layers(std::to_array<ColorRow>({
    {-1, {absolute_color(0xD8E5EA), absolute_color(0xEBFAFC), k83FormBackColor, kSame}},
    {-3, {absolute_color(0x000000), absolute_color(0x033041), k83TextColor, kSame}},
    {-7, {absolute_color(0xCCD9DE), absolute_color(0xDDF2F5), absolute_color(0xFFFFFF), kSame}},
    {-21, {absolute_color(0x000000), absolute_color(0x044359), absolute_color(0x4D4D4D), absolute_color(0x429600)}},
    {-10, {absolute_color(0xFFFFFF), absolute_color(0xFFFFFF), kSame, kSame}},
    {-11, {absolute_color(0x000000), absolute_color(0x000000), k83TextColor, kSame}},
    {-14, {absolute_color(0x800000), absolute_color(0xC26A53), kSame, kSame}},
    {-15, {absolute_color(0xFFFFFF), absolute_color(0xFFFFFF), kSame, kSame}},
    {-13, {absolute_color(0xF7FBF5), absolute_color(0xF7FBF5), kSame, kSame}},
    {-23, {absolute_color(0xDCF8FF), absolute_color(0xD9FAFF), kSame, kSame}},
    {-24, {absolute_color(0x000000), absolute_color(0x000000), kSame, kSame}},
    {-16, {absolute_color(0x0000FF), absolute_color(0x0000FF), kSame, kSame}},
    {-17, {absolute_color(0x0000FF), absolute_color(0x0000FF), kSame, kSame}},
    {-22, {absolute_color(0x778489), absolute_color(0x86ACB3), k83NormalBorderColor, kSame}},
    {-25, {absolute_color(0xB1BCC0), absolute_color(0xC5ECF4), kSame, kSame}},
    {-26, {absolute_color(0xCCD9DE), absolute_color(0xD8F2F8), kSame, kSame}},
    {-27, {absolute_color(0xDBE9EE), absolute_color(0xECF9FB), kSame, kSame}},
    {-28, {absolute_color(0x778489), absolute_color(0x85C0CC), kSame, kSame}},
    {-34, {absolute_color(0x778489), absolute_color(0x86ACB3), absolute_color(0xB2B2B2), kSame}},
    {-35, {absolute_color(0xCCD9DE), absolute_color(0xDDF2F5), absolute_color(0xFAFAFA), kSame}},
    {-36, {absolute_color(0x000000), absolute_color(0x044359), k83TitleColor, kSame}},
    {-37, {absolute_color(0xCCD9DE), absolute_color(0xDDF2F5), absolute_color(0xFAFAFA), kSame}},
    {-38, {absolute_color(0x000000), absolute_color(0x044359), k83TitleColor, kSame}},
    {-44, {absolute_color(kActivityCOLORREF), kSame, kSame, kSame}},
    {-46, {absolute_color(kAccentCOLORREF), kSame, kSame, kSame}},
    {-42, {absolute_color(kNavigationCOLORREF), kSame, kSame, kSame}},
    {-43, {absolute_color(kAuxiliaryNavigationCOLORREF), kSame, kSame, kSame}},
    {-47, {absolute_color(kImportantCOLORREF), kSame, kSame, kSame}},
}));

/// The default GUI font; a height other than 0 is fixed by the mask.
constexpr Font windows_font(int32_t height = 0) {
  LOGFONTW logFont{};
  // With 0 the height is left to the default GUI font, and the mask below stays 0 as well;
  // windows_font(60) sets both the height and its mask bit.
  logFont.lfHeight = height;
  logFont.lfWeight = 400;
  return {Font::WindowsFont,
          OxLogFont(logFont),
          true,
          100,
          CompositeID(Font::DefaultGUIFont),
          height != 0 ? uint32_t{kFontHeight} : 0};
}

// The values follow the field order of LOGFONTW: 400 is the normal weight, and 0x22 falls on
// lfPitchAndFamily, where it means variable pitch and the Swiss family.
constexpr Font arial(int32_t height) {
  return {OxLogFont(LOGFONTW{height, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0x22, u"Arial"}), true, 100};
}
// Ties the scale of arial to the shared standard font: 100 has to be exactly its height. The table
// then mixes the two, with arial(80) for small, k83StandardFont for normal and arial(140) for
// large text. Only the height is compared.
static_assert(arial(100).logFont.lfHeight == k83StandardFont.logFont.lfHeight);

using FontRow = DefaultRow<Font, 3>;

// Layers: the base, variant 16, variant 32.
constexpr auto kFonts = resolve_layers(std::to_array<FontRow>({
    {-20, {windows_font(), kSame, kSame}},
    {-30, {windows_font(60), arial(80), windows_font(68)}},
    {-31, {windows_font(), k83StandardFont, windows_font(83)}},
    {-32, {windows_font(100), arial(140), windows_font(120)}},
    {-33, {windows_font(120), arial(180), windows_font(150)}},
}));

// Must stay equal to the id of ControlBorder in kItems, because getBorder compares against this
// constant.
constexpr int32_t kControlBorderId = -18;
constexpr OxBorder kControlBorder{
    kBorderAbsolute, CompositeID(), {.type = 1, .width = 1, .classID = kControlBorderClassId}, 0};

/// The item that an alias stands for in the base and, where it differs, in the layer of the newer variants.
struct AliasRow {
  // A negative item id, never another alias, so a reference leads to a table entry in one step.
  int32_t base;
  std::optional<int32_t> layer;
};

// The position in this array is the alias number, so new aliases can only go at the end. Alias 6
// stands for -7 in the base and -35 in the newer variants. In colour layers 0 and 1 these two
// items have equal values, and they part in layer 2, with 0xFFFFFF against 0xFAFAFA.
constexpr AliasRow kAliases[] = {
    {-1, std::nullopt}, {-3, std::nullopt}, {-20, -31},          {-10, std::nullopt}, {-11, std::nullopt},
    {-20, -31},         {-7, -35},          {-21, -36},          {-20, -31},          {-7, -37},
    {-21, -38},         {-20, -31},         {-22, std::nullopt},
};

/// A value that names the style item; a font of the item fixes none of its attributes.
template <class T>
constexpr T naming(int32_t item) {
  // A font needs its whole structure filled in, with a mask of 0, whereas colours and borders can
  // be built from the id alone.
  if constexpr (std::is_same_v<T, Font>) {
    LOGFONTW logFont{};
    logFont.lfWeight = 400;
    return {Font::StyleItem, OxLogFont(logFont), true, 100, CompositeID(item), 0};
  } else {
    return T(CompositeID(item));
  }
}

// Expanding the index pack builds the complete array in one initializer, so T needs no default
// constructor. With newer set, alias 7 becomes -36; alias 0 has no second item and stays -1.
template <class T, size_t... Alias>
constexpr std::array<T, sizeof...(Alias)> alias_values(bool newer, std::index_sequence<Alias...> /*aliases*/) {
  return {naming<T>(newer ? kAliases[Alias].layer.value_or(kAliases[Alias].base) : kAliases[Alias].base)...};
}

/// What each alias answers: with the base aliases, and with those of the newer variants.
template <class T>
constexpr std::array<std::array<T, std::size(kAliases)>, 2> kAliasValues{
    // The order matters: look_up_alias takes index 0 for the base and 1 for the newer variants.
    alias_values<T>(false, std::make_index_sequence<std::size(kAliases)>()),
    alias_values<T>(true, std::make_index_sequence<std::size(kAliases)>())};

// Variants are compared as whole numbers, not as bits, so 6 falls to the base like any other
// unlisted value. The result stays below 4, the number of layers in kColors.
size_t color_layer(int32_t variant) noexcept {
  switch (variant) {
    case 2:
    case 4:
      return 1;
    case 8:
    case 16:
      return 2;
    case 32:
      return 3;
    default:
      return 0;
  }
}

// Differs from color_layer for 2, 4 and 8, which all use the base fonts. Variant 8 thus combines
// colours of layer 2 with fonts of layer 0.
size_t font_layer(int32_t variant) noexcept { return variant == 16 ? 1 : variant == 32 ? 2 : 0; }

/// Aliases are 0 to 12.
template <class T>
bool look_up_alias(int32_t id, bool newer, T& out) {
  // The sign is tested before the cast, since a negative id would otherwise become a huge unsigned
  // number.
  if (id < 0 || static_cast<size_t>(id) >= std::size(kAliases)) return false;
  out = kAliasValues<T>[newer ? 1 : 0][static_cast<size_t>(id)];
  return true;
}

// Ids with a UUID are not standard items and are refused at once. On false, out is left as it was,
// so a caller can keep a fallback in it.
template <class T, size_t Layers>
bool look_up(const LayerTables<T, Layers>& tables, size_t layer, bool newerAliases, const CompositeID& id, T& out) {
  if (!id.emptyUUID()) return false;
  // Non-negative ids must leave here, because find_default negates the id to get an index.
  if (id.id() >= 0) return look_up_alias(id.id(), newerAliases, out);
  const std::optional<T>* found = find_default(tables, layer, id.id());
  // Covers both misses: -48 gives no pointer, and a colour id such as -1 asked of kFonts gives an
  // empty slot.
  if (!found || !*found) return false;
  out = **found;
  return true;
}

// Holds no variant and changes nothing after construction, so one object can answer for styles
// with different variants.
class StandardStyleCatalogue final : public ImplementsStatic<StandardStyleCatalogue, IStandardStyleCatalogue> {
 public:
  StandardStyleCatalogue() : items_(make_items()), description_(create_ox_style_description(items_, nullptr)) {}

  bool getFont(int32_t variant, const CompositeID& id, Font& font) override {
    const size_t layer = font_layer(variant);
    // Layer 0 goes with the base aliases. Alias 2 therefore names font -20 for variant 8 and font
    // -31 for variants 16 and 32.
    return look_up(kFonts, layer, layer != 0, id, font);
  }

  bool getColor(int32_t variant, const CompositeID& id, Color& color) override {
    const size_t layer = color_layer(variant);
    // The newer aliases start at layer 2, not 1. For variant 2, alias 6 gives a colour that names
    // item -7; for variant 8 it names -35.
    return look_up(kColors, layer, layer >= 2, id, color);
  }

  bool getBorder(int32_t /*variant*/, const CompositeID& id, OxBorder& border) override {
    if (!id.emptyUUID()) return false;
    if (id.id() == kControlBorderId) {
      border = kControlBorder;
      return true;
    }
    // Negative ids other than -18 also arrive here and are refused by the range check. The base
    // aliases are used throughout, as borders have no layers.
    return look_up_alias(id.id(), false, border);
  }

  InterfacePtr<IOxStyleDescription> getDescription(IOxStyleDescription* parent) override {
    // Without a parent, callers share the one description built in the constructor. A description
    // with a parent depends on that parent, so a new one is made for each call.
    return parent ? create_ox_style_description(items_, parent) : description_;
  }

 private:
  // Static because it runs while the members are still being initialized.
  static std::vector<OxStyleItem> make_items() {
    std::vector<OxStyleItem> items;
    items.reserve(std::size(kItems));
    for (const ItemRow& row : kItems) {
      items.emplace_back(CompositeID(row.id),
                         OxStyleEntryInfo{.englishName = WString(row.englishName),
                                          .russianName = WString(row.russianName),
                                          .description = make_resource_text(row.key),
                                          .kind = row.kind,
                                          .classID = row.kind == kBorderStyleEntry ? kControlBorderClassId : kNullGuid,
                                          .flag = 1});
    }
    return items;
  }

  // Must be declared before description_, which is built from it; members are initialized in the
  // order of declaration.
  std::vector<OxStyleItem> items_;
  InterfacePtr<IOxStyleDescription> description_;
};

/// What a standard style that follows the service reads where there is none to ask.
constexpr int32_t kVariantWithoutService = 2;

// The variant is worked out anew for each value asked for, so setVariant or a change in the
// presentation service shows in the next lookup without any refresh of the style.
class StandardStyle final : public ImplementsAggregatable<StandardStyle, IOxStyle, IStandardStyleVariant> {
 public:
  explicit StandardStyle(InterfacePtr<IStandardStyleCatalogue> catalogue)
      : description_(catalogue->getDescription(nullptr)), catalogue_(std::move(catalogue)) {}

  IOxStyle* getParentStyle() override { return nullptr; }
  bool getFont(const CompositeID& id, Font& font) override { return catalogue_->getFont(variant(), id, font); }
  bool getColor(const CompositeID& id, Color& color) override { return catalogue_->getColor(variant(), id, color); }
  bool getBorder(const CompositeID& id, OxBorder& border) override {
    return catalogue_->getBorder(variant(), id, border);
  }
  bool getLine(const CompositeID& /*id*/, OxLine& /*line*/) override { return false; }
  IOxStyleDescription* getDescription() override { return description_.get(); }

  // Storing 0 returns the style to following the service. Relaxed order is enough because the
  // number stands alone and no other data is published with it.
  void setVariant(uint32_t variant) override { variant_.store(variant, std::memory_order_relaxed); }
  // Gives the stored number, not the effective one: a style that follows the service answers 0.
  uint32_t getVariant() override { return variant_.load(std::memory_order_relaxed); }

 private:
  // The style's own number wins, then that of the service. With neither, the result is 2, which
  // means colour layer 1, font layer 0 and the base aliases.
  int32_t variant() const {
    if (const uint32_t own = variant_.load(std::memory_order_relaxed)) return static_cast<int32_t>(own);
    ISystemPresentation* service = get_system_presentation();
    return service ? service->getStandardStyleVariant() : kVariantWithoutService;
  }

  // Must stay ahead of catalogue_: the constructor reads its catalogue parameter here, and the
  // next initializer moves from it. In the other order getDescription would be called through an
  // emptied pointer.
  InterfacePtr<IOxStyleDescription> description_;
  InterfacePtr<IStandardStyleCatalogue> catalogue_;
  std::atomic<uint32_t> variant_ = 0;
};

/// Made only where the catalogue can be had.
class StandardStyleEntry final : public ClassMapEntry {
 public:
  StandardStyleEntry() noexcept : ClassMapEntry(this_module(), kStandardStyleClsid, ClassKind::PerRequest) {}

  HRESULT createInstance(IUnknown* outer, const GUID& iid, void** out) const override {
    // Fetched before the style is created because its constructor uses the catalogue without a
    // check; a failure becomes E_FAIL here.
    InterfacePtr<IStandardStyleCatalogue> catalogue = get_standard_style_catalogue();
    if (!catalogue) return E_FAIL;
    return create_class_object<StandardStyle>(outer, iid, out, std::move(catalogue));
  }
};

const SingletonEntry<StandardStyleCatalogue> kStandardStyleCatalogueClass{kStandardStyleCatalogueClsid};
// Its constructor only passes on ids, and the catalogue is looked up when a style is requested, so
// the order of these two objects does not matter.
const StandardStyleEntry kStandardStyleClass;

}  // namespace

// Goes through the class id rather than the catalogue object itself. The result can be empty, so
// callers have to test it, as createInstance does.
InterfacePtr<IStandardStyleCatalogue> get_standard_style_catalogue() {
  return create_instance<IStandardStyleCatalogue>(kStandardStyleCatalogueClsid);
}

}  // namespace vorn
