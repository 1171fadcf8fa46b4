#include <limits>
#include <string>
#include <thread>

#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/temp_file.h>
#include <vorn/objects/binary_data.h>
#include <vorn/scom/class_map.h>
#include <vorn/script/arguments.h>
#include <vorn/text/widen.h>
#include <vorn/threads/thread.h>
#include <vorn/values/typed_value.h>

#include "support/files.h"
#include "support/raised.h"
#include "support/scratch_folder.h"
#include "support/script.h"
#include "support/storages.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

constexpr size_t kMiB = 0x100000;

std::string pattern_bytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

Value bytes_value(std::string_view bytes) { return create_binary_data_val(bytes.data(), bytes.size()); }

InterfacePtr<IBinaryDataValue> binary(const Value& value) { return query_binary_data_value(value.getIValue()); }

std::string read_all(IFile& file, size_t block = 7) {
  std::string out;
  char buffer[64];
  while (const size_t got = file.read(buffer, block)) out.append(buffer, got);
  return out;
}

/// A file-backed value: its bytes sit in a file after ten others.
Value over_file(std::string_view bytes) {
  const auto file = make<ModelFile>(std::string(10, 'x') + std::string(bytes));
  file->position = 10;
  return create_binary_data_val_ex(file.get());
}

/// Carries out Write and OpenStreamForRead as the outside component would.
class MethodsDouble final : public Implements<MethodsDouble, IBinaryDataMethods> {
 public:
  void write(IBinaryDataValue* value, Arguments& args) override {
    value->writeToURL(URL(u"sfile", get_string(args, 0).view()));
  }
  void openStreamForRead(GenericValue* result, IBinaryDataValue* value) override {
    CString bytes;
    value->getBytes(bytes);
    if (result) result->assign(static_cast<int32_t>(bytes.size()));
  }
  InterfacePtr<IFile> stream(GenericValue* /*result*/, Arguments& /*args*/, size_t /*index*/) override {
    return nullptr;
  }
};

const ClassEntry<MethodsDouble> kMethodsDoubleClass{kBinaryDataMethodsClsid};

/// A file that stores itself as one string of its stored form, as the outside part-file class does.
class SelfStoringFile final : public Implements<SelfStoringFile, IFileEx, IAltSerializableValue> {
 public:
  URL url() override { return {}; }
  size_t read(void* buffer, size_t count) override { return bytes_->read(buffer, count); }
  void write(const void* buffer, size_t count) override { bytes_->write(buffer, count); }
  void flush() override {}
  uint64_t seek(int64_t offset, SeekOrigin origin) override { return bytes_->seek(offset, origin); }
  uint64_t setEOF() override { return bytes_->setEOF(); }

  void writeBinaryPart(IOutPersistenceStorage* storage, bool nested) override {
    EXPECT_TRUE(nested);
    EXPECT_TRUE(flag_);
    storage->listStream()->put(WString(widen(bytes_->bytes)));
  }
  void readBinaryPart(IInPersistenceStorage* storage, bool /*nested*/) override {
    const WString text = storage->listStream()->next<WString>();
    bytes_->bytes.assign(text.begin(), text.end());
  }
  void setPartFlag(bool flag) override { flag_ = flag; }
  bool partFlag() override { return flag_; }

 private:
  InterfacePtr<ModelFile> bytes_ = make<ModelFile>();
  bool flag_ = false;
};

/// The class of self-storing files, which a test can make unavailable, as if no module had registered it.
class SelfStoringFileEntry final : public ClassMapEntry {
 public:
  SelfStoringFileEntry() : ClassMapEntry(this_module(), kBinaryPartFileClsid, ClassKind::PerRequest) {}

  HRESULT createInstance(IUnknown* outer, const GUID& iid, void** out) const override {
    return missing ? E_FAIL : create_class_object<SelfStoringFile>(outer, iid, out);
  }

  static inline bool missing = false;
};

const SelfStoringFileEntry kSelfStoringFileClass;

using BinaryDataTest = ProcessTest;

TEST_F(BinaryDataTest, HexadecimalPairsMayBeSpacedAndEndAtTheFirstOtherCharacter) {
  const struct {
    const char16_t* text;
    std::string bytes;
  } cases[] = {
      {u"  0a FF 10", "\x0a\xff\x10"},   {u"0AFFzz", "\x0a\xff"}, {u"", ""},
      {u"\u00a0 7f\t\n80 ", "\x7f\x80"}, {u"0a-ff", "\x0a"},
  };
  for (const auto& [text, bytes] : cases) {
    const InterfacePtr<IBinaryDataValue> value = create_binary_data_val(text);
    ASSERT_TRUE(value) << testing::PrintToString(WString(text));
    CString got;
    value->getBytes(got);
    EXPECT_EQ(std::string(got.view()), bytes) << testing::PrintToString(WString(text));
  }
  EXPECT_EQ(to_string(Value(create_binary_data_val(u"  0a FF 10"))), u"0A FF 10");
  // A pair that breaks off, or a digit of another script, is refused.
  for (const char16_t* bad : {u"0a f", u"0\uff21", u"\uff10a", u"0a \u0661\u0662"}) {
    EXPECT_FALSE(create_binary_data_val(bad)) << testing::PrintToString(WString(bad));
  }
}

