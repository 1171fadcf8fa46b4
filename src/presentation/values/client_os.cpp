/*
 * Maps an operating system's name to its ClientOSInfo by searching a constant table; the match is
 * exact and case-sensitive, so u"windows" or an empty name finds no row and yields Unknown.
 */
#include <algorithm>
#include <iterator>

#include <vorn/presentation/client_os.h>

namespace vorn {

namespace {

struct ClientOSName {
  std::u16string_view name;
  ClientOSInfo os;
};

constexpr ClientOSName kClientOSNames[] = {
    {u"Android", ClientOSInfo::Android}, {u"iOS", ClientOSInfo::iOS},
    {u"Linux", ClientOSInfo::Linux},     {u"MacOS", ClientOSInfo::MacOS},
    {u"Windows", ClientOSInfo::Windows}, {u"WindowsRuntime", ClientOSInfo::WindowsRuntime},
};

}  // namespace

ClientOSInfo client_os_from_u16string(const std::u16string_view& name) noexcept {
  const auto* row = std::ranges::find(kClientOSNames, name, &ClientOSName::name);
  return row == std::end(kClientOSNames) ? ClientOSInfo::Unknown : row->os;
}

}  // namespace vorn
