/*
 * Answers questions about the module's built-in types: which of them a place offers, and the name,
 * codes, picture, width and group of a single type. The facts come mostly from constant tables. A
 * category GUID becomes a bit through kPlaces, the bit selects entries of kBlocks, and their kinds
 * index the rows of kTypes; a question about one type finds its row by GUID instead. Both paths
 * fill the common part of a record in the same method. Pictures come from a list that has to be
 * handed in first through setObject; until then records carry none.
 */
#include <algorithm>
#include <array>
#include <span>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/catalogue/builtin_type_catalogue.h>
#include <vorn/collections/array.h>
#include <vorn/collections/map.h>
#include <vorn/collections/structure.h>
#include <vorn/locale/locale.h>
#include <vorn/objects/enumerations/standard_beginning_date_variant.h>
#include <vorn/objects/enumerations/standard_period_variant.h>
#include <vorn/objects/standard_beginning_date.h>
#include <vorn/objects/standard_period.h>
#include <vorn/objects/type_description.h>
#include <vorn/objects/uuid_value.h>
#include <vorn/objects/value_field_info.h>
#include <vorn/objects/value_storage.h>
#include <vorn/presentation/enumerations/text_layout.h>
#include <vorn/presentation/enumerations/user_interface.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/presentation/script_values.h>
#include <vorn/presentation/type_catalogue.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_tree.h>
#include <vorn/values/interfaces.h>
#include <vorn/values/primitives.h>
#include <vorn/values/type_domain_pattern.h>
#include <vorn/values/type_ids.h>

