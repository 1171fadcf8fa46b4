/*
 * Gives scripts an object that holds one boolean flag, together with the type that describes and
 * recreates it. Scripts reach the flag through a property in the type table, C++ code through the
 * interface. When stored, the object writes itself as a record, and the type makes a new object
 * and has it read that record back.
 */
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/host/settings/unsafe_operations.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>
#include <vorn/values/interfaces.h>

namespace vorn {
namespace {

constexpr char16_t kTypeName[] = u"UnsafeOperationProtectionDescription";
constexpr char16_t kOldTypeName[] = u"UnsafeActionProtectionDescription";

/// Whether code wants to be warned before unsafe actions. Stored as a list that holds the flag.
class ProtectionDescription final
    : public ScriptObject<ProtectionDescription, IUnsafeOperationProtectionDescription, ISerializableValue> {
 public:
  static const TypeTable kType;

  bool warnings() override { return warnings_; }
  void setWarnings(bool warnings) override { warnings_ = warnings; }

  // The record holds the flag alone. read() must take the same fields in the same order, so a
  // change here needs one there, and data already stored keeps the old layout.
  void serialize(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.putRecord([&] { out.put(warnings_); });
  }

  void read(IInPersistenceStorage* storage) {
    ListInStream& in = *storage->listStream();
    in.getFixedRecord([&] { in.get(warnings_); });
  }

 private:
  // The type must be Boolean itself: the number 1 goes to property_type_mismatch().
  void assignWarnings(const GenericValue& value) {
    if (value.type().getTypeCode() != TypeCode::Boolean) property_type_mismatch();
    value.getBoolean(warnings_);
  }

  // True until a setter or read() replaces it.
  bool warnings_ = true;
};

class ProtectionDescriptionType final : public ScriptTypeWith<ProtectionDescriptionType, IValueDeserializer> {
 public:
  using ScriptTypeWith::ScriptTypeWith;

  InterfacePtr<IValue> deserialize(IInPersistenceStorage* storage) override {
    InterfacePtr<IValue> value = createIValue();
    // read() isn't part of the interface, hence the cast, which is valid only while createIValue()
    // makes a ProtectionDescription.
    static_cast<ProtectionDescription*>(query<IUnsafeOperationProtectionDescription>(value).get())->read(storage);
    return value;
  }
};

// Constant-initialised, so it is complete before any dynamic initialisation runs.
constinit const TypeTable ProtectionDescription::kType{
    .name = {kTypeName, u"ОписаниеЗащитыОтОпасныхДействий"},
    .id = kUnsafeOperationProtectionDescriptionTypeId,
    .instanceId = kUnsafeOperationProtectionDescriptionClsid,
    .presentation = "IDS_TYPE_PRESENTATION_UNSAFEACTIONPROTECTIONDESCRIPTION",
    .aliases = {kOldTypeName},
    .constructors = {{.counts = kAnyArgumentCount}},
    .properties = {{.name = {u"UnsafeOperationWarnings", u"ПредупреждатьОбОпасныхДействиях"},
                    .types = kBooleanTypeId,
                    .get = getter<&ProtectionDescription::warnings>,
                    .set = setter<&ProtectionDescription::assignWarnings>,
                    .aliases = {u"WarnAboutUnsafeActions"}}},
};

const ScriptClass<ProtectionDescription, ProtectionDescriptionType> kProtectionDescriptionClass;

}  // namespace

// Points to the array the type table uses, so the two names can't drift apart.
const char16_t* const kUnsafeActionProtectionDescriptionTypeString = kTypeName;
const char16_t* const kUnsafeActionProtectionDescriptionTypeStringOld = kOldTypeName;

}  // namespace vorn
