/*
 * Defines the global context of the script language: the table of its properties and functions,
 * and the two singletons that serve it. GlobalContextDef answers questions about names, such as
 * which number a name has, and keeps lookup tables for this that can be rebuilt while others read
 * them. GlobalContext runs a call by its row in the table. Both work from the one table
 * GlobalContext::kType, so a method's number is its row there for the definition and the context
 * alike. The function bodies live in vorn::global; most properties hand out enumeration objects by
 * class id.
 */
#include <memory>
#include <string_view>

#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/collections/array.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/functions/enumerations/error_category.h>
#include <vorn/functions/enumerations/text_encoding.h>
#include <vorn/functions/fill_checking.h>
#include <vorn/functions/global_context.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/objects/enumerations/standard_beginning_date_variant.h>
#include <vorn/objects/enumerations/standard_period_variant.h>
#include <vorn/objects/fixed_collection.h>
#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/enumerations/key.h>
#include <vorn/presentation/enumerations/kinds.h>
#include <vorn/presentation/enumerations/pictures.h>
#include <vorn/presentation/enumerations/platform_type.h>
#include <vorn/presentation/enumerations/printing.h>
#include <vorn/presentation/enumerations/text_layout.h>
#include <vorn/presentation/enumerations/user_interface.h>
#include <vorn/presentation/script_values.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/compatibility.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/name_lookup.h>
#include <vorn/script/script_class.h>
#include <vorn/values/qualified_types.h>
#include <vorn/values/type_ids.h>

#include "functions/global_functions.h"

