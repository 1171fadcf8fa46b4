/*
 * Presents a Color to scripts as an immutable value with components, a kind and a conversion to an
 * absolute colour. The type table ties the English and Russian names to the private members of
 * ColorValue. Values made by native code come from create_ox_color_value() and receive their
 * colour through setColor() right afterwards, as from() does.
 */
#include <vorn/presentation/enumerations/kinds.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/style.h>
#include <vorn/scom/instances.h>
#include <vorn/script/enumeration.h>

#include "presentation/values/ox_value.h"

namespace vorn {
namespace {

// Before the second form the record ended with a flag that made the colour automatic.
constexpr uint32_t kColorRecordVersion = 2;
// What R, G and B return for a colour that isn't absolute and so holds no channels of its own.
constexpr int32_t kNoComponent = -1;

constexpr Term kRedTerm{u"Red", u"Красный"};
constexpr Term kGreenTerm{u"Green", u"Зеленый"};
constexpr Term kBlueTerm{u"Blue", u"Синий"};
constexpr Term kGetAbsoluteTerm{u"GetAbsolute", u"ПолучитьАбсолютный"};

// The component's integer part cut to its low byte: New Color(300, 0, 0) has red 44. What reads as no number is 0.
uint32_t component_of(const GenericValue& argument) {
  Numeric number;
  argument.getNumeric(number);
  return static_cast<uint8_t>(truncated_int32(number));
}

class ColorValue final : public OxValue<ColorValue, ScriptObject, IOxColorValue, IKeyFields> {
 public:
  static const TypeTable kType;

  // Provided, so that a new value is not zeroed before its members are set: every member has its initialiser.
  ColorValue() noexcept {}

  void setColor(const Color& color) override { color_ = color; }
  void getColor(Color& out) override { out = color_; }

  // The other value is known by its interface alone, so its colour is fetched through getColor().
  bool equals(IOxColorValue& other) {
    Color color;
    other.getColor(color);
    return color == color_;
  }

  // Adds in unsigned arithmetic, where overflow wraps instead of being undefined.
  int32_t hashCode() override {
    return static_cast<int32_t>(static_cast<uint32_t>(color_.id.hash()) + 5 * static_cast<uint32_t>(color_.kind));
  }

  void addKeyFields(KeyHasher& hash) override { hash.addInteger(static_cast<uint32_t>(color_.kind)).addId(color_.id); }

  bool getString(WString& out) override {
    out = color_presentation(nullptr, color_);
    return true;
  }

  InterfacePtr<IUnknown> copy() override { return from(color_); }

  // The version written here belongs to the value; Color::serialize() puts its own version inside
  // its nested record.
  void write(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    out.put(kColorRecordVersion);
    color_.serialize(out);
  }

  void read(IInPersistenceStorage* storage) override {
    ListInStream& in = *storage->listStream();
    const auto version = in.next<uint32_t>();
    color_.deserialize(in);
    // The flag follows the colour, so it has to be read after it. The && stops the read for the
    // current form, where it would take an item that isn't a flag.
    if (version < kColorRecordVersion && in.next<bool>()) color_ = Color(Color::AutoColor, CompositeID());
  }

  // Returns null if the value can't be created.
  static InterfacePtr<IOxColorValue> from(const Color& color) {
    InterfacePtr<IOxColorValue> value = create_ox_color_value();
    if (value) value->setColor(color);
    return value;
  }

 private:
  void makeAuto() { color_ = Color(Color::AutoColor, CompositeID()); }

  // Packs red into the low byte as COLORREF does: (1, 2, 3) is stored as 0x030201.
  void makeAbsolute(const GenericValue& red, const GenericValue& green, const GenericValue& blue) {
    const uint32_t number = component_of(red) | component_of(green) << 8 | component_of(blue) << 16;
    color_ = Color(Color::Absolute, CompositeID(static_cast<int32_t>(number)));
  }

  template <int Shift>
  int32_t component() const {
    if (color_.kind != Color::Absolute) return kNoComponent;
    // The conversion to unsigned keeps a negative identifier from being shifted with its sign.
    // From 0x030201, a Shift of 8 gives 2.
    return static_cast<int32_t>(static_cast<uint32_t>(color_.id.id()) >> Shift & 0xFF);
  }

  Value kind() const { return enum_value(kColorTypeTypeId, color_.kind); }

  // Resolves the colour against the system presentation current at the time of the call, so the
  // same automatic or style colour may give different results later. The result is a new value and
  // this one stays unchanged.
  InterfacePtr<IOxColorValue> getAbsolute() const {
    const COLORREF rgb = current_system_presentation().getColorRGB(color_, nullptr, &kInvalidOxStyleEntryId);
    return from(Color(Color::Absolute, CompositeID(static_cast<int32_t>(rgb))));
  }

  Color color_;
};

// With no arguments a script gets an automatic colour, with three an absolute one. The template
// arguments of component() are bit offsets and must agree with the packing in makeAbsolute().
constinit const TypeTable ColorValue::kType{
    .name = {u"Color", u"Цвет"},
    .id = kOxColorTypeId,
    .instanceId = kOxColorValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_OXCOLOR",
    .isMutable = false,
    .constructors = {{constructor<&ColorValue::makeAuto>},
                     {constructor<&ColorValue::makeAbsolute>,
                      {required(kRedTerm, kNumberTypeId), required(kGreenTerm, kNumberTypeId),
                       required(kBlueTerm, kNumberTypeId)}}},
    .properties = {{{u"R", u"Красный"}, kNumberTypeId, getter<&ColorValue::component<0>>},
                   {{u"G", u"Зеленый"}, kNumberTypeId, getter<&ColorValue::component<8>>},
                   {{u"B", u"Синий"}, kNumberTypeId, getter<&ColorValue::component<16>>},
                   {{u"Type", u"Вид"}, kColorTypeTypeId, getter<&ColorValue::kind>}},
    .methods = {{kGetAbsoluteTerm, function<&ColorValue::getAbsolute>, {}, kOxColorTypeId}},
};

const ScriptClass<ColorValue> kColorValueClass;

}  // namespace

// ColorValue is local to this unit, so other code obtains one by class identifier and sees just
// the interface.
InterfacePtr<IOxColorValue> create_ox_color_value() { return create_instance<IOxColorValue>(kOxColorValueClsid); }

}  // namespace vorn
