#include <gmock/gmock.h>

#include <vorn/automation/com_exception.h>
#include <vorn/automation/com_type_exception.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/errors/exception_object.h>

#include "support/list_storage.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using COMExceptionTest = test::ProcessTest;

TEST_F(COMExceptionTest, DescribesItsCode) {
  const std::pair<HRESULT, std::u16string_view> cases[] = {
      {static_cast<HRESULT>(0x80020005), u"-2147352571(0x80020005): Type mismatch"},
      {static_cast<HRESULT>(0x80040205), u"IDispatch error #5"},
      {static_cast<HRESULT>(0x80040201), u"IDispatch error #1"},
      {static_cast<HRESULT>(0x8004FFFF), u"IDispatch error #65023"},
      {static_cast<HRESULT>(0x80040200), u"Unknown error 0x80040200"},
      {static_cast<HRESULT>(0x80991234), u"Unknown error 0x80991234"},
      {S_OK, u""},
  };
  for (const auto& [hr, text] : cases) EXPECT_EQ(COMException(hr).descr(), text) << std::hex << hr;
}

TEST_F(COMExceptionTest, KeepsItsClassAndCodeThroughItsObjectAndRecord) {
  const COMException sent(static_cast<HRESULT>(0x80040205));
  const auto object = sent.object();
  ASSERT_TRUE(object);
  try {
    object->rethrow();
    FAIL() << "nothing was thrown";
  } catch (const COMException& caught) {
    EXPECT_EQ(caught.hresult(), static_cast<HRESULT>(0x80040205));
    EXPECT_EQ(caught.descr(), u"IDispatch error #5");
  }
  const auto persistent = query<IPersistentObject>(object);
  EXPECT_EQ(persistent->clsid(), COMException::kClsid);
  const WString record =
      test::on_one_line(test::write_text([&](IOutPersistenceStorage* storage) { sent.serialize(storage); }));
  EXPECT_TRUE(record.starts_with(u"{{4061180c-eee5-4ee5-bfe6-021f7c0becb1,")) << testing::PrintToString(record);
  EXPECT_TRUE(record.ends_with(u"},-2147220987}")) << testing::PrintToString(record);
  COMException arrived;
  test::read_text(record, [&](IInPersistenceStorage* storage) { arrived.deserialize(storage); });
  EXPECT_EQ(arrived.hresult(), sent.hresult());
  EXPECT_EQ(arrived.descr(), sent.descr());
  const COMException moved = std::move(arrived);
  EXPECT_EQ(moved.hresult(), sent.hresult());
}

TEST_F(COMExceptionTest, ATypeExceptionKeepsItsKindAndCode) {
  const COMTypeException generic(TYPE_E_NAMECONFLICT, u"Thing");
  const std::u16string_view text = generic.descr();
  EXPECT_NE(text.find(u"'Thing'"), text.npos);
  EXPECT_NE(text.find(u"(0x8002802D)"), text.npos);
  const WString record =
      test::on_one_line(test::write_text([&](IOutPersistenceStorage* storage) { generic.serialize(storage); }));
  EXPECT_TRUE(record.starts_with(u"{{31c9840c-822a-4b75-9b4d-e5f691d035f4,")) << testing::PrintToString(record);
  EXPECT_TRUE(record.ends_with(u"},1,-2147319763}")) << testing::PrintToString(record);
  COMTypeException arrived;
  test::read_text(record, [&](IInPersistenceStorage* storage) { arrived.deserialize(storage); });
  EXPECT_EQ(arrived.kind(), COMTypeException::Kind::Generic);
  EXPECT_EQ(arrived.hresult(), TYPE_E_NAMECONFLICT);

  const COMTypeException missing("0a1b2c3d-0000-4000-8000-000000000001"_guid);
  EXPECT_EQ(missing.kind(), COMTypeException::Kind::TypeNameMissing);
  EXPECT_EQ(missing.hresult(), S_OK);
  EXPECT_NE(missing.descr().view().find(u"0a1b2c3d-0000-4000-8000-000000000001"), std::u16string_view::npos);
  try {
    missing.object()->rethrow();
  } catch (const COMTypeException& caught) {
    EXPECT_EQ(caught.kind(), COMTypeException::Kind::TypeNameMissing);
  }
}

}  // namespace
}  // namespace vorn
