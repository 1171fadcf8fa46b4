#include <stdexcept>

#include <gmock/gmock.h>

#include <vorn/base/com/guid_forms.h>
#include <vorn/errors/exception_class.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/io_exception.h>
#include <vorn/text/search.h>

#include "support/list_storage.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using ExceptionRecordTest = test::ProcessTest;

const WString kRoot = u"f6f167a0-dcc9-49ad-8f8e-2c9d9904e4fe";
const WString kNull = u"00000000-0000-0000-0000-000000000000";
const WString kNoCategories = u"\"000000000000000000000000\"";

/// Persistent, but no exception object.
class Bystander final : public Implements<Bystander, IPersistentObject> {
 public:
  static constexpr GUID kClsid = "7d9c41aa-0b52-4e37-b6f8-2a63e5c0d974"_guid;

  const GUID& clsid() override { return kClsid; }
  void write(IOutPersistenceStorage*) override {}
  void read(IInPersistenceStorage*) override { ADD_FAILURE() << "was handed a stream"; }
};
const ClassEntry<Bystander> kBystanderClass{Bystander::kClsid};

/// The record without its line feeds.
WString written(const Exception& exception) {
  const auto object = query<IPersistentObject>(exception.object());
  return test::on_one_line(test::write_text([&](IOutPersistenceStorage* storage) { object->write(storage); }));
}

template <class E>
E read(const WString& record, E into = E()) {
  test::read_text(record, [&](IInPersistenceStorage* storage) { into.deserialize(storage); });
  return into;
}

TEST_F(ExceptionRecordTest, HasTheRootFieldsInOrder) {
  const Exception cause(u"cause", nullptr, kNullGuid, {}, u"s1");
  const Exception outer(u"say \"no\"", cause.object().get(), Exception::kClsid, Exception::categoryOf({1, 23}), u"s2");
  const WString record = u"{" + kRoot + u",\"say \"\"no\"\"\",{" + kRoot + u",{" + kRoot + u",\"cause\",{" + kNull +
                         u"},\"s1\"," + kNoCategories + u"," + kNull + u"}},\"s2\",\"100000000000000000000010\"," +
                         kRoot + u"}";
  EXPECT_EQ(written(outer), record);
  EXPECT_EQ(written(read<Exception>(record)), record);
}

TEST_F(ExceptionRecordTest, SurvivesTheBinaryEncoding) {
  const VersionException cause(u"old", "1.2", nullptr, IOException(IOError::NoTarget).object().get());
  const FileException sent(FileError::Sharing, URL::unparsed(u"zz://a"), cause.object().get());
  const std::string bytes = test::write_binary([&](IOutPersistenceStorage* storage) { sent.serialize(storage); });
  FileException arrived(FileError::None, URL(), Exception().object().get());  // With a cause, it captures no stack.
  EXPECT_EQ(test::read_binary(bytes, [&](IInPersistenceStorage* storage) { arrived.deserialize(storage); }), "");
  EXPECT_EQ(written(arrived), written(sent));
}

TEST_F(ExceptionRecordTest, CarriesCapturedFramesAsText) {
  const Exception sent;
  auto arrived = read<Exception>(written(sent));
  arrived.setOnClientFromServer();
  EXPECT_FALSE(arrived.serverStackTrace().empty());
  EXPECT_EQ(arrived.serverStackTrace(), sent.creationStackTrace());
}

TEST_F(ExceptionRecordTest, PutsOwnFieldsAfterTheRoot) {
  const URL url = URL::unparsed(u"x://y", true);
  const std::pair<WString, const char16_t*> cases[] = {
      {written(IOException(IOError{0xFFFFFFFF})), u"},4294967295}"},
      {written(PivotSourceException(PivotSourceError{-1})), u"},-1}"},
      {written(SCOM_Exception(SCOM_Exception::Reason{1})), u"},1}"},
      {written(EDBException(-7, u"text")), u"},-7,\"text\"}"},
      {written(FileException(FileError::Lock, url, u"d", {u"f.cpp", 9})), u"},6,{\"x://y\",1},\"d\",\"f.cpp(9): d\"}"},
  };
  for (const auto& [record, tail] : cases) {
    EXPECT_TRUE(record.starts_with(u"{{") && record.ends_with(tail)) << testing::PrintToString(record);

    GUID clsid;
    ASSERT_TRUE(from_string(record.substr(2), clsid));
    const auto object = create_persistent_object(clsid);
    const WString withLaterFields = record.substr(0, record.size() - 1) + u",1,{2}}";
    test::read_text(withLaterFields, [&](IInPersistenceStorage* storage) { object->read(storage); });
    EXPECT_EQ(written(*query<IExceptionObject>(object)->exception()), record);
  }
}

