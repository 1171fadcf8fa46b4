#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/locale/locale.h>
#include <vorn/numeric/numeric.h>
#include <vorn/presentation/border.h>
#include <vorn/presentation/color.h>
#include <vorn/presentation/font.h>
#include <vorn/presentation/records.h>
#include <vorn/values/composite_id.h>

namespace vorn {

struct IOxStyle;
struct IOxStyleDescription;
struct OxStyleEntryInfo;
struct SCOM_Process;

/// Fired with no sender and no argument when the current style of the process changes.
inline constexpr GUID kDefaultStyleChangedEvent = "78ebc282-8d96-45ea-bf62-2d8e37d697d7"_guid;
/// Fired with no sender and no argument when the pictures that the compatibility version selects may have changed.
inline constexpr GUID kPicturesChangedEvent = "a6dfc6b9-0a35-44e5-8477-ec8cf5332a32"_guid;

/// The paper id that stands for any size not in the table: A4.
inline constexpr int32_t kDefaultPaperId = -1;

inline constexpr GUID kSystemPresentationClsid = "4218c680-bdf1-492b-8e12-c541ad6e4726"_guid;

/// What a colour is called and how it is shown.
struct ColorDescription {
  /// English, then Russian.
  WString names[2];
  WString presentation;
  Color color;
};

/// Settings that another module keeps for the whole process. When one is installed, the service asks it instead of
/// answering its own fields. It is called on any thread, never under the service's lock.
struct VORN_API IPresentationSettingsProvider : IUnknown {
  static constexpr GUID kIid = "2cf2f454-0fb5-4e74-8e05-0031b618b42e"_guid;

  virtual int32_t getStandardStyleVariant() = 0;
  virtual int32_t getIntegerSettingB() = 0;
  virtual int32_t getIntegerSettingA() = 0;
  /// Null to leave the choice to the service.
  virtual InterfacePtr<IOxStyle> getStyle() = 0;
  virtual WString getTextSetting() = 0;
  virtual bool getFlagSetting() = 0;
};

/// Another module's source of the numbers of colours, used in place of the built-in ones when a class of its category
/// is registered.
struct VORN_API IColorRGBProvider : IUnknown {
  static constexpr GUID kIid = "d4947768-082d-41a6-850d-985313019eb7"_guid;

  virtual COLORREF getColorRGB(const Color& color, IOxStyle* style, const CompositeID* autoItem) = 0;
};

/// The category of the classes of colour number sources, and the class that the service creates.
inline constexpr GUID kColorRGBProviderCategory = IColorRGBProvider::kIid;
inline constexpr GUID kColorRGBProviderClsid = "4a1b20e5-96e8-489c-b283-f602a65631de"_guid;

/// What the indirect presentation values of a process mean: the colours, fonts, borders and lines that Windows
/// indexes, web ids, style items and automatic values stand for, their names in English (`lang` 0) and Russian
/// (`lang` 1), paper sizes, font substitutes, the current style and a few process-wide settings.
///
/// One service per process; any thread may call any operation. Styles, providers and events are called without the
/// service's lock held, so they may call back. A `style` argument may be null unless said otherwise: the resolving
/// operations then use the current style. An `autoItem` names the style item that an automatic value stands for.
struct VORN_API ISystemPresentation : IUnknown {
  static constexpr GUID kIid = "c09e12f6-7fc0-4840-8b69-b16dde91e2ec"_guid;

  /// Names and presentation of any colour, and the colour itself.
  virtual void describeColor(const Color& color, ColorDescription& description, IOxStyle* style) = 0;
  /// True for a colour that is not a style item; for a style item, whether `style` (not null) offers it.
  virtual bool isColorAvailable(const Color& color, IOxStyle* style) = 0;
  /// The localized text of a Windows font.
  virtual WString getWindowsFontPresentation(int32_t index) = 0;
  /// The script name of a Windows font.
  virtual WString getWindowsFontName(int32_t index, int32_t lang) = 0;
  /// A Windows font (`kind` 1) or a style font item (`kind` 2) by name.
  virtual bool parseFontName(int32_t kind, const WString& name, CompositeID& id, IOxStyle* style) = 0;
  /// A style border item by name; `kind` must be 1.
  virtual bool parseBorderName(int32_t kind, const WString& name, CompositeID& id, IOxStyle* style) = 0;
  /// Appends the web colours (`list` 0), the Windows colours (1) or the standard palette (2), names left empty.
  virtual void getColorList(int32_t list, halvo::Vector<ColorDescription>& colors) = 0;
  virtual bool getWebColorRGB(int32_t id, COLORREF& rgb) = 0;
  /// A colour of one kind: 0 absolute ('#RRGGBB' or three numbers), 1 Windows, 2 web, 3 style item. `color` changes
  /// only on success.
  virtual bool parseColorOfKind(const WString& text, int32_t kind, Color& color, IOxStyle* style) = 0;
  /// Tries web names, Windows names, style colour items and the absolute forms, in this order.
  virtual bool parseColor(const WString& text, Color& color, IOxStyle* style) = 0;
  /// The name of a Windows, web or style-item colour.
  virtual bool getColorName(const Color& color, int32_t lang, WString& name, IOxStyle* style) = 0;

