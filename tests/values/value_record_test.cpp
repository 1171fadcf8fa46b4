#include <vorn/errors/exceptions.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/events.h>
#include <vorn/values/value.h>

#include "support/list_storage.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using ValueRecordTest = test::ProcessTest;

constexpr GUID kBoxTypeId = "0000000b-0000-0000-0000-000000000000"_guid;

/// An object that has no stored form.
struct Opaque : IValue {
  IType* getIType() override { return Type(kBoxTypeId).getIType(); }
  const void* getDataPtr() override { return nullptr; }
  bool getBoolean(bool&) override { return false; }
  bool getNumeric(Numeric&) override { return false; }
  bool getString(WString&) override { return false; }
  bool getDate(Date&) override { return false; }
  bool isEqual(IValue* other) override { return other == this; }
  int32_t hashCode() override { return 0; }
};

/// Holds one value, which its second form leaves out.
struct Box final : Implements<Box, Opaque, IPersistentObject, IAltSerializableValue> {
  const GUID& clsid() override { return kBoxTypeId; }
  void write(IOutPersistenceStorage* storage) override { content.serialize(storage); }
  void read(IInPersistenceStorage* storage) override { GenericValue::deserialize(storage, content); }

  void writeBinaryPart(IOutPersistenceStorage* storage, bool nested) override { storage->listStream()->put(nested); }
  void readBinaryPart(IInPersistenceStorage* storage, bool) override { content = storage->listStream()->next<bool>(); }
  void setPartFlag(bool) override {}
  bool partFlag() override { return false; }

  Value content;
};

struct BoxType final : ImplementsStatic<BoxType, IType> {
  TypeCode getTypeCode() override { return TypeCode::Object; }
  const GUID& getCLSID() override { return kBoxTypeId; }
  const char16_t* getTypeString(int32_t) override { return u"Box"; }
  void getString(WString& out) override { out.clear(); }
  bool isCOMType() override { return false; }
  bool isValueMutable() override { return true; }
  InterfacePtr<IValue> createIValue() override { return make<Box>(); }
  bool hasCtor(uint32_t) override { return false; }
  InterfacePtr<IValue> ctor(Arguments&) override { return nullptr; }
};

const SingletonEntry<BoxType> kBoxClass{kBoxTypeId};

WString store(const Value& value, bool flag = false) {
  return test::on_one_line(test::write_text([&](IOutPersistenceStorage* storage) {
    storage->setFlag(flag);
    value.serialize(storage);
  }));
}

Value load(std::u16string_view text, Value target = u"untouched") {
  EXPECT_EQ(test::read_text(text, [&](IInPersistenceStorage* storage) { Value::deserialize(storage, target); }), u"");
  return target;
}

const Value& content_of(const Value& box) { return static_cast<Box*>(box._getIValue())->content; }

TEST_F(ValueRecordTest, PrimitivesComeBackFromBothEncodings) {
  const std::pair<Value, WString> cases[] = {
      {Value(), uR"({"U"})"},
      {create_null_value(), uR"({"L"})"},
      {true, uR"({"B",1})"},
      {12.5, uR"({"N",12.5})"},
      {u"say \"да\"", uR"({"S","say ""да"""})"},
      {Date(2024, 1, 31, 23, 59, 58), uR"({"D",20240131235958})"},
      {Type(kBoxTypeId).getITypeValue(), uR"({"T",0000000b-0000-0000-0000-000000000000})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(store(c.first), c.second);
    EXPECT_TRUE(load(c.second).equals(c.first));

    Value read = u"untouched";
    test::read_binary(test::write_binary([&](IOutPersistenceStorage* storage) { c.first.serialize(storage); }),
                      [&](IInPersistenceStorage* storage) { Value::deserialize(storage, read); });
    EXPECT_TRUE(read.equals(c.first));
  }
}

TEST_F(ValueRecordTest, ReadingToleratesOtherVersions) {
  const std::pair<WString, Value> cases[] = {
      {uR"({"N",12,"extra",{1,2}})", 12},
      {uR"({"#",b0be78f2-0ee6-4d31-a3bb-77dd32ba5bec,12})", 12},
      {uR"({"#",00000000-0000-0000-0000-000000000001,{"data"}})", Value()},
      {uR"({"T",00000000-0000-0000-0000-000000000001})", Type().getITypeValue()},
      {uR"({"?",1})", u"untouched"},
  };
  for (const auto& [text, expected] : cases) EXPECT_TRUE(load(text).equals(expected)) << testing::PrintToString(text);

  Value target = 1;
  EXPECT_THROW(test::read_text(uR"({"N",12)", [&](IInPersistenceStorage* in) { Value::deserialize(in, target); }),
               ListStreamException);
  EXPECT_TRUE(target.equals(1));
}

TEST_F(ValueRecordTest, TheStoragesFlagChoosesAnObjectsSecondForm) {
  const auto box = make<Box>();
  box->content = 42;
  EXPECT_EQ(store(box), uR"({"#",0000000b-0000-0000-0000-000000000000,{"N",42}})");
  EXPECT_TRUE(content_of(load(store(box))).equals(42));
  EXPECT_EQ(store(box, true), uR"({"@",0000000b-0000-0000-0000-000000000000,0})");
  EXPECT_TRUE(content_of(load(store(box, true))).equals(false));
}

TEST_F(ValueRecordTest, LostDataIsReportedAboveVersion80304) {
  struct Unstorable final : ImplementsOwned<Unstorable, Opaque> {
  } object;
  struct Listener final : ImplementsOwned<Listener, IEventRecipient> {
    void onEvent(const GUID&, IUnknown*, IUnknown* argument) override { heard.push_back(argument); }
    std::vector<IUnknown*> heard;
  } listener;
  current_event_service()->subscribe(kSerializeErrorEvent, &listener, "", 0);

  EXPECT_EQ(store(&object), uR"({"#",0000000b-0000-0000-0000-000000000000})");
  set_compatibility_version(process(), 80304);
  store(&object);
  EXPECT_EQ(listener.heard, std::vector{object.asUnknown()});
  current_event_service()->unsubscribe(kSerializeErrorEvent, &listener);
}

TEST_F(ValueRecordTest, NestingIsBoundedBothWays) {
  Value nested;
  for (int i = 0; i < kMaxStoredValueDepth; ++i) {
    const auto box = make<Box>();
    box->content = nested;
    nested = box;
  }
  const WString deepest = store(nested);
  EXPECT_THROW(load(uR"({"#",0000000b-0000-0000-0000-000000000000,)" + deepest + u'}'), ListStreamException);
  EXPECT_EQ(store(load(deepest)), deepest);

  const auto loop = make<Box>();
  loop->content = loop;
  EXPECT_THROW(store(loop), ListStreamException);
  loop->content.clear();
}

}  // namespace
}  // namespace vorn
