#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/strings.h>

namespace vorn {

class Date;
class GenericValue;
class Numeric;
struct IInPersistenceStorage;
struct IOutPersistenceStorage;
struct IType;

enum class TypeCode : int32_t {
  Undefined = 0,
  Null = 1,
  Boolean = 2,
  Number = 3,
  String = 4,
  Date = 5,
  Object = 100,  ///< Every type that is not primitive.
  Type = 1000,   ///< A value that names a type.
};

/// The arguments of a script call, one borrowed holder for each. The callee may assign to them.
using Arguments = halvo::Vector<GenericValue*>;

/// A value of the script language. Code passes values around in holders; see <vorn/values/value.h>.
struct VORN_API IValue : IUnknown {
  static constexpr GUID kIid = "fd7b6cc3-dc8e-11d2-b8d0-008048da0335"_guid;

  /// Borrowed.
  virtual IType* getIType() = 0;

  /// The native payload, or null. Of the primitive types: a bool, a Numeric, a WString, a Date, or a Type's GUID.
  virtual const void* getDataPtr() = 0;

  /// The conversions answer whether the value has that view. They always set `out`: to false, 0 or the empty date if
  /// it has not. Text is written and read in the calling thread's formats.
  virtual bool getBoolean(bool& out) = 0;
  virtual bool getNumeric(Numeric& out) = 0;
  virtual bool getString(WString& out) = 0;
  virtual bool getDate(Date& out) = 0;

  /// Never converts: the number 5 and the text "5" differ.
  virtual bool isEqual(IValue* other) = 0;

  /// Equal values have equal codes.
  virtual int32_t hashCode() = 0;
};

/// A type of the script language. Its ID is also the class-map category of all type classes.
struct VORN_API IType : IUnknown {
  static constexpr GUID kIid = "fd7b6cc0-dc8e-11d2-b8d0-008048da0335"_guid;

  virtual TypeCode getTypeCode() = 0;

  /// The type's GUID, which is the class ID of this object.
  virtual const GUID& getCLSID() = 0;

  /// The script name; null for a number that is no language.
  virtual const char16_t* getTypeString(int32_t language) = 0;

  /// The name as a user should see it; may be empty.
  virtual void getString(WString& out) = 0;

  virtual bool isCOMType() = 0;
  virtual bool isValueMutable() = 0;

  /// The type's default value.
  virtual InterfacePtr<IValue> createIValue() = 0;

  /// Whether `ctor` takes that many arguments.
  virtual bool hasCtor(uint32_t count) = 0;
  virtual InterfacePtr<IValue> ctor(Arguments& args) = 0;
};

/// A value that names a type; `getDataPtr` gives that type's GUID.
struct VORN_API ITypeValue : IValue {
  using Base = IValue;
  static constexpr GUID kIid = "79874a1e-701b-4d76-9d00-17c652546266"_guid;
};

/// A value that writes its own data, which its type reads through IValueDeserializer.
struct VORN_API ISerializableValue : IUnknown {
  static constexpr GUID kIid = "2eeb0b49-b2e0-4525-bb46-993e6267aaf2"_guid;

  virtual void serialize(IOutPersistenceStorage* storage) = 0;
};

struct VORN_API IValueDeserializer : IUnknown {
  static constexpr GUID kIid = "ddc6ddf5-4996-4922-bb27-db01305608d0"_guid;

  virtual InterfacePtr<IValue> deserialize(IInPersistenceStorage* storage) = 0;
};

/// An object with a second stored form, which it uses in a storage whose flag is set.
struct VORN_API IAltSerializableValue : IUnknown {
  static constexpr GUID kIid = "d4a21370-0089-486d-9e2b-1cb05ab1c089"_guid;

  /// `nested` is false for a value, and true for the file that a value keeps its data in.
  virtual void writeBinaryPart(IOutPersistenceStorage* storage, bool nested) = 0;
  virtual void readBinaryPart(IInPersistenceStorage* storage, bool nested) = 0;

  virtual void setPartFlag(bool flag) = 0;
  virtual bool partFlag() = 0;
};

struct VORN_API IEmptyCheck : IUnknown {
  static constexpr GUID kIid = "64cdaf0b-fccd-4b65-94ba-9cc91db87421"_guid;

  /// Whether the value counts as not filled in.
  virtual bool isDefaultValue() = 0;
};

struct VORN_API ICopyableValue : IUnknown {
  static constexpr GUID kIid = "099eda64-c2a5-11d4-9438-004095e12fc7"_guid;

  /// An independent copy. An immutable value returns itself.
  virtual InterfacePtr<IUnknown> copy() = 0;
};

/// The service that gives each type one shared Type value. Safe on any thread.
struct VORN_API ITypeValueProvider : IUnknown {
  static constexpr GUID kIid = "c9c8dcc3-479f-448b-99db-ddecab1b483c"_guid;

  /// Borrowed, and valid as long as the process. The type need not be registered.
  virtual ITypeValue* getTypeValue(const GUID& clsid) = 0;
};

inline constexpr GUID kTypeValueProviderClsid = "3854c854-6a24-41f9-9039-8f50d6f8eb1a"_guid;

}  // namespace vorn