namespace vorn {
namespace {

constexpr Term kValueStorageTypeString{u"ValueStorage", u"ХранилищеЗначения"};
constexpr Term kValueTableTerm{u"ValueTable", u"ТаблицаЗначений"};
constexpr Term kValueTreeTerm{u"ValueTree", u"ДеревоЗначений"};
constexpr Term kValueListTypeString{u"ValueList", u"СписокЗначений"};
constexpr Term kValueStructureTypeString{u"Structure", u"Структура"};
constexpr Term kBinaryDataTypeString{u"BinaryData", u"ДвоичныеДанные"};
constexpr Term kPictureTypeString{u"Picture", u"Картинка"};
constexpr Term kColorTypeString{u"Color", u"Цвет"};
constexpr Term kFontTypeString{u"Font", u"Шрифт"};
constexpr Term kLineTypeString{u"Line", u"Линия"};
constexpr Term kBorderTypeString{u"Border", u"Рамка"};
/// Stands for the name that the type object gives itself.
constexpr Term kOwnName{};

constexpr char kSystemEnumerationsGroup[] = "IDS_TYPECATALOGUE_SYSTEM_ENUMERATIONS";
// Caps the answer of getDefaultWidth: a string of length 200 still proposes 50.
constexpr uint32_t kWidestField = 50;
/// What getTypeMask answers for the types that it knows.
constexpr uint32_t kTypeMask = 3;
// Has to be negative, since 0 is a real picture index, that of Undefined.
constexpr int8_t kNoPicture = -1;
/// The flag of a record that this provider sets from its table; the others stay false.
constexpr size_t kTableFlag = 4;

/// How much of a record getTypeInfo fills.
enum class Info : uint8_t {
  None,     ///< It doesn't know the type.
  Partial,  ///< Type, name, codes, flags and picture.
  Whole,    ///< All that getTypes does but the width.
  Sized,    ///< All that getTypes does.
};

// The facts about one type. getTypes uses a row whatever its marks say, while getTypeInfo and
// getTypeMask refuse rows that aren't marked for them. So getTypes lists Structure, but the other
// two return false for it.
struct BuiltinType {
  GUID type;
  // If its English text is null, name_of asks the type object for the name.
  Term name;
  // Not unique, even together with subCode: Structure and Type both have 11 and 0. Rows are
  // therefore looked up by `type`.
  int32_t code;
  int32_t subCode;
  // getTypes reports it for any row, getTypeInfo just for Info::Sized. ValueStorage has 10 here,
  // yet getTypeInfo leaves the width of its record alone.
  uint32_t width;
  bool flag;
  int8_t picture;
  Info info;
  bool masked;      ///< getTypeMask answers it.
  // False isn't a final no: supportsFillCheck then asks the process about the type.
  bool fillCheck;   ///< Its values can always be checked for being filled.
  bool enumerated;  ///< Listed under the system enumerations.
};

// clang-format off
enum class Kind : uint8_t {
  // The values index kTypes, so a new kind needs its row at the same position. Undefined is also
  // the zero that fills the unused slots of a block.
  Undefined, Number, String, Date, Boolean, ValueStorage, UUID, ValueTable, ValueTree, ValueList, Structure, Type,
  BinaryData, Null, TypeDescription, Picture, Color, Font, StandardBeginningDate, StandardPeriod, Line, Border,
  FixedArray, FixedMap, FixedStructure, HorizontalAlign, VerticalAlign, SizeChangeMode, StandardBeginningDateVariant,
  StandardPeriodVariant,
};

// In the order of Kind.
constexpr BuiltinType kTypes[] = {
//  type                                 name                        code    sub width  flag   picture     info           masked fill  enum
  {kUndefinedTypeId,                     kUndefinedTerm,             1,      0,  0,     true,  0,          Info::Whole,   true,  true,  false},
  {kNumberTypeId,                        kNumberTerm,                2,      0,  10,    false, 1,          Info::Sized,   true,  true,  false},
  {kStringTypeId,                        kStringTerm,                3,      0,  30,    false, 2,          Info::Sized,   true,  true,  false},
  {kDateTypeId,                          kDateTerm,                  4,      0,  25,    false, 3,          Info::Sized,   true,  true,  false},
  {kBooleanTypeId,                       kBooleanTerm,               5,      0,  10,    false, 4,          Info::Sized,   true,  true,  false},
  {kValueStorageTypeId,                  kValueStorageTypeString,    6,      0,  10,    true,  8,          Info::Partial, true,  false, false},
  {kUUIDTypeId,                          kOwnName,                   7,      0,  50,    true,  13,         Info::Partial, true,  false, false},
  {kValueTableTypeId,                    kValueTableTerm,            9,      0,  0,     false, 5,          Info::Partial, true,  true,  false},
  {kValueTreeTypeId,                     kValueTreeTerm,             9,      1,  0,     false, 9,          Info::Partial, true,  true,  false},
  {kValueListTypeId,                     kValueListTypeString,       10,     0,  0,     false, 6,          Info::Whole,   true,  true,  false},
  {kStructureTypeId,                     kValueStructureTypeString,  11,     0,  0,     false, kNoPicture, Info::None,    false, false, false},
  {kTypeTypeId,                          kTypeTerm,                  11,     0,  0,     true,  kNoPicture, Info::None,    true,  true,  false},
  {kBinaryDataTypeId,                    kBinaryDataTypeString,      12,     0,  30,    true,  22,         Info::Partial, true,  false, false},
  {kNullTypeId,                          kNullTerm,                  550,    0,  4,     true,  10,         Info::Partial, true,  true,  false},
  {kTypeDescriptionTypeId,               kOwnName,                   60800,  0,  50,    false, 14,         Info::Partial, true,  false, false},
  {kPictureTypeId,                       kPictureTypeString,         60900,  0,  0,     true,  15,         Info::None,    true,  false, false},
  {kOxColorTypeId,                       kColorTypeString,           60910,  0,  0,     true,  17,         Info::None,    true,  false, false},
  {kOxFontTypeId,                        kFontTypeString,            60920,  0,  0,     true,  16,         Info::None,    true,  false, false},
  {kStandardBeginningDateTypeId,         kStandardBeginningDateTerm, 60930,  0,  0,     false, 20,         Info::Whole,   true,  true,  false},
  {kStandardPeriodTypeId,                kStandardPeriodTerm,        60940,  0,  0,     true,  21,         Info::Whole,   true,  true,  false},
  {kOxLineTypeId,                        kLineTypeString,            60950,  0,  0,     true,  kNoPicture, Info::None,    false, false, false},
  {kOxBorderTypeId,                      kBorderTypeString,          60960,  0,  0,     true,  kNoPicture, Info::None,    false, false, false},
  {kFixedArrayTypeId,                    kOwnName,                   95551,  0,  50,    false, 11,         Info::Partial, true,  false, false},
  {kFixedMapTypeId,                      kOwnName,                   95554,  0,  50,    false, 11,         Info::Partial, true,  false, false},
  {kFixedStructureTypeId,                kOwnName,                   95555,  0,  50,    false, 11,         Info::Partial, true,  false, false},
  {kHorizontalAlignTypeId,               kPropEnumTermHAlign,        100060, 0,  0,     false, 18,         Info::None,    false, false, true},
  {kVerticalAlignTypeId,                 kPropEnumTermVAlign,        100070, 0,  0,     false, 19,         Info::None,    false, false, true},
  {kSizeChangeModeTypeId,                kResizeType,                100080, 0,  0,     false, kNoPicture, Info::None,    false, false, true},
  {kStandardBeginningDateVariantTypeId,  kStandardBeginningDateVariantTerm, 100082, 0, 0, false, kNoPicture, Info::None, false, false, true},
  {kStandardPeriodVariantTypeId,         kStandardPeriodVariantTerm, 100084, 0,  0,     false, kNoPicture, Info::None,    false, false, true},
};
// Catches a missing or surplus row, but not two rows that are swapped. It names the last kind, so
// it has to change when a kind is added after that one.
static_assert(std::size(kTypes) == static_cast<size_t>(Kind::StandardPeriodVariant) + 1);

// The places that the blocks below list types for: a bit each, and one for the null GUID, which stands for all.
enum Place : uint32_t {
  // Not implied by the other bits: a block without it, such as the one for kRES, is skipped for
  // the null GUID.
  kEveryPlace = 1U << 0,
  kUD = 1U << 1,    kUD833 = 1U << 2, kMA = 1U << 3,  kCL = 1U << 4,   kFO = 1U << 5,   kLF = 1U << 6,
  kED = 1U << 7,    kGR = 1U << 8,    kPR = 1U << 9,  kSP = 1U << 10,  kFSV = 1U << 11, kLFN = 1U << 12,
  kRB = 1U << 13,   kDTA = 1U << 14,  kCP = 1U << 15, kRES = 1U << 16, kER = 1U << 17,  kEP = 1U << 18,
  kEDT = 1U << 19,  kUNAC = 1U << 20,
};

// A category that isn't listed here gets no types, even if blocks carry a bit meant for it.
constexpr std::pair<GUID, uint32_t> kPlaces[] = {
  {kNullGuid, kEveryPlace},
  {kUserDefinedTypeInfoCategory, kUD},
  {kUserDefinedTypeInfoCategory833, kUD833},
  {kMobileAppTypeInfoCategory, kMA},
  {kClientTypeInfoCategory, kCL},
  {kFormTypeInfoCategory, kFO},
  {kLogFormTypeInfoCategory, kLF},
  {kEditTypeInfoCategory, kED},
  {kGridTypeInfoCategory, kGR},
  {kPropertyTypeInfoCategory, kPR},
  {kSessionParamsTypeInfoCategory, kSP},
  {kFormSerializableValuesTypeInfoCategory, kFSV},
  {kLogFormNestedPropertiesDisabledTypeInfoCategory, kLFN},
  {kRadioButtonTypeInfoCategory, kRB},
  {kDsgnTimeAvailTypeInfoCategory, kDTA},
  {kChoiceParametersTypeInfoCategory, kCP},
  {kResourceTypeInfoCategory, kRES},
  {kEDBResourceTypeInfoCategory, kER},
  {kEDBPropertyTypeInfoCategory, kEP},
  {kEDBDimensionTableTypeInfoCategory, kEDT},
  {kUserNonAvailableColumnCategory, kUNAC},
};
// clang-format on

/// Types that getTypes appends, in this order, for a place of the set.
struct Block {
  // Bits of Place. The block applies when it shares at least one of them with the place asked for.
  uint32_t places;
  // Room for four kinds. A shorter list leaves the rest zero, which is Kind::Undefined, so reading
  // past `count` would list Undefined by mistake.
  std::array<Kind, 4> kinds;
  size_t count;

