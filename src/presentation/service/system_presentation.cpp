/*
 * Implements the presentation service, which describes, names, parses and resolves colours, fonts,
 * borders and lines against the styles in force, and keeps the settings that go with them.
 * Searches by name or id walk the descriptions of the caller's style, then of the current and the
 * standard one; resolutions first gather these styles and then pass them on to the resolve
 * functions. Counted pointers change under one read-write lock, while atomics beside them let
 * frequent readers do without it. A settings provider, once set, answers in place of the stored
 * style and of several stored settings. Styles and providers are called with the lock released,
 * since they may call the service back.
 */
#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

#include <halvo/string.h>
#include <halvo/unordered_map.h>
#include <halvo/unordered_set.h>
#include <halvo/vector.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/locale/current_formats.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/standard_style.h>
#include <vorn/presentation/style.h>
#include <vorn/presentation/system_fonts.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/events.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>
#include <vorn/text/split.h>

#include "platform/fonts.h"
#include "presentation/service/color_names.h"
#include "presentation/service/paper.h"
#include "presentation/service/style_resolution.h"

namespace vorn {
namespace {

constexpr int32_t kDefaultStandardStyleVariant = 2;
/// The variant of the two oldest compatibility modes, 0 and 1.
constexpr int32_t kOldestStandardStyleVariant = 1;
constexpr int32_t kFirstModeWithNewerStyle = 2;
/// The variant whose colours getStandardColor() gives.
constexpr uint32_t kReferenceStandardStyleVariant = 16;
/// Up to this mode, the special ones, numbers and dates keep the process's own locale.
constexpr int32_t kLastSpecialMode = 2;
constexpr int32_t kFirstVersionWithSubstitutes = 80310;

/// Stock fonts are described for a screen of this many dots per inch.
constexpr int32_t kStockFontDpi = 96;
constexpr int32_t kTenthsOfPointPerInch = 720;

/// Room that the substitute list's reader has: a name of up to 99 units with its terminator, data of 100 bytes.
constexpr size_t kSubstituteNameRoom = 100;
// In 16-bit units this is 50: data of exactly 50 units passes and 51 is skipped.
constexpr size_t kSubstituteDataBytes = 100;

enum ColorList : int32_t { kWebColorList = 0, kWinColorList = 1, kPaletteList = 2 };

// The lowest byte is red and the third is blue, so 0x0000FF is pure red and 0xFF0000 pure blue.
// getColorList() hands the colours out in this order.
constexpr COLORREF kStandardPalette[] = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333, 0x000080, 0x0066FF,
    0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080, 0x0000FF, 0x0099FF, 0x00CC99, 0x669933,
    0xCCCC33, 0xFF6633, 0x800080, 0x999999, 0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00,
    0x663399, 0xC0C0C0, 0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
};

constexpr const char* kAutoPresentationKey = "IDS_PROPVAL_VIEW_AUTO";

// Does nothing when there is no event service. Call it without holding `lock_`, since a handler
// may call the service back.
void fire(const GUID& event) {
  if (IEventService* events = current_event_service()) events->fire(event, nullptr, nullptr);
}

/// The red, green and blue of an absolute colour in the current number format, without grouping or signs.
WString absolute_color_presentation(const Color& color) {
  NumericFormat format = current_numeric_format();
  format.setGroupingSize(0);
  format.setPositivePrefix(u"");
  format.setPositiveSuffix(u"");
  // The id of an absolute colour is its number, with red in the lowest byte. 0x003399 therefore
  // gives 0x99, 0x33 and 0x00, shown as "153, 51, 0".
  const auto number = static_cast<uint32_t>(color.id.id());
  WString text;
  for (const int shift : {0, 8, 16}) {
    if (shift != 0) text += u", ";
    text += format.format(Numeric(static_cast<int32_t>(number >> shift & 0xFF)));
  }
  return text;
}

/// The first part of `text` up to a comma; empty when there is none.
std::u16string_view first_part(std::u16string_view text) {
  // Leading commas are passed over, so ",,One,Two" gives "One"; text made of commas alone gives an
  // empty view.
  const size_t start = text.find_first_not_of(u',');
  if (start == std::u16string_view::npos) return {};
  // When no further comma follows, find() returns npos, and npos - start is at least the length
  // that is left, so substr() takes the rest of the text.
  return text.substr(start, text.find(u',', start) - start);
}

/// The items of a description that never changes, indexed by both names, so that a lookup copies only the record it
/// finds.
class DescriptionNames {
 public:
  explicit DescriptionNames(IOxStyleDescription& description) {
    const uint32_t count = description.entriesCount();
    // Reserving up front also avoids moving the items over and over while they are read.
    items_.reserve(count);
    for (uint32_t at = 0; at < count; ++at) {
      const CompositeID& id = description.getEntryIdAt(at);
      OxStyleEntryInfo info;
      description.getEntryInfo(id, info);
      items_.emplace_back(id, std::move(info));
    }
    // The views point into the items, which no longer move.
    for (const OxStyleItem& item : items_) {
      // try_emplace() keeps the first item under a name, which gives the same answer as the search
      // in order that findStyleItem() makes in other descriptions. If both names of an item are
      // equal, the second insertion does nothing.
      names_.try_emplace(item.second.englishName.view(), &item);
      names_.try_emplace(item.second.russianName.view(), &item);
    }
  }

