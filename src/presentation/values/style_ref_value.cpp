#include <vorn/presentation/script_values.h>
#include <vorn/presentation/style.h>
#include <vorn/scom/instances.h>

#include "presentation/values/ox_value.h"

namespace vorn {
namespace {

// The first form stored the bare code; the second the id, with its GUID.
constexpr uint32_t kStyleRecordVersion = 2;

class StyleRefValue final : public OxValue<StyleRefValue, ScriptValue, IOxStyleRefValue, IKeyFields> {
 public:
  static const TypeTable kType;

  void setId(const CompositeID& id) override { id_ = id; }
  const CompositeID* getId() override { return &id_; }

  bool equals(IOxStyleRefValue& other) { return *other.getId() == id_; }
  int32_t hashCode() override { return id_.hash(); }
  void addKeyFields(KeyHasher& hash) override { hash.addId(id_); }

  InterfacePtr<IUnknown> copy() override {
    InterfacePtr<IOxStyleRefValue> value = create_ox_style_ref_value();
    if (value) value->setId(id_);
    return value;
  }

  void write(IOutPersistenceStorage* storage) override {
    storage->listStream()->putVersionedRecord(kStyleRecordVersion, [&] { id_.serialize(*storage->listStream()); });
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    in.getVersionedRecord([&](uint32_t version) {
      if (version < kStyleRecordVersion) {
        id_ = CompositeID(in.next<int32_t>());
      } else {
        id_.deserialize(in);
      }
    });
  }

 private:
  void makeAuto() { id_ = kAutoOxStyleId; }

  CompositeID id_ = kInvalidOxStyleId;
};

constinit const TypeTable StyleRefValue::kType{
    .name = {u"Style", u"Стиль"},
    .id = kOxStyleRefTypeId,
    .instanceId = kOxStyleRefValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_OXSTYLEREFVALUE",
    .isMutable = false,
    .constructors = {{.body = constructor<&StyleRefValue::makeAuto>, .described = false}},
};

const ScriptClass<StyleRefValue> kStyleRefValueClass;

}  // namespace

InterfacePtr<IOxStyleRefValue> create_ox_style_ref_value() {
  return create_instance<IOxStyleRefValue>(kOxStyleRefValueClsid);
}

}  // namespace vorn
