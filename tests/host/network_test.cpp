/*
 * Tests the networking layer: the texts and kinds of its exceptions, name resolution, socket
 * errors given as Windows-style codes, and the service that tells whether an address is this
 * computer's. Two recorders registered with the class map stand in for the technological log and
 * the trace logger, so the tests judge behaviour by the events that reach them. The service caches
 * its answers across tests, which is why the fixture moves a fake clock past their expiry before
 * each one. Counting events then shows whether an answer was worked out or came from the cache.
 */
#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <vorn/host/network/network.h>
#include <vorn/host/network/sockaddr.h>
#include <vorn/logging/logger.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/threads/thread.h>

#include "host/recording_tech_log.h"
#include "platform/clock.h"
#include "support/printers.h"
#include "support/raised.h"
#include "support/test_process.h"

namespace vorn::test {

const ServiceEntry<RecordingTechLog, ITechLogService> kRecordingTechLogClass{
    "3f6c2a8e-91d4-4b07-a5e2-6d0c8b17f4a9"_guid};

namespace {

/// Keeps the trace events of the networking classes.
class TraceBackend final : public Implements<TraceBackend, ISCOM_Logger> {
 public:
  void log(SCOM_LogLevel, const char*, const char* category, uint32_t, const char16_t*, const SCOM_LogParam* params,
           uint64_t count, IExceptionObject*) override {
    // A call becomes one line of the form "category name=value name=value", which the tests
    // compare as a whole or by its start.
    std::string line = category;
    for (uint64_t i = 0; i < count; ++i) line += " " + utf8(params[i].first) + "=" + utf8(params[i].second);
    // Only the append needs the lock, since the line is built in a local variable.
    const std::lock_guard lock(mutex_);
    lines.push_back(line);
  }
  InterfacePtr<ISCOM_LoggerEvent> logDelayed(SCOM_LogLevel, const char*, const char*, uint32_t, const char16_t*,
                                             const SCOM_LogParam*, uint64_t) override {
    return nullptr;
  }
  // Keeping to two categories means that traces of other classes can't disturb the line counts in
  // the tests.
  bool isEnabled(SCOM_LogLevel, const char*, const char* category) override {
    return std::string_view(category) == "GetAddrInfoHelper" || std::string_view(category) == "LocalAddressesVornImpl";
  }

  std::vector<std::string> lines;

 private:
  std::mutex mutex_;
};

}  // namespace

// Registers the backend under the logger's class id, so that module loggers hand their events to
// it.
const SingletonEntry<TraceBackend> kTraceBackendClass{kLoggerBackendClsid};

namespace {

/// A name that the resolver refuses without asking any server: its first label is longer than 63 characters.
WString unresolvable(std::u16string_view test) { return WString(std::u16string(64, u'a')) + u"." + test; }

/// The five minutes for which the address service keeps an answer, and one more millisecond.
constexpr uint32_t kPastEveryAnswer = 300001;

/// Each test starts at a time when the answers that the tests before it left in the module's cache have all expired.
/// Sleeps of the test's thread return at once and move that time on.
class FreshAnswers final : platform::Clock {
 public:
  FreshAnswers() { skipped_ += kPastEveryAnswer; }

 private:
  // Real time keeps running underneath, and the skipped milliseconds are added to it as
  // nanoseconds.
  uint64_t monotonicNanoseconds() const noexcept override {
    return Clock::monotonicNanoseconds() + skipped_ * uint64_t{1'000'000};
  }
  void sleep(uint32_t milliseconds) const noexcept override { skipped_ += milliseconds; }

