#include <unicode/uchar.h>

#include <halvo/unordered_map.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/tech_log.h>
#include <vorn/errors/tech_log_event.h>
#include <vorn/host/network/network.h>
#include <vorn/scom/class_map.h>
#include <vorn/text/compare.h>
#include <vorn/threads/environment.h>

#include "host/network/local_addresses.h"
#include "platform/network/sockets.h"

namespace vorn {
namespace {

constexpr uint32_t kAnswerLifetime = 300000;
constexpr uint32_t kFailedAnswerLifetime = 5000;
/// An age beyond this means the clock has wrapped, and the entry counts as fresh.
constexpr uint32_t kLargestAge = 0x7FFFFFFF;

/// The loopback addresses, known without asking anybody.
constexpr std::u16string_view kLoopbackTexts[] = {u"127.0.0.1", u"::1", u"::ffff:127.0.0.1"};

struct CachedAnswer {
  uint32_t stamp = 0;
  bool result = false;
  bool error = false;

  bool freshAt(uint32_t now) const noexcept {
    const uint32_t age = now - stamp;
    return !(age > (error ? kFailedAnswerLifetime : kAnswerLifetime) && age < kLargestAge);
  }
};

/// Answers by address, ignoring letter case. Entries are only ever replaced.
class AnswerCache {
 public:
  std::optional<bool> freshAnswer(const WString& address, uint32_t now) {
    const SharedLock shared(lock_);
    const auto found = answers_.find(std::u16string_view(address));
    if (found == answers_.end() || !found->second.freshAt(now)) return std::nullopt;
    return found->second.result;
  }

  void store(const WString& address, const CachedAnswer& answer) {
    const ExclusiveLock exclusive(lock_);
    answers_.insert_or_assign(address, answer);
  }

 private:
  IRWMutexSimpleImpl lock_;
  halvo::UnorderedMap<WString, CachedAnswer, HashNocase, CompareNocase> answers_;
};

AnswerCache& answer_cache() {
  static AnswerCache cache;
  return cache;
}

bool is_local_address(const WString& address) {
  for (const std::u16string_view loopback : kLoopbackTexts) {
    if (loopback == std::u16string_view(address)) return true;
  }
  GetAddrInfoHelper helper(0, platform::kSocketStream, 0);
  helper.resolve(address, WString());
  for (const platform::ResolvedAddress& entry : platform::address_entries(helper.result())) {
    if (local_addresses_contain(create_sockaddr(entry.address, entry.addressLength).get())) return true;
  }
  return false;
}

bool is_decimal_digit(char16_t unit) noexcept { return u_isdigit(unit); }

class NetworkAddressService final : public ImplementsAggregatable<NetworkAddressService, INetworkAddressService> {
 public:
  bool addrBelongsToThisComputer2(const WString& address) override {
    const uint32_t now = get_milliseconds();
    AnswerCache& cache = answer_cache();
    if (const auto known = cache.freshAnswer(address, now)) return *known;
    CachedAnswer answer{now, false, false};
    try {
      answer.result = is_local_address(address);
    } catch (const NetDataExchangeException& failure) {
      if (ITechLogService* log = current_tech_log_service()) log->writeException(failure, __LINE__, kSource, 0);
      answer.error = true;
    }
    WString text(u"addrBelongsToThisComputer2, address=");
    text += address;
    text += answer.result ? u", result=true" : u", result=false";
    write_tech_log_event(u"CONN", {{u"Txt", text}});
    cache.store(address, answer);
    return answer.result;
  }

  void checkAddress(const WString& address) override {
    if (isIPv4Address(address)) return;
    GetAddrInfoHelper helper(0, platform::kSocketStream, 0);
    helper.resolve(address, WString());
  }

  bool isIPv4Address(const WString& address) override {
    size_t points = 0;
    bool hadX = false;
    char16_t previous = u'.';
    for (const char16_t unit : std::u16string_view(address)) {
      if (unit == u'.') {
        if (previous == u'.' || ++points > 3) return false;
        hadX = false;
      } else if (unit == u'x' || unit == u'X') {
        if (!is_decimal_digit(previous) || hadX) return false;
        hadX = true;
      } else if (!is_decimal_digit(unit)) {
        return false;
      }
      previous = unit;
    }
    return points == 3 && is_decimal_digit(previous);
  }

  void resetLocalAddresses() override { reset_local_addresses(); }

 private:
  static constexpr const char16_t* kSource = u"" __FILE__;
};

const ServiceEntry<NetworkAddressService, INetworkAddressService> kNetworkAddressServiceClass{
    kNetworkAddressServiceClsid};

}  // namespace
}  // namespace vorn
