/*
 * Checks the service that decides what is permitted in safe mode. By default it lets calls pass
 * until the root process switches the mode on; checks handed to setChecks take over its answers
 * until null is set. Two helpers that work on URL texts, one redirecting file URLs to sfile and
 * one cutting off a scheme, are covered as well.
 */
#include <gmock/gmock.h>

#include <vorn/base/com/implements.h>
#include <vorn/errors/exceptions.h>
#include <vorn/url/safe_mode.h>

#include "support/process_test.h"

namespace vorn {
namespace {

class SafeModeTest : public test::ProcessTest {
 protected:
  ISafeModeContext& service = *current_safe_mode_service();
};

// The fixed isPermitted answers are the reverse of those the service gives by itself in safe mode,
// so a test can tell who answered.
class MockChecks final : public Implements<MockChecks, ISafeModeChecks> {
 public:
  MOCK_METHOD(void, checkObjectCreation, (bool, const WString&, const GUID&, const WString&), (override));
  MOCK_METHOD(void, checkFileAccess, (bool), (override));
  void checkOperation1() override {}
  void checkOperation2() override {}
  void checkOperation3() override {}
  void checkOperation4(bool) override {}
  void checkOperation5(bool) override {}
  bool isPermitted1() override { return true; }
  bool isPermitted2() override { return true; }
  bool isPermitted3() override { return false; }
  void notify1() override {}
  void notify2() override {}
  bool isSafeMode() override { return false; }
  const WString& name() override { return name_; }

 private:
  WString name_ = u"mock";
};

TEST_F(SafeModeTest, TheDefaultChecksRaiseOnlyInSafeMode) {
  service.checkFileAccess(true);
  service.checkObjectCreation(false, {}, kNullGuid, {});
  EXPECT_FALSE(service.isSafeMode());

  // The calls before and after this line are the same, so the mode alone makes them raise.
  rootProcess().setSafeMode(u"profile", true);
  EXPECT_TRUE(service.isSafeMode());
  // The argument picks the type of exception: true gives CtorException here, while false gives
  // ContextException in the next test.
  EXPECT_THROW(service.checkFileAccess(true), CtorException);
  EXPECT_THROW(service.checkObjectCreation(false, {}, kNullGuid, {}), ContextException);
  EXPECT_THROW(service.checkOperation1(), ContextException);
}

TEST_F(SafeModeTest, InstalledChecksDecideUntilTheyAreTakenOut) {
  // With the mode on, the default checks would raise. The calls below pass only because the
  // installed ones are asked instead.
  rootProcess().setSafeMode(u"profile", true);
  const auto checks = make<MockChecks>();
  EXPECT_CALL(*checks, checkObjectCreation(true, WString(u"name"), kSafeModeContextClsid, WString(u"server")));
  EXPECT_CALL(*checks, checkFileAccess(false));
  service.setChecks(checks.get());
  service.checkObjectCreation(true, u"name", kSafeModeContextClsid, u"server");
  service.checkFileAccess(false);
  EXPECT_EQ(service.name(), u"mock");

  service.setChecks(nullptr);
  EXPECT_THROW(service.checkFileAccess(false), ContextException);
  // The answers are again the service's own, and the name no longer comes from the mock.
  EXPECT_TRUE(!service.isPermitted1() && !service.isPermitted2() && service.isPermitted3() && service.name().empty());
}

TEST_F(SafeModeTest, RedirectsEveryUrlThatTheFileSchemeWouldServe) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"file://server/share/a.txt", u"sfile://server/share/a.txt"},
      {u"FILE:///etc/x", u"sfile:///etc/x"},
      {u"  file:///etc/x", u"sfile:///etc/x"},
      {u"oxres://m/x", u"oxres://m/x"},
  };
  for (const auto& [text, safe] : cases) {
    URL url(text);
    // The URL is changed in place. A scheme other than file, such as oxres, is left as it was.
    service.toSafeFileURL(url);
    EXPECT_EQ(url.content(), safe);
  }
}

TEST_F(SafeModeTest, StripsLettersAndTheSlashesAfterThem) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"file:///C:/x", u"/C:/x"}, {u"://x", u"x"}, {u"abc", u"abc"}, {u"a:/b", u"a:/b"}, {u"a1://b", u"a1://b"}};
  for (const auto& [text, stripped] : cases) EXPECT_EQ(service.stripSchemePrefix(text), stripped);
}

}  // namespace
}  // namespace vorn
