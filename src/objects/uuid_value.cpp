#include <vorn/base/com/guid_forms.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/objects/uuid_value.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>

#include "objects/stored_value.h"

namespace vorn {
namespace {

constexpr Term kLineTerm{u"Line", u"Строка"};
constexpr Term kVersionTerm{u"Version", u"Версия"};
constexpr Term kNamespaceTerm{u"Namespace", u"ПространствоИмен"};
constexpr Term kNameTerm{u"Name", u"Имя"};

/// The characters of the text form.
constexpr size_t kGuidTextLength = 36;

class UUIDValue final : public ScriptObject<UUIDValue, ISerializableValue, IUUIDValue, IEmptyCheck> {
 public:
  static const TypeTable kType;

  explicit UUIDValue(const GUID& guid = kUUIDNull) noexcept : guid_(guid) {}

  const GUID& getGUID() override { return guid_; }
  bool isDefaultValue() override { return guid_ == kNullGuid; }

  bool getString(WString& out) override {
    out = to_string(guid_);
    return true;
  }

  bool isEqual(IValue* other) override {
    if (other == this) return true;
    const InterfacePtr<IUUIDValue> peer = query<IUUIDValue>(other);
    return peer && peer->getGUID() == guid_;
  }

  int32_t hashCode() override { return static_cast<int32_t>(guid_.Data1); }

  void serialize(IOutPersistenceStorage* storage) override { storage->listStream()->put(guid_); }

 private:
  static bool startsWithVersion(const Arguments& args) { return args.front()->type().getCLSID() == kUUIDVersionTypeId; }

  static InterfacePtr<IValue> fromText(const Converted<WString>& given) {
    const WString& text = given;
    GUID guid;
    if (text.size() < kGuidTextLength || !from_string(text.view().substr(0, kGuidTextLength), guid)) {
      ctor_parameter_value_mismatch(0);
    }
    return make<UUIDValue>(guid);
  }

  static InterfacePtr<IValue> random(Arguments& /*none*/) { return make<UUIDValue>(create_UUID()); }

  static InterfacePtr<IValue> ofVersion(Enumerated<kUUIDVersionTypeId, UUIDVersion> version,
                                        const Given<Object<IUUIDValue>>& nameSpace, const Given<WString>& name) {
    return make<UUIDValue>(create_UUID_by_version(version, nameSpace ? (*nameSpace)->getGUID() : kNullGuid,
                                                  name.value_or(WString()).view()));
  }

  const GUID guid_;
};

class UUIDType final : public ScriptTypeWith<UUIDType, IValueDeserializer, IUUIDValueFactory> {
 public:
  using ScriptTypeWith::ScriptTypeWith;

  InterfacePtr<IValue> deserialize(IInPersistenceStorage* storage) override {
    return make<UUIDValue>(storage->listStream()->next<GUID>());
  }

  InterfacePtr<IValue> create(const GUID& guid) override { return make<UUIDValue>(guid); }
};

constinit const TypeTable UUIDValue::kType{
    .name = kUUIDValueTypeString,
    .id = kUUIDTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_UUIDVALUE",
    .isMutable = false,
    .constructors =
        {
            // The text is read before any further argument, which is ignored.
            {.body = constructor<&UUIDValue::fromText>,
             .params = {required(kLineTerm, kStringTypeId)},
             .counts = {1, 3},
             .when = [](const Arguments& args) { return !startsWithVersion(args); }},
            {constructor<&UUIDValue::random>},
            {.body = constructor<&UUIDValue::ofVersion>,
             .params = {required(kVersionTerm, kUUIDVersionTypeId), optional(kNamespaceTerm, kUUIDTypeId),
                        optional(kNameTerm, kStringTypeId)},
             .when = startsWithVersion},
        },
};

const ScriptClass<UUIDValue, UUIDType> kUUIDClass;

class GUIDValue final : public StoredValue<GUIDValue, IGUID_Value, IEmptyCheck> {
 public:
  static constexpr TypeTable kType{
      .name = kUnknownObjectTerm,
      .id = kGUIDValueTypeId,
      .instanceId = kGUIDValueClsid,
      .registersName = false,
      .constructors = {kDefaultConstructor},
  };

  void setGUID(const GUID& guid) override { guid_ = guid; }
  const GUID& getGUID() override { return guid_; }
  bool isDefaultValue() override { return guid_ == kNullGuid; }

  bool equals(IGUID_Value& other) const { return other.getGUID() == guid_; }
  int32_t hashCode() override { return static_cast<int32_t>(guid_.Data1); }

  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.putVersionedRecord(kStoredFormVersion, [&] { out.put(guid_); });
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    in.getVersionedRecord([&](uint32_t /*version*/) {  // Every version of the form begins alike.
      in.get(guid_);
    });
  }

 private:
  static constexpr uint32_t kStoredFormVersion = 1;

  GUID guid_ = kNullGuid;
};

const ScriptClass<GUIDValue> kGUIDValueClass;

}  // namespace

InterfacePtr<IUUIDValue> create_uuid_value(const GUID& guid) {
  const auto factory = create_instance<IUUIDValueFactory>(kUUIDTypeId);
  return factory ? query<IUUIDValue>(factory->create(guid)) : nullptr;
}

InterfacePtr<IGUID_Value> create_guid_value(const GUID& guid) {
  auto value = create_instance<IGUID_Value>(kGUIDValueClsid);
  if (value) value->setGUID(guid);
  return value;
}

bool get_from_val(const GenericValue& value, GUID& out) {
  const InterfacePtr<IValue> held = value.getIValue();
  if (const auto uuid = query<IUUIDValue>(held)) {
    out = uuid->getGUID();
    return true;
  }
  if (const auto guid = query<IGUID_Value>(held)) {
    out = guid->getGUID();
    return true;
  }
  return false;
}

}  // namespace vorn
