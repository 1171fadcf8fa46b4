#include <vorn/presentation/enumerations/text_layout.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

constexpr EnumerationTable kHorizontalAlign{
    .name = kPropEnumTermHAlign,
    .id = kHorizontalAlignTypeId,
    .factoryTypeId = kHorizontalAlignFactoryTypeId,
    .factoryId = kHorizontalAlignFactoryClsid,
    .items = {{HorizontalAlign::Left, kPropEnumValTermHAlignLeft, "IDS_PROPVAL_HALIGN_LEFT"},
              {HorizontalAlign::Center, kPropEnumValTermHAlignCenter, "IDS_PROPVAL_HALIGN_CENTER"},
              {HorizontalAlign::Right, kPropEnumValTermHAlignRight, "IDS_PROPVAL_HALIGN_RIGHT"},
              {HorizontalAlign::Justify, kPropEnumValTermHAlignJustify, "IDS_VALUESHALIGN_JUSTIFY"},
              {HorizontalAlign::Auto, kPropEnumValTermHAlignAuto, "IDS_PROPVAL_HALIGN_AUTO"}},
};
const EnumerationClass kHorizontalAlignClass{kHorizontalAlign};

constexpr EnumerationTable kVerticalAlign{
    .name = kPropEnumTermVAlign,
    .id = kVerticalAlignTypeId,
    .factoryTypeId = kVerticalAlignFactoryTypeId,
    .factoryId = kVerticalAlignFactoryClsid,
    .items = {{VerticalAlign::Top, kPropEnumValTermVAlignTop, "IDS_PROPVAL_VALIGN_TOP"},
              {VerticalAlign::Center, kPropEnumValTermVAlignCenter, "IDS_PROPVAL_VALIGN_CENTER"},
              {VerticalAlign::Bottom, kPropEnumValTermVAlignBottom, "IDS_PROPVAL_VALIGN_BOTTOM"}},
};
const EnumerationClass kVerticalAlignClass{kVerticalAlign};

constexpr EnumerationTable kTextPositionRelativeToPicture{
    .name = kCellTextPosition,
    .id = kTextPositionRelativeToPictureTypeId,
    .factoryTypeId = kTextPositionRelativeToPictureFactoryTypeId,
    .factoryId = kTextPositionRelativeToPictureFactoryClsid,
    .items = {{TextPositionRelativeToPicture::Left, kCellTextPositionLeft, "IDS_PROPVAL_CELL_TEXT_POISITION_LEFT"},
              {TextPositionRelativeToPicture::Right, kCellTextPositionRight, "IDS_PROPVAL_CELL_TEXT_POISITION_RIGHT"},
              {TextPositionRelativeToPicture::Top, kCellTextPositionTop, "IDS_PROPVAL_CELL_TEXT_POISITION_TOP"},
              {TextPositionRelativeToPicture::Bottom, kCellTextPositionBottom,
               "IDS_PROPVAL_CELL_TEXT_POISITION_BOTTOM"},
              {TextPositionRelativeToPicture::OnTop, kCellTextPositionOver, "IDS_PROPVAL_CELL_TEXT_POISITION_OVER"},
              {TextPositionRelativeToPicture::Auto, kCellTextPositionAuto, "IDS_PROPVAL_CELL_TEXT_POISITION_AUTO"}},
};
const EnumerationClass kTextPositionRelativeToPictureClass{kTextPositionRelativeToPicture};

constexpr EnumerationTable kTextDirection{
    .name = kEnumTextDirection,
    .id = kTextDirectionTypeId,
    .factoryTypeId = kTextDirectionFactoryTypeId,
    .factoryId = kTextDirectionFactoryClsid,
    .items = {{TextDirection::LeftToRight, kEnumTextDirectionLeftToRight, "IDS_TEXTDIRECTION_LEFTTORIGHT"},
              {TextDirection::RightToLeft, kEnumTextDirectionRightToLeft, "IDS_TEXTDIRECTION_RIGHTTOLEFT"}},
};
const EnumerationClass kTextDirectionClass{kTextDirection};

}  // namespace
}  // namespace vorn
