#include <algorithm>

#include <unicode/uchar.h>

#include <vorn/host/network/network.h>
#include <vorn/scom/instances.h>

#include "fuzzer.h"
#include "support/test_process.h"

/// Any text may be asked about; a text taken for an IPv4 address has four groups that start with a digit.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  static INetworkAddressService* const service = current_service<INetworkAddressService>();
  const std::u16string text = fuzz::as_text(data, size);
  if (!service->isIPv4Address(WString(text))) return 0;
  fuzz::require(std::ranges::count(text, u'.') == 3);
  fuzz::require(u_isdigit(text.front()) && u_isdigit(text.back()));
  fuzz::require(text.find(u"..") == std::u16string::npos && text.find(u".x") == std::u16string::npos);
  return 0;
}
