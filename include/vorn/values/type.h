#pragma once

#include <string_view>

#include <vorn/values/interfaces.h>

namespace vorn {

/// A handle to a script type: `Type(u"Число") == Type(Type::Code::Number)`.
class VORN_API Type {
 public:
  using Code = TypeCode;

  /// A primitive type. With any other code the handle is empty, and only getIType() may be called.
  Type(Code code = Code::Undefined) noexcept : type_(create_type(code)) {}

  /// A type of the current process, by GUID or by either name in any letter case. Throws TypeException.
  explicit Type(const GUID& clsid) : type_(create_type(clsid)) {}
  explicit Type(std::u16string_view name) : type_(create_type(name)) {}
  explicit Type(const char16_t* name) : Type(WString::viewOf(name)) {}

  /// Null gives Undefined.
  explicit Type(IType* type) noexcept : type_(type ? type : create_type(Code::Undefined)) {}
  /// `type` must not be null.
  Type(IType* type, bool /*unused*/) noexcept : type_(type) {}

  /// The type that `value` names; Undefined for null. Throws TypeException if the current process lacks it.
  explicit Type(ITypeValue* value);

  Type(const Type&) = default;
  Type& operator=(const Type&) = default;

  /// Borrowed.
  IType* getIType() const noexcept { return type_.get(); }

  Code getTypeCode() const { return type_->getTypeCode(); }
  const GUID& getCLSID() const { return type_->getCLSID(); }
  const char16_t* getTypeString(int32_t language) const { return type_->getTypeString(language); }
  void getString(WString& out) const { type_->getString(out); }
  bool isCOMType() const { return type_->isCOMType(); }
  bool isValueMutable() const { return type_->isValueMutable(); }
  InterfacePtr<IValue> createIValue() const { return type_->createIValue(); }
  bool hasCtor(uint32_t count) const { return type_->hasCtor(count); }
  InterfacePtr<IValue> ctor(Arguments& args) const { return type_->ctor(args); }

  /// This type as a value: borrowed, and the same on every call in one process. Throws IllegalStateException without a
  /// current process.
  ITypeValue* getITypeValue() const;

  friend bool operator==(const Type& a, const Type& b) { return a.type_ == b.type_ || a.getCLSID() == b.getCLSID(); }

 private:
  static IType* create_type(Code code) noexcept;
  static InterfacePtr<IType> create_type(const GUID& clsid);
  static InterfacePtr<IType> create_type(std::u16string_view name);

  InterfacePtr<IType> type_;
};

/// That of the current process, borrowed; null without one.
VORN_API ITypeValueProvider* type_value_provider();

}  // namespace vorn