  /// The current style: the provider's, else the one set, else (unless `noStandard`) the standard style.
  virtual InterfacePtr<IOxStyle> getStyle(bool noStandard) = 0;
  /// Fires kDefaultStyleChangedEvent.
  virtual void setStyle(IOxStyle* style) = 0;
  virtual InterfacePtr<IOxStyle> getStandardStyle() = 0;
  /// An object kept for other modules.
  virtual InterfacePtr<IUnknown> getAttachment() = 0;
  virtual void setAttachment(IUnknown* attachment) = 0;

  /// Makes a style or automatic font as absolute as the styles allow.
  virtual void resolveFont(Font& font, IOxStyle* style, const CompositeID* autoItem) = 0;
  /// Only the automatic step of resolveFont().
  virtual void resolveAutoFont(Font& font, IOxStyle* style, const CompositeID* autoItem) = 0;
  virtual void resolveBorder(OxBorder& border, IOxStyle* style) = 0;
  virtual void resolveLine(OxLine& line, IOxStyle* style) = 0;
  virtual void resolveColor(Color& color, IOxStyle* style, const CompositeID* autoItem) = 0;
  /// Only the automatic step of resolveColor().
  virtual void resolveAutoColor(Color& color, IOxStyle* style, const CompositeID* autoItem) = 0;
  virtual WString getBorderTypePresentation(const GUID& classID, int32_t type) = 0;
  /// Writes `descr` only when the border resolves to an absolute one.
  virtual void getBorderDescr(const OxBorder& border, IOxStyle* style, BorderDescr& descr) = 0;
  virtual WString getLineTypePresentation(const GUID& classID, int32_t type) = 0;
  /// Writes `descr` only when the line resolves to an absolute one.
  virtual void getLineDescr(const OxLine& line, IOxStyle* style, LineDescr& descr) = 0;
  /// "#" and two lower-case hex digits for each of the three bytes, in memory order.
  virtual WString formatRGB(const uint8_t* bytes) = 0;
  /// The red + green * 256 + blue * 65536 of any colour.
  virtual COLORREF getColorRGB(const Color& color, IOxStyle* style, const CompositeID* autoItem) = 0;

  /// A number kept for other modules.
  virtual int32_t getAuxiliaryVersion() = 0;
  virtual void setAuxiliaryVersion(int32_t version) = 0;
  /// The process's compatibility version (see <vorn/scom/compatibility.h>).
  virtual int32_t getCompatibilityVersion() = 0;
  /// With `notify`, a version below 2 also selects standard style variant 1, and kPicturesChangedEvent and
  /// kDefaultStyleChangedEvent are fired, even when nothing changed.
  virtual void setCompatibilityVersion(int32_t version, bool notify) = 0;
  /// The locale of the current number format, or the process's in the oldest compatibility modes.
  virtual Locale getNumberFormatLocale() = 0;
  /// The locale of the current date format, or the process's in the oldest compatibility modes.
  virtual Locale getDateFormatLocale() = 0;
  /// The colour of a style item in the standard style of variant 16.
  virtual bool getStandardColor(Color& color) = 0;

  /// The variant of a standard style that was given none.
  virtual void setStandardStyleVariant(int32_t variant) = 0;
  virtual int32_t getStandardStyleVariant() = 0;
  /// Settings kept for other modules; the getters answer the provider's values when one is installed.
  virtual void setIntegerSettingA(int32_t value) = 0;
  virtual int32_t getIntegerSettingA() = 0;
  virtual void setIntegerSettingB(int32_t value) = 0;
  virtual int32_t getIntegerSettingB() = 0;
  virtual void setTextSetting(const WString& text) = 0;
  virtual WString getTextSetting() = 0;
  virtual void setFlagSetting(bool flag) = 0;
  virtual bool getFlagSetting() = 0;

  /// The face that stands for `face`, or `face` itself.
  virtual WString getFontSubstitute(const WString& face) = 0;
  /// True with the size in millimetres; false with that of A4 for an id without a size.
  virtual bool getPaperSize(int32_t id, Numeric& width, Numeric& height) = 0;
  /// A table name ignoring case, or "Windows:" and a decimal number.
  virtual bool parsePaperName(const WString& name, int32_t& id) = 0;
  /// The table name, else "Windows:" and the id.
  virtual bool getPaperName(int32_t id, WString& name) = 0;

  virtual void setProvider(IPresentationSettingsProvider* provider) = 0;
  virtual InterfacePtr<IPresentationSettingsProvider> getProvider() = 0;

  /// Every item that the chain of `style` offers.
  virtual InterfacePtr<IOxStyleDescription> getStyleDescription(IOxStyle* style) = 0;
  /// A style item by name, in any letter case.
  virtual bool findStyleItem(const WString& name, CompositeID& id, OxStyleEntryInfo& info, IOxStyle* style) = 0;
  virtual bool getStyleItemInfo(const CompositeID& id, OxStyleEntryInfo& info, IOxStyle* style) = 0;
  /// resolveFont(), then a Windows font made absolute from its stock description.
  virtual void resolveFontToAbsolute(Font& font, IOxStyle* style, const CompositeID* autoItem) = 0;
};

/// The service of `process`; null for a null process. Borrowed.
VORN_API ISystemPresentation* query_system_presentation(SCOM_Process* process);
/// The service of the current process; null on a thread without one. Borrowed.
VORN_API ISystemPresentation* get_system_presentation();

}  // namespace vorn