TEST_F(BinaryDataTest, LargeBytesGoToAFileAndHashAsTheSameBytesFromAFile) {
  for (const size_t n : {kMiB, kMiB + 1}) {
    const std::string bytes = pattern_bytes(n);
    const Value made = bytes_value(bytes);
    EXPECT_EQ(binary(made)->memoryData() != nullptr, n == kMiB);
    const auto file = make<ModelFile>(bytes);
    const Value loaded = create_binary_data_val(file.get());
    EXPECT_EQ(binary(loaded)->size(), n);
    expect_equal_twins(made, loaded);
    EXPECT_EQ(made.hashCode(), loaded.hashCode());
    EXPECT_TRUE(made.equals(over_file(bytes)));
  }
  const Value value = bytes_value("\x01\xff\x80");
  EXPECT_EQ(value.hashCode(), 1 - 1 - 128);
  for (const size_t n : {size_t{9}, size_t{1030}, size_t{5000}}) {
    const std::string bytes = pattern_bytes(n);
    uint32_t sum = 0;
    for (const char byte : bytes) sum += static_cast<uint32_t>(static_cast<int8_t>(byte));
    EXPECT_EQ(bytes_value(bytes).hashCode(), static_cast<int32_t>(sum)) << n;
    EXPECT_EQ(over_file(bytes).hashCode(), static_cast<int32_t>(sum)) << n;
  }
  EXPECT_FALSE(value.equals(bytes_value("\x01\xff\x81")));
  EXPECT_FALSE(value.equals(bytes_value("\x01\xff")));
}

TEST_F(BinaryDataTest, TheTextShowsTheFirst256Bytes) {
  const WString shown = to_string(bytes_value(std::string(256, '\xab')));
  EXPECT_EQ(shown.size(), 256u * 3 - 1);
  EXPECT_TRUE(shown.view().ends_with(u"AB AB"));
  WString longer = u"0C";
  for (int i = 1; i < 256; ++i) longer.append(u" 0C");
  EXPECT_EQ(to_string(over_file(std::string(257, '\x0c'))), longer + u"...");
}

TEST_F(BinaryDataTest, ATypedValueFitsBytesToTheQualifiers) {
  TypeDomainPattern fixed(kBinaryDataTypeId);
  fixed.setBinaryQualifiers(BinaryQualifiers(4, BinaryQualifiers::kFixed));
  TypedValue cell{TypeDomain(fixed)};
  EXPECT_TRUE(Value(cell).equals(bytes_value(std::string(4, '\0'))));
  const struct {
    Value value;
    std::string fitted;
  } cases[] = {
      {bytes_value("ab"), std::string("ab\0\0", 4)},
      {bytes_value("abcdef"), "abcd"},
      {over_file("abcdef"), "abcd"},
      {bytes_value("wxyz"), "wxyz"},
  };
  for (const auto& [value, fitted] : cases) {
    cell.assign(value);
    EXPECT_TRUE(Value(cell).equals(bytes_value(fitted))) << fitted;
  }

  TypeDomainPattern variable(kBinaryDataTypeId);
  variable.setBinaryQualifiers(BinaryQualifiers(4));
  TypedValue short_cell{TypeDomain(variable)};
  EXPECT_EQ(binary(Value(short_cell))->size(), 0u);
  const Value two = bytes_value("ab");
  short_cell.assign(two);
  EXPECT_EQ(short_cell._getIValue(), two._getIValue());
}

TEST_F(BinaryDataTest, AnEmptyValueHasNothingAndRefusesWrites) {
  const Value empty = Type(u"ДвоичныеДанные").createIValue();
  EXPECT_TRUE(call_method(empty, u"Size").equals(0));
  EXPECT_EQ(to_string(empty), u"");
  EXPECT_EQ(empty.hashCode(), 0);
  EXPECT_TRUE(empty.equals(Value(Type(kBinaryDataTypeId).createIValue())));
  EXPECT_TRUE(empty.equals(bytes_value("")));
  const InterfacePtr<IFileEx> stream = binary(empty)->openStreamForRead();
  char byte;
  EXPECT_EQ(stream->read(&byte, 1), 0u);
  const auto error = raised<FileException>([&] { stream->write("x", 1); });
  ASSERT_TRUE(error);
  EXPECT_NE(error->descr().view().find(u"EmptyFileEx::write"), std::u16string_view::npos);
}

