/*
 * Checks the script object Picture from construction to storage. Its methods first pick a variant
 * and gather facts through a picture processor registered in the process; here a double plays that
 * part, returns its source unchanged and is steered through a ProcessorScript. Tests that don't
 * call useProcessor show what happens when there is none. Further doubles stand in for the file
 * name filter and for the component that recognizes streams, and both are handed over or
 * registered by the test that needs them.
 */
#include <vorn/collections/map.h>
#include <vorn/errors/exceptions.h>
#include <vorn/objects/binary_data.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/presentation/enumerations/pictures.h>
#include <vorn/presentation/picture_value.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/script/arguments.h>
#include <vorn/script/enumeration.h>
#include <vorn/text/widen.h>
#include <vorn/threads/thread.h>

#include "support/files.h"
#include "support/raised.h"
#include "support/refusals.h"
#include "support/scratch_folder.h"
#include "support/script.h"
#include "support/storages.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

// What the processor double tells and what it was asked.
struct ProcessorScript {
  PictureFacts facts;
  bool unreadable = false;
  // Written by the double and read by the test, unlike the two fields above: it keeps the flag of
  // the last select call.
  bool singleVariant = false;
};

class FakeProcessor final : public Implements<FakeProcessor, IPictureProcessor> {
 public:
  // Keeps a pointer, not a copy, so a test can change the facts after the processor was made and
  // see which flag was passed.
  explicit FakeProcessor(ProcessorScript* script) : script_(script) {}

  void convert(OxPicture& out, const OxPicture& source, const GenericValue*) override { out = source; }
  void info(PictureFacts& out, const OxPicture&) override {
    // Only info fails; select and convert keep working on an unreadable picture.
    if (script_->unreadable) throw ContextException(u"unreadable");
    out = script_->facts;
  }
  void select(OxPicture& out, const OxPicture& source, bool, bool singleVariant, IMapValue*) override {
    script_->singleVariant = singleVariant;
    out = source;
  }

 private:
  ProcessorScript* script_;
};

// Makes objects of a class that a test registers, each given the same argument.
template <class Object, class Argument>
class FactoryOf final : public Implements<FactoryOf<Object, Argument>, IClassFactory> {
 public:
  // The argument is kept by value. Tests pass a pointer, so what it points to has to live as long
  // as objects are being made.
  explicit FactoryOf(Argument argument) : argument_(argument) {}
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    return create_class_object<Object>(outer, iid, out, argument_);
  }
  HRESULT LockServer(bool) override { return S_OK; }

 private:
  Argument argument_;
};

// Names the filter after the kind of the picture that it is given.
class KindFilter final : public Implements<KindFilter, IPictureFileNameFilter> {
 public:
  void fileNameFilter(WString& out, const OxPicture& picture) override {
    out = u"kind ";
    // Adds the kind as a single digit, so kind 3 gives "kind 3"; this works for kinds below 10.
    out.push_back(static_cast<char16_t>(u'0' + picture.kind));
  }
};

// Stands for the component that knows stream values: the Number 7 is its one stream.
class StreamMethods final : public Implements<StreamMethods, IBinaryDataMethods> {
 public:
  explicit StreamMethods(ModelFile* stream) : stream_(stream) {}

  void write(IBinaryDataValue*, Arguments&) override {}
  void openStreamForRead(GenericValue*, IBinaryDataValue*) override {}
  InterfacePtr<IFile> stream(GenericValue*, Arguments& args, size_t index) override {
    // A null result says that the argument is no stream, after which Write takes it for a file
    // name.
    return args[index]->equals(7) ? stream_ : nullptr;
  }

 private:
  InterfacePtr<ModelFile> stream_;
};

constexpr GUID kFakeProcessorClsid = "7e1f0c2a-64b3-4a9d-8f51-2c0d9e6b7a13"_guid;

// Takes the bytes as hexadecimal text: 89504e47 makes the same four bytes as the literal \x89PNG.
Value bytes_value(const char16_t* hex) { return Value(query<IValue>(create_binary_data_val(hex))); }

OxPicture picture_of(const Value& value) {
  OxPicture picture;
  query<IPictureValue>(value.getIValue())->getPicture(picture);
  return picture;
}

// A picture's bytes need a storage with binary parts.
Value stored_and_read_in(StorageForm form, const Value& value) {
  const std::string stored = stored_bytes(
      form, [&](IOutPersistenceStorage& storage) { query<IPersistentObject>(value.getIValue())->write(&storage); });
  // Reads into a newly made object, so nothing of the original can hide a field that wasn't
  // stored.
  Value read = create_persistent_object(kPictureValueClsid);
  query<IPersistentObject>(read.getIValue())->read(open_storage(form, stored).get());
  return read;
}

