#include <cerrno>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/base/com/implements.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/scom/class_map.h>
#include <vorn/threads/current.h>

#include "support/process_test.h"

namespace vorn {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<WString> reports;

class Handler final : public Implements<Handler, ITechLogHandler> {
 public:
  void write(const Exception& exception, const WString& extra) override {
    reports.push_back(exception.descr() + u"|" + extra);
    if (extra == u"fail") throw 1;
  }
};

class NoHandler final : public Implements<NoHandler, IUnknown> {};

constexpr GUID kFirst = "10000000-4c1e-4b0a-9d37-6f2a8e51c0b4"_guid;
const ClassEntry<Handler> kFirstClass{kFirst, {.categories = {ITechLogHandler::kIid}}};
const ClassEntry<NoHandler> kSecondClass{"20000000-4c1e-4b0a-9d37-6f2a8e51c0b4"_guid,
                                         {.categories = {ITechLogHandler::kIid}}};
const ClassEntry<Handler> kThirdClass{"30000000-4c1e-4b0a-9d37-6f2a8e51c0b4"_guid,
                                      {.categories = {ITechLogHandler::kIid}}};

class TechLogTest : public test::ProcessTest {
 protected:
  TechLogTest() { reports.clear(); }
};

TEST_F(TechLogTest, ReachesEveryHandlerUntilOneThrows) {
  write_exception_to_techlog(Exception(u"a"), u"x");
  EXPECT_THROW(write_exception_to_techlog(Exception(u"b"), u"fail"), int);
  EXPECT_THAT(reports, ElementsAre(u"a|x", u"a|x", u"b|fail"));
}

TEST_F(TechLogTest, ReachesNobodyWithoutAProcess) {
  const ThreadAttach outside(nullptr, nullptr);
  write_exception_to_techlog(Exception(u"a"));
  EXPECT_FALSE(cocreateinstance_error_to_techlog(E_FAIL, false, kFirst));
  EXPECT_THAT(reports, IsEmpty());
  EXPECT_EQ(current_tech_log_service(), nullptr);
}

TEST_F(TechLogTest, HearsOfAFailedCreationWithTheLastSystemError) {
  EXPECT_TRUE(cocreateinstance_error_to_techlog(1, true, kFirst));
  EXPECT_THAT(reports, IsEmpty());

  errno = EACCES;
  EXPECT_THROW(cocreateinstance_error_to_techlog(E_FAIL, true, kFirst, {"m", 8, u"a.cpp"}), Exception);
  ASSERT_EQ(reports.size(), 2U);
  EXPECT_EQ(reports[0],
            u"Cannot create an object of class 10000000-4c1e-4b0a-9d37-6f2a8e51c0b4\n"
            u"5(0x00000005): Access denied\n[m - a.cpp (8)]|");
}

TEST_F(TechLogTest, HearsOfAFailedSystemCallWithItsArguments) {
  log_os_error(u"OpenProcess", u" 1234x", 1234, 5);
  log_os_error(u"GetLogicalProcessorInformation", u"", 0, 0);
  log_process_exited(u"GetExitCodeProcess", u"77", 77);
  EXPECT_THAT(reports, ElementsAre(u"5(0x00000005): Access denied|OpenProcess(' 1234x',1234)",
                                   u"5(0x00000005): Access denied|OpenProcess(' 1234x',1234)",
                                   u"|GetLogicalProcessorInformation('',0)", u"|GetLogicalProcessorInformation('',0)",
                                   u"process exited|GetExitCodeProcess('77',77)",
                                   u"process exited|GetExitCodeProcess('77',77)"));
}

}  // namespace
}  // namespace vorn