namespace vorn {
namespace {

/// The version from which the string functions and SearchDirection are counted.
constexpr int32_t kStringFunctionsVersion = 80306;
/// The version from which method 8 is StrStartsWith, with the older spelling as an alias.
constexpr int32_t kStartsWithVersion = 80311;
// The row of StrStartsWith in kType.methods, counted from 0: FillPropertyValues is 0,
// ValueIsFilled 3, StrFind 5, StrCompare 7 and StrStartsWith 8. A row added or removed above it
// shifts this number, and getMethodName() would then give the older spelling to another function;
// new rows belong after it, or this constant has to move with them.
constexpr int32_t kStartsWithMethod = 8;

using Mark = GlobalContextMark<"d751c9ca-b011-4e2c-8d8d-39652a5a6bce"_guid>;
using CategoryMark = GlobalContextMark<"c98659e8-58d8-4c5a-8768-39025cabf144"_guid>;
using DefinitionMark = GlobalContextMark<"238adc27-1b64-40fd-baa9-a734ae127e1d"_guid>;
using ContextMark = GlobalContextMark<"151c4c40-37a4-48ea-990c-14b584ef8a6c"_guid>;

/// A new reference to the property's object; Undefined when the class isn't there.
template <GUID Clsid>
Value property_object() {
  // The class id is a template argument, so each property has a plain function of its own that the
  // constant table can hold without any state. Nothing is kept here: the object is asked for again
  // on each read of the property.
  return Value(create_value_object(Clsid));
}

// The default for StrFind's third parameter. The table takes a function here and not a value,
// because the table is set up at compile time while an enumeration value is made at run time. The
// 0 is the number str_find() knows as kFromBegin, so a call without a direction searches forwards.
Value search_from_begin() { return enum_value(kSearchDirectionTypeId, 0); }

// Names come in pairs, English first and Russian second. These three are shared by the parameters
// of several functions, so a change here renames the parameter in each of them.
constexpr Term kStringTerm{u"String", u"Строка"};
constexpr Term kSearchStringTerm{u"SearchString", u"СтрокаПоиска"};
constexpr Term kValueTerm{u"Value", u"Значение"};

class GlobalContext;

/// The definition of the global context. resetNameCaches() builds new name tables aside and puts them in place of the
/// old ones, which a lookup that has begun keeps until it is done.
class GlobalContextDef final
    : public ImplementsStatic<GlobalContextDef, TableDefinition, IContextDefCacheReset, Mark,
                              GlobalContextMark<"02925092-1a85-4eb7-bf64-d8c280728d7e"_guid>,
                              GlobalContextMark<"a913953e-b2a7-40f7-bedc-80800755f73d"_guid>,
                              GlobalContextMark<"873082c2-fdb8-4d95-a676-00d36692cb68"_guid>, CategoryMark,
                              GlobalContextMark<"f5bf31c0-994b-499e-a678-5cd79683033b"_guid>,
                              GlobalContextMark<"dffe2823-6d01-4821-b901-59d302101ad6"_guid>, DefinitionMark> {
 public:
  // Defined after kType, since it passes on a table that belongs to GlobalContext, which is only
  // declared at this point.
  GlobalContextDef();

  // Can run while other threads look names up. The new tables get both properties and methods
  // before anyone can see them, so no lookup meets a half-filled one, and the building runs
  // outside the lock. Two resets at once each build a full set, and the later swap decides which
  // one stays.
  void resetNameCaches() override {
    auto names = std::make_shared<_ContextDefCached>();
    names->initPropsCache(this);
    names->initMethodsCache(this);
    // Covers the swap alone. Afterwards the local pointer holds the old tables, and as it was
    // declared before the lock it is destroyed after it: if no reader still uses them, they are
    // freed once the lock is released, and readers don't wait for that.
    const ExclusiveLock lock(namesLock_);
    names_.swap(names);
  }

  // The pointer that names() returns is a temporary that lives to the end of the full expression,
  // so the tables outlast the search even if a reset swaps in others meanwhile. The lock is
  // already released when the search runs. findMethod() relies on the same.
  int32_t findProp(std::u16string_view name) override { return names()->findProp(this, name); }

  int32_t findMethod(std::u16string_view name) override { return names()->findMethod(this, name); }

  // Says how a method is called under the compatibility version in force at the time of the call.
  // For method 8 with version 80310, English gives StrStartWith, Russian gives the table's name
  // and any other alias gives null. With 80311, or for another method such as 7, the table's
  // answer is passed on unchanged.
  const char16_t* getMethodName(int32_t method, int32_t alias) override {
    if (method != kStartsWithMethod || compatibility_version() >= kStartsWithVersion) {
      return TableDefinition::getMethodName(method, alias);
    }
    if (alias == kEnglish) return u"StrStartWith";
    // The row's one extra spelling is StrStartWith, which an older version already gets as the
    // English name, so there is nothing further to report.
    return alias == kRussian ? TableDefinition::getMethodName(method, alias) : nullptr;
  }

 private:
  /// The name tables as they are now. A lookup holds the ones it took until it is done, so a rebuild never changes
  /// tables under a reader; the old ones go with their last reader.
  std::shared_ptr<_ContextDefCached> names() {
    // The copy that is returned is made before the lock is released, so the count of holders has
    // gone up by the time a reset can swap the pointer.
    const SharedLock lock(namesLock_);
    return names_;
  }

  RWMutex namesLock_;
  // Set by the constructor through resetNameCaches(), so it isn't null when the first lookup
  // comes.
  std::shared_ptr<_ContextDefCached> names_;
};

/// The global context itself, which holds the Chars object for its life.
class GlobalContext final : public ImplementsStatic<GlobalContext, TableContext, ContextMark,
                                                    GlobalContextMark<"063e0766-1b05-4629-b1fb-277ca88cddaf"_guid>> {
 public:
  // The table that the context runs from and the definition describes. The place of a row in
  // .methods is the number call() receives. Rows with .since, which are SearchDirection and the
  // functions from StrFind on, are counted from that version. StrTemplate has eleven parameter
  // slots, the template and ten values, to match kTemplateParameters in its body, while .variants
  // shows them as two. A default in optional() stands in for an omitted argument, such as 1 for
  // EntryNumber of StrFind.
  static const TypeTable kType;

  // Chars is fetched once here and kept, unlike the objects of the other properties, which are
  // asked for on each read.
  GlobalContext() : chars_(create_value_object(kCharsClsid)) {}

  // The same id as kType.id and the one GlobalContextDef is registered under, which ties the
  // context to its definition.
  const GUID& getTypeCLSID() override { return kGlobalContextDefClsid; }

  /// An unknown method does nothing.
  bool call(int32_t method, GenericValue* result, Arguments& args) override {
    // The table has twelve rows, so numbers 0 to 11 are known. For 12 the answer is true, as after
    // a call that succeeded, and result stays untouched.
    if (!detail::row_at(kType.methods, method)) return true;
    return callIn(kType, method, result, args);
  }

 private:
  const TypeTable& typeTable() override { return kType; }

  // The one property read from the context itself; the others go through free functions. It can
  // stay private because the initializer of the static member kType has the access of the class.
  const Value& chars() const { return chars_; }

  Value chars_;
};

// The properties hand out enumeration objects (whose type is the factory type, and whose items have the type given as
// the default) and collections.
constinit const TypeTable GlobalContext::kType{
    .id = kGlobalContextDefClsid,
    .properties =
        {
            {{u"VerticalAlign", u"ВертикальноеПоложение"},
             kVerticalAlignFactoryTypeId,
             getter<property_object<kVerticalAlignFactoryClsid>>,
             nullptr,
             kVerticalAlignTypeId},
            {{u"HorizontalAlign", u"ГоризонтальноеПоложение"},
             kHorizontalAlignFactoryTypeId,
             getter<property_object<kHorizontalAlignFactoryClsid>>,
             nullptr,
             kHorizontalAlignTypeId},
            {{u"PageOrientation", u"ОриентацияСтраницы"},
             kPageOrientationFactoryTypeId,
             getter<property_object<kPageOrientationFactoryClsid>>,
             nullptr,
             kPageOrientationTypeId},
            {{u"PictureSize", u"РазмерКартинки"},
             kPictureSizeFactoryTypeId,
             getter<property_object<kPictureSizeFactoryClsid>>,
             nullptr,
             kPictureSizeTypeId},
            {{u"PictureFormat", u"ФорматКартинки"},
             kPictureFormatFactoryTypeId,
             getter<property_object<kPictureFormatFactoryClsid>>,
             nullptr,
             kPictureFormatTypeId},
            {{u"AllowedLength", u"ДопустимаяДлина"},
             kAllowedLengthFactoryTypeId,
             getter<property_object<kAllowedLengthFactoryClsid>>,
             nullptr,
             kAllowedLengthTypeId},
            {{u"AllowedSign", u"ДопустимыйЗнак"},
             kAllowedSignFactoryTypeId,
             getter<property_object<kAllowedSignFactoryClsid>>,
             nullptr,
             kAllowedSignTypeId},
            {{u"DateFractions", u"ЧастиДаты"},
             kDateFractionsFactoryTypeId,
             getter<property_object<kDateFractionsFactoryClsid>>,
             nullptr,
             kDateFractionsTypeId},
            {{u"RoundMode", u"РежимОкругления"},
             kRoundModeFactoryTypeId,
             getter<property_object<kRoundModeFactoryClsid>>,
             nullptr,
             kRoundModeTypeId},
            {{u"Chars", u"Символы"}, kCharsTypeId, getter<&GlobalContext::chars>},
            {{u"SortDirection", u"НаправлениеСортировки"},
             kSortDirectionFactoryTypeId,
             getter<property_object<kSortDirectionFactoryId>>,
             nullptr,
             kSortDirectionTypeId},
            {kTextEncodingTerm, kTextEncodingFactoryTypeId, getter<property_object<kTextEncodingFactoryClsid>>, nullptr,
             kTextEncodingTypeId},
            {{u"UseOutput", u"ИспользованиеВывода"},
             kUseOutputFactoryTypeId,
             getter<property_object<kUseOutputFactoryClsid>>,
             nullptr,
             kUseOutputTypeId},
            {{u"PrintDialogUseMode", u"РежимИспользованияДиалогаПечати"},
             kPrintDialogUseModeFactoryTypeId,
             getter<property_object<kPrintDialogUseModeFactoryClsid>>,
             nullptr,
             kPrintDialogUseModeTypeId},
            {{u"FontType", u"ВидШрифта"},
             kFontTypeFactoryTypeId,
             getter<property_object<kFontTypeFactoryClsid>>,
             nullptr,
             kFontTypeTypeId},
            {{u"BorderType", u"ВидРамки"},
             kBorderTypeFactoryTypeId,
             getter<property_object<kBorderTypeFactoryClsid>>,
             nullptr,
             kBorderTypeTypeId},
            {kControlBorderTypeTerm, kControlBorderTypeFactoryTypeId,
             getter<property_object<kControlBorderTypeFactoryClsid>>, nullptr, kControlBorderTypeValueTypeId},
            {{u"WebColors", u"WebЦвета"}, kWebColorsTypeId, getter<property_object<kWebColorsClsid>>},
            {{u"WindowsColors", u"WindowsЦвета"}, kWindowsColorsTypeId, getter<property_object<kWindowsColorsClsid>>},
            {{u"ColorType", u"ВидЦвета"},
             kColorTypeFactoryTypeId,
             getter<property_object<kColorTypeFactoryClsid>>,
             nullptr,
             kColorTypeTypeId},
            {{u"WindowsFonts", u"WindowsШрифты"}, kWindowsFontsTypeId, getter<property_object<kWindowsFontsClsid>>},
            {{u"PictureType", u"ВидКартинки"},
             kPictureTypeFactoryTypeId,
             getter<property_object<kPictureTypeFactoryClsid>>,
             nullptr,
             kPictureTypeTypeId},
            {{u"FillChecking", u"ПроверкаЗаполнения"},
             kFillCheckingFactoryTypeId,
             getter<property_object<kFillCheckingFactoryClsid>>,
             nullptr,
             kFillCheckingTypeId},
            {{u"StandardBeginningDateVariant", u"ВариантСтандартнойДатыНачала"},
             kStandardBeginningDateVariantFactoryTypeId,
             getter<property_object<kStandardBeginningDateVariantFactoryClsid>>,
             nullptr,
             kStandardBeginningDateVariantTypeId},
            {{u"StandardPeriodVariant", u"ВариантСтандартногоПериода"},
             kStandardPeriodVariantFactoryTypeId,
             getter<property_object<kStandardPeriodVariantFactoryClsid>>,
             nullptr,
             kStandardPeriodVariantTypeId},
            {{u"PlatformType", u"ТипПлатформы"},
             kPlatformTypeFactoryTypeId,
             getter<property_object<kPlatformTypeFactoryClsid>>,
             nullptr,
             kPlatformTypeTypeId},
            {{u"SizeChangeMode", u"РежимИзмененияРазмера"},
             kSizeChangeModeFactoryTypeId,
             getter<property_object<kSizeChangeModeFactoryClsid>>,
             nullptr,
             kSizeChangeModeTypeId},
            {{u"Key", u"Клавиша"}, kKeyFactoryTypeId, getter<property_object<kKeyFactoryClsid>>, nullptr, kKeyTypeId},
            {{u"DuplexPrintingType", u"ТипДвустороннейПечати"},
             kDuplexPrintingTypeFactoryTypeId,
             getter<property_object<kDuplexPrintingTypeFactoryClsid>>,
             nullptr,
             kDuplexPrintingTypeTypeId},
            {{u"PagePlacementAlternation", u"ЧередованиеРасположенияСтраниц"},
             kPagePlacementAlternationFactoryTypeId,
             getter<property_object<kPagePlacementAlternationFactoryClsid>>,
             nullptr,
             kPagePlacementAlternationTypeId},
            {{u"TextPositionRelativeToPicture", u"ПоложениеТекстаОтносительноКартинки"},
             kTextPositionRelativeToPictureFactoryTypeId,
             getter<property_object<kTextPositionRelativeToPictureFactoryClsid>>,
             nullptr,
             kTextPositionRelativeToPictureTypeId},
            {{u"MainClientApplicationWindowMode", u"РежимОсновногоОкнаКлиентскогоПриложения"},
             kMainClientApplicationWindowModeFactoryTypeId,
             getter<property_object<kMainClientApplicationWindowModeFactoryClsid>>,
             nullptr,
             kMainClientApplicationWindowModeTypeId},
            {{u"FileDragMode", u"СпособПеретаскиванияФайлов"},
             kFileDragModeFactoryTypeId,
             getter<property_object<kFileDragModeFactoryClsid>>,
             nullptr,
             kFileDragModeTypeId},
            {{u"RepresentableDocumentBatchFileType", u"ТипФайлаПакетаОтображаемыхДокументов"},
             kRepresentableDocumentBatchFileTypeFactoryTypeId,
             getter<property_object<kRepresentableDocumentBatchFileTypeFactoryClsid>>,
             nullptr,
             kRepresentableDocumentBatchFileTypeTypeId},
            {{u"ErrorCategory", u"КатегорияОшибки"},
             kErrorCategoryFactoryTypeId,
             getter<property_object<kErrorCategoryFactoryClsid>>,
             nullptr,
             kErrorCategoryTypeId},
            {{u"TextDirection", u"НаправлениеТекста"},
             kTextDirectionFactoryTypeId,
             getter<property_object<kTextDirectionFactoryClsid>>,
             nullptr,
             kTextDirectionTypeId},
            {{u"UUIDVersion", u"ВерсияУникальногоИдентификатора"},
             kUUIDVersionFactoryTypeId,
             getter<property_object<kUUIDVersionFactoryClsid>>,
             nullptr,
             kUUIDVersionTypeId},
            {.name = {u"SearchDirection", u"НаправлениеПоиска"},
             .types = kSearchDirectionFactoryTypeId,
             .get = getter<property_object<kSearchDirectionFactoryClsid>>,
             .defaultTypes = kSearchDirectionTypeId,
             .since = kStringFunctionsVersion},
        },
    .methods =
        {
            {{u"FillPropertyValues", u"ЗаполнитьЗначенияСвойств"},
             procedure<global::fill_property_values>,
             {required({u"Receiver", u"Приемник"}, kNullTypeId), required({u"Source", u"Источник"}, kNullTypeId),
              optional({u"ListOfProperties", u"СписокСвойств"}, kStringTypeId),
              optional({u"ExcludeProperties", u"ИсключаяСвойства"}, kStringTypeId)}},
            {{u"Base64Value", u"Base64Значение"},
             function<global::base64_value>,
             {required({u"Line", u"Строка"}, kStringTypeId)}},
            {{u"Base64String", u"Base64Строка"},
             function<global::base64_string>,
             {required(kValueTerm, kBinaryDataTypeId)}},
            {{u"ValueIsFilled", u"ЗначениеЗаполнено"},
             function<global::value_is_filled>,
             {required(kValueTerm, kStringTypeId)},
             kBooleanTypeId},
            {{u"StrFindAndHighlightByAppearance", u"СтрНайтиИВыделитьОформлением"},
             function<global::str_find_and_highlight>,
             {required(kStringTerm, kStringTypeId),
              required({u"Substring", u"Подстрока"}, {kStringTypeId, kArrayTypeId})},
             kFormattedStringTypeId},
            {.name = {u"StrFind", u"СтрНайти"},
             .body = function<global::str_find>,
             .params = {required(kStringTerm, kStringTypeId), required(kSearchStringTerm, kStringTypeId),
                        optional({u"SearchDirection", u"НаправлениеПоиска"}, kSearchDirectionTypeId, search_from_begin),
                        optional({u"StartIndex", u"НачальнаяПозиция"}, kNumberTypeId),
                        optional({u"EntryNumber", u"НомерВхождения"}, kNumberTypeId, 1)},
             .result = kNumberTypeId,
             .since = kStringFunctionsVersion},
            {.name = {u"StrTemplate", u"СтрШаблон"},
             .body = function<global::str_template>,
             .params = {required(), optional(), optional(), optional(), optional(), optional(), optional(), optional(),
                        optional(), optional(), optional()},
             .result = kStringTypeId,
             .variants = {{required({u"Template", u"Шаблон"}, kStringTypeId),
                           optional({u"Parameter1,...,ParameterN", u"Параметр1,...,ПараметрN"},
                                    {kNullTypeId, kUndefinedTypeId})}},
             .since = kStringFunctionsVersion},
            {.name = {u"StrCompare", u"СтрСравнить"},
             .body = function<global::str_compare>,
             .params = {required({u"String1", u"Строка1"}, kStringTypeId),
                        required({u"String2", u"Строка2"}, kStringTypeId)},
             .result = kNumberTypeId,
             .since = kStringFunctionsVersion},
            {.name = {u"StrStartsWith", u"СтрНачинаетсяС"},
             .body = function<global::str_starts_with>,
             .params = {required(kStringTerm, kStringTypeId), required(kSearchStringTerm, kStringTypeId)},
             .result = kBooleanTypeId,
             .aliases = {u"StrStartWith"},
             .since = kStringFunctionsVersion},
            {.name = {u"StrEndsWith", u"СтрЗаканчиваетсяНа"},
             .body = function<global::str_ends_with>,
             .params = {required(kStringTerm, kStringTypeId), required(kSearchStringTerm, kStringTypeId)},
             .result = kBooleanTypeId,
             .since = kStringFunctionsVersion},
            {.name = {u"StrSplit", u"СтрРазделить"},
             .body = function<global::str_split>,
             .params = {required(kStringTerm, kStringTypeId), required({u"Separator", u"Разделитель"}, kStringTypeId),
                        optional({u"IncludeBlanks", u"ВключатьПустые"}, kBooleanTypeId, true)},
             .result = kArrayTypeId,
             .since = kStringFunctionsVersion},
            {.name = {u"StrConcat", u"СтрСоединить"},
             .body = function<global::str_concat>,
             .params = {required({u"Strings", u"Строки"}, {kArrayTypeId, kFixedArrayTypeId}),
                        optional({u"Separator", u"Разделитель"}, kStringTypeId, u"")},
             .result = kStringTypeId,
             .since = kStringFunctionsVersion},
        },
};

// The base gets the table first, then the name tables are built from a definition that already
// knows its rows. kType is constinit, so it is ready before any object whose constructor runs at
// start-up, whatever the order of the source files. Virtual functions called during the building
// are this class's own, as the base part is complete and the class is final.
GlobalContextDef::GlobalContextDef() : ImplementsStatic(GlobalContext::kType) { resetNameCaches(); }

// Registers the definition under the id that GlobalContext::getTypeCLSID() returns.
// IContextDefCacheReset, the interface that carries resetNameCaches(), is among the categories.
// The marks written out inline in the class's list of bases are not.
const SingletonEntry<GlobalContextDef> kGlobalContextDefClass{
    kGlobalContextDefClsid,
    {.categories = {Mark::kIid, CategoryMark::kIid, IContextDefCacheReset::kIid, DefinitionMark::kIid}}};
// The context has a class id of its own, apart from the definition's; of its two marks only
// ContextMark is a category.
const SingletonEntry<GlobalContext> kGlobalContextClass{kGlobalContextClsid, {.categories = {ContextMark::kIid}}};

}  // namespace
}  // namespace vorn
