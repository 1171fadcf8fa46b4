#pragma once

#include <cstdint>

#include <vorn/files/temp_file_host.h>

namespace vorn {

/// Where the temporary files of a process get their names. It has a default host and a current host, at first one host
/// over the default folder, and a thread may put two of its own in front of them.
///
/// Releasing, collecting and cancelling reach all four hosts, but do nothing before setScope(). When the process dies
/// the service drops its hosts, and a request that would need one raises FileException.
struct ITempFileService : TempFileNames {
  static constexpr GUID kIid = "68cdb09f-2364-493a-a532-8dafaae86e53"_guid;

  virtual void cancelCleanup() = 0;

  /// Null returns to the default host. An alias host hears of profile changes while it is current.
  virtual void setCurrentHost(ITempFileHost* host) = 0;
  /// Sets the default and the current host. Null raises IllegalArgumentException.
  virtual void setHosts(ITempFileHost* host) = 0;
  virtual InterfacePtr<ITempFileHost> getDefaultHost() = 0;
  virtual InterfacePtr<ITempFileHost> getCurrentHost() = 0;

  /// For the calling thread. If either is null, the thread has no hosts of its own.
  virtual void setThreadHosts(ITempFileHost* defaultHost, ITempFileHost* currentHost) = 0;
  /// Borrowed; null when the calling thread has none.
  virtual ITempFileHost* threadDefaultHost() = 0;
  virtual ITempFileHost* threadCurrentHost() = 0;

  /// Does nothing once the scope has an ID other than the null GUID.
  virtual void setScope(const GUID& scope, uint32_t version) = 0;
  virtual GUID scopeId() = 0;
  /// 80324 until it is set.
  virtual uint32_t scopeVersion() = 0;
};

class TempFileServiceRecords;

/// Lists the temp-file services of all processes of the module; each enters and leaves by itself. Safe on any thread.
struct ITempFileServiceRegistry : IUnknown {
  static constexpr GUID kIid = "2e12bfc4-ec46-439b-a063-3ae40a45e497"_guid;

  /// The service is borrowed until it is unregistered.
  virtual void registerService(ITempFileService* service) = 0;
  /// Cancels the service's clean-up, and returns when no walk is calling it any more.
  virtual void unregisterService(ITempFileService* service) = 0;

  /// Calls collectExpired() of every service whose scope version is above 80316.
  virtual void sweepExpired() = 0;
  /// Calls collectOrphans() of the services of that scope; of all, for the null GUID.
  virtual void collectOrphans(const GUID& scope, const LiveOwners& liveOwners, uint32_t tick) = 0;

  /// Identifies the list, which the registries of all processes share.
  virtual TempFileServiceRecords* records() = 0;
};

inline constexpr GUID kTempFileServiceClsid = "f29f7b18-e84a-4dca-8299-63538f057713"_guid;
inline constexpr GUID kTempFileServiceRegistryClsid = "50795d5e-3b6f-46b4-82a3-6c8faa7f3f90"_guid;

}  // namespace vorn
