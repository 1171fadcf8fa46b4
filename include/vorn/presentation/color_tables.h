/*
 * Ties system and web colour numbers to the names that scripts use and to the keys of their
 * localized texts, all in tables fixed at compile time. The names come first as constants, each an
 * English and a Russian one, and the rows of the tables copy them. The web colours are written out
 * once, in the order of their ids; a list of ids then drives a lambda that builds a second table,
 * in order of appearance, during compilation. The numbers are those that a Color of kind
 * WindowsColor or WebColor holds, so they must stay stable. Nothing changes at run time, so
 * threads may read everything without a lock.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <vorn/presentation/records.h>
#include <vorn/values/term.h>

// The Windows and web colours that scripts name, their resource texts and the numbers of the web colours.

namespace vorn {

// A row has no colour value, because a system colour is a setting of the desktop and has to be
// asked for when it is needed. The indexes from 0 up are those of Windows itself; -1 and -2 are
// not, so they need handling of their own before any call that takes a system index. The rows are
// initialized by position, so the order of the members is part of the tables.
struct WinColor {
  /// A system colour index, or -1 and -2 for the middles of the caption gradients.
  int32_t index;
  /// The key of the localized text.
  const char* key;
  // English first, Russian second. The row holds its own Term, not a pointer to the constant it
  // was made from.
  Term names;
};

// One row type serves both web tables. A row keeps its id when it is moved to another position, so
// the id, not the position, identifies a colour. The rows of kWebColors are created empty and then
// assigned, so every member must allow both in a constant expression; a const or reference member
// would stop that table from compiling.
struct WebColor {
  /// 1 to 146, in the alphabetical order of the English names.
  int32_t id;
  /// The key of the localized text.
  const char* key;
  // Red is in the lowest byte, the reverse of the web notation. AliceBlue, #F0F8FF on the web, is
  // 0xFFF8F0 here: 240 + 248 * 256 + 255 * 65536 = 16775408. That is also the number of the same
  // colour as an Absolute one. Copying a web value without swapping red and blue gives another
  // colour, which goes unnoticed only where the two are equal, as in #008000.
  COLORREF rgb;
  // The names tell apart rows that share one `rgb`, such as Aqua and Cyan, so a search by colour
  // may find more than one row.
  Term names;
};

// Windows colours: what the names of the script language stand for.
inline constexpr Term kPropWinColorScrollBars{u"ScrollBar", u"ПолосаПрокрутки"};
// The background of the desktop, index 1. The background of a window is WindowBackground, index 5.
inline constexpr Term kPropWinColorDesktop{u"Desktop", u"РабочийСтол"};
// What Windows calls the caption of the active window, index 2. Where captions are drawn as a
// gradient, this is the colour it starts from and GradientActiveCaption the one it ends in.
inline constexpr Term kPropWinColorActiveTitleBar{u"ActiveTitleBar", u"ЗаголовокАктивногоОкна"};
inline constexpr Term kPropWinColorInactiveTitleBar{u"InactiveTitleBar", u"ЗаголовокНеактивногоОкна"};
inline constexpr Term kPropWinColorMenuBar{u"MenuBar", u"СтрокаМеню"};
inline constexpr Term kPropWinColorWindowBackground{u"WindowBackground", u"ФонОкна"};
inline constexpr Term kPropWinColorWindowFrame{u"WindowFrame", u"РамкаОкна"};
// Scripts write MenuItemText, although the constant and the key say MenuText. The strings are what
// a script sees: renaming the constant affects C++ code only, while changing a string changes the
// script language.
inline constexpr Term kPropWinColorMenuText{u"MenuItemText", u"ТекстПунктаМеню"};
inline constexpr Term kPropWinColorWindowText{u"WindowText", u"ТекстОкна"};
inline constexpr Term kPropWinColorActiveTitleBarText{u"ActiveTitleBarText", u"ТекстЗаголовкаАктивногоОкна"};
inline constexpr Term kPropWinColorActiveBorder{u"ActiveBorder", u"ГраницаАктивногоОкна"};
inline constexpr Term kPropWinColorInactiveBorder{u"InactiveBorder", u"ГраницаНеактивногоОкна"};
inline constexpr Term kPropWinColorApplicationWorkspace{u"ApplicationWorkspace", u"РабочаяОбластьПриложения"};
// The background of selected items; HighlightText, the next index, is the text drawn on it. The
// two are meant to be used together to stay readable.
inline constexpr Term kPropWinColorHighlight{u"Highlight", u"Подсвеченный"};
inline constexpr Term kPropWinColorHighlightText{u"HighlightText", u"ТекстПодсвеченный"};
// The Russian name is just "button", so the names of the other button colours begin or end with
// the same word. Only a comparison of whole names tells them apart.
inline constexpr Term kPropWinColorButtonFace{u"ButtonFace", u"Кнопка"};
inline constexpr Term kPropWinColorButtonShadow{u"ButtonShadow", u"ТеньКнопки"};
// The text of unavailable items, index 17, which Windows calls grey text. It stands among the
// button colours because the constants follow the order of the indexes.
inline constexpr Term kPropWinColorDisabledText{u"DisabledText", u"ТекстНедоступный"};
inline constexpr Term kPropWinColorButtonText{u"ButtonText", u"ТекстКнопки"};
inline constexpr Term kPropWinColorInactiveTitleBarText{u"InactiveTitleBarText", u"ТекстЗаголовкаНеактивногоОкна"};
inline constexpr Term kPropWinColorButtonHighlight{u"ButtonHighlight", u"КнопкаПодсвеченная"};
inline constexpr Term kPropWinColorButtonDarkShadow{u"ButtonDarkShadow", u"ТеньКнопкиТемная"};
inline constexpr Term kPropWinColorButtonLightShadow{u"ButtonLightShadow", u"ТеньКнопкиСветлая"};
// The text of a tooltip, index 23. The constants spell it Tooltip, the script names ToolTip.
inline constexpr Term kPropWinColorTooltipText{u"ToolTipText", u"ТекстПодсказки"};
// The background of a tooltip, not its text. Its index, 24, is the last one before the gap in the
// table.
inline constexpr Term kPropWinColorTooltip{u"ToolTip", u"Подсказка"};
inline constexpr Term kPropWinColorHotLight{u"HotLight", u""};
// The far end of the gradient in the caption of an active window, index 27; ActiveTitleBar is the
// near end.
inline constexpr Term kPropWinColorGradientActiveCaption{u"GradientActiveCaption", u"ЗаголовокАктивногоОкнаГрадиент"};
inline constexpr Term kPropWinColorGradientInactiveCaption{u"GradientInactiveCaption",
                                                           u"ЗаголовокНеактивногоОкнаГрадиент"};
// Stands between the two ends of the gradient. Windows has no index for it, so its row uses -1.
inline constexpr Term kPropWinColorMiddleGradientActiveCaption{u"MiddleGradientActiveCaption",
                                                               u"ЗаголовокАктивногоОкнаГрадиентСредний"};
// The counterpart for inactive windows, with -2 in its row.
inline constexpr Term kPropWinColorMiddleGradientInactiveCaption{u"MiddleGradientInactiveCaption",
                                                                 u"ЗаголовокНеактивногоОкнаГрадиентСредний"};

// Web colours.
inline constexpr Term kPropWebColorAliceBlue{u"AliceBlue", u"АкварельноСиний"};
inline constexpr Term kPropWebColorAntiqueWhite{u"AntiqueWhite", u"АнтикБелый"};
// The same colour as Cyan, 0xFFFF00, under an id of its own: 3 against 22. Going from the colour
// back to a name cannot tell which of the two was chosen.
inline constexpr Term kPropWebColorAqua{u"Aqua", u"ЦианАкварельный"};
inline constexpr Term kPropWebColorAquamarine{u"Aquamarine", u"Аквамарин"};
inline constexpr Term kPropWebColorAzure{u"Azure", u"Лазурный"};
inline constexpr Term kPropWebColorBeige{u"Beige", u"Бежевый"};
// The Russian name reads "light brown". The pairs are not literal translations, so neither name
// can be derived from the other, and both have to be listed.
inline constexpr Term kPropWebColorBisque{u"Bisque", u"СветлоКоричневый"};
inline constexpr Term kPropWebColorBlack{u"Black", u"Черный"};
inline constexpr Term kPropWebColorBlanchedAlmond{u"BlanchedAlmond", u"БледноМиндальный"};
inline constexpr Term kPropWebColorBlue{u"Blue", u"Синий"};
inline constexpr Term kPropWebColorBlueViolet{u"BlueViolet", u"СинеФиолетовый"};
inline constexpr Term kPropWebColorBrown{u"Brown", u"Коричневый"};
inline constexpr Term kPropWebColorBurlyWood{u"BurlyWood", u"Древесный"};
// The Russian name joins "grey" and "blue"; that of DodgerBlue joins the same two words the other
// way round. They are different colours, #5F9EA0 and #1E90FF, so the order of the words matters.
inline constexpr Term kPropWebColorCadetBlue{u"CadetBlue", u"СероСиний"};
// Three Russian names lie close together here: ЗеленоватоЖелтый is Chartreuse, ЗеленоЖелтый is
// GreenYellow and ЖелтоЗеленый is YellowGreen.
inline constexpr Term kPropWebColorChartreuse{u"Chartreuse", u"ЗеленоватоЖелтый"};
inline constexpr Term kPropWebColorChocolate{u"Chocolate", u"Шоколадный"};
inline constexpr Term kPropWebColorCoral{u"Coral", u"Коралловый"};
// The script name ends in Blue, while the constant and the key stop at CornFlower.
inline constexpr Term kPropWebColorCornFlower{u"CornFlowerBlue", u"Васильковый"};
inline constexpr Term kPropWebColorCornSilk{u"CornSilk", u"ШелковыйОттенок"};
inline constexpr Term kPropWebColorCream{u"Cream", u"Кремовый"};
inline constexpr Term kPropWebColorCrimson{u"Crimson", u"Малиновый"};
inline constexpr Term kPropWebColorCyan{u"Cyan", u"Циан"};
inline constexpr Term kPropWebColorDarkBlue{u"DarkBlue", u"ТемноСиний"};
// Where the base colour is a noun in Russian, the word for "dark" follows it, as here and in
// ХакиТемный; with adjectives it comes first, as in ТемноСиний. The light and medium shades do the
// same.
inline constexpr Term kPropWebColorDarkCyan{u"DarkCyan", u"ЦианТемный"};
// Spelled with a capital R, as in LightGoldenRod, but Goldenrod and PaleGoldenrod have a small
// one. Code that compares names with their case has to use each spelling exactly as it stands.
inline constexpr Term kPropWebColorDarkGoldenRod{u"DarkGoldenRod", u"ТемноЗолотистый"};
inline constexpr Term kPropWebColorDarkGray{u"DarkGray", u"ТемноСерый"};
inline constexpr Term kPropWebColorDarkGreen{u"DarkGreen", u"ТемноЗеленый"};
inline constexpr Term kPropWebColorDarkKhaki{u"DarkKhaki", u"ХакиТемный"};
inline constexpr Term kPropWebColorDarkMagenta{u"DarkMagenta", u"ФуксинТемный"};
inline constexpr Term kPropWebColorDarkOliveGreen{u"DarkOliveGreen", u"ТемноОливковоЗеленый"};
inline constexpr Term kPropWebColorDarkOrange{u"DarkOrange", u"ТемноОранжевый"};
inline constexpr Term kPropWebColorDarkOrchid{u"DarkOrchid", u"ОрхидеяТемный"};
inline constexpr Term kPropWebColorDarkRed{u"DarkRed", u"ТемноКрасный"};
inline constexpr Term kPropWebColorDarkSalmon{u"DarkSalmon", u"ЛососьТемный"};
inline constexpr Term kPropWebColorDarkSeaGreen{u"DarkSeaGreen", u"ЦветМорскойВолныТемный"};
inline constexpr Term kPropWebColorDarkSlateBlue{u"DarkSlateBlue", u"ТемноГрифельноСиний"};
inline constexpr Term kPropWebColorDarkSlateGray{u"DarkSlateGray", u"ТемноГрифельноСерый"};
inline constexpr Term kPropWebColorDarkTurquoise{u"DarkTurquoise", u"ТемноБирюзовый"};
inline constexpr Term kPropWebColorDarkViolet{u"DarkViolet", u"ТемноФиолетовый"};
inline constexpr Term kPropWebColorDeepPink{u"DeepPink", u"НасыщенноРозовый"};
inline constexpr Term kPropWebColorDeepSkyBlue{u"DeepSkyBlue", u"НасыщенноНебесноГолубой"};
inline constexpr Term kPropWebColorDimGray{u"DimGray", u"ТусклоСерый"};
inline constexpr Term kPropWebColorDodgerBlue{u"DodgerBlue", u"СинеСерый"};
inline constexpr Term kPropWebColorFireBrick{u"FireBrick", u"Кирпичный"};
inline constexpr Term kPropWebColorFloralWhite{u"FloralWhite", u"ЦветокБелый"};
inline constexpr Term kPropWebColorForestGreen{u"ForestGreen", u"ЗеленыйЛес"};
// The same colour as Magenta, 0xFF00FF; the ids are 47 and 83.
inline constexpr Term kPropWebColorFuchsia{u"Fuchsia", u"Фуксия"};
inline constexpr Term kPropWebColorGainsboro{u"Gainsboro", u"СеребристоСерый"};
inline constexpr Term kPropWebColorGhostWhite{u"GhostWhite", u"ПризрачноБелый"};
inline constexpr Term kPropWebColorGold{u"Gold", u"Золотой"};
inline constexpr Term kPropWebColorGoldenrod{u"Goldenrod", u"Золотистый"};
inline constexpr Term kPropWebColorGray{u"Gray", u"Серый"};
// The half-bright green, #008000. Full green, #00FF00, is Lime.
inline constexpr Term kPropWebColorGreen{u"Green", u"Зеленый"};
inline constexpr Term kPropWebColorGreenYellow{u"GreenYellow", u"ЗеленоЖелтый"};
inline constexpr Term kPropWebColorHoneyDew{u"HoneyDew", u"Роса"};
inline constexpr Term kPropWebColorHotPink{u"HotPink", u"ТеплоРозовый"};
inline constexpr Term kPropWebColorIndianRed{u"IndianRed", u"Киноварь"};
inline constexpr Term kPropWebColorIndigo{u"Indigo", u"Индиго"};
inline constexpr Term kPropWebColorIvory{u"Ivory", u"СлоноваяКость"};
inline constexpr Term kPropWebColorKhaki{u"Khaki", u"Хаки"};
inline constexpr Term kPropWebColorLavender{u"Lavender", u"БледноЛиловый"};
inline constexpr Term kPropWebColorLavenderBlush{u"LavenderBlush", u"ГолубойСКраснымОттенком"};
inline constexpr Term kPropWebColorLawnGreen{u"LawnGreen", u"ЗеленаяЛужайка"};
inline constexpr Term kPropWebColorLemonChiffon{u"LemonChiffon", u"Лимонный"};
// Its value is #A6CAF0, not the #ADD8E6 that CSS gives to this name. Take the colour from the
// table rather than from a browser's list of names.
inline constexpr Term kPropWebColorLightBlue{u"LightBlue", u"Голубой"};
inline constexpr Term kPropWebColorLightCoral{u"LightCoral", u"СветлоКоралловый"};
inline constexpr Term kPropWebColorLightCyan{u"LightCyan", u"ЦианСветлый"};
// This whole name is also the beginning of LightGoldenRodYellow, a different colour, so a search
// by prefix would confuse them.
inline constexpr Term kPropWebColorLightGoldenrod{u"LightGoldenRod", u"СветлоЗолотистый"};
inline constexpr Term kPropWebColorLightGoldenrodYellow{u"LightGoldenRodYellow", u"СветлоЖелтыйЗолотистый"};
inline constexpr Term kPropWebColorLightGreen{u"LightGreen", u"СветлоЗеленый"};
// The value is #C0C0C0, the same as Silver, whereas CSS has #D3D3D3 for this name. The ids, 71 and
// 128, keep the two names apart.
inline constexpr Term kPropWebColorLightGray{u"LightGray", u"СветлоСерый"};
inline constexpr Term kPropWebColorLightPink{u"LightPink", u"СветлоРозовый"};
inline constexpr Term kPropWebColorLightSalmon{u"LightSalmon", u"ЛососьСветлый"};
inline constexpr Term kPropWebColorLightSeaGreen{u"LightSeaGreen", u"ЦветМорскойВолныСветлый"};
inline constexpr Term kPropWebColorLightSkyBlue{u"LightSkyBlue", u"СветлоНебесноГолубой"};
inline constexpr Term kPropWebColorLightSlateBlue{u"LightSlateBlue", u"СветлоГрифельноСиний"};
inline constexpr Term kPropWebColorLightSlateGray{u"LightSlateGray", u"СветлоГрифельноСерый"};
inline constexpr Term kPropWebColorLightSteelBlue{u"LightSteelBlue", u"ГолубойСоСтальнымОттенком"};
inline constexpr Term kPropWebColorLightYellow{u"LightYellow", u"СветлоЖелтый"};
// Pure green, #00FF00. In Russian the plain word for "lemon", Лимонный, belongs to LemonChiffon,
// and LimeGreen is ЛимонноЗеленый.
inline constexpr Term kPropWebColorLime{u"Lime", u"ЗеленоватоЛимонный"};
inline constexpr Term kPropWebColorLimeGreen{u"LimeGreen", u"ЛимонноЗеленый"};
inline constexpr Term kPropWebColorLinen{u"Linen", u"Льняной"};
inline constexpr Term kPropWebColorMagenta{u"Magenta", u"Фуксин"};
inline constexpr Term kPropWebColorMaroon{u"Maroon", u"ТемноБордовый"};
// Medium is rendered by forms of "neutral" in this group. The reverse does not hold:
// НейтральноКоричневый is Peru and ЦианНейтральный is Teal, neither of which is Medium in English.
inline constexpr Term kPropWebColorMediumAquaMarine{u"MediumAquaMarine", u"НейтральноАквамариновый"};
inline constexpr Term kPropWebColorMediumBlue{u"MediumBlue", u"НейтральноСиний"};
// Not an exact grey: the value is #A0A0A4, with a little more blue. A test for equal channels does
// not recognize it.
inline constexpr Term kPropWebColorMediumGray{u"MediumGray", u"НейтральноСерый"};
inline constexpr Term kPropWebColorMediumGreen{u"MediumGreen", u"НейтральноЗеленый"};
inline constexpr Term kPropWebColorMediumOrchid{u"MediumOrchid", u"ОрхидеяНейтральный"};
inline constexpr Term kPropWebColorMediumPurple{u"MediumPurple", u"НейтральноПурпурный"};
inline constexpr Term kPropWebColorMediumSeaGreen{u"MediumSeaGreen", u"ЦветМорскойВолныНейтральный"};
inline constexpr Term kPropWebColorMediumSlateBlue{u"MediumSlateBlue", u"НейтральноГрифельноСиний"};
inline constexpr Term kPropWebColorMediumSpringGreen{u"MediumSpringGreen", u"НейтральноВесеннеЗеленый"};
inline constexpr Term kPropWebColorMediumTurquoise{u"MediumTurquoise", u"НейтральноБирюзовый"};
// The Russian word order is violet and then red here, but red and then violet in VioletRed and
// PaleVioletRed.
inline constexpr Term kPropWebColorMediumVioletRed{u"MediumVioletRed", u"НейтральноФиолетовоКрасный"};
inline constexpr Term kPropWebColorMidnightBlue{u"MidnightBlue", u"ПолночноСиний"};
inline constexpr Term kPropWebColorMintCream{u"MintCream", u"МятныйКрем"};
inline constexpr Term kPropWebColorMistyRose{u"MistyRose", u"ТусклоРозовый"};
inline constexpr Term kPropWebColorMoccasin{u"Moccasin", u"ЗамшаСветлый"};
inline constexpr Term kPropWebColorNavajoWhite{u"NavajoWhite", u"НавахоБелый"};
inline constexpr Term kPropWebColorNavy{u"Navy", u"Ультрамарин"};
inline constexpr Term kPropWebColorOldLace{u"OldLace", u"СтароеКружево"};
inline constexpr Term kPropWebColorOlive{u"Olive", u"Оливковый"};
// The script name is Olivedrab, with a small d; the constant is spelled differently.
inline constexpr Term kPropWebColorOliveRab{u"Olivedrab", u"ТусклоОливковый"};
inline constexpr Term kPropWebColorOrange{u"Orange", u"Оранжевый"};
inline constexpr Term kPropWebColorOrangeRed{u"OrangeRed", u"ОранжевоКрасный"};
inline constexpr Term kPropWebColorOrchid{u"Orchid", u"Орхидея"};
inline constexpr Term kPropWebColorPaleGoldenrod{u"PaleGoldenrod", u"БледноЗолотистый"};
inline constexpr Term kPropWebColorPaleGreen{u"PaleGreen", u"БледноЗеленый"};
inline constexpr Term kPropWebColorPaleTurquoise{u"PaleTurquoise", u"БледноБирюзовый"};
inline constexpr Term kPropWebColorPaleVioletRed{u"PaleVioletRed", u"БледноКрасноФиолетовый"};
inline constexpr Term kPropWebColorPapayaWhip{u"PapayaWhip", u"ТопленоеМолоко"};
inline constexpr Term kPropWebColorPeachPuff{u"PeachPuff", u"Персиковый"};
inline constexpr Term kPropWebColorPeru{u"Peru", u"НейтральноКоричневый"};
inline constexpr Term kPropWebColorPink{u"Pink", u"Розовый"};
inline constexpr Term kPropWebColorPlum{u"Plum", u"Сливовый"};
inline constexpr Term kPropWebColorPowderBlue{u"PowderBlue", u"СинийСПороховымОттенком"};
inline constexpr Term kPropWebColorPurple{u"Purple", u"Пурпурный"};
inline constexpr Term kPropWebColorRed{u"Red", u"Красный"};
inline constexpr Term kPropWebColorRosyBrown{u"RosyBrown", u"РозовоКоричневый"};
inline constexpr Term kPropWebColorRoyalBlue{u"RoyalBlue", u"КоролевскиГолубой"};
inline constexpr Term kPropWebColorSaddleBrown{u"SaddleBrown", u"КожаноКоричневый"};
inline constexpr Term kPropWebColorSalmon{u"Salmon", u"Лосось"};
inline constexpr Term kPropWebColorSandyBrown{u"SandyBrown", u"ПесочноКоричневый"};
// Written with a small g, unlike DarkSeaGreen, LightSeaGreen and MediumSeaGreen.
inline constexpr Term kPropWebColorSeagreen{u"Seagreen", u"ЦветМорскойВолны"};
inline constexpr Term kPropWebColorSeaShell{u"SeaShell", u"Перламутровый"};
inline constexpr Term kPropWebColorSienna{u"Sienna", u"Охра"};
// Shares #C0C0C0 with LightGray.
inline constexpr Term kPropWebColorSilver{u"Silver", u"Серебряный"};
inline constexpr Term kPropWebColorSkyBlue{u"SkyBlue", u"НебесноГолубой"};
inline constexpr Term kPropWebColorSlateBlue{u"SlateBlue", u"ГрифельноСиний"};
inline constexpr Term kPropWebColorSlateGray{u"SlateGray", u"ГрифельноСерый"};
inline constexpr Term kPropWebColorSnow{u"Snow", u"Белоснежный"};
inline constexpr Term kPropWebColorSpringGreen{u"SpringGreen", u"ВесеннеЗеленый"};
inline constexpr Term kPropWebColorSteelBlue{u"SteelBlue", u"СинийСоСтальнымОттенком"};
inline constexpr Term kPropWebColorTan{u"Tan", u"РыжеватоКоричневый"};
inline constexpr Term kPropWebColorTeal{u"Teal", u"ЦианНейтральный"};
inline constexpr Term kPropWebColorThistle{u"Thistle", u"БледноСиреневый"};
inline constexpr Term kPropWebColorTomato{u"Tomato", u"Томатный"};
inline constexpr Term kPropWebColorTurquoise{u"Turquoise", u"Бирюзовый"};
inline constexpr Term kPropWebColorViolet{u"Violet", u"Фиолетовый"};
// A colour of its own, #D02090; the Medium and Pale ones are not computed from it but have rows
// with separate values.
inline constexpr Term kPropWebColorVioletRed{u"VioletRed", u"КрасноФиолетовый"};
inline constexpr Term kPropWebColorWheat{u"Wheat", u"Пшеничный"};
inline constexpr Term kPropWebColorWhite{u"White", u"Белый"};
inline constexpr Term kPropWebColorWhiteSmoke{u"WhiteSmoke", u"ДымчатоБелый"};
inline constexpr Term kPropWebColorYellow{u"Yellow", u"Желтый"};
// Not to be confused with GreenYellow: this one is #9ACD32, the other the brighter #ADFF2F.
inline constexpr Term kPropWebColorYellowGreen{u"YellowGreen", u"ЖелтоЗеленый"};

// Position and index agree only in the first 25 rows. No row has index 25, so kWinColors[25] is
// HotLight with index 26, and positions 28 and 29 hold -1 and -2. Look a colour up by comparing
// `index`, and expect to find nothing for 25 or for a number out of range, since a Color does not
// check its number.
inline constexpr WinColor kWinColors[] = {
    {0, "IDS_WIN_COLOR_SCROLLBARS", kPropWinColorScrollBars},
    {1, "IDS_WIN_COLOR_DESKTOP", kPropWinColorDesktop},
    {2, "IDS_WIN_COLOR_ACTIVETITLEBAR", kPropWinColorActiveTitleBar},
    {3, "IDS_WIN_COLOR_INACTIVETITLEBAR", kPropWinColorInactiveTitleBar},
    {4, "IDS_WIN_COLOR_MENUBAR", kPropWinColorMenuBar},
    {5, "IDS_WIN_COLOR_WINDOWBACKGROUND", kPropWinColorWindowBackground},
    {6, "IDS_WIN_COLOR_WINDOWFRAME", kPropWinColorWindowFrame},
    {7, "IDS_WIN_COLOR_MENUTEXT", kPropWinColorMenuText},
    {8, "IDS_WIN_COLOR_WINDOWTEXT", kPropWinColorWindowText},
    {9, "IDS_WIN_COLOR_ACTIVETITLEBARTEXT", kPropWinColorActiveTitleBarText},
    {10, "IDS_WIN_COLOR_ACTIVEBORDER", kPropWinColorActiveBorder},
    {11, "IDS_WIN_COLOR_INACTIVEBORDER", kPropWinColorInactiveBorder},
    {12, "IDS_WIN_COLOR_APPLICATIONWORKSPACE", kPropWinColorApplicationWorkspace},
    {13, "IDS_WIN_COLOR_HIGHLIGHT", kPropWinColorHighlight},
    {14, "IDS_WIN_COLOR_HIGHLIGHTTEXT", kPropWinColorHighlightText},
    {15, "IDS_WIN_COLOR_BUTTONFACE", kPropWinColorButtonFace},
    {16, "IDS_WIN_COLOR_BUTTONSHADOW", kPropWinColorButtonShadow},
    {17, "IDS_WIN_COLOR_DISABLEDTEXT", kPropWinColorDisabledText},
    {18, "IDS_WIN_COLOR_BUTTONTEXT", kPropWinColorButtonText},
    {19, "IDS_WIN_COLOR_INACTIVETITLEBARTEXT", kPropWinColorInactiveTitleBarText},
    {20, "IDS_WIN_COLOR_BUTTONHIGHLIGHT", kPropWinColorButtonHighlight},
    {21, "IDS_WIN_COLOR_BUTTONDARKSHADOW", kPropWinColorButtonDarkShadow},
    {22, "IDS_WIN_COLOR_BUTTONLIGHTSHADOW", kPropWinColorButtonLightShadow},
    {23, "IDS_WIN_COLOR_TOOLTIPTEXT", kPropWinColorTooltipText},
    {24, "IDS_WIN_COLOR_TOOLTIP", kPropWinColorTooltip},
    {26, "IDS_WIN_COLOR_HOTLIGNT", kPropWinColorHotLight},
    {27, "IDS_WIN_COLOR_GRADIENTACTIVECAPTION", kPropWinColorGradientActiveCaption},
    {28, "IDS_WIN_COLOR_GRADIENTINACTIVECAPTION", kPropWinColorGradientInactiveCaption},
    {-1, "IDS_WIN_COLOR_GRADIENTMIDDLEACTIVECAPTION", kPropWinColorMiddleGradientActiveCaption},
    {-2, "IDS_WIN_COLOR_GRADIENTMIDDLEINACTIVECAPTION", kPropWinColorMiddleGradientInactiveCaption},
};

// The row at position p has the id p + 1, and the lambda that builds kWebColors relies on it. An
// id from 1 to 146 can therefore be looked up directly as kWebColorsOld[id - 1], once its range
// has been checked. Colours are serialized by their number, so inserting or reordering rows would
// change the meaning of data already written. A new colour belongs at the end, with the next id,
// and needs an entry in kWebColorOrder too.
inline constexpr WebColor kWebColorsOld[] = {
    {1, "IDS_WEB_COLOR_ALICEBLUE", 0xFFF8F0, kPropWebColorAliceBlue},
    {2, "IDS_WEB_COLOR_ANTIQUE_WHITE", 0xD7EBFA, kPropWebColorAntiqueWhite},
    {3, "IDS_WEB_COLOR_AQUA", 0xFFFF00, kPropWebColorAqua},
    {4, "IDS_WEB_COLOR_AQUAMARINE", 0xD4FF7F, kPropWebColorAquamarine},
    {5, "IDS_WEB_COLOR_AZURE", 0xFFFFF0, kPropWebColorAzure},
    {6, "IDS_WEB_COLOR_BEIGE", 0xDCF5F5, kPropWebColorBeige},
    {7, "IDS_WEB_COLOR_BISQUE", 0xC4E4FF, kPropWebColorBisque},
    {8, "IDS_WEB_COLOR_BLACK", 0x000000, kPropWebColorBlack},
    {9, "IDS_WEB_COLOR_BLANCHEDALMOND", 0xCDEBFF, kPropWebColorBlanchedAlmond},
    {10, "IDS_WEB_COLOR_BLUE", 0xFF0000, kPropWebColorBlue},
    {11, "IDS_WEB_COLOR_BLUE_VIOLET", 0xE22B8A, kPropWebColorBlueViolet},
    {12, "IDS_WEB_COLOR_BROWN", 0x2A2AA5, kPropWebColorBrown},
    {13, "IDS_WEB_COLOR_BURLY_WOOD", 0x87B8DE, kPropWebColorBurlyWood},
    {14, "IDS_WEB_COLOR_CADET_BLUE", 0xA09E5F, kPropWebColorCadetBlue},
    {15, "IDS_WEB_COLOR_CHARTREUSE", 0x00FF7F, kPropWebColorChartreuse},
    {16, "IDS_WEB_COLOR_CHOCOLATE", 0x1E69D2, kPropWebColorChocolate},
    {17, "IDS_WEB_COLOR_CORAL", 0x507FFF, kPropWebColorCoral},
    {18, "IDS_WEB_COLOR_CORNFLOWER", 0xED9564, kPropWebColorCornFlower},
    {19, "IDS_WEB_COLOR_CORNSILK", 0xDCF8FF, kPropWebColorCornSilk},
    {20, "IDS_WEB_COLOR_CREAM", 0xF0FBFF, kPropWebColorCream},
    {21, "IDS_WEB_COLOR_CRIMSON", 0x3C14DC, kPropWebColorCrimson},
    {22, "IDS_WEB_COLOR_CYAN", 0xFFFF00, kPropWebColorCyan},
    {23, "IDS_WEB_COLOR_DARK_BLUE", 0x8B0000, kPropWebColorDarkBlue},
    {24, "IDS_WEB_COLOR_DARK_CYAN", 0x8B8B00, kPropWebColorDarkCyan},
    {25, "IDS_WEB_COLOR_DARK_GOLDEN_ROD", 0x0B86B8, kPropWebColorDarkGoldenRod},
    {26, "IDS_WEB_COLOR_DARK_GRAY", 0xA9A9A9, kPropWebColorDarkGray},
    {27, "IDS_WEB_COLOR_DARK_GREEN", 0x006400, kPropWebColorDarkGreen},
    {28, "IDS_WEB_COLOR_DARK_KHAKI", 0x6BB7BD, kPropWebColorDarkKhaki},
    {29, "IDS_WEB_COLOR_DARK_MAGENTA", 0x8B008B, kPropWebColorDarkMagenta},
    {30, "IDS_WEB_COLOR_DARK_OLIVE_GREEN", 0x2F6B55, kPropWebColorDarkOliveGreen},
    {31, "IDS_WEB_COLOR_DARK_ORANGE", 0x008CFF, kPropWebColorDarkOrange},
    {32, "IDS_WEB_COLOR_DARK_ORCHID", 0xCC3299, kPropWebColorDarkOrchid},
    {33, "IDS_WEB_COLOR_DARK_RED", 0x00008B, kPropWebColorDarkRed},
    {34, "IDS_WEB_COLOR_DARK_SALMON", 0x7A96E9, kPropWebColorDarkSalmon},
    {35, "IDS_WEB_COLOR_DARK_SEAGREEN", 0x8BBC8F, kPropWebColorDarkSeaGreen},
    {36, "IDS_WEB_COLOR_DARK_SLATEBLUE", 0x8B3D48, kPropWebColorDarkSlateBlue},
    {37, "IDS_WEB_COLOR_DARK_SLATEGRAY", 0x4F4F2F, kPropWebColorDarkSlateGray},
    {38, "IDS_WEB_COLOR_DARK_TURQUOISE", 0xD1CE00, kPropWebColorDarkTurquoise},
    {39, "IDS_WEB_COLOR_DARK_VIOLET", 0xD30094, kPropWebColorDarkViolet},
    {40, "IDS_WEB_COLOR_DEEP_PINK", 0x9314FF, kPropWebColorDeepPink},
    {41, "IDS_WEB_COLOR_DEEP_SKY_BLUE", 0xFFBF00, kPropWebColorDeepSkyBlue},
    {42, "IDS_WEB_COLOR_DIM_GRAY", 0x696969, kPropWebColorDimGray},
    {43, "IDS_WEB_COLOR_DODGER_BLUE", 0xFF901E, kPropWebColorDodgerBlue},
    {44, "IDS_WEB_COLOR_FIREBRICK", 0x2222B2, kPropWebColorFireBrick},
    {45, "IDS_WEB_COLOR_FLORAL_WHITE", 0xF0FAFF, kPropWebColorFloralWhite},
    {46, "IDS_WEB_COLOR_FOREST_GREEN", 0x228B22, kPropWebColorForestGreen},
    {47, "IDS_WEB_COLOR_FUCHSIA", 0xFF00FF, kPropWebColorFuchsia},
    {48, "IDS_WEB_COLOR_GAINSBORO", 0xDCDCDC, kPropWebColorGainsboro},
    {49, "IDS_WEB_COLOR_GHOSTWHITE", 0xFFF8F8, kPropWebColorGhostWhite},
    {50, "IDS_WEB_COLOR_GOLD", 0x00D7FF, kPropWebColorGold},
    {51, "IDS_WEB_COLOR_GOLDENROD", 0x20A5DA, kPropWebColorGoldenrod},
    {52, "IDS_WEB_COLOR_GRAY", 0x808080, kPropWebColorGray},
    {53, "IDS_WEB_COLOR_GREEN", 0x008000, kPropWebColorGreen},
    {54, "IDS_WEB_COLOR_GREEN_YELLOW", 0x2FFFAD, kPropWebColorGreenYellow},
    {55, "IDS_WEB_COLOR_HONEY_DEW", 0xF0FFF0, kPropWebColorHoneyDew},
    {56, "IDS_WEB_COLOR_HOT_PINK", 0xB469FF, kPropWebColorHotPink},
    {57, "IDS_WEB_COLOR_INDIAN_RED", 0x5C5CCD, kPropWebColorIndianRed},
    {58, "IDS_WEB_COLOR_INDIGO", 0x82004B, kPropWebColorIndigo},
    {59, "IDS_WEB_COLOR_IVORY", 0xF0FFFF, kPropWebColorIvory},
    {60, "IDS_WEB_COLOR_KHAKI", 0x8CE6F0, kPropWebColorKhaki},
    {61, "IDS_WEB_COLOR_LAVENDER", 0xFAE6E6, kPropWebColorLavender},
    {62, "IDS_WEB_COLOR_LAVENDER_BLUSH", 0xF5F0FF, kPropWebColorLavenderBlush},
    {63, "IDS_WEB_COLOR_LAWN_GREEN", 0x00FC7C, kPropWebColorLawnGreen},
    {64, "IDS_WEB_COLOR_LEMON_CHIFFON", 0xCDFAFF, kPropWebColorLemonChiffon},
    {65, "IDS_WEB_COLOR_LIGHT_BLUE", 0xF0CAA6, kPropWebColorLightBlue},
    {66, "IDS_WEB_COLOR_LIGHT_CORAL", 0x8080F0, kPropWebColorLightCoral},
    {67, "IDS_WEB_COLOR_LIGHT_CYAN", 0xFFFFE0, kPropWebColorLightCyan},
    {68, "IDS_WEB_COLOR_LIGHT_GOLDENROD", 0x8BECFF, kPropWebColorLightGoldenrod},
    {69, "IDS_WEB_COLOR_LIGHT_GOLDENROD_YELLOW", 0xD2FAFA, kPropWebColorLightGoldenrodYellow},
    {70, "IDS_WEB_COLOR_LIGHTGREEN", 0x90EE90, kPropWebColorLightGreen},
    {71, "IDS_WEB_COLOR_LIGHT_GRAY", 0xC0C0C0, kPropWebColorLightGray},
    {72, "IDS_WEB_COLOR_LIGHT_PINK", 0xC1B6FF, kPropWebColorLightPink},
    {73, "IDS_WEB_COLOR_LIGHT_SALMON", 0x7AA0FF, kPropWebColorLightSalmon},
    {74, "IDS_WEB_COLOR_LIGHT_SEAGREEN", 0xAAB220, kPropWebColorLightSeaGreen},
    {75, "IDS_WEB_COLOR_LIGHT_SKY_BLUE", 0xFACE87, kPropWebColorLightSkyBlue},
    {76, "IDS_WEB_COLOR_LIGHT_SLATE_BLUE", 0xFF7084, kPropWebColorLightSlateBlue},
    {77, "IDS_WEB_COLOR_LIGHT_SLATE_GRAY", 0x998877, kPropWebColorLightSlateGray},
    {78, "IDS_WEB_COLOR_LIGHT_STEEL_BLUE", 0xDEC4B0, kPropWebColorLightSteelBlue},
    {79, "IDS_WEB_COLOR_LIGHT_YELLOW", 0xE0FFFF, kPropWebColorLightYellow},
    {80, "IDS_WEB_COLOR_LIME", 0x00FF00, kPropWebColorLime},
    {81, "IDS_WEB_COLOR_LIME_GREEN", 0x32CD32, kPropWebColorLimeGreen},
    {82, "IDS_WEB_COLOR_LINEN", 0xE6F0FA, kPropWebColorLinen},
    {83, "IDS_WEB_COLOR_MAGENTA", 0xFF00FF, kPropWebColorMagenta},
    {84, "IDS_WEB_COLOR_MAROON", 0x000080, kPropWebColorMaroon},
    {85, "IDS_WEB_COLOR_MEDIUM_AQUA_MARINE", 0xAACD66, kPropWebColorMediumAquaMarine},
    {86, "IDS_WEB_COLOR_MEDIUM_BLUE", 0xCD0000, kPropWebColorMediumBlue},
    {87, "IDS_WEB_COLOR_MEDIUM_GRAY", 0xA4A0A0, kPropWebColorMediumGray},
    {88, "IDS_WEB_COLOR_MEDIUM_GREEN", 0xC0DCC0, kPropWebColorMediumGreen},
    {89, "IDS_WEB_COLOR_MEDIUM_ORCHID", 0xD355BA, kPropWebColorMediumOrchid},
    {90, "IDS_WEB_COLOR_MEDIUM_PURPLE", 0xDB7093, kPropWebColorMediumPurple},
    {91, "IDS_WEB_COLOR_MEDIUM_SEA_GREEN", 0x71B33C, kPropWebColorMediumSeaGreen},
    {92, "IDS_WEB_COLOR_MEDIUM_SLATE_BLUE", 0xEE687B, kPropWebColorMediumSlateBlue},
    {93, "IDS_WEB_COLOR_MEDIUM_SPRING_GREEN", 0x9AFA00, kPropWebColorMediumSpringGreen},
    {94, "IDS_WEB_COLOR_MEDIUM_TURQUOISE", 0xCCD148, kPropWebColorMediumTurquoise},
    {95, "IDS_WEB_COLOR_MEDIUM_VIOLETRED", 0x8515C7, kPropWebColorMediumVioletRed},
    {96, "IDS_WEB_COLOR_MIDNIGHT_BLUE", 0x701919, kPropWebColorMidnightBlue},
    {97, "IDS_WEB_COLOR_MINTCREAM", 0xFAFFF5, kPropWebColorMintCream},
    {98, "IDS_WEB_COLOR_MISTY_ROSE", 0xE1E4FF, kPropWebColorMistyRose},
    {99, "IDS_WEB_COLOR_MOCCASIN", 0xB5E4FF, kPropWebColorMoccasin},
    {100, "IDS_WEB_COLOR_NAVAJO_WHITE", 0xADDEFF, kPropWebColorNavajoWhite},
    {101, "IDS_WEB_COLOR_NAVY", 0x800000, kPropWebColorNavy},
    {102, "IDS_WEB_COLOR_OLD_LACE", 0xE6F5FD, kPropWebColorOldLace},
    {103, "IDS_WEB_COLOR_OLIVE", 0x008080, kPropWebColorOlive},
    {104, "IDS_WEB_COLOR_OLIVED_RAB", 0x238E6B, kPropWebColorOliveRab},
    {105, "IDS_WEB_COLOR_ORANGE", 0x00A5FF, kPropWebColorOrange},
    {106, "IDS_WEB_COLOR_ORANGE_RED", 0x0045FF, kPropWebColorOrangeRed},
    {107, "IDS_WEB_COLOR_ORCHID", 0xD670DA, kPropWebColorOrchid},
    {108, "IDS_WEB_COLOR_PALE_GOLDENROD", 0xAAE8EE, kPropWebColorPaleGoldenrod},
    {109, "IDS_WEB_COLOR_PALE_GREEN", 0x98FB98, kPropWebColorPaleGreen},
    {110, "IDS_WEB_COLOR_PALE_TURQUOISE", 0xEEEEAF, kPropWebColorPaleTurquoise},
    {111, "IDS_WEB_COLOR_PALE_VIOLET_RED", 0x9370DB, kPropWebColorPaleVioletRed},
    {112, "IDS_WEB_COLOR_PAPAYA_WHIP", 0xD5EFFF, kPropWebColorPapayaWhip},
    {113, "IDS_WEB_COLOR_PEACHPUFF", 0xB9DAFF, kPropWebColorPeachPuff},
    {114, "IDS_WEB_COLOR_PERU", 0x3F85CD, kPropWebColorPeru},
    {115, "IDS_WEB_COLOR_PINK", 0xCBC0FF, kPropWebColorPink},
    {116, "IDS_WEB_COLOR_PLUM", 0xDDA0DD, kPropWebColorPlum},
    {117, "IDS_WEB_COLOR_POWDER_BLUE", 0xE6E0B0, kPropWebColorPowderBlue},
    {118, "IDS_WEB_COLOR_PURPLE", 0x800080, kPropWebColorPurple},
    {119, "IDS_WEB_COLOR_RED", 0x0000FF, kPropWebColorRed},
    {120, "IDS_WEB_COLOR_ROSY_BROWN", 0x8F8FBC, kPropWebColorRosyBrown},
    {121, "IDS_WEB_COLOR_ROYAL_BLUE", 0xE16941, kPropWebColorRoyalBlue},
    {122, "IDS_WEB_COLOR_SADDLE_BROWN", 0x13458B, kPropWebColorSaddleBrown},
    {123, "IDS_WEB_COLOR_SALMON", 0x7280FA, kPropWebColorSalmon},
    {124, "IDS_WEB_COLOR_SANDYBROWN", 0x60A4F4, kPropWebColorSandyBrown},
    {125, "IDS_WEB_COLOR_SEAGREEN", 0x578B2E, kPropWebColorSeagreen},
    {126, "IDS_WEB_COLOR_SEASHELL", 0xEEF5FF, kPropWebColorSeaShell},
    {127, "IDS_WEB_COLOR_SIENNA", 0x2D52A0, kPropWebColorSienna},
    {128, "IDS_WEB_COLOR_SILVER", 0xC0C0C0, kPropWebColorSilver},
    {129, "IDS_WEB_COLOR_SKY_BLUE", 0xEBCE87, kPropWebColorSkyBlue},
    {130, "IDS_WEB_COLOR_SLATE_BLUE", 0xCD5A6A, kPropWebColorSlateBlue},
    {131, "IDS_WEB_COLOR_SLATE_GRAY", 0x908070, kPropWebColorSlateGray},
    {132, "IDS_WEB_COLOR_SNOW", 0xFAFAFF, kPropWebColorSnow},
    {133, "IDS_WEB_COLOR_SPRING_GREEN", 0x7FFF00, kPropWebColorSpringGreen},
    {134, "IDS_WEB_COLOR_STEEL_BLUE", 0xB48246, kPropWebColorSteelBlue},
    {135, "IDS_WEB_COLOR_TAN", 0x8CB4D2, kPropWebColorTan},
    {136, "IDS_WEB_COLOR_TEAL", 0x808000, kPropWebColorTeal},
    {137, "IDS_WEB_COLOR_THISTLE", 0xD8BFD8, kPropWebColorThistle},
    {138, "IDS_WEB_COLOR_TOMATO", 0x4763FF, kPropWebColorTomato},
    {139, "IDS_WEB_COLOR_TURQUOISE", 0xD0E040, kPropWebColorTurquoise},
    {140, "IDS_WEB_COLOR_VIOLET", 0xEE82EE, kPropWebColorViolet},
    {141, "IDS_WEB_COLOR_VIOLET_RED", 0x9020D0, kPropWebColorVioletRed},
    {142, "IDS_WEB_COLOR_WHEAT", 0xB3DEF5, kPropWebColorWheat},
    {143, "IDS_WEB_COLOR_WHITE", 0xFFFFFF, kPropWebColorWhite},
    {144, "IDS_WEB_COLOR_WHITESMOKE", 0xF5F5F5, kPropWebColorWhiteSmoke},
    {145, "IDS_WEB_COLOR_YELLOW", 0x00FFFF, kPropWebColorYellow},
    {146, "IDS_WEB_COLOR_YELLOW_GREEN", 0x32CD9A, kPropWebColorYellowGreen},
};

// Ids, not positions, in the order in which kWebColors shows them: it begins with 143, 132, 55,
// which are White, Snow and HoneyDew, and ends with 127, 12, 84, which are Sienna, Brown and
// Maroon. Each id from 1 to 146 has to occur exactly once. The compiler rejects a list that is too
// short or an id without a row, because the table is computed in a constant expression. It does
// not notice an id given twice, which would drop another colour, nor surplus entries at the end,
// which are never read.
inline constexpr int32_t kWebColorOrder[] = {
    143, 132, 55,  97, 5,   1,   49,  144, 126, 6,   102, 20,  45,  59,  2,   82,  62,  98,  48, 71,  128,
    26,  87,  52,  42, 77,  131, 37,  8,   57,  66,  123, 34,  73,  21,  119, 44,  33,  115, 72, 56,  40,
    95,  141, 111, 17, 138, 106, 31,  105, 50,  145, 79,  64,  69,  112, 99,  113, 108, 60,  28, 61,  137,
    116, 140, 107, 47, 83,  89,  90,  11,  39,  32,  29,  118, 58,  76,  130, 36,  92,  54,  15, 63,  80,
    81,  109, 70,  93, 133, 91,  125, 46,  53,  88,  27,  146, 104, 103, 30,  85,  35,  74,  24, 136, 3,
    22,  67,  110, 4,  139, 94,  38,  14,  134, 78,  117, 65,  129, 75,  41,  43,  18,  121, 10, 86,  23,
    101, 96,  19,  9,  7,   100, 142, 13,  135, 120, 124, 68,  51,  25,  114, 16,  122, 127, 12, 84};

// 30 rows: the indexes 0 to 24, 26 to 28, and the two negative ones. It is a number of rows and
// not a limit for indexes.
inline constexpr size_t kWinColorsCount = std::size(kWinColors);
// 146, which is also the highest id, since the ids run from 1 without gaps. It fixes the size of
// kWebColors, so that table grows along with this one.
inline constexpr size_t kWebColorsOldCount = std::size(kWebColorsOld);

/// The web colours grouped by appearance, whites first and browns last.
inline constexpr std::array<WebColor, kWebColorsOldCount> kWebColors = [] {
  // The braces give every row a value before the loop assigns it; before C++20 a constant
  // expression could not declare the array without one. An empty row would have the id 0 and a
  // null key, so the loop has to reach all of them.
  std::array<WebColor, kWebColorsOldCount> rows{};
  // The - 1 turns an id into a position. For at = 0 the id is 143, and kWebColorsOld[142] is
  // White; for at = 145 the id is 84, and kWebColorsOld[83] is Maroon. Without it each colour
  // would be replaced by its successor, and id 146 would read past the end. The row is copied
  // whole, so kWebColors[0].id is still 143: finding an id in this table takes a scan.
  for (size_t at = 0; at < rows.size(); ++at) rows[at] = kWebColorsOld[kWebColorOrder[at] - 1];
  // The result is a constant, so the table is ready before any dynamic initialization, and static
  // objects elsewhere may use it in their constructors. Its rows are copies: the address of a row
  // here never equals that of the same colour in kWebColorsOld, so compare ids and not pointers.
  return rows;
}();
// Equal to kWebColorsOldCount by construction, so either count bounds a loop over either web
// table.
inline constexpr size_t kWebColorsCount = kWebColors.size();

/// The automatic colour.
inline constexpr Term kPropEnumTermColorTypeAuto{u"AutoColor", u"АвтоЦвет"};

}  // namespace vorn