TEST_F(ExceptionRecordTest, OfACancellationHasNoReason) {
  const auto arrived =
      read<CancelOperationException>(written(CancelOperationException(CancelOperationException::Reason{5}, u"stop")));
  EXPECT_EQ(arrived.descr(), u"stop");
  EXPECT_EQ(arrived.reason(), CancelOperationException::Reason::Unspecified);
}

TEST_F(ExceptionRecordTest, OfAVersionHasItsOwnShape) {
  const WString head = u"{9f06d311-1431-4a54-bd6f-fa93c4d4c471,\"old\",{" + kNull + u"},\"1.2\"";
  const WString resource = u"here";
  const VersionException sent(u"old", "1.2", &resource);
  EXPECT_EQ(sent.categories(), 1 << 10);
  EXPECT_EQ(written(sent), head + u",\"here\"}");
  EXPECT_EQ(written(VersionException(u"old", "1.2")), head + u"}");

  const auto arrived = read<VersionException>(written(sent));
  EXPECT_EQ(arrived.requestedVersion(), "1.2");
  EXPECT_EQ(arrived.downloadResource(), u"here");
  EXPECT_EQ(arrived.categories(), 0);
  EXPECT_EQ(read(head + u"}", sent).downloadResource(), u"");
}

TEST_F(ExceptionRecordTest, FromOlderWritersLeavesTheMissingFieldsAlone) {
  const Exception before(u"", Exception().object().get(), Exception::kClsid, 5, u"stack");
  for (const WString& tail : {WString(u"}"), u",{" + kNull + u"}}"}) {
    const Exception after = read(u"{" + kRoot + u",\"text\"" + tail, before);
    EXPECT_EQ(after.descr(), u"text");
    EXPECT_EQ(after.inner(), nullptr);
    EXPECT_EQ(after.creationStackTrace(), u"stack");
    EXPECT_EQ(after.categories(), 5);
  }
}

TEST_F(ExceptionRecordTest, ParsesCategoriesOfAnyLength) {
  const auto categories = [](const char16_t* text) {
    return read<Exception>(u"{" + kRoot + u",\"\",{" + kNull + u"},\"\",\"" + text + u"\"," + kNull + u"}")
        .categories();
  };
  EXPECT_EQ(categories(u""), 0);
  EXPECT_EQ(categories(u"10"), 2);
  EXPECT_EQ(categories(u"00000000000000000000000111"), 1);
  EXPECT_THROW(categories(u"12"), std::invalid_argument);
  EXPECT_THROW(categories(u"0000000000000000000000000x"), std::invalid_argument);
}

TEST_F(ExceptionRecordTest, SkipsACauseThatIsUnknownOrNoException) {
  for (const GUID& clsid : {"11111111-2222-3333-4444-555555555555"_guid, Bystander::kClsid}) {
    const auto arrived =
        read<Exception>(u"{" + kRoot + u",\"\",{" + to_string(clsid) + u",{1,{\"}\"}}},\"s\",\"1\"," + kNull + u"}");
    EXPECT_EQ(arrived.inner(), nullptr);
    EXPECT_EQ(arrived.categories(), 1);
  }
}

TEST_F(ExceptionRecordTest, CannotPassForAnotherClass) {
  const auto forged = read<Exception>(u"{" + to_string(FileException::kClsid) + u",\"text\"}");
  const auto object = forged.object();
  EXPECT_EQ(object->exception()->descr(), u"text");
  EXPECT_EQ(object->exception()->as<FileException>()->detail(), u"");
}

TEST_F(ExceptionRecordTest, BoundsTheDepthOfCauses) {
  const auto chain = [](int causes) {
    WString record;
    for (int i = 0; i < causes; ++i) record += u"{" + kRoot + u",\"\",{" + kRoot + u",";
    record += u"{" + kRoot + u",\"\"}";
    for (int i = 0; i < causes; ++i) record += u"}}";
    return record;
  };
  EXPECT_THROW(read<Exception>(chain(20'000)), ListStreamException);
  EXPECT_NE(read<Exception>(chain(128)).inner(), nullptr);
}

}  // namespace
}  // namespace vorn
