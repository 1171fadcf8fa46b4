#pragma once

#include <vorn/base/com/guid.h>
#include <vorn/values/term.h>

// The script enumerations of the kinds of colours, fonts and borders, and of the border types of the ControlBorder
// class. Their items are the numbers of Color::ColorKind, Font::FontKind, the kinds of OxBorder and OxLine, and the
// border types, which are stored.

namespace vorn {

inline constexpr GUID kColorTypeTypeId = "7c626d2b-6cc1-4f6c-9367-352a9da94a2e"_guid;
inline constexpr GUID kColorTypeFactoryTypeId = "855e72ce-dcee-4213-b394-e9a86f879930"_guid;
inline constexpr GUID kColorTypeFactoryClsid = "ca05e343-9935-4527-8f01-22a8c4868733"_guid;

inline constexpr GUID kFontTypeTypeId = "71be5c1b-80a3-4af8-a513-bcb1809976ac"_guid;
inline constexpr GUID kFontTypeFactoryTypeId = "0b18e1f4-5545-4274-8eaa-8c5b18228e73"_guid;
inline constexpr GUID kFontTypeFactoryClsid = "2b1eada7-0104-4508-a967-f5d227e0cb0d"_guid;

inline constexpr GUID kBorderTypeTypeId = "e5eddbe0-bc77-4f95-b139-068c6d2f0f09"_guid;
inline constexpr GUID kBorderTypeFactoryTypeId = "7fba4fde-53c3-4a90-8bf3-ed86702d01cf"_guid;
inline constexpr GUID kBorderTypeFactoryClsid = "8f365e17-781e-463b-a81d-45129a239255"_guid;

// The value type is kControlBorderTypeValueTypeId of <vorn/presentation/borders_lines.h>.
inline constexpr GUID kControlBorderTypeFactoryTypeId = "97740f42-09d2-46f3-8130-5baa6aa15335"_guid;
inline constexpr GUID kControlBorderTypeFactoryClsid = "f9ca795e-667f-4f0a-8281-f85f8f6826d3"_guid;

inline constexpr Term kColorTypeTerm{u"ColorType", u"ВидЦвета"};
inline constexpr Term kFontTypeTerm{u"FontType", u"ВидШрифта"};
inline constexpr Term kBorderTypeTerm{u"BorderType", u"ВидРамки"};
inline constexpr Term kControlBorderTypeTerm{u"ControlBorderType", u"ТипРамкиЭлементаУправления"};

}  // namespace vorn