  /// The first item with that English or Russian name, in any letter case.
  const OxStyleItem* find(std::u16string_view name) const {
    const auto found = names_.find(name);
    return found == names_.end() ? nullptr : found->second;
  }

 private:
  halvo::Vector<OxStyleItem> items_;
  // The keys and pointers refer to `items_` of this very object, so a copy would still point into
  // its source.
  halvo::UnorderedMap<std::u16string_view, const OxStyleItem*, HashNocase, CompareNocase> names_;
};

class SystemPresentation final : public ImplementsAggregatable<SystemPresentation, ISystemPresentation> {
 public:
  // Members are initialised in the order of their declaration, so `process_` must stay declared
  // before `paperSizes_` and `standardStyle_`, and `standardStyle_` before `standardView_`. The
  // standard style may turn out null; the methods that use it or its description test for that.
  SystemPresentation()
      : process_(current_process()),
        paperSizes_(process_ ? process_->getRoundMode() : current_round_mode()),
        standardStyle_(create_instance<IOxStyle>(process_, kStandardStyleClsid)),
        standardView_(standardStyle_.get()) {
    if (standardStyle_) standardDescription_ = InterfacePtr<IOxStyleDescription>(standardStyle_->getDescription());
    if (standardDescription_) standardNames_.emplace(*standardDescription_);
  }

  // names[0] is English and names[1] Russian. A Windows or web colour that is not in its table
  // leaves names and presentation as the caller passed them, while a style item that is missing or
  // is not a colour clears them. The colour itself is stored in either case.
  void describeColor(const Color& color, ColorDescription& description, IOxStyle* style) override {
    switch (color.kind) {
      case Color::Absolute:
        description.names[0] = WString();
        description.names[1] = WString();
        description.presentation = absolute_color_presentation(color);
        break;
      case Color::WindowsColor:
        if (const WinColor* row = find_win_color(color)) describe(*row, description);
        break;
      case Color::WebColor:
        if (const WebColor* row = find_web_color(color)) describe(*row, description);
        break;
      case Color::StyleItem: {
        OxStyleEntryInfo info;
        const bool isColor = getStyleItemInfo(color.id, info, style) && info.kind == kColorStyleEntry;
        description.names[0] = isColor ? info.englishName : WString();
        description.names[1] = isColor ? info.russianName : WString();
        description.presentation = isColor ? resolve_resource_text(info.description) : WString();
        break;
      }
      case Color::AutoColor:
        description.names[0] = WString(kPropEnumTermColorTypeAuto.english);
        description.names[1] = WString(kPropEnumTermColorTypeAuto.russian);
        description.presentation = load_own_wstring(kAutoPresentationKey);
        break;
    }
    description.color = color;
  }

  // Only style items can be unavailable. Without a style the answer is false and no search is
  // made, even if the current or the standard style knows the item.
  bool isColorAvailable(const Color& color, IOxStyle* style) override {
    if (color.kind != Color::StyleItem) return true;
    OxStyleEntryInfo info;
    return style && getStyleItemInfo(color.id, info, style);
  }

  WString getWindowsFontPresentation(int32_t index) override {
    const SystemFont* font = find_system_font(index);
    return font ? load_own_wstring(font->key) : WString();
  }

  WString getWindowsFontName(int32_t index, int32_t lang) override {
    const SystemFont* font = find_system_font(index);
    const char16_t* name = font ? term_string(font->names, lang) : nullptr;
    return name ? WString(name) : WString();
  }

  bool parseFontName(int32_t kind, const WString& name, CompositeID& id, IOxStyle* style) override {
    if (kind == Font::WindowsFont) {
      const auto* font = std::ranges::find_if(
          kSystemFonts, [&](const SystemFont& row) { return compare_term(name.view(), row.names); });
      if (font == std::end(kSystemFonts)) return false;
      // The id is the row's position in kSystemFonts, the same index that find_system_font()
      // takes: the third row gives 2.
      id = CompositeID(static_cast<int32_t>(font - std::begin(kSystemFonts)));
      return true;
    }
    return kind == Font::StyleItem && findItemOfKind(name, kFontStyleEntry, id, style);
  }

  bool parseBorderName(int32_t kind, const WString& name, CompositeID& id, IOxStyle* style) override {
    return kind == kBorderStyleItem && findItemOfKind(name, kBorderStyleEntry, id, style);
  }

