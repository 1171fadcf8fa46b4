/*
 * Describes the primitive types to the type system through one static table, whose rows pair a
 * type's code, GUID and names with functions that make its default value and read a stored one.
 * Look-up by code leads to a row's type object, which answers IType calls and deserializes values.
 * Registration ties the same object to its GUID and names through a class factory, so that
 * creating an instance by GUID yields the table's object, not a new one.
 */
#include "values/primitive_types.h"

#include <iterator>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/persistence.h>
#include <vorn/calendar/date_list_adapter.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/scom/scom_module.h>
#include <vorn/values/primitives.h>
#include <vorn/values/type.h>

namespace vorn {
namespace {

struct Primitive {
  TypeCode code;
  GUID clsid;
  Term name;
  const char* presentationKey;
  IValue* (*defaultValue)();
  IValue* (*read)(ListInStream& in) = nullptr;  ///< Null for a type that has only its default value.
};

IValue* read_date(ListInStream& in) {
  // The adapter fills `date` by reference. Date values are written through the same adapter, so
  // both sides must change together.
  Date date;
  DateListAdapter adapter(date);
  in.getObject(&adapter);
  return create_date_value(date);
}

IValue* read_type(ListInStream& in) {
  const Type type(create_instance<IType>(in.next<GUID>()).get());
  // A primitive type gets its shared static Type value; for any other, the type itself supplies
  // one.
  if (ITypeValue* value = find_static_type_value(type.getCLSID())) return value;
  return type.getITypeValue();
}

class PrimitiveType final : public ImplementsOwned<PrimitiveType, IType, IValueDeserializer> {
 public:
  // Left implicit so that the rows of `types` convert from Primitive, and constexpr so that the
  // table can be constinit.
  constexpr PrimitiveType(const Primitive& primitive) : primitive_(primitive) {}

  TypeCode getTypeCode() override { return primitive_.code; }
  const GUID& getCLSID() override { return primitive_.clsid; }
  const char16_t* getTypeString(int32_t language) override { return term_string(primitive_.name, language); }
  void getString(WString& out) override { out = load_own_wstring(primitive_.presentationKey); }
  bool isCOMType() override { return false; }
  bool isValueMutable() override { return false; }
  InterfacePtr<IValue> createIValue() override { return primitive_.defaultValue(); }
  bool hasCtor(uint32_t /*count*/) override { return false; }
  InterfacePtr<IValue> ctor(Arguments& /*args*/) override { return nullptr; }

  InterfacePtr<IValue> deserialize(IInPersistenceStorage* storage) override {
    // A type without `read` takes nothing from the stream, which matches Undefined and Null, whose
    // values write nothing.
    return primitive_.read ? primitive_.read(*storage->listStream()) : primitive_.defaultValue();
  }

  void registerWith(SCOM_ClassRegistrar& registrar) {
    // The registrar receives the address of a member, so this object must outlive the
    // registration; the static table ensures that.
    registrar.registerClass(primitive_.clsid, &factory_, ClassKind::PerBundle, this_module().name());
    registrar.registerName(primitive_.clsid, primitive_.name.english);
    if (primitive_.name.russian) registrar.registerName(primitive_.clsid, primitive_.name.russian);
  }

 private:
  // Hands out the enclosing type object instead of creating one. It holds a reference to that
  // object, so a copied PrimitiveType would have a factory that still answers for the original.
  class Factory final : public ImplementsOwned<Factory, IClassFactory> {
   public:
    constexpr explicit Factory(IType& type) : type_(type) {}

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
      if (!out) return E_POINTER;
      *out = nullptr;
      // The one shared object cannot become part of an outer one, so aggregation is refused, with
      // `*out` already null.
      return outer ? CLASS_E_NOAGGREGATION : type_.QueryInterface(iid, out);
    }
    HRESULT LockServer(bool /*lock*/) override { return S_OK; }

   private:
    IType& type_;
  };

  const Primitive primitive_;
  Factory factory_{*this};
};

/// In the order of their codes.
constinit PrimitiveType types[] = {
    Primitive{TypeCode::Undefined, kUndefinedTypeId, kUndefinedTerm, "IDS_TYPE_PRESENTATION_UNDEFINED",
              create_undefined_value},
    Primitive{TypeCode::Null, kNullTypeId, kNullTerm, "IDS_TYPE_PRESENTATION_NULL", create_null_value},
    Primitive{TypeCode::Boolean, kBooleanTypeId, kBooleanTerm, "IDS_TYPE_PRESENTATION_BOOLEAN",
              [] { return create_boolean_value(false); },
              [](ListInStream& in) { return create_boolean_value(in.next<bool>()); }},
    Primitive{TypeCode::Number, kNumberTypeId, kNumberTerm, "IDS_TYPE_PRESENTATION_NUMERIC",
              [] { return create_numeric_value(0); },
              [](ListInStream& in) { return create_numeric_value(in.next<Numeric>()); }},
    Primitive{TypeCode::String, kStringTypeId, kStringTerm, "IDS_TYPE_PRESENTATION_STRING",
              [] { return create_string_value(WString()); },
              [](ListInStream& in) { return create_string_value(in.next<WString>()); }},
    Primitive{TypeCode::Date, kDateTypeId, kDateTerm, "IDS_TYPE_PRESENTATION_DATE",
              [] { return create_date_value(Date()); }, read_date},
    Primitive{TypeCode::Type, kTypeTypeId, kTypeTerm, "IDS_TYPE_PRESENT_TYPE",
              []() -> IValue* { return find_static_type_value(kUndefinedTypeId); }, read_type},
};

PrimitiveType* find_type(TypeCode code) {
  // The code serves as the index, so the rows from Undefined to Date must stay in code order
  // without gaps. Type is found by position instead, and its row must stay last.
  if (code >= TypeCode::Undefined && code <= TypeCode::Date) return &types[static_cast<size_t>(code)];
  return code == TypeCode::Type ? std::end(types) - 1 : nullptr;
}

}  // namespace

IType* primitive_type(TypeCode code) noexcept { return find_type(code); }

InterfacePtr<IValue> read_primitive_value(TypeCode code, IInPersistenceStorage* storage) {
  // `code` must belong to a type in the table: primitive_type() answers null for others, but here
  // the object is used at once.
  return find_type(code)->deserialize(storage);
}

void register_basic_types(SCOM_ClassRegistrar* registrar) {
  for (PrimitiveType& type : types) type.registerWith(*registrar);
}

}  // namespace vorn
