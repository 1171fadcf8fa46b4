#include <vorn/objects/object_version.h>
#include <vorn/scom/instances.h>

#include "objects/stored_value.h"
#include "values/key_hash.h"

namespace vorn {
namespace {

constexpr uint32_t kStoredFormVersion = 1;

class ObjectVersionValue final : public StoredValue<ObjectVersionValue, IObjectVersionValue, IKeyFields> {
 public:
  static constexpr TypeTable kType{
      .name = {u"ObjectVersion", u"ВерсияОбъекта"},
      .id = kObjectVersionTypeId,
      .instanceId = kObjectVersionValueClsid,
      .registersName = false,
  };

  void setObjectVersion(const ObjectVersion& version) override { version_ = version; }
  const ObjectVersion& getObjectVersion() override { return version_; }

  bool equals(IObjectVersionValue& other) const { return version_ == other.getObjectVersion(); }

  int32_t hashCode() override {
    const auto& bytes = version_.bytes;
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24;
  }

  /// Eight bytes to a word, the first one lowest.
  void addKeyFields(KeyHasher& hash) override {
    const auto& bytes = version_.bytes;
    for (size_t at = 0; at < bytes.size(); at += sizeof(uint64_t)) {
      uint64_t word = 0;
      for (size_t i = at; i < bytes.size() && i < at + sizeof word; ++i) word |= uint64_t{bytes[i]} << 8 * (i - at);
      hash.addInteger(word);
    }
  }

  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.putVersionedRecord(kStoredFormVersion, [&] { out.put(version_.bytes.data(), version_.bytes.size()); });
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    in.getVersionedRecord([&](uint32_t /*version*/) {  // Every version of the form begins alike.
      in.get(version_.bytes.data(), version_.bytes.size());
    });
  }

 private:
  ObjectVersion version_;
};

const ScriptClass<ObjectVersionValue> kObjectVersionClass;

}  // namespace

InterfacePtr<IObjectVersionValue> create_ObjectVersion_value(const ObjectVersion& version) {
  auto value = create_instance<IObjectVersionValue>(kObjectVersionValueClsid);
  if (value) value->setObjectVersion(version);
  return value;
}

}  // namespace vorn