void expect_survives_storages(const Value& value) {
  for (const StorageForm form : {StorageForm::Binary, StorageForm::Text, StorageForm::Packed}) {
    expect_equal_twins(value, stored_and_read_in(form, value));
  }
}

class PictureValueTest : public ProcessTest {
 protected:
  // Not part of the setup, because several tests need a process without a processor. Each request
  // makes a new double, and all of them share the one script of the fixture.
  void useProcessor() {
    registrar().registerClass(kFakeProcessorClsid, make<FactoryOf<FakeProcessor, ProcessorScript*>>(&script).get(),
                              ClassKind::PerRequest, "tests");
    registrar().registerCategory(kFakeProcessorClsid, IPictureProcessor::kIid);
  }

  Value absolute() { return construct(u"Picture", {bytes_value(u"89504e47")}); }

  ProcessorScript script;
  // The text expected when a picture can't be described, whether for lack of a picture or of a
  // processor.
  const WString noType = load_own_wstring("IDS_DISP_E_GETPICTURETYPE");
};

TEST_F(PictureValueTest, ConstructorsMakeEmptyOrAbsolutePictures) {
  // No argument and a single Undefined both make an empty picture.
  for (const Value& empty : {construct(u"Picture"), construct(u"Картинка", {Value()})}) {
    EXPECT_TRUE(get_property(empty, u"Type").equals(enum_value(kPictureTypeTypeId, 0)));
    EXPECT_FALSE(picture_of(empty).hasPixel);
  }
  // The second argument marks the picture as transparent, which shows as hasPixel; without it the
  // flag stays off.
  const Value transparent = construct(u"Picture", {bytes_value(u"0102"), true});
  EXPECT_TRUE(get_property(transparent, u"Вид").equals(enum_value(kPictureTypeTypeId, 3)));
  EXPECT_TRUE(picture_of(transparent).hasPixel);
  EXPECT_FALSE(picture_of(absolute()).hasPixel);
  EXPECT_EQ(picture_of(Value(Type(kPictureTypeId).createIValue())).kind, OxPicture::Empty);
  EXPECT_FALSE(Type(kPictureTypeId).hasCtor(3));

  ScratchFolder folder;
  folder.write("dot.png", "\x89PNG");
  // A string is taken as a file name, and the file's bytes make the same picture as the equal
  // binary data.
  const Value fromFile = construct(u"Picture", {widen(folder.path("dot.png").string())});
  EXPECT_EQ(picture_of(fromFile).kind, OxPicture::Absolute);
  EXPECT_TRUE(fromFile.equals(construct(u"Picture", {bytes_value(u"89504e47")})));
  const auto missing =
      caught<CtorException>([&] { construct(u"Picture", {widen(folder.path("missing.png").string())}); });
  // The inner exception keeps the reason why the file couldn't be opened.
  EXPECT_TRUE(missing.inner());
}

TEST_F(PictureValueTest, SafeModeKeepsFilesClosed) {
  useProcessor();
  ScratchFolder folder;
  folder.write("old.png", "old");
  const WString name = widen(folder.path("old.png").string());
  // The picture is made before safe mode starts, and the processor is registered, so a refused
  // Write can't come from a missing one.
  const Value picture = absolute();
  current_thread()->setSafeMode(u"extension", true);
  const std::optional<CtorException> refused = raised<CtorException>([&] { construct(u"Picture", {name}); });
  const std::optional<ContextException> unwritten =
      raised<ContextException>([&] { call_method(picture, u"Write", {name}); });
  const Value fromBytes = construct(u"Picture", {bytes_value(u"89504e47")});
  // Safe mode ends before anything is checked, because the checks read the file. That it still
  // holds "old" shows that Write was refused before the file was emptied.
  current_thread()->setSafeMode(u"extension", false);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(unwritten);
  EXPECT_EQ(folder.read("old.png"), "old");
  EXPECT_TRUE(fromBytes.equals(picture));
}

TEST_F(PictureValueTest, TheConstructorRefusesOtherArguments) {
  // Column index is the position of the argument that the message must blame. Undefined is
  // accepted alone but not together with a second argument, as the first row shows.
  const struct {
    std::vector<Value> args;
    size_t index;
  } cases[] = {
      {{Value(), true}, 0}, {{5}, 0}, {{true}, 0}, {{construct(u"Array")}, 0}, {{bytes_value(u"01"), 1}, 1},
  };
  for (auto& [args, index] : cases) {
    EXPECT_EQ(refusal_of_new(u"Picture", args), wrong_ctor_type(index)) << index;
  }
  // If both positions gave the same text, the comparisons above would prove nothing about the
  // index.
  ASSERT_NE(wrong_ctor_type(0), wrong_ctor_type(1));
}