  // Appends to `colors` without clearing it, and an unknown list adds nothing. The names stay
  // empty in every record; palette colours have no key, so their presentation is empty too.
  void getColorList(int32_t list, halvo::Vector<ColorDescription>& colors) override {
    const auto add = [&colors](Color::ColorKind kind, int32_t number, const char* key) {
      colors.push_back(
          {.presentation = key ? load_own_wstring(key) : WString(), .color = Color(kind, CompositeID(number))});
    };
    switch (list) {
      case kWebColorList:
        if (getCompatibilityVersion() > 1) {
          for (const WebColor& row : kWebColors) add(Color::WebColor, row.id, row.key);
        } else {
          for (const WebColor& row : kWebColorsOld) add(Color::WebColor, row.id, row.key);
        }
        break;
      case kWinColorList:
        for (const WinColor& row : kWinColors) add(Color::WindowsColor, row.index, row.key);
        break;
      case kPaletteList:
        for (const COLORREF number : kStandardPalette) add(Color::Absolute, static_cast<int32_t>(number), nullptr);
        break;
      default:
        break;
    }
  }

  // `rgb` is written only when the id is found. getColorRGB() relies on this and presets 0 for
  // unknown ids.
  bool getWebColorRGB(int32_t id, COLORREF& rgb) override {
    const WebColor* row = find_web_color(id);
    if (row) rgb = row->rgb;
    return row != nullptr;
  }

  bool parseColorOfKind(const WString& text, int32_t kind, Color& color, IOxStyle* style) override {
    if (text.empty()) return false;
    switch (kind) {
      case Color::Absolute:
        return parse_absolute_color(text.view(), color);
      case Color::WindowsColor:
        return take(find_named_color(text.view()).win, color);
      case Color::WebColor:
        return take(find_named_color(text.view()).web, color);
      case Color::StyleItem:
        return parseStyleColor(text, color, style);
      default:
        return false;
    }
  }

  bool parseColor(const WString& text, Color& color, IOxStyle* style) override {
    if (text.empty()) return false;
    const NamedColor named = find_named_color(text.view());
    // The order settles ambiguous text: a name found both as a web and as a Windows colour becomes
    // the web colour. The styles are searched only when neither table has the name, and the text
    // is read as an absolute colour last.
    return take(named.web, color) || take(named.win, color) || parseStyleColor(text, color, style) ||
           parse_absolute_color(text.view(), color);
  }

  bool getColorName(const Color& color, int32_t lang, WString& name, IOxStyle* style) override {
    const Term* names = nullptr;
    OxStyleEntryInfo info;
    switch (color.kind) {
      case Color::WindowsColor:
        if (const WinColor* row = find_win_color(color)) names = &row->names;
        break;
      case Color::WebColor:
        if (const WebColor* row = find_web_color(color)) names = &row->names;
        break;
      case Color::StyleItem: {
        // Without a caller's style the search starts at the current style, or at the standard one
        // if none is chosen. The counted pointer keeps that style alive during the search.
        const InterfacePtr<IOxStyle> chosen = style ? InterfacePtr<IOxStyle>(style) : getStyle(false);
        if (!getStyleItemInfo(color.id, info, chosen.get()) || info.kind != kColorStyleEntry) return false;
        name = lang == kRussian ? info.russianName : info.englishName;
        return true;
      }
      default:
        return false;
    }
    // term_string() may have no text for the language; the answer is then false and `name` keeps
    // its value.
    const char16_t* text = names ? term_string(*names, lang) : nullptr;
    if (!text) return false;
    name = WString(text);
    return true;
  }

  InterfacePtr<IOxStyle> getStyle(bool noStandard) override {
    InterfacePtr<IOxStyle> chosen = chosenStyle(true);
    // The standard style is read without the lock. This works because a replaced one is kept in
    // `formerStandardStyles_`, so the pointer stays valid until it is counted here.
    return chosen || noStandard ? chosen : InterfacePtr<IOxStyle>(standardView_.load(std::memory_order_acquire));
  }

  void setStyle(IOxStyle* style) override {
    // The new style is in place and the lock is free before the event goes out, so a handler that
    // calls getStyle() gets the new state. The event is fired even when the same style is set
    // again.
    replace(currentStyle_, InterfacePtr<IOxStyle>(style));
    fire(kDefaultStyleChangedEvent);
  }

  InterfacePtr<IOxStyle> getStandardStyle() override { return copy(standardStyle_); }

  InterfacePtr<IUnknown> getAttachment() override { return copy(attachment_); }

  void setAttachment(IUnknown* attachment) override { replace(attachment_, InterfacePtr<IUnknown>(attachment)); }

  void resolveFont(Font& font, IOxStyle* style, const CompositeID* autoItem) override {
    // The kind is tested first because chooseStyles() may take the lock and call the provider,
    // which a font that is already concrete does not need.
    if (font.kind == Font::StyleItem || font.kind == Font::AutoFont) {
      resolve_font(chooseStyles(style), font, auto_item_or_none(autoItem), false);
    }
  }

  void resolveAutoFont(Font& font, IOxStyle* style, const CompositeID* autoItem) override {
    // With the last argument true, an automatic font becomes the item it stands for, and that item
    // is not followed further.
    if (font.kind == Font::AutoFont) resolve_font(chooseStyles(style), font, auto_item_or_none(autoItem), true);
  }

