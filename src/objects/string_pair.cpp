#include <array>
#include <utility>

#include <vorn/objects/string_pair.h>
#include <vorn/text/compare.h>

#include "objects/stored_value.h"
#include "values/key_hash.h"

namespace vorn {
namespace {

constexpr uint32_t kStoredFormVersion = 0;

class StringPairValue final : public StoredValue<StringPairValue, IStringPair, IKeyFields> {
 public:
  static constexpr TypeTable kType{
      .name = kStringTerm,
      .id = kStringPairTypeId,
      .instanceId = kStringPairValueClsid,
      .presentation = "IDS_TYPE_PRESENTATION_STRING",
      .registersName = false,
      .inTypeCategory = false,
  };

  WString getPart(int32_t index) override { return isPart(index) ? parts_[index] : WString(); }
  void setPart(int32_t index, const WString& text) override {
    if (isPart(index)) parts_[index] = text;
  }

  bool getString(WString& out) override {
    out = parts_[1];
    return true;
  }

  bool equals(IStringPair& other) const { return parts_[0] == other.getPart(0) && parts_[1] == other.getPart(1); }
  int32_t hashCode() override { return hash(parts_[0] + parts_[1]); }
  void addKeyFields(KeyHasher& hash) override { hash.addText(parts_[0]).addText(parts_[1]); }

  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.putVersionedRecord(kStoredFormVersion, [&] {
      for (const WString& part : parts_) out.put(part);
    });
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    Parts parts;
    in.getVersionedRecord([&](uint32_t /*version*/) {  // Every version of the form begins alike.
      for (WString& part : parts) in.get(part);
    });
    parts_ = std::move(parts);
  }

 private:
  using Parts = std::array<WString, 2>;

  static bool isPart(int32_t index) noexcept { return index == 0 || index == 1; }

  Parts parts_;
};

const ScriptClass<StringPairValue> kStringPairClass;

}  // namespace
}  // namespace vorn
