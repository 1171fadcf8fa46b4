#include <halvo/map.h>
#include <vorn/objects/holders.h>
#include <vorn/script/script_class.h>

namespace vorn {
namespace {

class ValueBag final : public ScriptValue<ValueBag, IValueBag> {
 public:
  static constexpr TypeTable kType{
      .name = kUnknownObjectTerm,
      .id = kValueBagTypeId,
      .instanceId = kValueBagClsid,
      .registersName = false,
      .inTypeCategory = false,
  };

  const GUID& getGUID() override { return guid_; }
  void setGUID(const GUID& guid) override { guid_ = guid; }

  bool get(int32_t key, GenericValue& out) override {
    const auto found = values_.find(key);
    if (found == values_.end()) return false;
    out.assign(found->second);
    return true;
  }

  void set(int32_t key, const GenericValue& value) override { values_[key].assign(value); }

 private:
  halvo::Map<int32_t, Value, std::less<>> values_;
  GUID guid_ = kNullGuid;
};

const ScriptClass<ValueBag> kValueBagClass;

class ObjectHolder final : public ScriptValue<ObjectHolder, IObjectHolder> {
 public:
  static constexpr TypeTable kType{
      .name = kUnknownObjectTerm,
      .id = kObjectHolderTypeId,
      .instanceId = kObjectHolderClsid,
      .registersName = false,
  };

  void attach(IUnknown* object) override { held_ = InterfacePtr<IUnknown>(object); }
  IUnknown* held() override { return held_.get(); }

 private:
  InterfacePtr<IUnknown> held_;
};

const ScriptClass<ObjectHolder> kObjectHolderClass;

}  // namespace
}  // namespace vorn
