/*
 * Puts values into a ValueStorage and checks what comes back through Get, through serializing the
 * storage itself, and through writeData and readData between storages. An immutable value is kept
 * as the same object; a mutable one is serialized when it is put in and rebuilt at each Get. Two
 * script classes defined here support this: a filter that changes bytes visibly and a value that
 * refuses to be stored. Client mode belongs to the type and not to a single storage, so the test
 * that turns it on also turns it off.
 */
#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/objects/value_storage.h>
#include <vorn/scom/compatibility.h>
#include <vorn/script/context_info.h>
#include <vorn/script/script_class.h>

#include "support/files.h"
#include "support/raised.h"
#include "support/script.h"
#include "support/storages.h"
#include "support/value_checks.h"

namespace vorn::test {
namespace {

/// Turns each byte over, which is enough to tell filtered data from plain data.
class Inverting final : public Implements<Inverting, IFile> {
 public:
  explicit Inverting(IFile* inner) : inner_(inner) {}
  URL url() override { return inner_->url(); }
  // Only the bytes that were really read are inverted; the rest of the caller's buffer stays as it
  // was.
  size_t read(void* buffer, size_t count) override {
    const size_t got = inner_->read(buffer, count);
    invert(buffer, got);
    return got;
  }
  // The caller's buffer is const and must not change, so the bytes are inverted in a copy.
  void write(const void* buffer, size_t count) override {
    std::string copy(static_cast<const char*>(buffer), count);
    invert(copy.data(), count);
    inner_->write(copy.data(), count);
  }
  void flush() override { inner_->flush(); }