  void resolveBorder(OxBorder& border, IOxStyle* style) override {
    if (border.kind == kBorderStyleItem) resolve_border(chooseStyles(style), border);
  }

  void resolveLine(OxLine& line, IOxStyle* style) override {
    if (line.kind == kBorderStyleItem) resolve_line(chooseStyles(style), line);
  }

  void resolveColor(Color& color, IOxStyle* style, const CompositeID* autoItem) override {
    if (color.kind == Color::StyleItem || color.kind == Color::AutoColor) {
      resolve_color(chooseStyles(style), color, auto_item_or_none(autoItem), false);
    }
  }

  void resolveAutoColor(Color& color, IOxStyle* style, const CompositeID* autoItem) override {
    if (color.kind == Color::AutoColor) resolve_color(chooseStyles(style), color, auto_item_or_none(autoItem), true);
  }

  WString getBorderTypePresentation(const GUID& classID, int32_t type) override {
    return typePresentation(get_service<IBorderClassRegistry>(process()), classID, type);
  }

  void getBorderDescr(const OxBorder& border, IOxStyle* style, BorderDescr& descr) override {
    // The work is done on a copy, so the caller's border stays as it was. `descr` changes only if
    // the copy ends up absolute; a border whose style item is not found leaves it alone.
    OxBorder resolved = border;
    resolveBorder(resolved, style);
    if (resolved.kind == kBorderAbsolute) descr = resolved.descr;
  }

  WString getLineTypePresentation(const GUID& classID, int32_t type) override {
    return typePresentation(get_service<ILineClassRegistry>(process()), classID, type);
  }

  void getLineDescr(const OxLine& line, IOxStyle* style, LineDescr& descr) override {
    OxLine resolved = line;
    resolveLine(resolved, style);
    if (resolved.kind == kBorderAbsolute) descr = resolved.descr;
  }

  WString formatRGB(const uint8_t* bytes) override {
    constexpr char16_t kDigits[] = u"0123456789abcdef";
    char16_t text[] = u"#000000";
    for (size_t at = 0; at < 3; ++at) {
      // Each byte fills two places after the '#': byte 0 goes to places 1 and 2, byte 2 to 5 and
      // 6. The bytes 255, 128, 0 give "#ff8000". `bytes` must point to at least three of them.
      text[1 + 2 * at] = kDigits[bytes[at] >> 4];
      text[2 + 2 * at] = kDigits[bytes[at] & 0xF];
    }
    return WString(text);
  }

  COLORREF getColorRGB(const Color& color, IOxStyle* style, const CompositeID* autoItem) override {
    // A registered provider answers for the colour as a whole, automatic and style kinds included.
    // If the category is empty or the instance cannot be made, the service resolves the colour
    // itself.
    if (SCOM_Process* classes = process(); classes && !classes->classesOfCategory(kColorRGBProviderCategory).empty()) {
      if (const auto provider = create_instance<IColorRGBProvider>(classes, kColorRGBProviderClsid)) {
        return provider->getColorRGB(color, style, autoItem);
      }
    }
    Color resolved = color;
    resolveColor(resolved, style, autoItem);
    const auto number = static_cast<uint32_t>(resolved.id.id());
    switch (resolved.kind) {
      case Color::Absolute:
        return number;
      case Color::WindowsColor:
        return system_color_number(resolved.id.id());
      case Color::WebColor: {
        COLORREF rgb = 0;
        getWebColorRGB(resolved.id.id(), rgb);
        return rgb;
      }
      // A colour whose kind still is not a concrete one after resolving counts as 0, which is
      // black.
      default:
        return 0;
    }
  }

  int32_t getAuxiliaryVersion() override { return auxiliaryVersion_.load(std::memory_order_acquire); }
  void setAuxiliaryVersion(int32_t version) override { auxiliaryVersion_.store(version, std::memory_order_release); }

  int32_t getCompatibilityVersion() override { return compatibility_version(process()); }

  void setCompatibilityVersion(int32_t version, bool notify) override {
    bool renewStandardStyle = false;
    {
      const ExclusiveLock hold(lock_);
      // Without a process the version has nowhere to go and is not kept, but the steps below still
      // run.
      if (SCOM_Process* own = process()) set_compatibility_version(*own, version);
      // The exchange runs only with `notify` set and a version below 2. Starting from variant 2,
      // version 0 stores 1 and gets 2 back, so the style is renewed; the same call again gets 1
      // back and renews nothing. Without `notify` the variant is left as it is.
      renewStandardStyle = notify && version < kFirstModeWithNewerStyle &&
                           standardStyleVariant_.exchange(kOldestStandardStyleVariant) != kOldestStandardStyleVariant;
    }
    // The new style is made without the lock, since it may call the service.
    if (renewStandardStyle) {
      // If no new style can be made, the former one stays in use.
      if (auto fresh = create_instance<IOxStyle>(process(), kStandardStyleClsid))
        replaceStandardStyle(std::move(fresh));
    }
    // The events come last, so that handlers already find the new version and the new standard
    // style.
    if (notify) {
      fire(kPicturesChangedEvent);
      fire(kDefaultStyleChangedEvent);
    }
  }