  // Static, so that the skipped time adds up over all the tests in the run. Starting again from
  // zero in each test would move the clock back, and old answers would count as fresh.
  static inline uint64_t skipped_ = 0;
  // Puts this clock in force for the current thread alone; threads that a test starts itself keep
  // the real time.
  platform::ThreadClockOverride override_{*this};
};

/// Without /etc/hosts, as in a bare container, the resolver may not know the name.
bool resolver_knows_localhost() {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  // Stays null if the lookup fails, and then there is nothing to free.
  addrinfo* found = nullptr;
  const bool known = getaddrinfo("localhost", nullptr, &hints, &found) == 0;
  if (found) freeaddrinfo(found);
  return known;
}

constexpr char kNoLocalhost[] =
    "this machine's resolver can't resolve \"localhost\", most likely because /etc/hosts is missing or doesn't name it";

class NetworkTest : public testing::Test {
 protected:
  // Turns on the two kinds of events that the tests count: EXCP for raised exceptions and CONN for
  // answered address questions.
  NetworkTest() { log.enabled = {u"EXCP", u"CONN"}; }

  static std::vector<std::u16string> texts(const RecordingTechLog::Event& event) {
    std::vector<std::u16string> values;
    for (const auto& [name, value] : event.properties) values.push_back(name + u"=" + value);
    return values;
  }

