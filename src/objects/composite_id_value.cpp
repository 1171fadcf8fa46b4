#include <vorn/objects/composite_id_value.h>

#include "objects/stored_value.h"
#include "values/key_hash.h"

namespace vorn {
namespace {

class CompositeIDValue final : public StoredValue<CompositeIDValue, ICompositeIDValue, ICopyableValue, IKeyFields> {
 public:
  static const TypeTable kType;

  explicit CompositeIDValue(const CompositeID& id = kNullCompositeID) : id_(id) {}

  const CompositeID& getCompositeID() override { return id_; }

  bool equals(ICompositeIDValue& other) const { return id_ == other.getCompositeID(); }
  int32_t hashCode() override { return id_.hash(); }
  void addKeyFields(KeyHasher& hash) override { hash.addId(id_); }
  InterfacePtr<IUnknown> copy() override { return create_composite_id_val(id_); }

  void write(IOutPersistenceStorage* storage) override { id_.serialize(*storage->listStream()); }
  void read(IInPersistenceStorage* storage) override { id_.deserialize(*storage->listStream()); }

 private:
  CompositeID id_;
};

constinit const TypeTable CompositeIDValue::kType{
    .name = {u"CompositeID"},
    .id = kCompositeIDTypeId,
    .instanceId = kCompositeIDValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_COMPOSITEID",
    .registersName = false,
    .inTypeCategory = false,
    .constructors = {kDefaultConstructor},
};

const ScriptClass<CompositeIDValue> kCompositeIDClass;

}  // namespace

InterfacePtr<ICompositeIDValue> create_composite_id_val(const CompositeID& id) { return make<CompositeIDValue>(id); }

}  // namespace vorn