TEST_F(BinaryDataTest, ViewsOfOneFileEachReadTheirOwnBytes) {
  const std::string bytes = pattern_bytes(300);
  const Value value = over_file(bytes);
  const auto first = binary(value)->openStreamForRead(0, 100);
  const auto second = binary(value)->openStreamForRead(150);
  std::string a;
  std::string b;
  char buffer[9];
  for (;;) {
    const size_t gotA = first->read(buffer, 9);
    a.append(buffer, gotA);
    EXPECT_EQ(value.hashCode(), bytes_value(bytes).hashCode());
    const size_t gotB = second->read(buffer, 5);
    b.append(buffer, gotB);
    EXPECT_TRUE(to_string(value).view().starts_with(u"00 07 0E"));
    if (gotA == 0 && gotB == 0) break;
  }
  EXPECT_EQ(a, bytes.substr(0, 100));
  EXPECT_EQ(b, bytes.substr(150));
}

TEST_F(BinaryDataTest, ViewsSeekWithinThemselves) {
  for (const Value& value : {bytes_value(pattern_bytes(50)), over_file(pattern_bytes(50))}) {
    const auto view = binary(value)->openStreamForRead(10, 20);
    EXPECT_EQ(view->seek(-5, SeekOrigin::Begin), 0u);
    EXPECT_EQ(view->seek(100, SeekOrigin::Begin), 20u);
    EXPECT_EQ(view->seek(-3, SeekOrigin::End), 17u);
    EXPECT_EQ(view->seek(1, static_cast<SeekOrigin>(3)), 17u);
    EXPECT_EQ(view->seek(std::numeric_limits<int64_t>::max(), SeekOrigin::Current), 20u);
    EXPECT_EQ(view->seek(std::numeric_limits<int64_t>::min(), SeekOrigin::End), 0u);
    EXPECT_EQ(read_all(*view), pattern_bytes(50).substr(10, 20));
    EXPECT_ANY_THROW(view->write("x", 1));
    EXPECT_ANY_THROW(view->setEOF());
    // An offset past the end gives an empty view.
    EXPECT_EQ(read_all(*binary(value)->openStreamForRead(51, 0)), "");
    EXPECT_EQ(read_all(*binary(value)->openStreamForRead(40, 100)), pattern_bytes(50).substr(40));
  }
}

TEST_F(BinaryDataTest, AValueOverAFileCopiesNothingAndLeavesItWhereItWas) {
  const auto file = make<ModelFile>(pattern_bytes(100));
  file->position = 10;
  const Value value = create_binary_data_val_ex(file.get());
  EXPECT_EQ(binary(value)->size(), 90u);
  EXPECT_EQ(file->position, 10u);
  CString bytes;
  binary(value)->getBytes(bytes);
  EXPECT_EQ(std::string(bytes.view()), pattern_bytes(100).substr(10));
  file->bytes[10] = 'Z';
  binary(value)->getBytes(bytes);
  EXPECT_EQ(bytes[0], 'Z');
}

TEST_F(BinaryDataTest, ItIsMadeFromAFileByNameUnlessInSafeMode) {
  const ScratchFolder folder;
  folder.write("data.bin", "\x01\x02\x03");
  const WString name = widen(folder.path("data.bin").string());
  const Value value = construct(u"BinaryData", {name});
  EXPECT_TRUE(value.equals(bytes_value("\x01\x02\x03")));

  const auto missing = caught<CtorException>([&] { construct(u"BinaryData", {name + u"x"}); });
  EXPECT_TRUE(missing.inner());

  Arguments none;
  EXPECT_FALSE(Type(kBinaryDataTypeId).ctor(none));
  ArgumentList two{1, 2};
  EXPECT_FALSE(Type(kBinaryDataTypeId).ctor(two));

  current_thread()->setSafeMode(u"extension", true);
  EXPECT_TRUE(raised<CtorException>([&] { Type(kBinaryDataTypeId).ctor(none); }));
  EXPECT_TRUE(raised<CtorException>([&] { construct(u"BinaryData", {name}); }));
  current_thread()->setSafeMode(u"extension", false);
}

TEST_F(BinaryDataTest, MethodsAskTheirComponentsAndFailWithoutThem) {
  const ScratchFolder folder;
  const Value value = bytes_value("abc");
  const WString name = widen(folder.path("out.bin").string());
  call_method(value, u"Записать", {name});
  EXPECT_EQ(folder.read("out.bin"), "abc");
  EXPECT_TRUE(call_method(value, u"OpenStreamForRead").equals(3));
  EXPECT_TRUE(call_method(value, u"Size").equals(3));

  const auto error = error_of<ContextException>([&] { call_method(value, u"WriteAsync", {name}); });
  EXPECT_EQ(error, u"The operation on binary data is not available: the component that performs it is not installed");
}

