#include "objects/qualifiers_value.h"

#include <optional>

#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/script_class.h>

namespace vorn {
namespace {

constexpr Term kNumberOfDigitsTerm{u"NumberOfDigits", u"ЧислоРазрядов"};
constexpr Term kNumberOfFractionDigitsTerm{u"NumberOfDigitsAfterTheDecimalPoint", u"ЧислоРазрядовДробнойЧасти"};
constexpr Term kStringLengthTerm{u"StringLength", u"ДлинаСтроки"};

/// A count of digits or units, which is 0 when absent.
using Count = std::optional<Converted<Numeric>>;

/// The integer part of the count, 0 below 0, and only its low 32 bits.
uint32_t count_of(const Count& count) {
  if (!count) return 0;
  const Numeric& number = *count;
  return number.sign() < 0 ? 0 : static_cast<uint32_t>(number);
}

/// `Own` is an IQualifiersValueOf<Record>; `Derived` has the table and the members that read the record.
template <class Derived, class Record, class Own>
class QualifiersValue : public ScriptObject<Derived, Own, IKeyFields> {
 public:
  void set(const Record& record) final { record_ = record; }
  const Record& get() final { return record_; }

  bool isEqual(IValue* other) final {
    if (other == this) return true;
    const InterfacePtr<Own> peer = query<Own>(other);
    return peer && peer->get() == record_;
  }
  void addKeyFields(KeyHasher& hash) final { add_key_fields(hash, record_); }

 protected:
  Record record_;
};

template <class Derived, class Record, class Own>
class LengthQualifiersValue : public QualifiersValue<Derived, Record, Own> {
 public:
  int32_t hashCode() final { return static_cast<int32_t>(this->record_.length()); }

 protected:
  uint32_t length() const { return this->record_.length(); }
  Value allowedLength() const {
    return enum_value(kAllowedLengthTypeId, this->record_.isFixed() ? AllowedLength::Fixed : AllowedLength::Variable);
  }

  void start(const Count& length, std::optional<Enumerated<kAllowedLengthTypeId, AllowedLength>> allowed) {
    this->record_ = Record(count_of(length), !allowed || allowed->value == AllowedLength::Variable);
  }
};

class NumberQualifiersValue final
    : public QualifiersValue<NumberQualifiersValue, NumericQualifiers, INumberQualifiersValue> {
 public:
  static const TypeTable kType;

  int32_t hashCode() override { return static_cast<int32_t>(record_.length()); }
  void allowedSign(GenericValue& out) override { out.assign(allowedSignItem()); }
  void digits(GenericValue& out) override { out.assign(record_.length()); }
  void fractionDigits(GenericValue& out) override { out.assign(record_.precision()); }

 private:
  Value allowedSignItem() const {
    return enum_value(kAllowedSignTypeId, record_.positive() ? AllowedSign::Nonnegative : AllowedSign::Any);
  }

  void start(const Count& digits, const Count& fraction,
             std::optional<Enumerated<kAllowedSignTypeId, AllowedSign>> sign) {
    record_ = NumericQualifiers(count_of(digits), count_of(fraction), sign && sign->value == AllowedSign::Nonnegative);
  }
};

constinit const TypeTable NumberQualifiersValue::kType{
    .name = kNumericQualifiersTerm,
    .id = kNumberQualifiersTypeId,
    .instanceId = kNumberQualifiersValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_NUMERICQUALIFIERS",
    .isMutable = false,
    .constructors = {{constructor<&NumberQualifiersValue::start>,
                      {optional(kNumberOfDigitsTerm, kNumberTypeId),
                       optional(kNumberOfFractionDigitsTerm, kNumberTypeId),
                       optional(kNumericQualifiersAllowedSignTerm, kAllowedSignTypeId)}}},
    .properties = {{kNumericQualifiersDigitsTerm, kNumberTypeId, getter<&NumberQualifiersValue::digits>},
                   {kNumericQualifiersFractionDigitsTerm, kNumberTypeId,
                    getter<&NumberQualifiersValue::fractionDigits>},
                   {kNumericQualifiersAllowedSignTerm, kAllowedSignTypeId,
                    getter<&NumberQualifiersValue::allowedSign>}},
};

const ScriptClass<NumberQualifiersValue> kNumberQualifiersClass;

class StringQualifiersValue final
    : public LengthQualifiersValue<StringQualifiersValue, StringQualifiers, IStringQualifiersValue> {
 public:
  static const TypeTable kType;
};

constinit const TypeTable StringQualifiersValue::kType{
    .name = kStringQualifiersTerm,
    .id = kStringQualifiersTypeId,
    .instanceId = kStringQualifiersValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_STRINGQUALIFIERS",
    .isMutable = false,
    .constructors = {{constructor<&StringQualifiersValue::start>,
                      {optional(kStringLengthTerm, kNumberTypeId),
                       optional(kStringQualifiersAllowedLengthTerm, kAllowedLengthTypeId)}}},
    .properties = {{kStringQualifiersLengthTerm, kNumberTypeId, getter<&StringQualifiersValue::length>},
                   {kStringQualifiersAllowedLengthTerm, kAllowedLengthTypeId,
                    getter<&StringQualifiersValue::allowedLength>}},
};

const ScriptClass<StringQualifiersValue> kStringQualifiersClass;

class BinaryDataQualifiersValue final
    : public LengthQualifiersValue<BinaryDataQualifiersValue, BinaryQualifiers, IBinaryDataQualifiersValue> {
 public:
  static const TypeTable kType;
};

constinit const TypeTable BinaryDataQualifiersValue::kType{
    .name = kBinaryQualifiersTerm,
    .id = kBinaryDataQualifiersTypeId,
    .instanceId = kBinaryDataQualifiersValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_BINARYQUALIFIERS",
    .isMutable = false,
    .constructors = {{constructor<&BinaryDataQualifiersValue::start>,
                      {optional(kBinaryQualifiersLengthTerm, kNumberTypeId),
                       optional(kBinaryQualifiersAllowedLengthTerm, kAllowedLengthTypeId)}},
                     {}},
    .properties = {{kBinaryQualifiersLengthTerm, kNumberTypeId, getter<&BinaryDataQualifiersValue::length>},
                   {kBinaryQualifiersAllowedLengthTerm, kAllowedLengthTypeId,
                    getter<&BinaryDataQualifiersValue::allowedLength>}},
};

const ScriptClass<BinaryDataQualifiersValue> kBinaryDataQualifiersClass;

class DateQualifiersValue final : public QualifiersValue<DateQualifiersValue, DateQualifiers, IDateQualifiersValue> {
 public:
  static const TypeTable kType;

