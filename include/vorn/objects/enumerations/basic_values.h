#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/base/com/uuid.h>
#include <vorn/numeric/round_mode.h>
#include <vorn/values/qualifiers.h>
#include <vorn/values/term.h>

// The script enumerations that go with identifiers, qualifiers, rounding, text search and picture values. The numbers
// of their items are stored. UUIDVersion and RoundMode are the enumerations of <vorn/base/com/uuid.h> and
// <vorn/numeric/round_mode.h>.

namespace vorn {

enum class AllowedSign : int32_t { Any = 0, Nonnegative = 1 };

/// The numbers are the flag of LengthQualifiers.
enum class AllowedLength : int32_t { Fixed = 0, Variable = 1 };

/// The numbers are the bits of DateQualifiers.
enum class DateFractions : int32_t {
  Date = DateQualifiers::kDate,
  Time = DateQualifiers::kTime,
  DateTime = DateQualifiers::kDateTime,
};

enum class SearchDirection : int32_t { FromBegin = 0, FromEnd = 1 };

/// There is no item 2.
enum class PictureType : int32_t { Empty = 0, FromLib = 1, Absolute = 3 };

inline constexpr GUID kUUIDVersionTypeId = "b9a4f841-a6a5-4464-b18e-dd0ef0cce96c"_guid;
inline constexpr GUID kUUIDVersionFactoryTypeId = "71f49a09-2ffe-4b92-86ea-24d09d25e110"_guid;
inline constexpr GUID kUUIDVersionFactoryClsid = "6f8a371e-5327-417d-a483-3ed3f3c62a4c"_guid;

inline constexpr GUID kAllowedSignTypeId = "9c4a8801-ff83-40d7-96d7-cc2b85430fbe"_guid;
inline constexpr GUID kAllowedSignFactoryTypeId = "eb851bfe-cc2a-4d16-84a4-e480da76672d"_guid;
inline constexpr GUID kAllowedSignFactoryClsid = "93946520-6ddd-4496-97cc-4a71def1e5a3"_guid;

inline constexpr GUID kAllowedLengthTypeId = "3e4a7ff2-82a0-40ee-9000-3e83a3191b71"_guid;
inline constexpr GUID kAllowedLengthFactoryTypeId = "2f7878c0-bc8a-4820-a3b9-6bf1111ae5b0"_guid;
inline constexpr GUID kAllowedLengthFactoryClsid = "0972aa9b-26c4-4856-9476-3e30d06c7273"_guid;

inline constexpr GUID kDateFractionsTypeId = "8089abb5-ff39-4414-8252-c0dcef1c3d6b"_guid;
inline constexpr GUID kDateFractionsFactoryTypeId = "83f71799-efb3-4984-a19b-6ed4f3cbc691"_guid;
inline constexpr GUID kDateFractionsFactoryClsid = "ead1662c-84b6-473a-a536-e51463c1452b"_guid;

inline constexpr GUID kRoundModeTypeId = "32c82ccd-fef3-4070-beb5-b9c52afc781d"_guid;
inline constexpr GUID kRoundModeFactoryTypeId = "a47c4665-311c-405a-828e-0c5a3ca3bdda"_guid;
inline constexpr GUID kRoundModeFactoryClsid = "49d29045-277c-4638-8043-81e5405d913f"_guid;

inline constexpr GUID kSearchDirectionTypeId = "bee8fa9f-59d0-4e71-9f6e-599d83cb1960"_guid;
inline constexpr GUID kSearchDirectionFactoryTypeId = "ca8683c7-a41c-4c82-b912-6afb606e8b01"_guid;
inline constexpr GUID kSearchDirectionFactoryClsid = "7f0424e0-b406-4eba-8610-7f3366c308fd"_guid;

inline constexpr GUID kPictureTypeTypeId = "01269bd2-a912-464a-8f77-62104e5fa0c2"_guid;
inline constexpr GUID kPictureTypeFactoryTypeId = "05c9ca5d-2e74-40e3-8929-6b9583a0ca90"_guid;
inline constexpr GUID kPictureTypeFactoryClsid = "b4dddebf-a969-4383-a012-21d741cc0efe"_guid;

inline constexpr Term kUUIDVersionTerm{u"UUIDVersion", u"ВерсияУникальногоИдентификатора"};
inline constexpr Term kAllowedSignTerm{u"AllowedSign", u"ДопустимыйЗнак"};
inline constexpr Term kAllowedLengthTerm{u"AllowedLength", u"ДопустимаяДлина"};
inline constexpr Term kDateFractionsTerm{u"DateFractions", u"ЧастиДаты"};
inline constexpr Term kRoundModeTerm{u"RoundMode", u"РежимОкругления"};
inline constexpr Term kSearchDirectionTerm{u"SearchDirection", u"НаправлениеПоиска"};
inline constexpr Term kPictureTypeTerm{u"PictureType", u"ВидКартинки"};

}  // namespace vorn
