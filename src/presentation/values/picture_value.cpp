#include <optional>

#include <vorn/base/io/file_system.h>
#include <vorn/collections/map.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/file_contents.h>
#include <vorn/objects/binary_data.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/presentation/enumerations/pictures.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>
#include <vorn/url/safe_mode.h>
#include <vorn/values/type_ids.h>

#include "presentation/values/ox_value.h"

namespace vorn {
namespace {

constexpr int32_t kReadShared = 0x108;
constexpr int32_t kWriteMode = 16;

constexpr Term kFileNameTerm{u"FileName", u"ИмяФайла"};
constexpr Term kTransparentTerm{u"Transparent", u"ПрозрачныйФон"};
constexpr Term kAllVariantsTerm{u"AllVariants", u"ВсеВарианты"};
constexpr Term kSelectVariantTerm{u"SelectVariant", u"ПодобратьВариант"};

/// The first class of the category named by the interface's own GUID, made as that interface; empty when there is
/// none.
template <class Interface>
InterfacePtr<Interface> first_of_category() {
  SCOM_Process* process = current_process();
  if (!process) return {};
  const halvo::Vector<GUID> classes = process->classesOfCategory(Interface::kIid);
  return classes.empty() ? InterfacePtr<Interface>() : create_instance<Interface>(process, classes.front());
}

[[noreturn]] void throw_no_picture_type() { throw ContextException(load_own_wstring("IDS_DISP_E_GETPICTURETYPE")); }

[[noreturn]] void throw_file_error(const FileException& error) {
  throw ContextException(load_own_wstring("IDS_FS_ERROR"), error.object().get());
}

// Which variants of a picture a method works on: all of them, or the one that the selection (null when Undefined)
// chooses.
struct VariantChoice {
  bool allVariants;
  InterfacePtr<IMapValue> selection;
};

// The AllVariants argument at `index`, a Boolean, and the SelectVariant argument after it, a Map or Undefined. The
// methods read them only once they have a picture to work on.
VariantChoice variant_choice(const Arguments& args, size_t index) {
  const bool allVariants = read_argument<bool>(args, index);
  auto selection = read_argument<std::optional<Object<IMapValue>>>(args, index + 1);
  return {allVariants, selection ? std::move(*selection) : InterfacePtr<IMapValue>()};
}

Value number_or_undefined(uint64_t number) { return number ? Value(Numeric(number)) : Value(); }

class PictureValue final : public OxValue<PictureValue, ScriptObject, IPictureValue, IKeyFields> {
 public:
  static const TypeTable kType;

  PictureValue() { picture_.hasPixel = false; }

  void setPicture(const OxPicture& picture) override { picture_ = picture; }
  void getPicture(OxPicture& out) override { out = picture_; }

  void selectPicture(OxPicture& out, bool allVariants, IMapValue* selection) override {
    if (IPictureProcessor* processor = this->processor())
      processor->select(out, picture_, false, !allVariants, selection);
  }

  InterfacePtr<IBinaryDataValue> pictureBinaryData(bool allVariants, IMapValue* selection) override {
    const OxPicture selected = select(true, allVariants, selection);
    if (selected.kind == OxPicture::Empty) return {};
    try {
      InterfacePtr<IFileEx> file = selected.data ? selected.data->getFile() : nullptr;
      if (file) return create_binary_data_val_ex(file.get());
    } catch (const FileException& error) {
      throw_file_error(error);
    }
    return create_instance<IBinaryDataValue>(kBinaryDataValueClsid);
  }

  void setFileNameFilterComponent(IPictureFileNameFilter* filter) override { filter_ = filter; }

  bool equals(IPictureValue& other) {
    OxPicture picture;
    other.getPicture(picture);
    return picture == picture_;
  }

  // Absolute pictures are equal by their bytes, which the hash does not read: only their kind counts.
  int32_t hashCode() override {
    uint32_t hash = static_cast<uint32_t>(picture_.kind) << 30;
    if (picture_.kind == OxPicture::Library) {
      hash |= static_cast<uint32_t>(picture_.id.hash()) >> 2;
    }
    return static_cast<int32_t>(hash);
  }

  void addKeyFields(KeyHasher& hash) override { add_key_fields(hash, picture_); }

  InterfacePtr<IUnknown> copy() override {
    InterfacePtr<IPictureValue> value = create_picture_value();
    if (value) value->setPicture(picture_);
    return value;
  }

  void write(IOutPersistenceStorage* storage) override { to_storage(storage, picture_); }
  void read(IInPersistenceStorage* storage) override { from_storage(storage, picture_); }

 private:
  IPictureProcessor* processor() {
    if (!processor_) processor_ = first_of_category<IPictureProcessor>();
    return processor_.get();
  }

  IPictureFileNameFilter* filter() {
    if (!filter_) filter_ = first_of_category<IPictureFileNameFilter>();
    return filter_.get();
  }

