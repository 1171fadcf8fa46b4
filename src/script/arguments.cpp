#include <limits>
#include <typeinfo>

#include <vorn/errors/exceptions.h>
#include <vorn/locale/converter.h>
#include <vorn/locale/locale.h>
#include <vorn/resources/texts.h>
#include <vorn/script/arguments.h>
#include <vorn/text/printf.h>

namespace vorn {
namespace {

/// The text of `key`, which has a place for the parameter's number, followed by the parameter's name.
WString parameter_text(const char* key, size_t index, std::u16string_view name) {
  // The number has the room of its placeholder and this much more; a longer text is cut.
  constexpr size_t kSpareRoom = 3;

  const WString format = load_own_wstring(key);
  WString text;
  string_printf(text, format.c_str(), static_cast<uint32_t>(index + 1));
  if (text.size() > format.size() + kSpareRoom) text.resize(format.size() + kSpareRoom);
  if (!name.empty()) text.append(u" (").append(name).append(u")");
  return text;
}

constexpr const char* kWrongTypeKey = "IDS_PARAMETER_N_TYPE_MISMATCH";
constexpr const char* kWrongValueKey = "IDS_PARAMETER_N_VALUE_MISMATCH";

/// The value of the usual holder, which lends it and so saves counting a reference for every argument of every call.
/// Null for any other holder.
inline IValue* lent_value(const GenericValue& holder) noexcept {
  return typeid(holder) == typeid(Value) ? static_cast<const Value&>(holder)._getIValue() : nullptr;
}

/// A value on its way into a method, a constructor or a property, each of which refuses it with its own errors.
class Input {
 public:
  static Input ofMethod(const Arguments& args, size_t index) { return {*args[index], Target::Method, index}; }
  static Input ofCtor(const Arguments& args, size_t index) { return {*args[index], Target::Ctor, index}; }
  static Input ofProperty(const GenericValue& value) { return {value, Target::Property, 0}; }

  /// The content of a value of that very type.
  template <class T>
  T exactly() const {
    T out{};
    if (typeCode() != kTypeCodeOf<T> || !convert(out)) refuseType();
    return out;
  }

  template <class T>
  void read(T& out, bool strict, bool undefinedAllowed = false) const {
    const TypeCode code = typeCode();
    if (undefinedAllowed && code == TypeCode::Undefined) return;
    if (strict && code != kTypeCodeOf<T>) refuseType();
    if (!convert(out) && !strict) refuseType();
  }

  int32_t enumNumber(const GUID& enumType) const {
    const void* number = Type(value_->getIType()).getCLSID() == enumType ? value_->getDataPtr() : nullptr;
    if (!number) refuseType();
    return *static_cast<const int32_t*>(number);
  }

  WString encoding() const {
    if (typeCode() == TypeCode::String) return exactly<WString>();
    WString name = encodingName(static_cast<TextEncoding>(enumNumber(kTextEncodingTypeId)));
    if (name.empty()) refuseValue();
    return name;
  }

 private:
  enum class Target { Method, Ctor, Property };

  Input(const GenericValue& holder, Target target, size_t index)
      : value_(lent_value(holder)), target_(target), index_(index) {
    if (value_) return;
    owner_ = holder.getIValue();
    value_ = owner_.get();
    if (!value_) refuseType();
  }

  static WString encodingName(TextEncoding encoding) {
    if (encoding == TextEncoding{}) encoding = TextEncoding::System;
    switch (encoding) {
      case TextEncoding::UTF16:
        return u"UTF-16LE";
      case TextEncoding::UTF8:
        return u"UTF-8";
      case TextEncoding::ANSI:
        return Locale::moduleDefault().winANSIEncoding();
      case TextEncoding::OEM:
        return Locale::moduleDefault().winOEMEncoding();
      case TextEncoding::System:
        return Converter::system().name();
    }
    return {};
  }

  TypeCode typeCode() const {
    IType* type = value_->getIType();
    return type ? type->getTypeCode() : TypeCode::Undefined;
  }

  bool convert(WString& out) const { return value_->getString(out); }
  bool convert(bool& out) const { return value_->getBoolean(out); }
  bool convert(Numeric& out) const { return value_->getNumeric(out); }
  bool convert(Date& out) const { return value_->getDate(out); }

  [[noreturn]] void refuseType() const {
    if (target_ == Target::Method) parameter_type_mismatch(index_);
    if (target_ == Target::Ctor) ctor_parameter_type_mismatch(index_);
    property_type_mismatch();
  }

  [[noreturn]] void refuseValue() const {
    if (target_ == Target::Method) parameter_value_mismatch(index_);
    if (target_ == Target::Ctor) ctor_parameter_value_mismatch(index_);
    property_value_mismatch();
  }

