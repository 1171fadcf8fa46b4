#include <optional>

#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/created_objects.h>
#include <vorn/presentation/enumerations/kinds.h>
#include <vorn/presentation/script_values.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>

#include "presentation/values/ox_value.h"

namespace vorn {
namespace {

constexpr int32_t kNoWidth = -1;
/// Of a line or border made by a script: its type and width are its own.
constexpr uint32_t kBorderMadeMask = kBorderType | kBorderWidth;

constexpr Term kThicknessTerm{u"Thickness", u"Толщина"};
constexpr Term kWidthTerm{u"Width", u"Толщина"};
constexpr Term kLineTypeTerm{u"LineType", u"ТипЛинии"};
constexpr Term kBorderTypeParameterTerm{u"BorderType", u"ТипРамки"};
constexpr Term kGapTerm{u"Gap", u"Отступ"};

// The type of a border or a line: a value of the type of a class that the registry which `Registry` gives has, as
// the class and the value's type number.
template <auto Registry>
struct ClassType {
  InterfacePtr<IBordersLinesClass> linesClass;
  int32_t type = 0;
};

// The width of a type of a class, 1 when it is omitted or Undefined.
using Width = std::optional<Converted<Numeric>>;

constexpr size_t kWidth = 1;

int32_t width_of(const Width& given, IBordersLinesClass& linesClass, int32_t type) {
  if (!given) return 1;
  const int32_t width = truncated_int32(*given);
  BordersLinesTypeInfo info;
  linesClass.getTypeInfo(type, info);
  if (width > info.maxWidth) ctor_parameter_value_mismatch(kWidth);
  return width;
}

}  // namespace

template <auto Registry>
struct ArgumentReader<ClassType<Registry>> {
  static ClassType<Registry> readCtor(const Arguments& args, size_t index) {
    const InterfacePtr<IValue> value = args[index]->getIValue();
    IType* type = value ? value->getIType() : nullptr;
    IBordersLinesClassRegistry* registry = Registry();
    InterfacePtr<IBordersLinesClass> found =
        registry && type ? registry->findClassByValueType(type->getCLSID()) : nullptr;
    const void* number = found ? value->getDataPtr() : nullptr;
    if (!number) ctor_parameter_type_mismatch(index);
    return {std::move(found), *static_cast<const int32_t*>(number)};
  }
};

namespace {

// The value of the type of an absolute border or line in its class's enumeration; Undefined when the class or its
// enumeration is missing.
Value type_item(IBordersLinesClassRegistry* registry, const GUID& classID, int32_t type) {
  const InterfacePtr<IBordersLinesClass> linesClass = registry ? registry->findClass(classID) : nullptr;
  if (!linesClass) return {};
  BordersLinesClassInfo info;
  linesClass->getInfo(info);
  const InterfacePtr<IEnumValType> valueType = create_object_53e74331(info.valueTypeID);
  const InterfacePtr<IEnumValFactory> items = valueType ? valueType->enumValFactory() : nullptr;
  return items ? items->getValue(type) : Value();
}

// Whether a border or line is one of its own, not a style's.
template <class V>
bool is_absolute(const V& value) noexcept {
  return value.kind == kBorderAbsolute;
}

class BorderValue final : public MaskedValue<BorderValue, IOxBorderValue, OxBorder, borders_diff> {
 public:
  static const TypeTable kType;

  BorderValue() { value_ = OxBorder(BorderDescr{.type = 0, .width = 1, .classID = kControlBorderClassId}); }

  void setBorder(const OxBorder& border) override { value_ = border; }
  void getBorder(OxBorder& out) override { out = value_; }

  static void read(IOxBorderValue& value, OxBorder& out) { value.getBorder(out); }
  static void write(IOxBorderValue& value, const OxBorder& border) { value.setBorder(border); }
  static InterfacePtr<IOxBorderValue> create() { return create_ox_border_value(); }

 private:
  void make(const ClassType<get_border_class_registry>& kind, const Width& given) {
    const auto& [borderClass, type] = kind;
    BordersLinesClassInfo info;
    borderClass->getInfo(info);
    const int32_t width = width_of(given, *borderClass, type);
    value_ = OxBorder(kBorderAbsolute, CompositeID(), {type, width, info.classID}, kBorderMadeMask);
  }

