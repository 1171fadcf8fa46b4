#include <gmock/gmock.h>

#include <vorn/base/io/persistence.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/storage/storage_exception.h>

#include "support/list_storage.h"
#include "support/test_process.h"

namespace vorn::test {
namespace {

class StorageExceptionTest : public testing::Test {
 protected:
  const TestProcess process_;
};

TEST_F(StorageExceptionTest, NamesItsReasonAndURL) {
  const URL url = URL::unparsed(u"x://host/s");
  EXPECT_EQ(StorageException(StorageError::BadFormat, url).descr(),
            load_vorn_wstring("IDS_STERROR_BADFORMAT") + u" 'x://host/s'");
  EXPECT_FALSE(load_vorn_wstring("IDS_STERROR_OVERFLOW").empty());
  EXPECT_EQ(StorageException(static_cast<StorageError>(4), url).descr(), u" 'x://host/s'");
  EXPECT_EQ(StorageException().descr(), u" ''");
}

TEST_F(StorageExceptionTest, CrossesABorderAsItsObject) {
  const StorageException sent(StorageError::IsDestination, URL::unparsed(u"oxstg64://c:/1/a", true));
  const auto object = query<IPersistentObject>(sent.object());
  const WString record = write_text([&](IOutPersistenceStorage* storage) { object->write(storage); });

  const auto arrived = create_instance<IExceptionObject>(StorageException::kClsid);
  ASSERT_TRUE(arrived);
  read_text(record, [&](IInPersistenceStorage* storage) { query<IPersistentObject>(arrived)->read(storage); });
  try {
    arrived->rethrow();
    FAIL() << "nothing was thrown";
  } catch (const StorageException& e) {
    EXPECT_EQ(e.reason(), StorageError::IsDestination);
    EXPECT_EQ(e.url().content(), u"oxstg64://c:/1/a");
    EXPECT_TRUE(e.url().possiblyFragment());
    EXPECT_EQ(e.descr(), sent.descr());
  }
}

}  // namespace
}  // namespace vorn::test