  IValue* value_;
  InterfacePtr<IValue> owner_;
  Target target_;
  size_t index_;
};

[[gnu::noinline]] size_t read_any_index(const Arguments& args, size_t index) {
  constexpr int64_t kEnd = int64_t{std::numeric_limits<int32_t>::max()} + 1;

  const auto number = Input::ofMethod(args, index).exactly<Numeric>();
  if (number <= -1 || number >= kEnd) throw_bad_index();
  return static_cast<size_t>(number);
}

}  // namespace

void parameter_type_mismatch(size_t index, std::u16string_view name) {
  throw ContextException(parameter_text(kWrongTypeKey, index, name));
}

void parameter_value_mismatch(size_t index, std::u16string_view name) {
  throw ContextException(parameter_text(kWrongValueKey, index, name));
}

void ctor_parameter_type_mismatch(size_t index, std::u16string_view name) {
  throw CtorException(parameter_text(kWrongTypeKey, index, name), nullptr);
}

void ctor_parameter_value_mismatch(size_t index, std::u16string_view name) {
  throw CtorException(parameter_text(kWrongValueKey, index, name), nullptr);
}

void property_type_mismatch() { throw ContextException(load_own_wstring("IDS_PROPERTY_TYPE_MISMATCH")); }

void property_value_mismatch(IExceptionObject* inner) {
  throw ContextException(load_own_wstring("IDS_PROPERTY_VALUE_MISMATCH"), inner);
}

WString collect_error_bad_index() { return load_own_wstring("IDS_INDEX_OFFBOUND"); }

WString collect_error_bad_offset() { return load_own_wstring("IDS_COLLECTION_BADOFFSET"); }

void throw_bad_index() { throw ContextException(collect_error_bad_index()); }

void throw_bad_offset() { throw ContextException(collect_error_bad_offset()); }

bool defined(const Arguments& args, size_t index) { return index < args.size() && !is_undefined_value(*args[index]); }

size_t get_index(const Arguments& args, size_t index) {
  static IType* const kNumberType = Type(TypeCode::Number).getIType();

  // Nearly every index is zero or a single limb, which can be read in place.
  if (IValue* value = lent_value(*args[index]); value && value->getIType() == kNumberType) {
    const auto& number = *static_cast<const Numeric*>(value->getDataPtr());
    if (number.isZero()) return 0;
    if (number.sign() > 0 && number.fractionLimbCount() == 0 && number.limbs().size() == 1) return number.limbs()[0];
  }
  return read_any_index(args, index);
}

WString get_string(const Arguments& args, size_t index) { return Input::ofMethod(args, index).exactly<WString>(); }

WString get_string_ctor(const Arguments& args, size_t index) { return Input::ofCtor(args, index).exactly<WString>(); }

WString get_string(const GenericValue& value) {
  WString text;
  Input::ofProperty(value).read(text, false);
  return text;
}

bool get_boolean(const Arguments& args, size_t index) { return Input::ofMethod(args, index).exactly<bool>(); }

bool get_boolean_ctor(const Arguments& args, size_t index) { return Input::ofCtor(args, index).exactly<bool>(); }

int32_t get_enum(const Arguments& args, size_t index, const GUID& enumType) {
  return Input::ofMethod(args, index).enumNumber(enumType);
}

int32_t get_enum_ctor(const Arguments& args, size_t index, const GUID& enumType) {
  return Input::ofCtor(args, index).enumNumber(enumType);
}

int32_t get_enum(const GenericValue& value, const GUID& enumType) {
  return Input::ofProperty(value).enumNumber(enumType);
}

WString get_encoding(const Arguments& args, size_t index) { return Input::ofMethod(args, index).encoding(); }

WString get_encoding_ctor(const Arguments& args, size_t index) { return Input::ofCtor(args, index).encoding(); }

WString get_encoding(const GenericValue& value) { return Input::ofProperty(value).encoding(); }

void get_string_value(const Arguments& args, size_t index, WString& out, bool strict) {
  Input::ofMethod(args, index).read(out, strict);
}

void get_boolean_value(const Arguments& args, size_t index, bool& out, bool strict) {
  Input::ofMethod(args, index).read(out, strict);
}

void get_numeric_value(const Arguments& args, size_t index, Numeric& out, bool strict) {
  Input::ofMethod(args, index).read(out, strict);
}

void get_date_value(const Arguments& args, size_t index, Date& out, bool strict) {
  Input::ofMethod(args, index).read(out, strict);
}

void ctor_get_string_value(const Arguments& args, size_t index, WString& out, bool strict, bool undefinedAllowed) {
  Input::ofCtor(args, index).read(out, strict, undefinedAllowed);
}

void ctor_get_boolean_value(const Arguments& args, size_t index, bool& out, bool strict, bool undefinedAllowed) {
  Input::ofCtor(args, index).read(out, strict, undefinedAllowed);
}

void ctor_get_numeric_value(const Arguments& args, size_t index, Numeric& out, bool strict, bool undefinedAllowed) {
  Input::ofCtor(args, index).read(out, strict, undefinedAllowed);
}

void ctor_get_date_value(const Arguments& args, size_t index, Date& out, bool strict, bool undefinedAllowed) {
  Input::ofCtor(args, index).read(out, strict, undefinedAllowed);
}

bool get_from_val(const GenericValue& value, WString& out) {
  const bool isString = value.type().getTypeCode() == TypeCode::String;
  if (isString) value.getString(out);
  return isString;
}

bool get_from_val(const GenericValue& value, bool& out) {
  const bool isBoolean = value.type().getTypeCode() == TypeCode::Boolean;
  if (isBoolean) value.getBoolean(out);
  return isBoolean;
}

}  // namespace vorn