  Locale getNumberFormatLocale() override {
    return getCompatibilityVersion() > kLastSpecialMode ? current_numeric_format().getLocale() : processLocale();
  }

  Locale getDateFormatLocale() override {
    return getCompatibilityVersion() > kLastSpecialMode ? current_date_format().getLocale() : processLocale();
  }

  bool getStandardColor(Color& color) override {
    if (color.kind != Color::StyleItem) return false;
    // The variant is set on an instance made for this call, so the standard style that the service
    // shares with its callers is not affected.
    const auto variant = create_instance<IStandardStyleVariant>(process(), kStandardStyleClsid);
    if (!variant) return false;
    variant->setVariant(kReferenceStandardStyleVariant);
    const auto style = query<IOxStyle>(variant);
    // `color` supplies the id and also receives the result, so the id is copied first; a reference
    // to it could change while getColor() is writing.
    const CompositeID id = color.id;
    return style && style->getColor(id, color);
  }

  void setStandardStyleVariant(int32_t variant) override {
    // Only the number is stored here. The standard style is not made anew, as
    // setCompatibilityVersion() may do.
    standardStyleVariant_.store(variant, std::memory_order_release);
  }
  int32_t getStandardStyleVariant() override {
    return providedOr(&IPresentationSettingsProvider::getStandardStyleVariant, standardStyleVariant_);
  }

  void setIntegerSettingA(int32_t value) override { integerSettingA_.store(value, std::memory_order_release); }
  int32_t getIntegerSettingA() override {
    return providedOr(&IPresentationSettingsProvider::getIntegerSettingA, integerSettingA_);
  }

  void setIntegerSettingB(int32_t value) override { integerSettingB_.store(value, std::memory_order_release); }
  int32_t getIntegerSettingB() override {
    return providedOr(&IPresentationSettingsProvider::getIntegerSettingB, integerSettingB_);
  }

  void setTextSetting(const WString& text) override {
    // The copy is made before locking, and it is declared before `hold`, so it is destroyed after
    // unlocking. Both the copying and the freeing of the old text thus happen outside the lock.
    WString replaced = text;
    const ExclusiveLock hold(lock_);
    std::swap(textSetting_, replaced);
  }
  WString getTextSetting() override {
    // The provider is asked before the lock is taken, since it may call back into the service.
    if (const auto provider = getProvider()) return provider->getTextSetting();
    const SharedLock hold(lock_);
    return textSetting_;
  }

  void setFlagSetting(bool flag) override { flagSetting_.store(flag, std::memory_order_release); }
  bool getFlagSetting() override { return providedOr(&IPresentationSettingsProvider::getFlagSetting, flagSetting_); }

  WString getFontSubstitute(const WString& face) override {
    if (getCompatibilityVersion() < kFirstVersionWithSubstitutes) return face;
    // Seeing true here also makes the filled map visible, because the flag is raised with release
    // order after loading. The map no longer changes from then on, which is why the lookup below
    // needs no lock.
    if (!substitutesLoaded_.load(std::memory_order_acquire)) {
      const ExclusiveLock hold(lock_);
      // Another thread may have loaded the list while this one waited for the lock, so the flag is
      // tested again.
      if (!substitutesLoaded_.load(std::memory_order_relaxed)) {
        loadFontSubstitutes();
        // The flag is raised only after the list is complete. If loading throws, it stays down and
        // the next call loads again.
        substitutesLoaded_.exchange(true, std::memory_order_acq_rel);
      }
    }
    const auto found = fontSubstitutes_.find(face);
    // Only one step is taken: the substitute found is not looked up in turn.
    return found == fontSubstitutes_.end() ? face : found->second;
  }

  bool getPaperSize(int32_t id, Numeric& width, Numeric& height) override {
    return paperSizes_.getPaperSize(id, width, height);
  }

  bool parsePaperName(const WString& name, int32_t& id) override { return PaperSizes::parsePaperName(name.view(), id); }

  bool getPaperName(int32_t id, WString& name) override { return PaperSizes::getPaperName(id, name); }

  void setProvider(IPresentationSettingsProvider* provider) override {
    replace(provider_, InterfacePtr<IPresentationSettingsProvider>(provider));
  }

  InterfacePtr<IPresentationSettingsProvider> getProvider() override {
    // The flag spares the lock in the usual case of no provider. The provider may be removed
    // between the two reads, and copy() then gives null, so callers must test the result in any
    // case.
    return providerSet_.load(std::memory_order_acquire) ? copy(provider_) : nullptr;
  }

