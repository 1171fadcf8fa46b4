#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/script/enumeration.h>

namespace vorn {
namespace {

constexpr EnumerationTable kUUIDVersion{
    .name = kUUIDVersionTerm,
    .id = kUUIDVersionTypeId,
    .factoryTypeId = kUUIDVersionFactoryTypeId,
    .factoryId = kUUIDVersionFactoryClsid,
    .items = {{UUIDVersion::TimeBased, {u"Version1", u"Версия1"}, "IDS_UUID_VERSION1"},
              {UUIDVersion::NameBasedMD5, {u"Version3", u"Версия3"}, "IDS_UUID_VERSION3"},
              {UUIDVersion::Random, {u"Version4", u"Версия4"}, "IDS_UUID_VERSION4"},
              {UUIDVersion::NameBasedSHA1, {u"Version5", u"Версия5"}, "IDS_UUID_VERSION5"}},
};
const EnumerationClass kUUIDVersionClass{kUUIDVersion};

constexpr EnumerationTable kAllowedSign{
    .name = kAllowedSignTerm,
    .id = kAllowedSignTypeId,
    .factoryTypeId = kAllowedSignFactoryTypeId,
    .factoryId = kAllowedSignFactoryClsid,
    .items = {{AllowedSign::Any, {u"Any", u"Любой"}, "IDS_VALUEALLOWEDSIGN_ANY"},
              {AllowedSign::Nonnegative, {u"Nonnegative", u"Неотрицательный"}, "IDS_VALUEALLOWEDSIGN_NONNEGATIVE"}},
};
const EnumerationClass kAllowedSignClass{kAllowedSign};

constexpr EnumerationTable kAllowedLength{
    .name = kAllowedLengthTerm,
    .id = kAllowedLengthTypeId,
    .factoryTypeId = kAllowedLengthFactoryTypeId,
    .factoryId = kAllowedLengthFactoryClsid,
    .items = {{AllowedLength::Fixed, {u"Fixed", u"Фиксированная"}, "IDS_VALUEALLOWEDLENGTH_FIXED"},
              {AllowedLength::Variable, {u"Variable", u"Переменная"}, "IDS_VALUEALLOWEDLENGTH_VARYING"}},
};
const EnumerationClass kAllowedLengthClass{kAllowedLength};

constexpr EnumerationTable kDateFractions{
    .name = kDateFractionsTerm,
    .id = kDateFractionsTypeId,
    .factoryTypeId = kDateFractionsFactoryTypeId,
    .factoryId = kDateFractionsFactoryClsid,
    .items = {{DateFractions::Date, {u"Date", u"Дата"}, "IDS_VALUEDATEFRACTION_DATE"},
              {DateFractions::Time, {u"Time", u"Время"}, "IDS_VALUEDATEFRACTION_TIME"},
              {DateFractions::DateTime, {u"DateTime", u"ДатаВремя"}, "IDS_VALUEDATEFRACTION_DATETIME"}},
};
const EnumerationClass kDateFractionsClass{kDateFractions};

constexpr EnumerationTable kRoundMode{
    .name = kRoundModeTerm,
    .id = kRoundModeTypeId,
    .factoryTypeId = kRoundModeFactoryTypeId,
    .factoryId = kRoundModeFactoryClsid,
    .items = {{NumericRoundMode::Round15as10, {u"Round15as10", u"Окр15как10"}, "IDS_VALUEROUNDMODE_ROUND15AS10"},
              {NumericRoundMode::Round15as20, {u"Round15as20", u"Окр15как20"}, "IDS_VALUEROUNDMODE_ROUND15AS20"}},
};
const EnumerationClass kRoundModeClass{kRoundMode};

constexpr EnumerationTable kSearchDirection{
    .name = kSearchDirectionTerm,
    .id = kSearchDirectionTypeId,
    .factoryTypeId = kSearchDirectionFactoryTypeId,
    .factoryId = kSearchDirectionFactoryClsid,
    .items = {{SearchDirection::FromBegin, {u"FromBegin", u"СНачала"}, "IDS_VALUESEARCHDIRECTION_FROMBEGIN"},
              {SearchDirection::FromEnd, {u"FromEnd", u"СКонца"}, "IDS_VALUESEARCHDIRECTION_FROMEND"}},
};
const EnumerationClass kSearchDirectionClass{kSearchDirection};

constexpr EnumerationTable kPictureType{
    .name = kPictureTypeTerm,
    .id = kPictureTypeTypeId,
    .factoryTypeId = kPictureTypeFactoryTypeId,
    .factoryId = kPictureTypeFactoryClsid,
    .items = {{PictureType::Empty, {u"Empty", u"Пустая"}, "IDS_VALUESPICTURETYPE_NONE"},
              {PictureType::FromLib, {u"FromLib", u"ИзБиблиотеки"}, "IDS_VALUESPICTURETYPE_OX"},
              {PictureType::Absolute, {u"Absolute", u"Абсолютная"}, "IDS_VALUESPICTURETYPE_ABS"}},
};
const EnumerationClass kPictureTypeClass{kPictureType};

}  // namespace
}  // namespace vorn
