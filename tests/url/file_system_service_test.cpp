/*
 * Checks how the service picks a handler by the scheme of a URL and what it does when there is
 * none or when two are involved. A handler registered for the calling thread comes before the
 * common one, and the death of the process drops the added handlers but leaves the built-in ones.
 * Transfers between schemes are followed down to bytes, time and permissions on disk.
 */
#include <vorn/errors/exceptions.h>
#include <vorn/scom/events.h>
#include <vorn/threads/attached_thread.h>

#include "support/disk_test.h"
#include "support/net_scheme.h"
#include "support/waiting.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::fails_with;
using test::NetScheme;

class FileSystemServiceTest : public test::DiskTest {
 protected:
  /// Runs `body` on `count` other threads of this process.
  void onOtherThreads(int count, const std::function<void(int)>& body) {
    test::run_concurrently(count, [&](int index) {
      SharedPtr<CallingThread>::make(&rootProcess(), &process())->call([&] { body(index); });
    });
  }
};

TEST_F(FileSystemServiceTest, KeepsOneHandlerForANameInAnyCase) {
  const auto net = make<NetScheme>();
  // The name is already taken by the built-in handler, whatever its case.
  EXPECT_FALSE(files.registerScheme(make<NetScheme>(u"FILE")));
  EXPECT_EQ(WString(files.findScheme(u"File")->schemeName()), u"file");
  EXPECT_TRUE(files.registerScheme(net));
  EXPECT_EQ(files.findScheme(u"NET"), net.get());
  EXPECT_TRUE(files.unregisterScheme(u"Net"));
  EXPECT_FALSE(files.unregisterScheme(u"net"));
  // The service has let go of its reference, so the test's own is the last.
  EXPECT_EQ(net->refcount(), 1);
  EXPECT_THROW(files.registerScheme(nullptr), IllegalArgumentException);
  EXPECT_THROW(files.registerThreadScheme(nullptr), IllegalArgumentException);
}

TEST_F(FileSystemServiceTest, AThreadsOwnHandlerHidesTheCommonOneFromItAlone) {
  const auto own = make<NetScheme>(u"file");
  EXPECT_FALSE(files.unregisterThreadScheme(u"file"));
  EXPECT_TRUE(files.registerThreadScheme(own.get()));
  EXPECT_FALSE(files.registerThreadScheme(make<NetScheme>(u"FILE").get()));
  // Registration for a thread adds no reference, so the handler must outlive it and is
  // unregistered below while still alive.
  EXPECT_EQ(own->refcount(), 1);

  // The thread's handler also decides how URLs are parsed: it finds a host here.
  EXPECT_EQ(URL(u"file://h/p").host(), u"h");
  EXPECT_FALSE(files.exists(url(u"")));
  onOtherThreads(1, [&](int) { EXPECT_TRUE(files.exists(url(u""))); });

  EXPECT_TRUE(files.unregisterThreadScheme(u"File"));
  EXPECT_TRUE(files.exists(url(u"")));
}

TEST_F(FileSystemServiceTest, HandlersComeAndGoWhileOthersParse) {
  onOtherThreads(4, [&](int index) {
    for (int round = 0; round < 500; ++round) {
      if (index == 0) {
        EXPECT_TRUE(files.registerScheme(make<NetScheme>()) && files.unregisterScheme(u"net"));
      } else {
        // Parsing may meet the handler or miss it, so both results are right, but a URL that is
        // not broken must have its full host.
        const URL parsed(u"net://h/p");
        EXPECT_TRUE(parsed.broken() || parsed.host() == u"h");
      }
    }
  });
}

TEST_F(FileSystemServiceTest, AfterTheProcessDiesOnlyTheBuiltInSchemesRemain) {
  const auto net = make<NetScheme>();
  files.registerScheme(net);
  // Fired by hand, the event makes the service drop its handlers while the test can still look at
  // it.
  current_event_service()->fire(kProcessDeathEvent, nullptr, nullptr);
  EXPECT_EQ(net->refcount(), 1);
  EXPECT_FALSE(files.registerScheme(net));
  EXPECT_TRUE(files.findScheme(u"file") && files.findScheme(u"sfile") && files.findScheme(u"oxres"));
}

// No handler is added before the event, so the service must already be listening by itself.
TEST_F(FileSystemServiceTest, HearsOfThatDeathWithoutAnyFurtherRegistration) {
  current_event_service()->fire(kProcessDeathEvent, nullptr, nullptr);
  EXPECT_FALSE(files.registerScheme(make<NetScheme>()));
}

TEST_F(FileSystemServiceTest, AnUnknownSchemeHasNothingAndTakesNothing) {
  put("a");
  const URL unknown(u"zz://h/p");
  const auto badScheme = fails_with(FileError::BadPath, "IDS_FERR_BADSCHEME");
  // Asking whether something exists answers no, while operations that need a handler raise an
  // error.
  EXPECT_FALSE(files.exists(unknown));
  EXPECT_THAT([&] { files.openURL(unknown, kOpenRead); }, badScheme);
  EXPECT_THAT([&] { files.createDirectory(unknown); }, badScheme);
  EXPECT_THAT([&] { files.remove(unknown); }, badScheme);
  EXPECT_THAT([&] { files.move(url(u"a"), unknown); }, badScheme);

  files.registerScheme(make<NetScheme>());
  EXPECT_THAT([&] { files.move(url(u"a"), URL(u"net://h/p")); }, fails_with(FileError::Failure));
  // Neither failed move has removed the source.
  EXPECT_EQ(tree(), Names{"a"});
}

TEST_F(FileSystemServiceTest, BetweenSchemesCarriesOverBytesAttributesAndTime) {
  put("a", "bytes");
  // Moved 99 hours back, so that a copy stamped with the current time would show, and cut to whole
  // seconds, so that no finer part needs to survive.
  const auto time = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(root / "a") - std::chrono::hours(99));
  fs::last_write_time(root / "a", time);
  fs::permissions(root / "a", fs::perms::owner_read);

  // Both schemes reach the same folder under different names, which makes this a transfer between
  // two handlers.
  files.copy(url(u"a"), url(u"b", u"sfile"));
  files.move(url(u"b", u"sfile"), url(u"c"));
  // The move has removed b although it was copied from a file without write permission.
  EXPECT_EQ(tree(), (Names{"a", "c"}));
  EXPECT_EQ(scratch.read("c"), "bytes");
  EXPECT_EQ(fs::last_write_time(root / "c"), time);
  EXPECT_EQ(fs::status(root / "c").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FileSystemServiceTest, ATransferOntoItsOwnSourceLosesNothing) {
  put("a", "bytes");
  // Both URLs name one file. The transfer must fail before the target is emptied, since that would
  // empty the source as well.
  EXPECT_THAT([&] { files.move(url(u"a"), url(u"a", u"sfile")); }, fails_with(FileError::Sharing));
  EXPECT_EQ(scratch.read("a"), "bytes");
}

}  // namespace
}  // namespace vorn