  OxPicture select(bool withFile, bool allVariants, IMapValue* selection) {
    IPictureProcessor* processor = this->processor();
    if (!processor) throw_no_picture_type();
    OxPicture selected;
    processor->select(selected, picture_, withFile, !allVariants, selection);
    return selected;
  }
  OxPicture select(bool withFile, const VariantChoice& choice) {
    return select(withFile, choice.allVariants, choice.selection.get());
  }

  // What the processor tells of a picture that is there.
  PictureFacts facts() {
    IPictureProcessor* processor = this->processor();
    if (picture_.kind == OxPicture::Empty || !processor) throw_no_picture_type();
    PictureFacts facts;
    processor->info(facts, picture_);
    return facts;
  }

  // (), (FileName, Transparent) or (BinaryData, Transparent); Undefined alone is the empty picture.
  void make(Arguments& args) {
    if (args.empty()) return;
    const GenericValue& source = *args[0];
    switch (source.type().getTypeCode()) {
      case TypeCode::Undefined:
        if (args.size() > 1) ctor_parameter_type_mismatch(0);
        return;
      case TypeCode::String:
        fromFile(source);
        break;
      case TypeCode::Object:
        fromBinaryData(read_ctor_argument<Object<IBinaryDataValue>>(args, 0));
        break;
      default:
        ctor_parameter_type_mismatch(0);
    }
    if (args.size() > 1) picture_.hasPixel = read_ctor_argument<bool>(args, 1);
  }

  void fromFile(const GenericValue& source) {
    WString name;
    source.getString(name);
    if (ISafeModeContext* safeMode = current_safe_mode_service()) safeMode->checkFileAccess(true);
    IFileSystem* files = current_file_system_service();
    if (!files) throw_illegal_state();
    try {
      const InterfacePtr<IFile> file = files->openURL(URL(u"sfile", name.view()), kReadShared);
      setData(create_ox_picture_with_copy_file(file.get()));
    } catch (const FileException& error) {
      throw CtorException(error.object().get());
    }
  }

  void fromBinaryData(const Object<IBinaryDataValue>& bytes) {
    setData(make_ox_picture_over_file(bytes->openStreamForRead(0, 0).get()));
  }

  void setData(InterfacePtr<IOxPicture> data) {
    picture_.data = std::move(data);
    picture_.kind = OxPicture::Absolute;
  }

  Value kind() const { return enum_value(kPictureTypeTypeId, picture_.kind); }

  bool variantSet() { return facts().variantSet; }

  void writeTo(Arguments& args) {
    const OxPicture selected = select(true, variant_choice(args, 1));
    const InterfacePtr<IFile> target = openTarget(args);
    const InterfacePtr<IFileEx> source = selected.data ? selected.data->getFile() : nullptr;
    if (!source) return;
    try {
      copy_file(target.get(), source.get());
    } catch (const Exception& error) {
      throw ContextException(error.object().get());
    }
  }

  // The stream that the argument is, or else the file that it names, opened for writing. Without the component that
  // knows streams, the argument can only be a name.
  static InterfacePtr<IFile> openTarget(Arguments& args) {
    if (const auto methods = create_instance<IBinaryDataMethods>(kBinaryDataMethodsClsid)) {
      if (InterfacePtr<IFile> stream = methods->stream(nullptr, args, 0)) return stream;
    }
    if (ISafeModeContext* safeMode = current_safe_mode_service()) safeMode->checkFileAccess(false);
    const auto name = read_argument<Converted<WString>>(args, 0);
    IFileSystem* files = current_file_system_service();
    if (!files) throw_illegal_state();
    try {
      return files->openURL(URL(u"sfile", name.value.view()), kWriteMode);
    } catch (const FileException& error) {
      throw_file_error(error);
    }
  }

  // The arguments are looked at only once there is a picture to describe.
  WString fileNameFilter(Arguments& args) {
    if (picture_.kind == OxPicture::Empty) return {};
    IPictureFileNameFilter* filter = this->filter();
    if (!filter) throw_no_picture_type();
    const OxPicture selected = select(true, variant_choice(args, 0));
    WString text;
    filter->fileNameFilter(text, selected);
    return text;
  }

  Value convert(Arguments& args) {
    IPictureProcessor* processor = this->processor();
    if (picture_.kind == OxPicture::Empty || !processor) throw_no_picture_type();
    const OxPicture selected = select(false, variant_choice(args, 1));
    OxPicture converted;
    processor->convert(converted, selected, args[0]);
    if (converted.kind == OxPicture::Empty) return {};
    InterfacePtr<IPictureValue> value = create_picture_value();
    if (value) value->setPicture(converted);
    return Value(query<IValue>(value));
  }

  Value format() {
    try {
      return enum_value(kPictureFormatTypeId, facts().format);
    } catch (const ContextException&) {
      if (picture_.kind == OxPicture::Empty || !processor_) throw;
      return enum_value(kPictureFormatTypeId, 0);
    }
  }