TEST_F(PictureValueTest, AnEmptyPictureOrNoProcessorHasNoDescription) {
  const Value empty = construct(u"Picture");
  // An empty picture has an empty filter even without a processor, whereas an absolute one needs
  // the processor and fails below.
  EXPECT_EQ(to_string(call_method(empty, u"FileNameFilter")), u"");
  for (const Value& picture : {empty, absolute()}) {
    for (const char16_t* method : {u"Width", u"Format", u"FrameCount", u"Convert"}) {
      std::vector<Value> args;
      // Convert alone takes a required argument; without a format it would fail for another reason
      // than the one tested. The comparison goes by text, not by pointer.
      if (method == std::u16string_view(u"Convert")) args.push_back(enum_value(kPictureFormatTypeId, 5));
      EXPECT_EQ(refusal_of_call(picture, method, args), noType) << testing::PrintToString(WString(method));
    }
    EXPECT_EQ(error_of<ContextException>([&] { get_property(picture, u"VariantSet"); }), noType);
  }
  EXPECT_EQ(refusal_of_call(absolute(), u"GetBinaryData"), noType);
  EXPECT_EQ(refusal_of_call(absolute(), u"FileNameFilter"), noType);
  // Without a picture the variant arguments are not looked at.
  EXPECT_EQ(to_string(call_method(empty, u"FileNameFilter", {u"yes", 5})), u"");
  // The wrong second argument goes unreported, since the missing picture is noticed first.
  EXPECT_EQ(refusal_of_call(empty, u"Convert", {enum_value(kPictureFormatTypeId, 5), u"yes"}), noType);
}

TEST_F(PictureValueTest, TheFilterNamesTheSelectedPicture) {
  useProcessor();
  const Value picture = absolute();
  query<IPictureValue>(picture.getIValue())->setFileNameFilterComponent(make<KindFilter>().get());
  // The double selects the source itself, so the filter sees an absolute picture, whose kind is 3.
  EXPECT_EQ(to_string(call_method(picture, u"ФильтрИменФайлов", {true})), u"kind 3");
  EXPECT_FALSE(script.singleVariant);
  EXPECT_EQ(refusal_of_call(picture, u"FileNameFilter", {u"yes"}), wrong_type(0));
  EXPECT_EQ(refusal_of_call(picture, u"FileNameFilter", {false, 5}), wrong_type(1));
  // The two variant arguments follow the format in Convert, so the same mistakes are blamed on
  // positions 1 and 2 instead of 0 and 1.
  EXPECT_EQ(refusal_of_call(picture, u"Convert", {enum_value(kPictureFormatTypeId, 5), u"yes"}), wrong_type(1));
  EXPECT_EQ(refusal_of_call(picture, u"Convert", {enum_value(kPictureFormatTypeId, 5), true, 5}), wrong_type(2));
}

TEST_F(PictureValueTest, DescribesThroughTheProcessor) {
  useProcessor();
  script.facts = {.format = 4, .width = 0, .height = 20, .colorDepth = 24, .fileSize = 0, .variantSet = true};
  const Value picture = absolute();
  // A width or file size of 0 counts as unknown and gives Undefined, while a frame count of 0 is
  // returned as 0.
  EXPECT_TRUE(is_undefined_value(call_method(picture, u"Width")));
  EXPECT_TRUE(call_method(picture, u"Height").equals(Value(20)));
  EXPECT_TRUE(call_method(picture, u"FrameCount").equals(Value(0)));
  EXPECT_TRUE(is_undefined_value(call_method(picture, u"FileSize")));
  EXPECT_TRUE(is_undefined_value(call_method(picture, u"GrayScale")));
  EXPECT_TRUE(call_method(picture, u"ColorDepth").equals(enum_value(kColorDepthTypeId, 24)));
  EXPECT_TRUE(call_method(picture, u"Format").equals(enum_value(kPictureFormatTypeId, 4)));
  EXPECT_TRUE(get_property(picture, u"VariantSet").equals(Value(true)));

  script.facts.format = 5;
  script.facts.grayScale = true;
  EXPECT_TRUE(call_method(picture, u"GrayScale").equals(Value(true)));
  script.unreadable = true;
  // When the bytes can't be read, Format answers with item 0, but Width passes the exception on.
  EXPECT_TRUE(call_method(picture, u"Format").equals(enum_value(kPictureFormatTypeId, 0)));
  EXPECT_TRUE(raised<ContextException>([&] { call_method(picture, u"Width"); }));

  const Value converted = call_method(picture, u"Convert", {enum_value(kPictureFormatTypeId, 5), true});
  EXPECT_FALSE(script.singleVariant);
  EXPECT_TRUE(converted.equals(picture));
  // The double returns its source, so the result is equal, yet Convert must wrap it in a new
  // object.
  EXPECT_NE(converted.getIValue(), picture.getIValue());
}

