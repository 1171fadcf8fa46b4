#include <tsu/utf8.h>
#include <vorn/errors/exception_class.h>
#include <vorn/errors/exception_record.h>
#include <vorn/errors/tech_log_event.h>
#include <vorn/host/network/network.h>
#include <vorn/text/number_text.h>

#include "platform/network/sockets.h"

namespace vorn {
namespace {

const ExceptionClass<NetDataExchangeException> kNetDataExchangeExceptionClass;

}  // namespace

int32_t sockets_init() noexcept { return 0; }

void sockets_reset() noexcept {}

int32_t close_socket(int32_t socket) noexcept { return platform::close_socket(socket); }

int32_t sockets_error() noexcept { return static_cast<int32_t>(platform::last_socket_error()); }

int32_t sockets_h_error() noexcept { return sockets_error(); }

bool get_socket_error(int32_t socket, int32_t& error) noexcept {
  uint32_t pending = 0;
  const bool read = platform::socket_pending_error(socket, pending);
  error = static_cast<int32_t>(pending);
  return read;
}

bool put_spec_code(int32_t code, WString& out) {
  switch (code) {
    case kRecvReturnsZero:
      out += u"recv returns zero, disconnected";
      return true;
    case kSelectReturnsZero:
      out += u"select returns zero";
      return true;
    default:
      return false;
  }
}

void create_NetDataExchangeException_descr(OSErrorType type, int32_t code, const WString& serverAddress,
                                           const WString* message, int32_t line, const char16_t* file, WString& out) {
  if (code == 0 && !message) return;
  if (message) {
    out += *message;
    out += u'\n';
  }
  if (!serverAddress.empty()) {
    out += u"server_addr=";
    out += serverAddress;
    out += u' ';
  }
  out += u"descr=";
  if (!put_spec_code(code, out)) os_detail(code, out, type);
  out += u" line=";
  string_ito(line, out);
  out += u" file=";
  if (file) out += skip_absolute_path(file);
}

void throw_NetDataExchangeException_Failure(uint32_t clientId, OSErrorType type, int32_t code,
                                            const WString& serverAddress, bool flag, const WString* message,
                                            int32_t line, const char16_t* file) {
  if (code == 0 && !message) return;
  WString description;
  create_NetDataExchangeException_descr(type, code, serverAddress, message, line, file, description);
  const bool refused = code == static_cast<int32_t>(platform::kSocketConnectionRefused) ||
                       code == static_cast<int32_t>(platform::kResolveNoData);
  tech_log_netdataexchangeexception(clientId, description);
  throw NetDataExchangeException(refused ? NetDataExchangeException::kRefused : NetDataExchangeException::kFailure,
                                 std::move(description), flag, code);
}

void tech_log_netdataexchangeexception(uint32_t clientId, const WString& description) {
  const WString client = string_ito(static_cast<int32_t>(clientId));
  write_tech_log_event(
      u"EXCP", {{u"ClientID", client}, {u"Exception", u"NetDataExchangeException"}, {u"Descr", description}}, true);
}

void NetDataExchangeException::serialize(IOutPersistenceStorage* storage) const {
  put_exception_record(storage, *this, kind_, code_, flag_);
}

void NetDataExchangeException::deserialize(IInPersistenceStorage* storage) {
  get_exception_record(storage, *this, kind_, code_, flag_);
}

}  // namespace vorn