/// `value` written to a storage of that form and read back; with the flag, in its second stored form.
Value through_storage(StorageForm form, const Value& value, bool flag) {
  const auto file = make<ModelFile>();
  write_storage(form, file.get(), [&](IOutPersistenceStorage& storage) {
    storage.setFlag(flag);
    value.serialize(&storage);
  });
  Value read;
  GenericValue::deserialize(open_storage(form, std::string_view(file->bytes)).get(), read);
  return read;
}

TEST_F(BinaryDataTest, IsStoredWithItsBytesInABinaryPart) {
  for (const Value& value :
       {bytes_value(std::string("\x00\x01zz", 4)), over_file(pattern_bytes(3000)), bytes_value("")}) {
    for (const StorageForm form : {StorageForm::Binary, StorageForm::Text, StorageForm::Packed}) {
      for (const bool flag : {false, true}) {
        expect_equal_twins(value, through_storage(form, value, flag));
      }
    }
  }
}

constexpr uint64_t kLarge = 0x8000000;

/// "AB" at `before` of a sparse temporary file of kLarge bytes after it, so that nothing large is written.
InterfacePtr<IFileEx> make_sparse(uint64_t before) {
  InterfacePtr<IFileEx> file = create_temp_file(0);
  file->seek(static_cast<int64_t>(before), SeekOrigin::Begin);
  file->write("AB", 2);
  file->seek(static_cast<int64_t>(before + kLarge), SeekOrigin::Begin);
  file->write("", 1);
  file->seek(static_cast<int64_t>(before), SeekOrigin::Begin);
  return file;
}

TEST_F(BinaryDataTest, AFileThatStoresItselfIsStoredInItsOwnForm) {
  const auto file = make<SelfStoringFile>();
  file->write("plain", 5);
  file->seek(0, SeekOrigin::Begin);
  const Value value = create_binary_data_val_ex(file.get());
  query<IAltSerializableValue>(value.getIValue())->setPartFlag(true);
  const Value copy = through_storage(StorageForm::Text, value, true);
  expect_equal_twins(value, copy);
  EXPECT_EQ(to_string(copy), u"70 6C 61 69 6E");

  SelfStoringFileEntry::missing = true;
  EXPECT_TRUE(raised<ListStreamException>([&] { through_storage(StorageForm::Text, value, true); }));
  SelfStoringFileEntry::missing = false;
}

TEST_F(BinaryDataTest, ALargeValueMovesToAnotherFileAndReadsFromItsStart) {
  const Value value = create_binary_data_val_ex(make_sparse(10).get());
  ASSERT_EQ(binary(value)->size(), kLarge + 1);
  const LargeDataRelocation factory{[](IBinaryDataValue& /*value*/, void* /*argument*/, const LargeDataRelocation&) {
    InterfacePtr<IFileEx> file = make_sparse(0);
    file->seek(5, SeekOrigin::Begin);
    return file;
  }};
  EXPECT_FALSE(binary(bytes_value("small"))->relocateLargeData(factory, nullptr));
  ASSERT_TRUE(binary(value)->relocateLargeData(factory, nullptr));
  char two[2];
  ASSERT_EQ(binary(value)->openStreamForRead(0, 2)->read(two, 2), 2u);
  EXPECT_EQ(std::string(two, 2), "AB");
}

TEST_F(BinaryDataTest, ViewsAndTheValueReadOneFileFromManyThreads) {
  const std::string bytes = pattern_bytes(20000);
  const Value value = over_file(bytes);
  const int32_t hash = bytes_value(bytes).hashCode();
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&, i] {
      const size_t from = static_cast<size_t>(i) * 1000;
      const auto view = binary(value)->openStreamForRead(from, 5000);
      EXPECT_EQ(read_all(*view, 61), bytes.substr(from, 5000));
      CString all;
      binary(value)->getBytes(all);
      EXPECT_EQ(all.size(), bytes.size());
      EXPECT_EQ(value._getIValue()->hashCode(), hash);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

TEST_F(BinaryDataTest, FailedAllocationsLeakNothing) {
  const std::string bytes = pattern_bytes(kMiB + 1);
  const auto work = [&] {
    for (const size_t n : {size_t{100}, bytes.size()}) {
      const Value value = bytes_value(std::string_view(bytes).substr(0, n));
      read_all(*binary(value)->openStreamForRead(3, 50));
      through_storage(StorageForm::Binary, value, true);
    }
  };
  expect_no_leak_when_allocations_fail(work);
}

}  // namespace
}  // namespace vorn::test
