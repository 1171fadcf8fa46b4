#include <vorn/presentation/border.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/color.h>
#include <vorn/presentation/enumerations/kinds.h>
#include <vorn/presentation/font.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

constexpr EnumerationTable kColorType{
    .name = kColorTypeTerm,
    .id = kColorTypeTypeId,
    .factoryTypeId = kColorTypeFactoryTypeId,
    .factoryId = kColorTypeFactoryClsid,
    .items = {{Color::Absolute, {u"Absolute", u"Абсолютный"}, "IDS_CT_ABS"},
              {Color::StyleItem, {u"StyleItem", u"ЭлементСтиля"}, "IDS_CT_OX"},
              {Color::WebColor, {u"WebColor", u"WebЦвет"}, "IDS_CT_WEB"},
              {Color::WindowsColor, {u"WindowsColor", u"WindowsЦвет"}, "IDS_CT_WIN"},
              {Color::AutoColor, {u"AutoColor", u"АвтоЦвет"}, "IDS_CT_AUTO"}},
};
const EnumerationClass kColorTypeClass{kColorType};

constexpr EnumerationTable kFontType{
    .name = kFontTypeTerm,
    .id = kFontTypeTypeId,
    .factoryTypeId = kFontTypeFactoryTypeId,
    .factoryId = kFontTypeFactoryClsid,
    .items = {{Font::Absolute, {u"Absolute", u"Абсолютный"}, "IDS_FT_ABS"},
              {Font::StyleItem, {u"StyleItem", u"ЭлементСтиля"}, "IDS_FT_OX"},
              {Font::WindowsFont, {u"WindowsFont", u"WindowsШрифт"}, "IDS_FT_SYSTEM"},
              {Font::AutoFont, {u"AutoFont", u"АвтоШрифт"}, "IDS_FT_AUTO"}},
};
const EnumerationClass kFontTypeClass{kFontType};

constexpr EnumerationTable kBorderType{
    .name = kBorderTypeTerm,
    .id = kBorderTypeTypeId,
    .factoryTypeId = kBorderTypeFactoryTypeId,
    .factoryId = kBorderTypeFactoryClsid,
    .items = {{kBorderAbsolute, {u"Absolute", u"Абсолютная"}, "IDS_BK_ABS"},
              {kBorderStyleItem, {u"StyleItem", u"ЭлементСтиля"}, "IDS_BK_OX"}},
};
const EnumerationClass kBorderTypeClass{kBorderType};

// The numbers are the border types of the ControlBorder class; Double came after the others.
constexpr EnumerationTable kControlBorderType{
    .name = kControlBorderTypeTerm,
    .id = kControlBorderTypeValueTypeId,
    .factoryTypeId = kControlBorderTypeFactoryTypeId,
    .factoryId = kControlBorderTypeFactoryClsid,
    .items = {{0, {u"WithoutBorder", u"БезРамки"}, "IDS_BT_NONE"},
              {200, {u"Double", u"Двойная"}, "IDS_BT_DOUBLE"},
              {1, {u"Single", u"Одинарная"}, "IDS_BT_SINGLE"},
              {2, {u"Embossed", u"Выпуклая"}, "IDS_BT_UP"},
              {3, {u"Indented", u"Вдавленная"}, "IDS_BT_DOWN"},
              {4, {u"Underline", u"Подчеркивание"}, "IDS_BT_UNDERLINE"},
              {5, {u"DoubleUnderline", u"ДвойноеПодчеркивание"}, "IDS_BT_DOUBLE_UNDERLINE"},
              {6, {u"Rounded", u"Скругленная"}, "IDS_BT_ROUNDED"},
              {7, {u"Overline", u"ЧертаСверху"}, "IDS_BT_OVERLINE"}},
};
const EnumerationClass kControlBorderTypeClass{kControlBorderType};

}  // namespace
}  // namespace vorn
