/*
 * Feeds the same bytes to several system text parsers and checks their results against the text or
 * each other.
 */
#include <bit>

#include "fuzzer.h"
#include "platform/machine/machine.h"
#include "platform/network/interfaces.h"
#include "platform/processes/process.h"

/// The readers of /proc and sysfs texts take any bytes, and what they find is consistent.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  const std::string_view text = fuzz::as_bytes(data, size);

  if (const auto stat = platform::parse_process_stat(text)) fuzz::require(text.find(')') != std::string_view::npos);
  if (const auto memory = platform::private_memory_of_status(text)) {
    // Without a readable `RssAnon` entry the lower bound is zero.
    fuzz::require(*memory >= platform::meminfo_bytes(text, "RssAnon").value_or(0));
  }
  // The result is ignored; the call only has to return.
  platform::key_value(text, "PRETTY_NAME", '=');
  const std::string description = platform::processor_description(text);
  fuzz::require(description.size() <= text.size() + 32);

  const auto count = platform::cpu_list_count(text);
  const auto mask = platform::cpu_list_mask(text);
  fuzz::require(count.has_value() == mask.has_value());
  // The mask may hold fewer processors than the count, but not more.
  if (count) fuzz::require(static_cast<uint32_t>(std::popcount(*mask)) <= *count);

  // The parity of the size sets the flag, so inputs reach both settings.
  const uint32_t type = platform::interface_type(text, size % 2 == 1);
  fuzz::require(type == platform::kInterfaceOther || type == platform::kInterfaceEthernet ||
                type == platform::kInterfaceLoopback || type == platform::kInterfaceWireless);
  return 0;
}
