#pragma once

#include <cstdint>
#include <memory>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/errors/description.h>
#include <vorn/errors/exceptions.h>

struct addrinfo;

// What the platform's network code takes from the module: sockets, name resolution with reports, and the question
// whether an address names this computer. Failures carry the platform's socket numbers: 10061 for a refused
// connection, 11001 to 11004 for names that don't resolve. Every function may be called from any thread.

namespace vorn {

/// The sockets need no start here: 0.
VORN_API int32_t sockets_init() noexcept;
VORN_API void sockets_reset() noexcept;
/// 0, or -1 with the error for sockets_error().
VORN_API int32_t close_socket(int32_t socket) noexcept;
/// The calling thread's last socket error.
VORN_API int32_t sockets_error() noexcept;
VORN_API int32_t sockets_h_error() noexcept;
/// Reads the socket's pending error into `error`. False, with the last socket error in `error`, when it can't.
VORN_API bool get_socket_error(int32_t socket, int32_t& error) noexcept;

/// The module's own failures of a connection.
inline constexpr int32_t kRecvReturnsZero = 10666;
inline constexpr int32_t kSelectReturnsZero = 10667;

/// Appends the text of one of the module's own codes and gives true; any other code appends nothing.
VORN_API bool put_spec_code(int32_t code, WString& out);

/// Appends the description of a failed exchange with `serverAddress`: the message and a line feed when there is one,
/// "server_addr=ADDRESS " unless the address is empty, "descr=" and the code's text, " line=LINE file=PATH". A code
/// of 0 without a message appends nothing.
VORN_API void create_NetDataExchangeException_descr(OSErrorType type, int32_t code, const WString& serverAddress,
                                                    const WString* message, int32_t line, const char16_t* file,
                                                    WString& out);

/// Writes the "EXCP" event of the failure to the tech log and raises NetDataExchangeException, unless the code is 0
/// and there is no message.
VORN_API void throw_NetDataExchangeException_Failure(uint32_t clientId, OSErrorType type, int32_t code,
                                                     const WString& serverAddress, bool flag, const WString* message,
                                                     int32_t line, const char16_t* file);

/// Writes the "EXCP" event of a failed exchange, when the current process's tech log has that event enabled.
VORN_API void tech_log_netdataexchangeexception(uint32_t clientId, const WString& description);

/// A network exchange has failed.
class VORN_API NetDataExchangeException : public ExceptionOf<NetDataExchangeException, RemotingException> {
 public:
  static constexpr GUID kClsid = "81029657-3fe6-4cd6-80c0-36de78fe6657"_guid;

  /// Kinds of failure.
  static constexpr uint32_t kRefused = 8;       ///< connection refused (10061), or a name without addresses (11004)
  static constexpr uint32_t kFailure = 9;       ///< any other failure of an exchange
  static constexpr uint32_t kAdapterList = 10;  ///< the computer's adapters can't be listed

  NetDataExchangeException() = default;
  /// `flag` means what the raiser wants it to; the module's own raisers pass false.
  NetDataExchangeException(uint32_t kind, WString descr, bool flag, int32_t code)
      : ExceptionOf(std::move(descr)), kind_(kind), code_(code), flag_(flag) {}

  uint32_t errorKind() const noexcept { return kind_; }
  /// The socket or system error.
  int32_t osErrorCode() const noexcept { return code_; }
  bool flag() const noexcept { return flag_; }

  /// The root record, the kind, the code and the flag.
  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 private:
  uint32_t kind_ = kFailure;
  int32_t code_ = 0;
  bool flag_ = false;
};

/// Resolves names and keeps the result of the last resolution.
class VORN_API GetAddrInfoHelper {
 public:
  /// The system's address family, socket type and protocol to ask for, 0 for any.
  GetAddrInfoHelper(int32_t family, int32_t socketType, int32_t protocol);
  GetAddrInfoHelper(const GetAddrInfoHelper&) = delete;
  GetAddrInfoHelper& operator=(const GetAddrInfoHelper&) = delete;
  ~GetAddrInfoHelper();

  /// Resolves `node` and `service` (a port or a service name; may be empty). An empty node is this computer; an IPv6
  /// address may stand in brackets, as "[::1]". On failure the previous result is gone and NetDataExchangeException
  /// is raised, after the "EXCP" event.
  void resolve(const WString& node, const WString& service);

  /// The system's list of the last successful resolve(), owned by this object; null before and after a failure.
  const addrinfo* result() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// The process service that knows this computer's addresses.
struct INetworkAddressService : IUnknown {
  static constexpr GUID kIid = "b673a023-902c-42d9-813a-5722cd7f095b"_guid;

  /// Whether the address or name is one of this computer's. A fresh answer is kept for 5 minutes, one found while
  /// resolution failed (false) for 5 seconds; names differing only in letter case share an answer. Never raises
  /// NetDataExchangeException.
  virtual bool addrBelongsToThisComputer2(const WString& address) = 0;
  /// Raises NetDataExchangeException when a text that isn't a numeric IPv4 address doesn't resolve.
  virtual void checkAddress(const WString& address) = 0;
  /// Four groups of decimal digits between three points; a group may hold one "x" after a digit. Loose by design:
  /// "999.0.0.1" passes.
  virtual bool isIPv4Address(const WString& address) = 0;
  /// Forgets the computer's addresses, which the next question reads again.
  virtual void resetLocalAddresses() = 0;
};

inline constexpr GUID kNetworkAddressServiceClsid = "1ada4239-cac1-4c4b-8992-73931e19443e"_guid;

}  // namespace vorn
