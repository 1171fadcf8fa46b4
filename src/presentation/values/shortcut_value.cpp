#include <vorn/presentation/enumerations/key.h>
#include <vorn/presentation/shortcut_value.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>

#include "presentation/values/ox_value.h"

namespace vorn {
namespace {

// The record of the value itself, around that of its shortcut.
constexpr uint32_t kShortcutRecordVersion = 1;

// The modifier of each optional constructor argument, in their order.
constexpr uint8_t kModifierOfArgument[] = {ShortCut::kAlt, ShortCut::kCtrl, ShortCut::kShift};

class ShortcutValue final : public OxValue<ShortcutValue, ScriptObject, IOxShortcut, IKeyFields> {
 public:
  static const TypeTable kType;

  void setShortCut(const ShortCut& shortcut) override { shortcut_ = shortcut; }
  void getShortCut(ShortCut& out) override { out = shortcut_; }

  // The display texts may differ: it is a cache.
  bool equals(IOxShortcut& other) {
    ShortCut shortcut;
    other.getShortCut(shortcut);
    return shortcut == shortcut_;
  }

  int32_t hashCode() override { return static_cast<int32_t>(shortcut_.flags() * 5U + shortcut_.vkey()); }
  void addKeyFields(KeyHasher& hash) override { hash.addInteger(shortcut_.vkey() | uint32_t{shortcut_.flags()} << 16); }

  InterfacePtr<IUnknown> copy() override {
    InterfacePtr<IOxShortcut> value = create_ox_shortcut_value();
    if (value) value->setShortCut(shortcut_);
    return value;
  }

  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.put(kShortcutRecordVersion);
    to_stream(out, shortcut_);
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    in.next<uint32_t>();
    from_stream(in, shortcut_);
  }

 private:
  // Key, then Alt, Control and Shift, each Boolean or Undefined.
  void make(Enumerated<kKeyTypeId> key, std::optional<bool> alt, std::optional<bool> control,
            std::optional<bool> shift) {
    const std::optional<bool> modifiers[] = {alt, control, shift};
    uint8_t flags = 0;
    for (size_t i = 0; i < std::size(modifiers); ++i) {
      if (modifiers[i].value_or(false)) flags |= kModifierOfArgument[i];
    }
    shortcut_ = ShortCut(static_cast<uint16_t>(key.value), flags);
  }

  Value key() const { return enum_value(kKeyTypeId, shortcut_.vkey()); }

  template <uint8_t Modifier>
  bool modifier() const {
    return (shortcut_.flags() & Modifier) != 0;
  }

  ShortCut shortcut_;
};

constexpr Term kAltTerm{u"Alt", u"Alt"};
constexpr Term kShiftTerm{u"Shift", u"Shift"};

constinit const TypeTable ShortcutValue::kType{
    .name = {u"Shortcut", u"СочетаниеКлавиш"},
    .id = kOxShortcutTypeId,
    .instanceId = kOxShortcutValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_OXSHORTCUT",
    .isMutable = false,
    .constructors = {{constructor<&ShortcutValue::make>,
                      {required(kKeyTerm, kKeyTypeId), optional(kAltTerm, kBooleanTypeId),
                       optional({u"Control", u"Control"}, kBooleanTypeId), optional(kShiftTerm, kBooleanTypeId)}}},
    .properties = {{kKeyTerm, kKeyTypeId, getter<&ShortcutValue::key>},
                   {kAltTerm, kBooleanTypeId, getter<&ShortcutValue::modifier<ShortCut::kAlt>>},
                   {{u"Ctrl", u"Ctrl"}, kBooleanTypeId, getter<&ShortcutValue::modifier<ShortCut::kCtrl>>},
                   {kShiftTerm, kBooleanTypeId, getter<&ShortcutValue::modifier<ShortCut::kShift>>}},
};

const ScriptClass<ShortcutValue> kShortcutValueClass;

}  // namespace

InterfacePtr<IOxShortcut> create_ox_shortcut_value() { return create_instance<IOxShortcut>(kOxShortcutValueClsid); }

}  // namespace vorn