  InterfacePtr<IOxStyleDescription> getStyleDescription(IOxStyle* style) override {
    // If the standard description has A and B and a style adds B and C, the result is a new
    // description with A, B and C. If the style has only B, nothing is new and the standard
    // description itself is returned, so callers must not assume that they own a separate object.
    const InterfacePtr<IOxStyleDescription> standard = copy(standardDescription_);
    halvo::Vector<OxStyleItem> entries;
    IdSet listed;
    bool changed = false;
    const auto collect = [&](IOxStyle& visited) {
      IOxStyleDescription* description = visited.getDescription();
      if (!description || description == standard.get()) return false;
      // The standard entries go in before the first foreign description, so they come first and
      // their record wins for an id that both have. They do not count as a change.
      if (listed.empty() && standard) append(*standard, entries, listed);
      changed = append(*description, entries, listed) || changed;
      // False keeps the walk going, since every style in the chain has to contribute.
      return false;
    };
    if (style) StylePath().visitChain(style, collect);
    const InterfacePtr<IOxStyle> current = getStyle(false);
    // This walk has a path of its own and may meet styles that the first one visited; `listed`
    // makes their entries count once.
    StylePath().visitChain(current.get(), collect);
    return changed ? create_ox_style_description(entries, nullptr) : standard;
  }

  bool findStyleItem(const WString& name, CompositeID& id, OxStyleEntryInfo& info, IOxStyle* style) override {
    // One record is reused for the entries read in turn, and it is made only when a description
    // has to be searched entry by entry.
    std::optional<OxStyleEntryInfo> candidate;
    return searchChains(style, [&](IOxStyleDescription& description) {
      // The standard description is set in the constructor and not changed later, so it is
      // compared without the lock. It alone has an index; the description of a renewed standard
      // style, if it is another object, is searched entry by entry.
      if (&description == standardDescription_.get() && standardNames_) {
        const OxStyleItem* found = standardNames_->find(name.view());
        if (found) std::tie(id, info) = *found;
        return found != nullptr;
      }
      const uint32_t count = description.entriesCount();
      for (uint32_t at = 0; at < count; ++at) {
        const CompositeID& entry = description.getEntryIdAt(at);
        if (!description.getEntryInfo(entry, candidate ? *candidate : candidate.emplace())) continue;
        if (equal_nocase(name.view(), candidate->englishName.view()) ||
            equal_nocase(name.view(), candidate->russianName.view())) {
          id = entry;
          // Moving out of the candidate is harmless, because true ends the whole search and the
          // record is not read again.
          info = std::move(*candidate);
          return true;
        }
      }
      return false;
    });
  }

  bool getStyleItemInfo(const CompositeID& id, OxStyleEntryInfo& info, IOxStyle* style) override {
    // An id without a UUID is looked up in the standard description alone; `style` and the current
    // style are not consulted.
    if (id.emptyUUID()) {
      const InterfacePtr<IOxStyleDescription> standard = copy(standardDescription_);
      return standard && standard->getEntryInfo(id, info);
    }
    return searchChains(style, [&](IOxStyleDescription& description) { return description.getEntryInfo(id, info); });
  }

  void resolveFontToAbsolute(Font& font, IOxStyle* style, const CompositeID* autoItem) override {
    resolveFont(font, style, autoItem);
    platform::StockFont stock{};
    // Only a Windows font known by number and by the platform goes on from here. Any other font is
    // returned as resolveFont() left it, which need not be absolute.
    if (font.kind != Font::WindowsFont || !font.id.emptyUUID() ||
        !platform::font_source().stockFont(font.id.id(), stock)) {
      return;
    }
    // The fields below overwrite the font's own, but adjust_stock_font() still has to see what was
    // asked for.
    const Font requested = font;
    font.logFont = OxLogFont();
    font.logFont.lfHeight = stock.height;
    font.logFont.lfWidth = stock.width;
    font.logFont.lfWeight = stock.weight;
    font.logFont.lfCharSet = stock.charSet;
    font.logFont.lfPitchAndFamily = stock.pitchAndFamily;
    font.logFont.setFaceName(stock.face);
    adjust_stock_font(font.logFont, requested, kStockFontDpi,
                      static_cast<CompatibilityMode>(getCompatibilityVersion()));
    if (font.logFont.lfHeight < 0) {
      // A negative height is a character height in pixels and becomes a positive one in tenths of
      // a point. At 96 dots per inch, -16 gives 16 * 720 / 96 = 120, which is 12 points. Heights
      // of zero or more stay as they are.
      font.logFont.lfHeight = -MulDiv(font.logFont.lfHeight, kTenthsOfPointPerInch, kStockFontDpi);
    }
    font.kind = Font::Absolute;
  }

 private:
  using IdSet = halvo::UnorderedSet<CompositeID, std::hash<CompositeID>, std::equal_to<>>;

  // The process found at construction is preferred. If there was none, the current one is asked
  // for at each call, so the result may be null or differ between calls.
  SCOM_Process* process() const noexcept { return process_ ? process_ : current_process(); }

  Locale processLocale() const {
    SCOM_Process* own = process();
    return own ? own->getLocale() : Locale::moduleDefault();
  }