TEST_F(PictureValueTest, GivesAndWritesItsBytes) {
  useProcessor();
  const Value picture = absolute();
  EXPECT_TRUE(call_method(picture, u"GetBinaryData").equals(bytes_value(u"89504e47")));
  // GetBinaryData asks for a single variant, unlike Convert and FileNameFilter.
  EXPECT_TRUE(script.singleVariant);
  EXPECT_TRUE(is_undefined_value(call_method(construct(u"Picture"), u"GetBinaryData")));

  ScratchFolder folder;
  const WString target = widen(folder.path("out.png").string());
  call_method(picture, u"Write", {target});
  EXPECT_EQ(folder.read("out.png"), "\x89PNG");
  folder.write("old.png", "old");
  call_method(construct(u"Picture"), u"Write", {widen(folder.path("old.png").string())});
  // Writing an empty picture empties an existing file instead of leaving it alone.
  EXPECT_EQ(folder.read("old.png"), "");
  EXPECT_TRUE(raised<ContextException>(
      [&] { call_method(picture, u"Write", {widen(folder.path("no/such/x.png").string())}); }));

  // The variant arguments come after the target in Write, at positions 1 and 2, but come first in
  // GetBinaryData, at 0 and 1.
  EXPECT_EQ(refusal_of_call(picture, u"Write", {target, u"yes"}), wrong_type(1));
  EXPECT_EQ(refusal_of_call(picture, u"Write", {target, true, 5}), wrong_type(2));
  EXPECT_EQ(refusal_of_call(picture, u"GetBinaryData", {true, 5}), wrong_type(1));
  ASSERT_NE(wrong_type(1), wrong_type(2));
  // A Map is accepted as the second variant argument, where the number 5 was refused.
  EXPECT_TRUE(call_method(picture, u"GetBinaryData", {false, construct(u"Map")}).equals(bytes_value(u"89504e47")));
}

TEST_F(PictureValueTest, WritesToAStreamThatTheComponentKnows) {
  useProcessor();
  const auto stream = make<ModelFile>();
  // The factory passes on the pointer, so whichever StreamMethods object is made writes into the
  // very file that the test looks at.
  registrar().registerClass(kBinaryDataMethodsClsid, make<FactoryOf<StreamMethods, ModelFile*>>(stream.get()).get(),
                            ClassKind::PerRequest, "tests");
  const Value picture = absolute();
  call_method(picture, u"Write", {7});
  EXPECT_EQ(stream->bytes, "\x89PNG");

  ScratchFolder folder;
  // The component doesn't know this argument and returns null, so Write falls back to the file of
  // that name.
  call_method(picture, u"Write", {widen(folder.path("named.png").string())});
  EXPECT_EQ(folder.read("named.png"), "\x89PNG");
}

TEST_F(PictureValueTest, ComparesHashesAndStoresThePicture) {
  const Value a = absolute();
  expect_equal_twins(a, construct(u"Picture", {bytes_value(u"89504e47")}));
  EXPECT_FALSE(a.equals(construct(u"Picture", {bytes_value(u"00")})));
  // The hash of an absolute picture is its kind, 3, in the top two bits. The bytes don't enter it,
  // so different pictures may share a hash.
  EXPECT_EQ(a.hashCode(), static_cast<int32_t>(3U << 30));
  expect_equal_twins(a, copy_of(a));
  expect_survives_storages(a);
  expect_survives_storages(construct(u"Picture"));

  const InterfacePtr<IPictureValue> library = create_picture_value();
  const GUID guid = "00000007-0000-0000-0000-000000000001"_guid;
  library->setPicture(OxPicture(CompositeID(9, guid)));
  expect_survives_storages(Value(query<IValue>(library)));
  // A library reference holds no bytes, so it doesn't depend on binary parts and can go through
  // these encodings too.
  expect_survives_both_encodings(Value(query<IValue>(library)));
  // The first part of the GUID is 7, so 7 * 5 + 9 is 44, shifted right by two is 11, and kind 1 in
  // the top bits gives 0x4000000B.
  EXPECT_EQ(Value(query<IValue>(library)).hashCode(), static_cast<int32_t>(1U << 30 | (7U * 5 + 9) >> 2));
}

TEST_F(PictureValueTest, LeaksNothingWhenAllocationsFail) {
  // The argument is made outside the lambda, so only allocations of the constructor call are made
  // to fail.
  const Value bytes = bytes_value(u"89504e47");
  expect_no_leak_when_allocations_fail([&] { construct(u"Picture", {bytes, true}); });
  const Value picture = absolute();
  expect_no_leak_when_allocations_fail([&] { stored_and_read_in(StorageForm::Binary, picture); });
}

// Without a process the function returns null and doesn't throw, so callers have to test the
// result.
TEST(PictureValueOutsideAProcess, CantBeMade) { EXPECT_FALSE(create_picture_value()); }

}  // namespace
}  // namespace vorn::test