  // Views the array inside this block, so the block must outlive the span.
  std::span<const Kind> types() const noexcept { return {kinds.data(), count}; }
};

// Takes the count from the argument list, so the two can't disagree. A fifth kind fails to
// compile.
template <class... Kinds>
constexpr Block block(uint32_t places, Kinds... kinds) {
  return {places, {kinds...}, sizeof...(kinds)};
}

using K = Kind;

// The order here is the order of the output. Several blocks can match one place, and nothing
// removes repeats: the null GUID gets Null from the block with Undefined and again from the one
// with FixedArray. A bit can also match a single block, as kUNAC does with Border and Line.
constexpr Block kBlocks[] = {
    block(kUD833, K::Number, K::String, K::Boolean, K::Date),
    block(kRES, K::Number),
    block(kEveryPlace | kRB | kDTA | kCP | kCL | kPR | kFO | kLF | kED | kSP | kFSV | kEP | kMA | kEDT | kUD, K::Number,
          K::String, K::Boolean, K::Date),
    block(kER, K::Number, K::String),
    block(kEveryPlace | kCL | kLF | kMA | kUD, K::Picture),
    block(kEveryPlace | kCL | kMA, K::Null, K::TypeDescription, K::Undefined, K::Structure),
    block(kEveryPlace | kPR | kSP | kLFN | kMA | kUD, K::ValueStorage),
    block(kEveryPlace | kEP | kSP | kLFN | kCL | kMA | kEDT | kUD, K::BinaryData),
    block(kEveryPlace | kSP | kMA | kUD, K::Null, K::FixedArray, K::FixedMap, K::FixedStructure),
    block(kEveryPlace | kPR | kFO | kLF | kSP | kFSV | kCL | kMA | kUD, K::UUID),
    block(kEveryPlace | kFO | kLF | kED | kSP | kMA | kUD, K::TypeDescription),
    block(kEveryPlace | kGR | kFO | kLF | kED | kFSV | kMA | kUD, K::ValueTable),
    block(kEveryPlace | kGR | kFO | kLF | kFSV | kMA | kUD, K::ValueTree),
    block(kEveryPlace | kED | kCL | kMA | kUD | kUNAC, K::Border, K::Line),
    block(kEveryPlace | kFO | kLF | kED | kCL | kMA | kUD, K::Color, K::Font, K::HorizontalAlign),
    block(kEveryPlace | kFO | kLF | kED | kCL | kMA | kUD, K::SizeChangeMode),
    block(kEveryPlace | kFO | kLF | kED | kCL | kMA | kUD, K::VerticalAlign),
    block(kEveryPlace | kFO | kLF | kED | kGR | kCL | kFSV | kMA | kUD, K::ValueList),
    block(kEveryPlace | kFO | kLF | kED | kCL | kFSV | kMA | kUD, K::StandardBeginningDate, K::StandardPeriod),
    block(kEveryPlace | kCL | kMA, K::Type),
    block(kEveryPlace | kED | kCL | kFSV, K::StandardBeginningDateVariant, K::StandardPeriodVariant),
    block(kEP | kEDT, K::UUID),
};

// Searches the rows from the start and returns a pointer into the constant table, which stays
// valid for the whole run. Null means that the table doesn't have the type.
const BuiltinType* find_type(const GUID& type) noexcept {
  const auto found = std::ranges::find(kTypes, type, &BuiltinType::type);
  return found != std::end(kTypes) ? found : nullptr;
}

// Returns 0 for an unknown category. No block can share a bit with 0, so such a category has no
// types.
uint32_t places_of(const GUID& category) noexcept {
  const auto found = std::ranges::find(kPlaces, category, &std::pair<GUID, uint32_t>::first);
  return found != std::end(kPlaces) ? found->second : 0;
}

// Takes the name from the row if it has one, and otherwise creates the type object to ask it. The
// result is empty if the object can't be created or gives no name.
WString name_of(const BuiltinType& row, int32_t language) {
  const char16_t* name = nullptr;
  if (row.name.english) {
    name = term_string(row.name, language);
  } else if (const auto type = create_instance<IType>(row.type)) {
    name = type->getTypeString(language);
  }
  return name ? WString(name) : WString();
}

// Gives a title to enumerated rows, and that in English and Russian alone. Other cases give an
// empty string, which also clears a group left over in a reused record.
WString group_of(const BuiltinType& row, int32_t language) {
  if (!row.enumerated || (language != kEnglish && language != kRussian)) return {};
  size_t length = 0;
  // English is looked up under the invariant locale and Russian under its own. The text is taken
  // by the length that the call reports, not up to a terminator.
  const char16_t* text = own_resource_bundle().getString(
      kSystemEnumerationsGroup, language == kEnglish ? Locale::invariant() : Locale(u"ru"), length);
  return text ? WString(text, length) : WString();
}

// Lists and describes the module's built-in types. It holds no lock: one thread uses it at a time.
class TypeCatalogue final : public ImplementsAggregatable<TypeCatalogue, ITypeCatalogue, ITypeCatalogueSetup> {
 public:
  // Appends to `out` and keeps what is already there; an unknown category adds nothing. For
  // example, kResourceTypeInfoCategory becomes kRES, which matches just the second block, so one
  // record is added: Number with width 10.
  void getTypes(const GUID& category, int32_t language, halvo::Vector<TypeCatalogueRecord>& out) override {
    const uint32_t places = places_of(category);
    if (places == 0) return;
    for (const Block& block : kBlocks) {
      if ((block.places & places) == 0) continue;
      for (const Kind kind : block.types()) {
        // Relies on the rows following the order of Kind; a misplaced row would describe another
        // type.
        const BuiltinType& row = kTypes[static_cast<size_t>(kind)];
        // The next emplace_back may move the records, so this one has to be finished before the
        // next round.
        TypeCatalogueRecord& record = out.emplace_back();
        describe(row, language, record);
        record.width = row.width;
        record.group = group_of(row, language);
      }
    }
  }

