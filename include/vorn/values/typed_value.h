#pragma once

#include <utility>

#include <vorn/values/type_domain.h>
#include <vorn/values/value.h>

namespace vorn {

/// A holder that keeps its value within a domain, as a cell of a typed column does.
///
/// What is assigned is kept if it fits, adjusted if only its shape is wrong (rounded, capped, cut or padded), and
/// converted if the domain has a type that it converts to. Otherwise the holder falls back to the domain's default
/// value, with no error. That value is made by the first read, so even reading is for one thread at a time.
///
///     TypeDomainPattern price(kNumberTypeId);
///     price.setNumericQualifiers({5, 2});
///     TypedValue cell(price);
///     cell.assign(u"12.345");  // holds the number 12.35
class VORN_API TypedValue final : public GenericValue {
 public:
  /// Allows every type.
  TypedValue() = default;
  explicit TypedValue(TypeDomain domain) noexcept : domain_(std::move(domain)) {}

  /// Assigning the very object that is held does nothing.
  void setIValue(IValue* value) override;
  InterfacePtr<IValue> getIValue() const override { return _getIValue(); }

  IValue* _getIValue() const override {
    if (!value_) value_ = domain_.createDefaultValue();
    return value_.get();
  }

  TypeDomain typeDomain() const noexcept { return domain_; }

  /// Drops the value.
  void setDomain(TypeDomain domain);

  /// Converts the value into the new domain.
  void changeDomain(TypeDomain domain);

  void setDefaultValue() { value_ = domain_.createDefaultValue(); }

 private:
  void setIValueTo(GenericValue& target) const override;
  bool equals0(IValue* value) const override;
  bool equalsTo(const GenericValue& other) const override;
  int32_t hashCode0() const override;
  Type type0() const override;

  /// Null stands for the default value until that is needed.
  mutable InterfacePtr<IValue> value_;
  TypeDomain domain_;
};

}  // namespace vorn