  // The clock comes first, so it is in force before the process is made and is removed only after
  // the process is gone.
  FreshAnswers clock;
  TestProcess process;
  RecordingTechLog& log = RecordingTechLog::current();
  INetworkAddressService* service = current_service<INetworkAddressService>();
};

TEST_F(NetworkTest, DescriptionsNameServerCodeAndPlace) {
  const WString message(u"reading");
  struct Case {
    int32_t code;
    const WString* message;
    const char16_t* server;
    std::u16string_view expected;
  };
  // The message comes first on a line of its own, an empty server is left out, and the path is cut
  // to start at "src/". Code 0 with a message leaves an empty description, while code 0 without
  // one gives no text at all, even if a server is named.
  const Case cases[] = {
      {kRecvReturnsZero, &message, u"host:1541",
       u"reading\nserver_addr=host:1541 descr=recv returns zero, disconnected line=12 file=src/net/a.cpp"},
      {kSelectReturnsZero, nullptr, u"", u"descr=select returns zero line=12 file=src/net/a.cpp"},
      {10061, nullptr, u"", u"descr=10061(0x0000274D): The connection was refused line=12 file=src/net/a.cpp"},
      {0, &message, u"", u"reading\ndescr= line=12 file=src/net/a.cpp"},
      {0, nullptr, u"host", u""},
  };
  for (const Case& test : cases) {
    WString text;
    create_NetDataExchangeException_descr(OSErrorType::Socket, test.code, test.server, test.message, 12,
                                          u"/home/build/src/net/a.cpp", text);
    EXPECT_EQ(text, test.expected) << test.code;
  }
  WString untouched(u"x");
  // An ordinary socket code isn't one of the special ones, so the function declines it and leaves
  // the caller's text as it was.
  EXPECT_FALSE(put_spec_code(10061, untouched));
  EXPECT_EQ(untouched, u"x");
}

TEST_F(NetworkTest, AFailureIsLoggedAsEXCPAndRaisedWithItsKind) {
  // Refused covers 10061 and 11004; 11001 and the special code for a closed connection count as
  // plain failures.
  const std::pair<int32_t, uint32_t> kinds[] = {{10061, NetDataExchangeException::kRefused},
                                                {11004, NetDataExchangeException::kRefused},
                                                {11001, NetDataExchangeException::kFailure},
                                                {kRecvReturnsZero, NetDataExchangeException::kFailure}};
  for (const auto& [code, kind] : kinds) {
    const auto raise = [&] {
      throw_NetDataExchangeException_Failure(7, OSErrorType::Socket, code, u"srv", false, nullptr, 3, u"f");
    };
    const auto failure = caught<NetDataExchangeException>(raise);
    EXPECT_EQ(failure.errorKind(), kind) << code;
    EXPECT_EQ(failure.osErrorCode(), code);
    EXPECT_FALSE(failure.flag());
    // Raises it a second time to show that a handler for the base type catches it too. Four codes
    // raised twice make the eight events counted below.
    EXPECT_THROW(raise(), RemotingException);
  }
  const auto events = log.committed(u"EXCP");
  ASSERT_EQ(events.size(), 8u);
  const auto& last = events.back();
  EXPECT_TRUE(last.withResult);
  EXPECT_EQ(texts(last), (std::vector<std::u16string>{
                             u"ClientID=7", u"Exception=NetDataExchangeException",
                             u"Descr=server_addr=srv descr=recv returns zero, disconnected line=3 file=f"}));
  EXPECT_EQ(log.completed, std::vector<std::u16string>(8, u"written"));
  EXPECT_EQ(log.released, 8);

  // Code 0 means that nothing failed: the call returns, and the count of events stays at eight.
  EXPECT_NO_THROW(throw_NetDataExchangeException_Failure(0, OSErrorType::Socket, 0, u"srv", true, nullptr, 1, u"f"));
  EXPECT_EQ(log.committed(u"EXCP").size(), 8u);
}

TEST_F(NetworkTest, AnEventThatIsNotEnabledIsNotWritten) {
  log.enabled.clear();
  // Switching the event off silences only the log; the exception is still raised.
  EXPECT_THROW(throw_NetDataExchangeException_Failure(0, OSErrorType::Socket, 10061, u"", false, nullptr, 1, u"f"),
               NetDataExchangeException);
  EXPECT_TRUE(log.events.empty());
}

std::vector<std::u16string> resolved_texts(const addrinfo* list) {
  std::vector<std::u16string> found;
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    // Turns each entry into the module's own address object, so its text is checked along with the
    // resolution. Without a port the text is the bare address, as in "::1".
    found.emplace_back(create_sockaddr(entry->ai_addr, entry->ai_addrlen)->toString().view());
  }
  return found;
}

TEST_F(NetworkTest, ResolvesNumericAddressesAndBracketedIPv6) {
  // Asking for stream sockets alone makes the resolver give one entry for each address, instead of
  // one for each socket type.
  GetAddrInfoHelper helper(AF_UNSPEC, SOCK_STREAM, 0);
  EXPECT_EQ(helper.result(), nullptr);
  helper.resolve(u"[::1]", u"");
  EXPECT_EQ(resolved_texts(helper.result()), std::vector<std::u16string>{u"::1"});
  helper.resolve(u"127.0.0.1", u"8080");
  EXPECT_EQ(resolved_texts(helper.result()), std::vector<std::u16string>{u"127.0.0.1:8080"});
  if (!resolver_knows_localhost()) GTEST_SKIP() << kNoLocalhost;
  helper.resolve(u"localhost", u"");
  EXPECT_FALSE(resolved_texts(helper.result()).empty());
}

TEST_F(NetworkTest, AFailedResolutionLeavesNoResultAndReportsTheSocketError) {
  GetAddrInfoHelper helper(AF_INET, SOCK_STREAM, 0);
  helper.resolve(u"127.0.0.1", u"");
  ASSERT_NE(helper.result(), nullptr);
  // The helper already holds a good result from the call before. The failing call has to drop it,
  // or a caller that caught the exception could go on to use an old address.
  const auto failure = caught<NetDataExchangeException>([&] { helper.resolve(u"127.0.0.1", u"no-such-service"); });
  EXPECT_EQ(helper.result(), nullptr);
  EXPECT_EQ(failure.osErrorCode(), 10109);
  // The code stays readable as the last socket error after the exception, as it would after a
  // failed socket call.
  EXPECT_EQ(sockets_error(), 10109);
  EXPECT_EQ(failure.errorKind(), NetDataExchangeException::kFailure);
  EXPECT_TRUE(failure.descr().view().starts_with(u"server_addr=127.0.0.1 descr=10109(0x0000277D): "))
      << utf8(failure.descr());
  // Only a closing bracket makes the brackets go: "[::1" is no address.
  EXPECT_THROW(helper.resolve(u"[::1", u""), NetDataExchangeException);
  EXPECT_EQ(log.committed(u"EXCP").size(), 2u);
}

TEST_F(NetworkTest, ResolutionsAndTheAdapterListAreTraced) {
  constexpr SCOM_ModuleLogger kLog{"GetAddrInfoHelper"};
  // The cast holds because the module logger hands out the backend registered above.
  auto& backend = static_cast<TraceBackend&>(*kLog.logger());
  GetAddrInfoHelper helper(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  helper.resolve(u"127.0.0.1", u"80");
  ASSERT_EQ(backend.lines.size(), 1u);
  // The numbers are those of the system's own structure: family 2 is AF_INET, type 1 SOCK_STREAM,
  // protocol 6 TCP, and 16 the size of a sockaddr_in.
  EXPECT_EQ(backend.lines[0],
            "GetAddrInfoHelper func=resolve ret=0 addr=127.0.0.1 port=80 strAddr=127.0.0.1 strPort=80 "
            "result=((ai_flags:0,ai_family:2,ai_socktype:1,ai_protocol:6,ai_addrlen:16,ai_canonname:nullptr,"
            "ai_addr:127.0.0.1:80))");

  service->resetLocalAddresses();
  EXPECT_FALSE(service->addrBelongsToThisComputer2(u"::ffff:c633:6402"));
  const auto filled = std::ranges::count_if(backend.lines, [](const std::string& line) {
    return line.starts_with("LocalAddressesVornImpl func=fill ret=0 ");
  });
  EXPECT_EQ(filled, 1);
}

TEST_F(NetworkTest, SocketsNeedNoStartAndReportTheirPendingError) {
  EXPECT_EQ(sockets_init(), 0);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 lets the system pick a free port, and getsockname then tells which one it was. Closing
  // the socket leaves a port where a connection is refused at once.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ASSERT_EQ(close_socket(listener), 0);  // nobody listens on the port now

  const int client = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
  EXPECT_EQ(sockets_error(), 10061);
  int32_t error = -1;
  EXPECT_TRUE(get_socket_error(client, error));
  // The connect call has already reported the refusal, so no error is left pending on the socket.
  EXPECT_EQ(error, 0);
  EXPECT_EQ(close_socket(client), 0);
  EXPECT_FALSE(get_socket_error(client, error));
  EXPECT_EQ(error, 6);  // the invalid handle
  EXPECT_EQ(close_socket(client), -1);
  sockets_reset();
}

TEST_F(NetworkTest, LoopbackAddressesAndNamesBelongToThisComputer) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"127.0.0.1", true}, {u"::1", true},        {u"::ffff:127.0.0.1", true},
      {u"127.0.0.2", true}, {u"192.0.2.1", false}, {u"[::1]", true},
  };
  for (const auto& [address, expected] : cases)
    EXPECT_EQ(service->addrBelongsToThisComputer2(address), expected) << utf8(address);
  const auto events = log.committed(u"CONN");
  // None of these texts has a fresh answer in the cache, so each question is worked out and logged
  // once.
  ASSERT_EQ(events.size(), std::size(cases));
  EXPECT_EQ(texts(events[4]),
            std::vector<std::u16string>{u"Txt=addrBelongsToThisComputer2, address=192.0.2.1, result=false"});
  EXPECT_FALSE(events[4].withResult);
  if (!resolver_knows_localhost()) GTEST_SKIP() << kNoLocalhost;
  EXPECT_TRUE(service->addrBelongsToThisComputer2(u"localhost"));
}