  // Fills as much of `out` as the row's `info` allows and doesn't reset the rest, so a reused
  // record can keep old values: width and group for a Partial row, the width for a Whole one. When
  // the answer is false, `out` is untouched.
  bool getTypeInfo(const GUID& type, int32_t language, TypeCatalogueRecord& out) override {
    const BuiltinType* row = find_type(type);
    if (!row || row->info == Info::None) return false;
    describe(*row, language, out);
    if (row->info == Info::Partial) return true;
    if (row->info == Info::Sized) out.width = row->width;
    // None of the rows that get this far is enumerated, so with the present table this empties the
    // group.
    out.group = group_of(*row, language);
    return true;
  }

  bool reservedQuery(const void*, const void*) override { return false; }

  // Takes the widest proposal among the types of the pattern, then applies the cap. Boolean
  // together with a date and time gives max(10, 20) = 20; a pattern without types gives 0.
  uint32_t getDefaultWidth(const TypeDomainPattern& pattern) override {
    uint32_t widest = 0;
    pattern.forEach([&](const GUID& type) { widest = std::max(widest, candidate_width(pattern, type)); });
    return std::min(widest, kWidestField);
  }

  // Field info exists for the two standard period types; null tells the caller that there is none.
  InterfacePtr<IValueFieldInfo> getValueFieldInfo(const GUID& type, uint8_t) override {
    if (type != kStandardBeginningDateTypeId && type != kStandardPeriodTypeId) return nullptr;
    return create_standard_period_type_object(type);
  }

