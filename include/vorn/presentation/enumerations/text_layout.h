#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/values/term.h>

// The script enumerations about how text is laid out. The numbers of their items are stored.

namespace vorn {

enum class HorizontalAlign : int32_t { Left, Center, Right, Justify, Auto };

inline constexpr GUID kHorizontalAlignTypeId = "43f9c095-40e8-441a-8fad-20a45798c71b"_guid;
inline constexpr GUID kHorizontalAlignFactoryTypeId = "bdc13cbc-c4e9-44de-9b4b-b3d80f07a96d"_guid;
inline constexpr GUID kHorizontalAlignFactoryClsid = "188ba277-4bb8-4b80-be06-635bc4a68a89"_guid;

inline constexpr Term kPropEnumTermHAlign{u"HorizontalAlign", u"ГоризонтальноеПоложение"};
inline constexpr Term kPropEnumValTermHAlignLeft{u"Left", u"Лево"};
inline constexpr Term kPropEnumValTermHAlignCenter{u"Center", u"Центр"};
inline constexpr Term kPropEnumValTermHAlignRight{u"Right", u"Право"};
inline constexpr Term kPropEnumValTermHAlignJustify{u"Justify", u"ПоШирине"};
inline constexpr Term kPropEnumValTermHAlignAuto{u"Auto", u"Авто"};

enum class VerticalAlign : int32_t { Top, Center, Bottom };

inline constexpr GUID kVerticalAlignTypeId = "52616226-8ccf-4d1d-a3da-827eeb4f9cf9"_guid;
inline constexpr GUID kVerticalAlignFactoryTypeId = "968ece7f-2b50-4240-a040-033642e642a5"_guid;
inline constexpr GUID kVerticalAlignFactoryClsid = "525ee677-f495-49d3-a1f9-f064d86034c8"_guid;

inline constexpr Term kPropEnumTermVAlign{u"VerticalAlign", u"ВертикальноеПоложение"};
inline constexpr Term kPropEnumValTermVAlignTop{u"Top", u"Верх"};
inline constexpr Term kPropEnumValTermVAlignCenter{u"Center", u"Центр"};
inline constexpr Term kPropEnumValTermVAlignBottom{u"Bottom", u"Низ"};

enum class TextPositionRelativeToPicture : int32_t { Left, Right, Top, Bottom, OnTop, Auto };

inline constexpr GUID kTextPositionRelativeToPictureTypeId = "03d986be-8b13-49cc-8b13-41b5c110fb94"_guid;
inline constexpr GUID kTextPositionRelativeToPictureFactoryTypeId = "bdf28a21-747b-461d-88cd-f5e20da72205"_guid;
inline constexpr GUID kTextPositionRelativeToPictureFactoryClsid = "619dd9e1-de2c-4dcd-856c-a2b00fed4e41"_guid;

inline constexpr Term kCellTextPosition{u"TextPositionRelativeToPicture", u"ПоложениеТекстаОтносительноКартинки"};
inline constexpr Term kCellTextPositionLeft{u"Left", u"Слева"};
inline constexpr Term kCellTextPositionRight{u"Right", u"Справа"};
inline constexpr Term kCellTextPositionTop{u"Top", u"Сверху"};
inline constexpr Term kCellTextPositionBottom{u"Bottom", u"Снизу"};
inline constexpr Term kCellTextPositionOver{u"OnTop", u"Поверх"};
inline constexpr Term kCellTextPositionAuto{u"Auto", u"Авто"};

enum class TextDirection : int32_t { LeftToRight, RightToLeft };

inline constexpr GUID kTextDirectionTypeId = "edfba7a4-8deb-4abf-827a-4089b749c07a"_guid;
inline constexpr GUID kTextDirectionFactoryTypeId = "7b77166e-6877-4416-bdd7-bd31a2bc3c1b"_guid;
inline constexpr GUID kTextDirectionFactoryClsid = "4d245a40-0cf6-45e4-b08b-5933247740e1"_guid;

inline constexpr Term kEnumTextDirection{u"TextDirection", u"НаправлениеТекста"};
inline constexpr Term kEnumTextDirectionLeftToRight{u"LeftToRight", u"СлеваНаправо"};
inline constexpr Term kEnumTextDirectionRightToLeft{u"RightToLeft", u"СправаНалево"};

}  // namespace vorn