  template <class Row>
  static void describe(const Row& row, ColorDescription& description) {
    description.names[0] = WString(row.names.english);
    // A row may lack a Russian name; the English one then stands in for it.
    description.names[1] = WString(row.names.russian ? row.names.russian : row.names.english);
    description.presentation = load_own_wstring(row.key);
  }

  static const SystemFont* find_system_font(int32_t index) noexcept {
    return index >= 0 && static_cast<size_t>(index) < std::size(kSystemFonts) ? &kSystemFonts[index] : nullptr;
  }

  // A null row leaves `color` alone and answers false, which lets parseColor() join its attempts
  // with ||.
  static bool take(const WinColor* row, Color& color) noexcept {
    if (row) color = Color(Color::WindowsColor, CompositeID(row->index));
    return row != nullptr;
  }

  static bool take(const WebColor* row, Color& color) noexcept {
    if (row) color = Color(Color::WebColor, CompositeID(row->id));
    return row != nullptr;
  }

  bool parseStyleColor(const WString& text, Color& color, IOxStyle* style) {
    CompositeID id;
    if (!findItemOfKind(text, kColorStyleEntry, id, style)) return false;
    color = Color(id);
    return true;
  }

  /// A style item of that kind by name; `id` changes only when one is found.
  bool findItemOfKind(const WString& name, int32_t kind, CompositeID& id, IOxStyle* style) {
    CompositeID found;
    OxStyleEntryInfo info;
    // The first item with the name decides, whatever its kind. A font named like a colour in an
    // earlier style therefore hides that colour, and the answer is false.
    if (!findStyleItem(name, found, info, style) || info.kind != kind) return false;
    id = found;
    return true;
  }

  /// Asks the descriptions along the chain of `style`, then the current style's and then the standard style's.
  template <class Search>
  bool searchChains(IOxStyle* style, Search&& search) {
    const auto inDescription = [&](IOxStyle& visited) {
      IOxStyleDescription* description = visited.getDescription();
      return description && search(*description);
    };
    // Each walk has its own path, so a style that occurs in several chains may be asked again; it
    // has already answered false, so this costs time but does not change the result.
    if (style && StylePath().visitChain(style, inDescription)) return true;
    const InterfacePtr<IOxStyle> current = chosenStyle(true);
    // This pointer is not counted. It stays valid during the walk because former standard styles
    // are kept until the service ends.
    IOxStyle* standard = standardView_.load(std::memory_order_acquire);
    return (current && StylePath().visitChain(current.get(), inDescription)) ||
           (standard && StylePath().visitChain(standard, inDescription));
  }

  /// Appends the entries of `description` whose ids are not listed yet; true when it appended any.
  static bool append(IOxStyleDescription& description, halvo::Vector<OxStyleItem>& entries, IdSet& listed) {
    bool appended = false;
    const uint32_t count = description.entriesCount();
    for (uint32_t at = 0; at < count; ++at) {
      const CompositeID& id = description.getEntryIdAt(at);
      // insert() reports whether the id is new, so the record is fetched only for ids not met
      // before, within this description or in earlier ones.
      if (!listed.insert(id).second) continue;
      OxStyleEntryInfo info;
      description.getEntryInfo(id, info);
      entries.emplace_back(id, std::move(info));
      appended = true;
    }
    return appended;
  }

  static WString typePresentation(IBordersLinesClassRegistry* registry, const GUID& classID, int32_t type) {
    const auto linesClass = registry ? registry->findClass(classID) : nullptr;
    if (!linesClass) return {};
    BordersLinesTypeInfo info;
    linesClass->getTypeInfo(type, info);
    return info.presentation;
  }

  /// What getStyle() gives with `noStandard` set, and the standard style.
  /// The provider's style if there is a provider, or else the one set; null when there is neither. When the provider
  /// answers null, `orSet` falls back to the one set.
  InterfacePtr<IOxStyle> chosenStyle(bool orSet) {
    // With neither a style nor a provider set, this answers without taking the lock.
    if (!styleChosen_.load(std::memory_order_acquire)) return nullptr;
    InterfacePtr<IPresentationSettingsProvider> provider;
    InterfacePtr<IOxStyle> set;
    {
      // Both pointers are read under one lock so that they belong together, and counted so that
      // they outlive it. The provider is called only after unlocking, since it may call the
      // service.
      const SharedLock hold(lock_);
      provider = provider_;
      set = currentStyle_;
    }
    if (!provider) return set;
    InterfacePtr<IOxStyle> provided = provider->getStyle();
    return provided || !orSet ? provided : set;
  }

  /// The styles that a resolution starting at `style` consults.
  StyleChains chooseStyles(IOxStyle* style) {
    // Unlike searchChains(), this does not fall back to the style that was set: when a provider
    // answers null, the standard style becomes the current one. `current` and `start` are plain
    // pointers, so the result must be kept for as long as they are used.
    StyleChains chains{.standard = standardView_.load(std::memory_order_acquire), .chosen = chosenStyle(false)};
    chains.current = chains.chosen ? chains.chosen.get() : chains.standard;
    chains.start = style ? style : chains.current;
    return chains;
  }