 private:
  static void invert(void* bytes, size_t n) {
    // The complement is computed as an int, hence the cast back to char.
    for (size_t i = 0; i < n; ++i) static_cast<char*>(bytes)[i] = static_cast<char>(~static_cast<char*>(bytes)[i]);
  }
  const InterfacePtr<IFile> inner_;
};

// One wrapper serves both directions, because inverting twice restores a byte: 0x61 becomes 0x9E
// on writing and 0x61 again on reading.
class InvertingFilter final : public ScriptValue<InvertingFilter, IFileFilter> {
 public:
  static constexpr TypeTable kType{
      .name = {u"InvertingFilter"},
      .id = "5a0e1f3c-7b2d-4c8e-9f61-2d3c4b5a6e70"_guid,
      .instanceId = "5a0e1f3c-7b2d-4c8e-9f61-2d3c4b5a6e71"_guid,
      .inTypeCategory = false,
  };
  // This is instanceId and not the type's id; the two differ only in their last digit.
  const GUID& classId() override { return kType.instanceId; }
  InterfacePtr<IFile> wrapOutput(IFile* target) override { return make<Inverting>(target); }
  InterfacePtr<IFile> wrapInput(IFile* source) override { return make<Inverting>(source); }
};

const ScriptClass<InvertingFilter> kInvertingFilterClass;

/// A mutable value with no stored form.
class Unstorable final : public ScriptValue<Unstorable> {
 public:
  static constexpr TypeTable kType{
      .name = {u"Unstorable"},
      .id = "5a0e1f3c-7b2d-4c8e-9f61-2d3c4b5a6e72"_guid,
      .inTypeCategory = false,
  };
};

const ScriptClass<Unstorable> kUnstorableClass;

Value storage_of(const Value& value) { return construct(u"ValueStorage", {value}); }

InterfacePtr<IValueStorage> storage(const Value& value) { return query<IValueStorage>(value.getIValue()); }

// Writes the value to a binary storage in memory and reads it back as a new value. The reader
// works on a view of the file's bytes, so the file has to stay alive until deserialize returns.
Value through_storage(const Value& value) {
  const auto file = make<ModelFile>();
  write_storage(StorageForm::Binary, file.get(), [&](IOutPersistenceStorage& out) { value.serialize(&out); });
  Value read;
  GenericValue::deserialize(open_storage(StorageForm::Binary, std::string_view(file->bytes)).get(), read);
  return read;
}

using ValueStorageTest = ProcessTest;

TEST_F(ValueStorageTest, ImmutableValuesAreKeptThemselves) {
  for (const Value& value : {Value(5), Value(u"text"), Value(Date(2024, 1, 2)), Value(true), Value(create_null_value()),
                             Value(), Value(Type(u"Number").getITypeValue())}) {
    // Pointers are compared, not contents: the storage has to give back the very object it was
    // given.
    EXPECT_EQ(call_method(storage_of(value), u"Get")._getIValue(), value._getIValue());
  }
  EXPECT_TRUE(call_method(through_storage(storage_of(Value(7))), u"Получить").equals(7));
}

TEST_F(ValueStorageTest, AMutableValueIsStoredAtOnceAndEachGetCopiesIt) {
  const Value array = array_of({1, 2});
  const Value kept = storage_of(array);
  // Emptying the original array after it was stored must not show in the storage. Get still finds
  // two items, which proves that the content was taken at construction.
  query<IValueArray>(array.getIValue())->resize(0);
  const Value first = call_method(kept, u"Get");
  EXPECT_EQ(items_of(first).size(), 2u);
  EXPECT_TRUE(items_of(first)[1].equals(2));
  // Each Get builds a new object, so a change to one result can't reach the storage or another
  // result.
  EXPECT_NE(call_method(kept, u"Get")._getIValue(), first._getIValue());
  EXPECT_EQ(items_of(call_method(through_storage(kept), u"Get")).size(), 2u);
}

TEST_F(ValueStorageTest, DataMovesBetweenStoragesWithItsCompression) {
  const Value source = construct(u"ValueStorage", {array_of({u"a", 3}), Value(make<InvertingFilter>())});
  // The file starts with 5000 bytes of older content. The length returned must equal the whole
  // file size afterwards, so a leftover tail would fail the check.
  const auto file = make<ModelFile>(std::string(5000, 'x'));
  const uint64_t length = storage(source)->writeData(file.get());
  EXPECT_EQ(length, file->bytes.size());

  const Value target = Type(kValueStorageTypeId).createIValue();
  // The target is empty and is given no filter, yet it reads the items. The written data therefore
  // has to say which filter it went through.
  EXPECT_EQ(storage(target)->readData(file.get()), length);
  const std::vector<Value> items = items_of(call_method(target, u"Get"));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[0].equals(u"a"));

  const auto plain = make<ModelFile>();
  storage(storage_of(array_of({u"a", 3})))->writeData(plain.get());
  // The same array written without a filter gives other bytes, which shows that the filter took
  // part above.
  EXPECT_NE(plain->bytes, file->bytes);

