#include <tsu/utf8.h>
#include <vorn/host/network/network.h>
#include <vorn/host/network/sockaddr.h>
#include <vorn/logging/logger.h>
#include <vorn/text/number_text.h>
#include <vorn/text/widen.h>

#include "platform/network/sockets.h"

namespace vorn {
namespace {

constexpr SCOM_ModuleLogger kLog{"GetAddrInfoHelper"};

/// The list as the trace shows it: "nullptr", or "((ai_flags:0,ai_family:2,...),(...))".
WString list_text(const addrinfo* list) {
  if (!list) return u"nullptr";
  WString text(u"(");
  bool first = true;
  for (const platform::ResolvedAddress& entry : platform::address_entries(list)) {
    if (!first) text += u',';
    first = false;
    text += u"(ai_flags:";
    string_ito(entry.flags, text, 16);
    text += u",ai_family:";
    string_ito(entry.family, text);
    text += u",ai_socktype:";
    string_ito(entry.socketType, text);
    text += u",ai_protocol:";
    string_ito(entry.protocol, text);
    text += u",ai_addrlen:";
    string_ui64to(entry.addressLength, text);
    text += u",ai_canonname:";
    text += entry.canonicalName ? widen(entry.canonicalName) : WString(u"nullptr");
    text += u",ai_addr:";
    text += entry.address ? create_sockaddr(entry.address, entry.addressLength)->toString() : WString(u"nullptr");
    text += u')';
  }
  text += u')';
  return text;
}

/// The node as the system takes it: an IPv6 address loses its brackets.
std::string system_node(const WString& node) {
  std::string text(tsu::to_utf8(node).view());
  if (text.size() > 1 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  return text;
}

}  // namespace

struct GetAddrInfoHelper::State : halvo::Allocated {
  explicit State(const platform::ResolveHints& asked) : hints(asked) {}

  platform::ResolveHints hints;
  addrinfo* list = nullptr;

  void release() noexcept {
    platform::free_address_list(list);
    list = nullptr;
  }
};

GetAddrInfoHelper::GetAddrInfoHelper(int32_t family, int32_t socketType, int32_t protocol)
    : state_(std::make_unique<State>(platform::ResolveHints{family, socketType, protocol})) {}

GetAddrInfoHelper::~GetAddrInfoHelper() { state_->release(); }

void GetAddrInfoHelper::resolve(const WString& node, const WString& service) {
  state_->release();
  const std::string host = system_node(node);
  const std::string port(tsu::to_utf8(service).view());
  const uint32_t code = platform::resolve_address(host, port, state_->hints, &state_->list);
  if (kLog.isTraceEnabled()) {
    kLog.logCall(SCOM_LogLevel::Trace, u"resolve",
                 {{u"ret", string_uito(code)},
                  {u"addr", node},
                  {u"port", service},
                  {u"strAddr", tsu::from_utf8(host)},
                  {u"strPort", tsu::from_utf8(port)},
                  {u"result", list_text(state_->list)}});
  }
  if (code != 0) {
    throw_NetDataExchangeException_Failure(0, OSErrorType::Socket, static_cast<int32_t>(code), node, false, nullptr,
                                           __LINE__, u"" __FILE__);
  }
}

const addrinfo* GetAddrInfoHelper::result() const noexcept { return state_->list; }

}  // namespace vorn