  int32_t hashCode() override { return record_.fractions(); }

 private:
  Value dateFractions() const { return enum_value(kDateFractionsTypeId, record_.fractions()); }

  void start(std::optional<Enumerated<kDateFractionsTypeId>> fractions) {
    record_ = DateQualifiers(fractions ? fractions->value : DateQualifiers::kDateTime);
  }
};

constinit const TypeTable DateQualifiersValue::kType{
    .name = kDateQualifiersTerm,
    .id = kDateQualifiersTypeId,
    .instanceId = kDateQualifiersValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_DATEQUALIFIERS",
    .isMutable = false,
    .constructors = {{constructor<&DateQualifiersValue::start>,
                      {optional(kDateQualifiersDateFractionsTerm, kDateFractionsTypeId)}}},
    .properties = {{kDateQualifiersDateFractionsTerm, kDateFractionsTypeId,
                    getter<&DateQualifiersValue::dateFractions>}},
};

const ScriptClass<DateQualifiersValue> kDateQualifiersClass;

template <class Own, class Record>
InterfacePtr<IValue> create_holding(const GUID& clsid, const Record& record) {
  const auto value = create_instance<Own>(clsid);
  if (!value) return nullptr;
  value->set(record);
  return query<IValue>(value);
}

}  // namespace

InterfacePtr<IValue> create_qualifiers_value(const NumericQualifiers& record) {
  return create_holding<INumberQualifiersValue>(kNumberQualifiersValueClsid, record);
}

InterfacePtr<IValue> create_qualifiers_value(const StringQualifiers& record) {
  return create_holding<IStringQualifiersValue>(kStringQualifiersValueClsid, record);
}

InterfacePtr<IValue> create_qualifiers_value(const DateQualifiers& record) {
  return create_holding<IDateQualifiersValue>(kDateQualifiersValueClsid, record);
}

InterfacePtr<IValue> create_qualifiers_value(const BinaryQualifiers& record) {
  return create_holding<IBinaryDataQualifiersValue>(kBinaryDataQualifiersValueClsid, record);
}

}  // namespace vorn