  template <uint32_t PictureFacts::*Field>
  Value dimension() {
    return number_or_undefined(facts().*Field);
  }

  Value colorDepth() {
    const uint32_t depth = facts().colorDepth;
    return depth ? enum_value(kColorDepthTypeId, static_cast<int32_t>(depth)) : Value();
  }

  Value grayScale() {
    const PictureFacts facts = this->facts();
    constexpr int32_t kPng = 5;
    constexpr int32_t kTiff = 6;
    return facts.format == kPng || facts.format == kTiff ? Value(facts.grayScale) : Value();
  }

  Value fileSize() { return number_or_undefined(facts().fileSize); }
  Numeric frameCount() { return Numeric(facts().frameCount); }

  Value binaryData(Arguments& args) {
    const VariantChoice choice = variant_choice(args, 0);
    return Value(query<IValue>(pictureBinaryData(choice.allVariants, choice.selection.get())));
  }

  OxPicture picture_;
  InterfacePtr<IPictureFileNameFilter> filter_;
  InterfacePtr<IPictureProcessor> processor_;
};

constexpr Parameter kAllVariants = optional(kAllVariantsTerm, kBooleanTypeId, false);
constexpr Parameter kSelectVariant = optional(kSelectVariantTerm, kMapTypeId);
constexpr Parameters kWriteTargets[] = {{required(kFileNameTerm, kStringTypeId), kAllVariants, kSelectVariant},
                                        {required({u"Stream", u"Поток"}, kStreamTypeId), kAllVariants, kSelectVariant}};

constinit const TypeTable PictureValue::kType{
    .name = {u"Picture", u"Картинка"},
    .id = kPictureTypeId,
    .instanceId = kPictureValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_OXPICTURE",
    .isMutable = false,
    .constructors = {{constructor<&PictureValue::make>},
                     {constructor<&PictureValue::make>,
                      {required(kFileNameTerm, kStringTypeId), optional(kTransparentTerm, kBooleanTypeId)}},
                     {constructor<&PictureValue::make>,
                      {required({u"BinaryData", u"ДвоичныеДанные"}, kBinaryDataTypeId),
                       optional(kTransparentTerm, kBooleanTypeId)}}},
    .properties = {{{u"Type", u"Вид"}, kPictureTypeTypeId, getter<&PictureValue::kind>},
                   {{u"VariantSet", u"НаборВариантов"}, {}, getter<&PictureValue::variantSet>}},
    .methods = {{.name = {u"Write", u"Записать"},
                 .body = procedure<&PictureValue::writeTo>,
                 .params = kWriteTargets[0],
                 .variants = {kWriteTargets[0], kWriteTargets[1]}},
                {{u"FileNameFilter", u"ФильтрИменФайлов"},
                 function<&PictureValue::fileNameFilter>,
                 {kAllVariants, kSelectVariant},
                 kStringTypeId},
                {{u"Convert", u"Преобразовать"},
                 function<&PictureValue::convert>,
                 {required({u"PictureFormat", u"ФорматКартинки"}, kPictureFormatTypeId), kAllVariants, kSelectVariant},
                 kPictureTypeId},
                {{u"Format", u"Формат"}, function<&PictureValue::format>, {}, kPictureFormatTypeId},
                {{u"Width", u"Ширина"}, function<&PictureValue::dimension<&PictureFacts::width>>, {}, kNumberTypeId},
                {{u"Height", u"Высота"}, function<&PictureValue::dimension<&PictureFacts::height>>, {}, kNumberTypeId},
                {{u"ColorDepth", u"ГлубинаЦвета"}, function<&PictureValue::colorDepth>, {}, kColorDepthTypeId},
                {{u"GrayScale", u"ОттенкиСерого"}, function<&PictureValue::grayScale>, {}, kBooleanTypeId},
                {{u"HorizontalDensity", u"ПлотностьПоГоризонтали"},
                 function<&PictureValue::dimension<&PictureFacts::horizontalDensity>>,
                 {},
                 kNumberTypeId},
                {{u"VerticalDensity", u"ПлотностьПоВертикали"},
                 function<&PictureValue::dimension<&PictureFacts::verticalDensity>>,
                 {},
                 kNumberTypeId},
                {{u"FileSize", u"РазмерФайла"}, function<&PictureValue::fileSize>, {}, kNumberTypeId},
                {{u"GetBinaryData", u"ПолучитьДвоичныеДанные"},
                 function<&PictureValue::binaryData>,
                 {kAllVariants, kSelectVariant},
                 kBinaryDataTypeId},
                {{u"FrameCount", u"КоличествоКадров"}, function<&PictureValue::frameCount>, {}, kNumberTypeId}},
};

const ScriptClass<PictureValue> kPictureValueClass;

}  // namespace

InterfacePtr<IPictureValue> create_picture_value() { return create_instance<IPictureValue>(kPictureValueClsid); }

}  // namespace vorn
