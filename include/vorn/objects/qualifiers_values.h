#pragma once

#include <vorn/base/com/guid.h>
#include <vorn/base/com/unknown.h>
#include <vorn/values/qualifiers.h>
#include <vorn/values/term.h>

// The qualifiers of a type description as script values. Each holds one record, which its maker sets once; scripts
// only read them.

namespace vorn {

class GenericValue;

/// The record of a qualifier value.
template <class Record>
struct IQualifiersValueOf : IUnknown {
  /// For the value's maker only.
  virtual void set(const Record& record) = 0;
  /// Valid as long as the value.
  virtual const Record& get() = 0;
};

struct VORN_API INumberQualifiersValue : IQualifiersValueOf<NumericQualifiers> {
  static constexpr GUID kIid = "752bda75-9132-4cdc-93ba-cc089166cb72"_guid;

  /// The properties AllowedSign, Digits and FractionDigits.
  virtual void allowedSign(GenericValue& out) = 0;
  virtual void digits(GenericValue& out) = 0;
  virtual void fractionDigits(GenericValue& out) = 0;
};

struct VORN_API IStringQualifiersValue : IQualifiersValueOf<StringQualifiers> {
  static constexpr GUID kIid = "57a928cc-85b3-4b07-a6a3-26033dba2277"_guid;
};

struct VORN_API IDateQualifiersValue : IQualifiersValueOf<DateQualifiers> {
  static constexpr GUID kIid = "46885ea3-f36f-4fc7-99e7-f3df3f25b00a"_guid;
};

struct VORN_API IBinaryDataQualifiersValue : IQualifiersValueOf<BinaryQualifiers> {
  static constexpr GUID kIid = "6ccc0881-e5ed-4284-81f4-6f40499f4f13"_guid;
};

inline constexpr GUID kNumberQualifiersTypeId = "f6f6ce00-392c-49ed-8c6e-4e0295fd4051"_guid;
inline constexpr GUID kNumberQualifiersValueClsid = "cb52f539-9dd7-444c-92b4-a73b820ff9de"_guid;
inline constexpr GUID kStringQualifiersTypeId = "a5e1773c-a947-455a-a2f7-c51736d3f2de"_guid;
inline constexpr GUID kStringQualifiersValueClsid = "5887a1e5-b6a3-4615-9ce2-e52c15d84c24"_guid;
inline constexpr GUID kDateQualifiersTypeId = "e73e1337-53df-4b30-a78c-ee1e8cf30fc0"_guid;
inline constexpr GUID kDateQualifiersValueClsid = "52c003de-c7e5-4ddf-b8e9-fe7c456664b7"_guid;
inline constexpr GUID kBinaryDataQualifiersTypeId = "73315712-166d-400d-adaf-287bd8f41b8d"_guid;
inline constexpr GUID kBinaryDataQualifiersValueClsid = "48858ba3-5015-4ce7-b1fd-c798610f3217"_guid;

inline constexpr Term kNumericQualifiersTerm{u"NumberQualifiers", u"КвалификаторыЧисла"};
inline constexpr Term kStringQualifiersTerm{u"StringQualifiers", u"КвалификаторыСтроки"};
inline constexpr Term kDateQualifiersTerm{u"DateQualifiers", u"КвалификаторыДаты"};
inline constexpr Term kBinaryQualifiersTerm{u"BinaryDataQualifiers", u"КвалификаторыДвоичныхДанных"};

inline constexpr Term kNumericQualifiersDigitsTerm{u"Digits", u"Разрядность"};
inline constexpr Term kNumericQualifiersFractionDigitsTerm{u"FractionDigits", u"РазрядностьДробнойЧасти"};
inline constexpr Term kNumericQualifiersAllowedSignTerm{u"AllowedSign", u"ДопустимыйЗнак"};
inline constexpr Term kStringQualifiersLengthTerm{u"Length", u"Длина"};
inline constexpr Term kStringQualifiersAllowedLengthTerm{u"AllowedLength", u"ДопустимаяДлина"};
inline constexpr Term kDateQualifiersDateFractionsTerm{u"DateFractions", u"ЧастиДаты"};
inline constexpr Term kBinaryQualifiersLengthTerm = kStringQualifiersLengthTerm;
inline constexpr Term kBinaryQualifiersAllowedLengthTerm = kStringQualifiersAllowedLengthTerm;

}  // namespace vorn