  /// The former style stays until the service ends, so that a caller may use the standard style without a count.
  void replaceStandardStyle(InterfacePtr<IOxStyle> fresh) {
    const ExclusiveLock hold(lock_);
    // The former style is stored before the new pointer is published, so a reader that still holds
    // the old pointer keeps a living object.
    formerStandardStyles_.push_back(std::exchange(standardStyle_, std::move(fresh)));
    standardView_.store(standardStyle_.get(), std::memory_order_release);
  }

  /// The provider's answer, or the field when there is no provider.
  template <class T>
  T providedOr(T (IPresentationSettingsProvider::*ask)(), const std::atomic<T>& field) {
    // The counted copy keeps the provider alive during the call, even if another thread replaces
    // it meanwhile.
    if (const auto provider = getProvider()) return (provider.get()->*ask)();
    return field.load(std::memory_order_acquire);
  }

  template <class I>
  InterfacePtr<I> copy(const InterfacePtr<I>& field) const {
    // The object is counted while the lock is held; otherwise replace() could release it between
    // the reading of the pointer and the counting.
    const SharedLock hold(lock_);
    return field;
  }

  /// Swaps under the lock; the old object is released after unlocking, since its destructor may call the service.
  template <class I>
  void replace(InterfacePtr<I>& field, InterfacePtr<I> object) {
    // `object` is a parameter and so outlives `hold`; after the swap it carries the old object out
    // of the locked section.
    const ExclusiveLock hold(lock_);
    std::swap(field, object);
    // The two flags are worked out afresh under the same lock on each replacement, whichever field
    // it concerns, so they cannot drift from the fields.
    providerSet_.store(provider_ != nullptr, std::memory_order_release);
    styleChosen_.store(currentStyle_ || provider_, std::memory_order_release);
  }

  // The caller must hold `lock_` exclusively, because this fills the map that other threads go on
  // to read without it.
  void loadFontSubstitutes() {
    const platform::FontSource& source = platform::font_source();
    halvo::String<char16_t> name;
    halvo::String<char16_t> data;
    for (uint32_t index = 0; source.substituteAt(index, name, data) == platform::FontSubstituteRead::Found; ++index) {
      // Only a value too long for the reader is skipped; any other failure ends the list.
      if (name.size() >= kSubstituteNameRoom || data.size() * sizeof(char16_t) > kSubstituteDataBytes) continue;
      // The data may contain a terminator, and the text ends at the first one. Without one find()
      // gives npos, and min() then picks the full size.
      const std::u16string_view text(data.data(), std::min(data.find(u'\0'), data.size()));
      const std::u16string_view key = first_part(name);
      const std::u16string_view substitute = first_part(text);
      // Only the parts before the comma count: the name "One,204" with the data "Two,204" maps
      // "One" to "Two". The first entry for a name wins, and entries with an empty part are left
      // out.
      if (!key.empty() && !substitute.empty()) fontSubstitutes_.try_emplace(WString(key), WString(substitute));
    }
  }

  SCOM_Process* const process_;
  std::atomic<int32_t> auxiliaryVersion_ = kDefaultCompatibilityVersion;
  std::atomic<int32_t> standardStyleVariant_ = kDefaultStandardStyleVariant;
  std::atomic<int32_t> integerSettingA_ = 0;
  std::atomic<int32_t> integerSettingB_ = 1;
  std::atomic<bool> flagSetting_ = false;
  PaperSizes paperSizes_;
  // Guards `textSetting_`, `attachment_`, `provider_`, the current, standard and former styles,
  // and the filling of `fontSubstitutes_`. Do not call a style or a provider while holding it.
  mutable RWMutex lock_;
  WString textSetting_;
  InterfacePtr<IOxStyle> currentStyle_;
  InterfacePtr<IOxStyle> standardStyle_;
  halvo::Vector<InterfacePtr<IOxStyle>> formerStandardStyles_;
  /// The standard style, read without the lock.
  std::atomic<IOxStyle*> standardView_;
  /// Whether a provider is set, and whether a style or a provider is; read without the lock.
  std::atomic<bool> providerSet_ = false;
  std::atomic<bool> styleChosen_ = false;
  InterfacePtr<IOxStyleDescription> standardDescription_;
  /// Of the standard description, which stays the same for the life of the service.
  std::optional<DescriptionNames> standardNames_;
  InterfacePtr<IUnknown> attachment_;
  InterfacePtr<IPresentationSettingsProvider> provider_;
  std::atomic<bool> substitutesLoaded_ = false;
  halvo::UnorderedMap<WString, WString, std::hash<WString>, std::equal_to<>> fontSubstitutes_;
};

const ServiceEntry<SystemPresentation, ISystemPresentation> kSystemPresentationClass{kSystemPresentationClsid};

}  // namespace

ISystemPresentation* query_system_presentation(SCOM_Process* process) {
  return get_service<ISystemPresentation>(process);
}

ISystemPresentation* get_system_presentation() { return current_service<ISystemPresentation>(); }

}  // namespace vorn
