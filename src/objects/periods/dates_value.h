#pragma once

#include <array>
#include <span>

#include <vorn/calendar/date_list_adapter.h>
#include <vorn/objects/value_field_info.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>

#include "objects/stored_value.h"
#include "values/key_hash.h"

// What StandardBeginningDate and StandardPeriod share. Each is a variant and its custom dates; these are its
// properties, in that order, and also the fields that the user interface edits.

namespace vorn {

/// The date view of a value. Without one it throws as a property does.
Date get_date(const GenericValue& value);

/// The type Date, without the time of day.
TypeDomainPattern day_pattern();

/// Describes the properties of a table as fields. Dates are offered without their time.
class PropertyFields : public IValueFieldInfo {
 public:
  int32_t getFieldCount() final;
  ValueFieldRecord getField(uint32_t position) final;
  ValueFieldRecord getWholeValueField() final { return kWholeValueField; }
  bool describeField(const ValueFieldRecord& field, ValueFieldInfo& info) final;

 protected:
  virtual const TypeTable& describedTable() = 0;
  /// One resource key for each property.
  virtual std::span<const char* const> descriptionKeys() = 0;
};

/// The fields of `T`, which has `kFieldDescriptions` beside its `kType`.
template <class T>
class FieldsOf : public PropertyFields {
 private:
  const TypeTable& describedTable() final { return T::kType; }
  std::span<const char* const> descriptionKeys() final { return T::kFieldDescriptions; }
};

template <class T>
class DatesType final : public ScriptTypeWith<DatesType<T>, FieldsOf<T>> {
 public:
  using ScriptTypeWith<DatesType, FieldsOf<T>>::ScriptTypeWith;

  /// Unlike other types, these answer false for a number that is no property.
  bool isPropReadable(int32_t prop) override { return prop >= 0 && prop < this->getNProps(); }
};

/// `Derived` supplies what concerns its dates when it is Custom: `customDatesEqual(Own&)`, `customHash()`,
/// `addCustomDates(KeyHasher&)`, which adds the dates that the first compares, and `customText()`; and `fixDates()`,
/// which stores those that the variant gives now.
template <class Derived, class Own, class Variant, const GUID& VariantTypeId, size_t DateCount>
class DatesValue : public StoredValue<Derived, Own, TableContext, ForwardingContextDefExt, ICopyableValue, IEmptyCheck,
                                      FieldsOf<Derived>, IValueFieldAccess, IKeyFields,
                                      ConnectionPoints<IValueFieldChangeSink, IValueChangeSink>> {
 public:
  Variant getVariant() final { return variant_; }

  void setVariant(Variant variant) final {
    if (variant == Variant::Custom && !isCustom()) this->derived()->fixDates();
    variant_ = variant;
    notify();
  }

  bool getString(WString& out) final {
    if (!isCustom()) return variantItem().getString(out);
    out = this->derived()->customText();
    return true;
  }

  bool equals(Own& other) {
    return variant_ == other.getVariant() && (!isCustom() || this->derived()->customDatesEqual(other));
  }

  int32_t hashCode() final { return isCustom() ? this->derived()->customHash() : static_cast<int32_t>(variant_); }
  void addKeyFields(KeyHasher& hash) final {
    hash.addInteger(static_cast<uint32_t>(variant_));
    if (isCustom()) this->derived()->addCustomDates(hash);
  }
  bool isDefaultValue() final { return isCustom() && dates_ == Dates{}; }

  InterfacePtr<IUnknown> copy() final {
    const InterfacePtr<Derived> twin = make<Derived>();
    twin->variant_ = variant_;
    twin->dates_ = dates_;
    return twin->asUnknown();
  }

  void write(IOutPersistenceStorage* storage) final {
    ListOutStream& out = *storage->listStream();
    out.putRecord([&] {
      out.put(static_cast<int32_t>(variant_));
      for (Date& date : dates_) {
        DateListAdapter adapter(date);
        out.putObject(&adapter);
      }
    });
  }

  void read(IInPersistenceStorage* storage) final {
    ListInStream& in = *storage->listStream();
    in.getFixedRecord([&] {
      variant_ = static_cast<Variant>(in.next<int32_t>());
      for (Date& date : dates_) {
        DateListAdapter adapter(date);
        in.getObject(&adapter);
      }
    });
  }

  void setFieldValue(const ValueFieldRecord& field, const GenericValue& value) final {
    Date date;
    const bool fits = field.id() == kVariantField ? isVariantItem(value) : value.getDate(date);
    if (fits) this->setPropVal(field.id(), value);
  }
  void getFieldValue(const ValueFieldRecord& field, GenericValue& out) final { this->getPropVal(field.id(), out); }
  bool hasField(const ValueFieldRecord&) final { return true; }
  bool isFieldReadOnly(const ValueFieldRecord&) final { return false; }

 protected:
  using Dates = std::array<Date, DateCount>;

  static bool isVariantItem(const GenericValue& value) { return value.type().getCLSID() == VariantTypeId; }

  Value variantItem() const { return enum_value(VariantTypeId, variant_); }
  void setVariantItem(const GenericValue& item) { setVariant(static_cast<Variant>(get_enum(item, VariantTypeId))); }
  void startWithVariant(Enumerated<VariantTypeId, Variant> variant) { variant_ = variant; }

  bool isCustom() const noexcept { return variant_ == Variant::Custom; }

  void becomeCustom(const Dates& dates) {
    dates_ = dates;
    variant_ = Variant::Custom;
    notify();
  }

  Variant variant_ = Variant::Custom;
  /// Kept while a standard variant is in force.
  Dates dates_{};

 private:
  static constexpr int32_t kVariantField = 0;

  const TypeTable& typeTable() final { return Derived::kType; }

  void notify() {
    fire_field_change_notifications(this->template connectionPoint<IValueFieldChangeSink>(), &kWholeValueField);
    fire_change_notifications(this->template connectionPoint<IValueChangeSink>());
  }
};

}  // namespace vorn
