#pragma once

#include <vorn/values/term.h>

// The Windows fonts that a font of that kind names by its index.

namespace vorn {

inline constexpr Term kPropSystemFontsDefaultGUI{u"DefaultGUIFont", u"ШрифтДиалоговИМеню"};
inline constexpr Term kPropSystemFontsOEMFixed{u"OEMFixedFont", u"OEMШрифтМоноширинный"};
inline constexpr Term kPropSystemFontsANSIFixed{u"ANSIFixedFont", u"ANSIШрифтМоноширинный"};
inline constexpr Term kPropSystemFontsANSIVariable{u"ANSIVariableFont", u"ANSIШрифтПропорциональный"};
inline constexpr Term kPropSystemFontsSystem{u"SystemFont", u"СистемныйШрифт"};

struct SystemFont {
  Term names;
  /// The key of the localized text.
  const char* key;
};

/// By index.
inline constexpr SystemFont kSystemFonts[] = {
    {kPropSystemFontsDefaultGUI, "IDS_DEFAULT_GUI_FONT"}, {kPropSystemFontsOEMFixed, "IDS_OEM_FIXED_FONT"},
    {kPropSystemFontsANSIFixed, "IDS_ANSI_FIXED_FONT"},   {kPropSystemFontsANSIVariable, "IDS_ANSI_VARIABLE_FONT"},
    {kPropSystemFontsSystem, "IDS_SYSTEM_FONT"},
};

}  // namespace vorn