  Value borderType() const {
    return is_absolute(value_) ? type_item(get_border_class_registry(), value_.descr.classID, value_.descr.type)
                               : Value();
  }
  int32_t width() const { return is_absolute(value_) ? value_.descr.width : kNoWidth; }
  Value kind() const { return enum_value(kBorderTypeTypeId, value_.kind); }
};

constinit const TypeTable BorderValue::kType{
    .name = {u"Border", u"Рамка"},
    .id = kOxBorderTypeId,
    .instanceId = kOxBorderValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_OXBORDER",
    .isMutable = false,
    .constructors = {{constructor<&BorderValue::make>,
                      {required(kBorderTypeParameterTerm, kControlBorderTypeValueTypeId),
                       optional(kThicknessTerm, kNumberTypeId)}}},
    .properties = {{kBorderTypeParameterTerm, kControlBorderTypeValueTypeId, getter<&BorderValue::borderType>},
                   {kWidthTerm, kNumberTypeId, getter<&BorderValue::width>},
                   {{u"Type", u"Вид"}, kBorderTypeTypeId, getter<&BorderValue::kind>}},
};

const ScriptClass<BorderValue> kBorderValueClass;

class LineValue final : public MaskedValue<LineValue, IOxLineValue, OxLine, lines_diff> {
 public:
  static const TypeTable kType;

  LineValue() { value_.descr.thickness = 1; }

  void setLine(const OxLine& line) override { value_ = line; }
  void getLine(OxLine& out) override { out = value_; }

  static void read(IOxLineValue& value, OxLine& out) { value.getLine(out); }
  static void write(IOxLineValue& value, const OxLine& line) { value.setLine(line); }
  static InterfacePtr<IOxLineValue> create() { return create_ox_line_value(); }

 private:
  // The width is refused before the gap is read.
  void make(Arguments& args) {
    constexpr size_t kGap = 2;
    const auto [lineClass, type] = read_ctor_argument<ClassType<get_line_class_registry>>(args, 0);
    BordersLinesClassInfo info;
    lineClass->getInfo(info);
    const int32_t thickness = width_of(read_ctor_argument<Width>(args, kWidth), *lineClass, type);
    const auto gap = read_ctor_argument<std::optional<Converted<bool>>>(args, kGap);
    if (gap && !lineClass->isGapAllowed()) ctor_parameter_value_mismatch(kGap);
    value_ = OxLine(kBorderAbsolute, CompositeID(), {type, thickness, info.classID, gap && gap->value ? 1 : 0},
                    kBorderMadeMask | kLineGap);
  }

  Value lineType() const {
    return is_absolute(value_) ? type_item(get_line_class_registry(), value_.descr.classID, value_.descr.type)
                               : Value();
  }
  int32_t width() const { return is_absolute(value_) ? value_.descr.thickness : kNoWidth; }
  bool gap() const { return is_absolute(value_) && value_.descr.gap != 0; }
};

constinit const TypeTable LineValue::kType{
    .name = {u"Line", u"Линия"},
    .id = kOxLineTypeId,
    .instanceId = kOxLineValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_OXLINE",
    .isMutable = false,
    .constructors = {{constructor<&LineValue::make>,
                      {required(kLineTypeTerm, kNullTypeId), optional(kThicknessTerm, kNumberTypeId),
                       optional(kGapTerm, kBooleanTypeId)}},
                     // Described for the classes that allow no gap; the row above takes every call.
                     {constructor<&LineValue::make>,
                      {required(kLineTypeTerm, kNullTypeId), optional(kThicknessTerm, kNumberTypeId)}}},
    .properties = {{kLineTypeTerm, {}, getter<&LineValue::lineType>},
                   {kWidthTerm, kNumberTypeId, getter<&LineValue::width>},
                   {kGapTerm, kBooleanTypeId, getter<&LineValue::gap>}},
};

const ScriptClass<LineValue> kLineValueClass;

}  // namespace

InterfacePtr<IOxBorderValue> create_ox_border_value() { return create_instance<IOxBorderValue>(kOxBorderValueClsid); }
InterfacePtr<IOxLineValue> create_ox_line_value() { return create_instance<IOxLineValue>(kOxLineValueClsid); }

}  // namespace vorn
