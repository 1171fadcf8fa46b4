#include <vorn/host/network/host_braces.h>

namespace vorn {

bool looksLikeIPv6(const WString& host) { return host.find(u':') != WString::npos; }

bool inBraces(const WString& host) { return host.size() >= 2 && host.front() == u'[' && host.back() == u']'; }

WString forceWithBraces(const WString& host) {
  if (inBraces(host)) return host;
  WString result(u"[");
  result += host;
  result += u']';
  return result;
}

WString forceWithoutBraces(const WString& host) {
  return inBraces(host) ? WString(host.data() + 1, host.size() - 2) : host;
}

}  // namespace vorn
