#include <vorn/presentation/integer_value.h>
#include <vorn/scom/instances.h>
#include <vorn/script/script_class.h>

#include "values/key_hash.h"

namespace vorn {
namespace {

class IntegerValue final : public ScriptValue<IntegerValue, IIntegerValue, ICopyableValue, IKeyFields> {
 public:
  static constexpr TypeTable kType{
      .name = kUnknownObjectTerm,
      .id = kIntegerValueTypeId,
      .instanceId = kIntegerValueClsid,
      .registersName = false,
  };

  int32_t value() override { return value_; }
  void setValue(int32_t value) override { value_ = value; }

  bool isEqual(IValue* other) override {
    if (other == this) return true;
    const InterfacePtr<IIntegerValue> peer = query<IIntegerValue>(other);
    return peer && peer->value() == value_;
  }
  void addKeyFields(KeyHasher& hash) override { hash.addInteger(static_cast<uint32_t>(value_)); }

  InterfacePtr<IUnknown> copy() override {
    InterfacePtr<IIntegerValue> twin = create_instance<IIntegerValue>(kIntegerValueClsid);
    if (twin) twin->setValue(value_);
    return twin;
  }

 private:
  int32_t value_ = 0;
};

const ScriptClass<IntegerValue> kIntegerValueClass;

}  // namespace
}  // namespace vorn