  EXPECT_EQ(error_of<CtorException>([&] { construct(u"ValueStorage", {5, 5}); }), u"Parameter 2 has the wrong type");
}

TEST_F(ValueStorageTest, EmptyOrZeroDataStandsForUndefined) {
  // No bytes at all and runs of 200 or 100 zero bytes are accepted as an undefined value, not
  // reported as damaged data.
  for (const std::string& bytes : {std::string(), std::string(200, '\0'), std::string(100, '\0')}) {
    const Value value = Type(kValueStorageTypeId).createIValue();
    storage(value)->readData(make<ModelFile>(bytes).get());
    EXPECT_TRUE(is_undefined_value(call_method(value, u"Get")));
  }
  const Value empty = Type(kValueStorageTypeId).createIValue();
  const auto file = make<ModelFile>();
  storage(empty)->writeData(file.get());
  // A storage without content still writes some bytes, and they have to read back as undefined.
  EXPECT_FALSE(file->bytes.empty());
  const Value copy = Type(kValueStorageTypeId).createIValue();
  storage(copy)->readData(file.get());
  EXPECT_TRUE(is_undefined_value(call_method(copy, u"Get")));
}

TEST_F(ValueStorageTest, AValueThatCantBeStoredLeavesTheOldContent) {
  const Value kept = storage_of(array_of({1, 2}));
  // The old content may be replaced only after the new value has been serialized; here that fails,
  // and Get must still return the two items.
  EXPECT_EQ(error_of<CtorException>([&] { storage(kept)->setValue(Value(make<Unstorable>()), nullptr); }),
            u"The value cannot be put in a value storage: it cannot be serialized");
  EXPECT_EQ(items_of(call_method(kept, u"Get")).size(), 2u);
  // The storage is its own handler for serialization errors, and calling it directly raises the
  // same exception and text as the failed setValue.
  const auto handler = query<ISerializeErrorHandler>(kept.getIValue());
  ASSERT_TRUE(handler);
  EXPECT_EQ(error_of<CtorException>([&] { handler->onSerializeError(nullptr); }),
            u"The value cannot be put in a value storage: it cannot be serialized");
  // The failure comes from an item inside the array, so it has to pass out through the
  // serialization of its container.
  EXPECT_TRUE(raised<CtorException>([&] { storage_of(array_of({Value(make<Unstorable>())})); }));
  // Their types say that they change, and they have no stored form.
  EXPECT_TRUE(raised<CtorException>([&] { storage_of(Type(u"Chars").createIValue()); }));
  EXPECT_TRUE(raised<CtorException>([&] { storage_of(Type(u"FixedCollection").createIValue()); }));
}

TEST_F(ValueStorageTest, AClientCanNeitherMakeNorReadStorages) {
  const Value kept = storage_of(Value(5));
  const auto type = query<IValueStorageType>(kept.type().getIType());
  // The switch sits on the type object: a fresh call to kept.type() already sees it, and so would
  // other storages until it is turned off again.
  type->setClientMode(true);
  EXPECT_FALSE(kept.type().hasCtor(1));
  const auto context = query<IContext_>(kept.getIValue());
  // The method disappears from the count, yet calling it by name gives an error that explains the
  // refusal.
  EXPECT_EQ(context->getNMethods(), 0);
  EXPECT_EQ(error_of<ContextException>([&] { call_method(kept, u"Get"); }),
            u"The method is not available on the client");
  set_compatibility_version(process(), 80306);
  Value result;
  Arguments none;
  // Under this compatibility version a direct call reports the refusal by returning false and
  // throws nothing.
  EXPECT_FALSE(context->call(context->findMethod(u"Get"), &result, none));
  type->setClientMode(false);
  EXPECT_TRUE(kept.type().hasCtor(2));
}

TEST_F(ValueStorageTest, ItsConstructorIsDescribedAsOneVariant) {
  const auto description = query<IContextDefExt>(Type(kValueStorageTypeId).getIType());
  // With a null record the call returns the number of variants. With a record to fill it returns
  // 0, and the parameters are read from that record.
  EXPECT_EQ(description->getCtrParamInfos(0, nullptr), 1);
  ContextVariantInfo variant;
  EXPECT_EQ(description->getCtrParamInfos(3, &variant), 0);
  ASSERT_EQ(variant.params.size(), 2u);
  EXPECT_EQ(variant.params[0].englishName, u"Value");
  EXPECT_EQ(variant.params[1].russianName, u"АлгоритмСжатияДанных");
  EXPECT_TRUE(variant.params[0].required);
  EXPECT_FALSE(variant.params[1].required);
  for (const ContextParamInfo& param : variant.params) {
    // The description names no type, not even for the second parameter, although the constructor
    // refuses a number there.
    EXPECT_TRUE(param.types == kNullTypeId);
  }
}

TEST_F(ValueStorageTest, FailedAllocationsLeakNothing) {
  // A failed allocation may end this body at any step, so it expects nothing of the results and
  // only gives each path a chance to leak.
  expect_no_leak_when_allocations_fail([] {
    const Value kept = storage_of(array_of({1, u"two"}));
    call_method(kept, u"Get");
    call_method(through_storage(kept), u"Get");
  });
}

}  // namespace
}  // namespace vorn::test