TEST_F(NetworkTest, AnswersAreKeptFiveMinutesAndFailuresFiveSecondsWhateverTheLetterCase) {
  const WString failing = unresolvable(u"kept");
  EXPECT_FALSE(service->addrBelongsToThisComputer2(u"::FFFF:C633:6401"));
  EXPECT_FALSE(service->addrBelongsToThisComputer2(u"::ffff:c633:6401"));
  EXPECT_FALSE(service->addrBelongsToThisComputer2(failing));
  EXPECT_FALSE(service->addrBelongsToThisComputer2(failing));
  // Four questions make two events: the two spellings share one entry, and the second failing
  // question is answered from the kept failure, without another exception.
  EXPECT_EQ(log.committed(u"CONN").size(), 2u);
  ASSERT_EQ(log.exceptions.size(), 1u);
  EXPECT_EQ(log.committed(u"EXCP").size(), 1u);

  // One millisecond past the life of a failure. The failing name is resolved again and the new
  // spelling gets an entry, which makes four events, while the good answer is still kept.
  Thread::sleep(5001);
  EXPECT_FALSE(service->addrBelongsToThisComputer2(failing));
  EXPECT_FALSE(service->addrBelongsToThisComputer2(u"0::Ffff:C633:6401"));  // another text, so an entry of its own
  EXPECT_FALSE(service->addrBelongsToThisComputer2(u"::ffff:c633:6401"));
  EXPECT_EQ(log.exceptions.size(), 2u);
  EXPECT_EQ(log.committed(u"CONN").size(), 4u);

  // 5001 + 295000 = 300001 milliseconds since the first answer, so it has expired. Being used at
  // 5001 didn't renew it, or it would still be kept here.
  Thread::sleep(295000);
  EXPECT_FALSE(service->addrBelongsToThisComputer2(u"::ffff:c633:6401"));
  EXPECT_EQ(log.committed(u"CONN").size(), 5u);
}

