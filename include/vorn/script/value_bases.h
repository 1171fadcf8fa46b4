#pragma once

#include <vorn/script/cached_interface.h>
#include <vorn/values/interfaces.h>
#include <vorn/values/term.h>

namespace vorn {

inline constexpr Term kUnknownObjectTerm{u"UnknownObject", u"НеизвестныйОбъект"};

/// The answers of an object type with nothing particular about it: "UnknownObject", mutable, made without arguments.
class VORN_API ObjectTypeVorn : public IType {
 public:
  TypeCode getTypeCode() override { return TypeCode::Object; }
  const char16_t* getTypeString(int32_t language) override;
  void getString(WString& out) override;
  bool isCOMType() override { return false; }
  bool isValueMutable() override { return true; }
  bool hasCtor(uint32_t count) override { return count == 0; }
  InterfacePtr<IValue> ctor(Arguments& args) override;
};

/// The answers of an object value: it has only an empty text, and equals only itself.
class VORN_API ObjectValueVorn : public IValue {
 public:
  const void* getDataPtr() override { return nullptr; }
  bool getBoolean(bool& out) override;
  bool getNumeric(Numeric& out) override;
  bool getString(WString& out) override;
  bool getDate(Date& out) override;
  bool isEqual(IValue* other) override { return other == this; }
  int32_t hashCode() override;
};

/// An object value that gets its type from the current process on first use, which any thread may make.
class VORN_API ValueImplBase : public ObjectValueVorn {
 public:
  /// Null if the type's ID is the null GUID or the process can't create it.
  IType* getIType() override;

  /// The type's name in the script language of the process.
  bool getString(WString& out) override;

  virtual const GUID& getTypeCLSID() = 0;

  void setIType(IType* type) { type_.reset(type); }

  /// A faster setIType() for a new value and a type that counts no references.
  void borrowIType(IType* type) noexcept { type_.borrow(type); }

 private:
  detail::CachedInterface<IType> type_;
};

}  // namespace vorn