  InterfacePtr<IUnknown> reservedObject(const void*) override { return nullptr; }

  bool reservedCheck(const void*, const void*, const void*) override { return false; }

  // The mask is the same for all the types answered here, so what tells them apart is the result.
  // False means that the type is unknown or not marked, and `out` keeps its value.
  bool getTypeMask(const GUID& type, uint32_t& out) override {
    const BuiltinType* row = find_type(type);
    if (!row || !row->masked) return false;
    out = kTypeMask;
    return true;
  }

  // Says yes if the table does, or if the process lists the type under the IEmptyCheck category;
  // the second way also covers types that aren't in the table. It never writes false to `out`: a
  // negative answer is the result alone.
  bool supportsFillCheck(const GUID& type, bool& out) override {
    const BuiltinType* row = find_type(type);
    if (!(row && row->fillCheck)) {
      SCOM_Process* process = current_process();
      // Without a current process there is nothing to ask, and the type counts as unsupported.
      if (!process || !process->implementsCategory(type, IEmptyCheck::kIid)) return false;
    }
    out = true;
    return true;
  }

  // Takes the picture list and ignores objects of other kinds. A later call replaces the list, but
  // records filled earlier aren't updated.
  void setObject(IUnknown* object, const GUID& kind) override {
    if (kind == ITypePictureList::kIid) pictures_ = query<ITypePictureList>(object);
  }