TEST_F(NetworkTest, CheckAddressResolvesAllButNumericIPv4) {
  // The text has the shape of an IPv4 address, so it passes without being resolved, though 999 is
  // out of range.
  EXPECT_NO_THROW(service->checkAddress(u"999.1.1.1"));
  EXPECT_THROW(service->checkAddress(unresolvable(u"check")), NetDataExchangeException);
  if (!resolver_knows_localhost()) GTEST_SKIP() << kNoLocalhost;
  EXPECT_NO_THROW(service->checkAddress(u"localhost"));
}

TEST_F(NetworkTest, IPv4TextsAreFourGroupsOfDigits) {
  // Only the shape counts, not the range: 999 passes, and so do digits of other scripts. One
  // letter after the digits of the first group is let through, as in "1x.0.0.1", but two are not,
  // nor is one at the very end.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"10.0.0.1", true},    {u"999.0.0.1", true},  {u"0x12.0.0.1", true}, {u"1x.0.0.1", true},
      {u"١٠.0.0.1", true},    {u"10.0.0", false},    {u"10.0.0.1.", false}, {u"10.0.0.1.2", false},
      {u"0x7f.0.0.1", false}, {u"a.b.c.d", false},   {u"10..0.1", false},   {u"", false},
      {u"x1.0.0.1", false},   {u"1xx.0.0.1", false}, {u".1.2.3", false},    {u"1.2.3.4x", false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(service->isIPv4Address(text), expected) << utf8(text);
}

TEST_F(NetworkTest, ResettingTheLocalAddressesRacesSafelyWithQuestions) {
  // Read by the other thread while this one writes it, so it has to be atomic.
  std::atomic<bool> done = false;
  std::thread resetter([&] {
    while (!done) service->resetLocalAddresses();
  });
  for (int round = 0; round < 300; ++round) {
    // A new text each time, so that the cache doesn't answer.
    const std::string address = "127.0." + std::to_string(round / 250) + "." + std::to_string(round % 250 + 1);
    EXPECT_TRUE(service->addrBelongsToThisComputer2(WString(std::u16string(address.begin(), address.end()))));
  }
  done = true;
  resetter.join();
}

}  // namespace
}  // namespace vorn::test