 private:
  // Type, name, codes, picture and the first and table flags, which getTypes and getTypeInfo always set.
  void describe(const BuiltinType& row, int32_t language, TypeCatalogueRecord& out) {
    out.type = row.type;
    out.name = name_of(row, language);
    out.code = row.code;
    out.subCode = row.subCode;
    // Cleared first, so that a reused record doesn't keep another type's picture when there is no
    // list or the row has no picture.
    out.picture = nullptr;
    if (pictures_ && row.picture != kNoPicture) pictures_->getPicture(out.picture, row.picture);
    // Flags other than these two are left as the record had them.
    out.flags[0] = false;
    out.flags[kTableFlag] = row.flag;
  }

  // The width that a field of `type` needs, by the qualifiers of the pattern; 0 for a type that proposes none.
  static uint32_t candidate_width(const TypeDomainPattern& pattern, const GUID& type) noexcept {
    if (type == kNumberTypeId) {
      const NumericQualifiers& number = pattern.getNumericQualifiers();
      // Adds a place for the sign unless the number has to be positive: length 10 and precision 2
      // with negatives allowed give 10 + 2 + 1 = 13.
      return number.length() + number.precision() + (number.positive() ? 0 : 1);
    }
    if (type == kStringTypeId) return pattern.getStringQualifiers().length();
    if (type == kBinaryDataTypeId) return pattern.getBinaryQualifiers().length();
    if (type == kBooleanTypeId) return 10;
    if (type == kDateTypeId) {
      switch (pattern.getDateQualifiers().fractions()) {
        case DateQualifiers::kDate:
          return 10;
        case DateQualifiers::kTime:
          return 8;
        case DateQualifiers::kDateTime:
          return 20;
        default:
          // An unexpected setting proposes nothing, which leaves the width to the other types of
          // the pattern.
          return 0;
      }
    }
    return 0;
  }

  // Null until setObject brings a list, so describe tests it before use.
  InterfacePtr<ITypePictureList> pictures_;
};

// Ties the class to its id and files it under the ITypeCatalogue category.
const ClassEntry<TypeCatalogue> kTypeCatalogueClass{kTypeCatalogueClsid, {.categories = {ITypeCatalogue::kIid}}};

}  // namespace
}  // namespace vorn
