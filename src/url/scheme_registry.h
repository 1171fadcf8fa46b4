#pragma once

#include <string_view>

#include <halvo/map.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/scom/events.h>
#include <vorn/text/compare.h>
#include <vorn/threads/thread.h>
#include <vorn/url/scheme.h>

namespace vorn {

/// The handlers that a file-system service knows: those of the process, and those that a thread has for itself. The
/// operations are those of IFileSystem.
///
/// When the process dies, all handlers but the built-in ones are released, since their modules are about to go, and no
/// new ones are taken.
class SchemeRegistry final : public ImplementsOwned<SchemeRegistry, IEventRecipient>, private EventRecipientImplBase {
 public:
  SchemeRegistry() : EventRecipientImplBase(this) {}
  SchemeRegistry(const SchemeRegistry&) = delete;
  SchemeRegistry& operator=(const SchemeRegistry&) = delete;
  ~SchemeRegistry() { Thread::freeTLS(threadSlot_); }

  bool add(const InterfacePtr<IScheme>& handler);
  bool remove(std::u16string_view name);
  bool addForThread(IScheme* scheme);
  bool removeForThread(std::u16string_view name);
  InterfacePtr<IScheme> find(std::u16string_view name);

  void onEvent(const GUID& event, IUnknown* sender, IUnknown* argument) override;

 private:
  /// A key is the handler's own name, which lives as long as the handler.
  using Handlers = halvo::Map<std::u16string_view, InterfacePtr<IScheme>, OrderNocase>;
  struct ThreadSchemes;

  ThreadSchemes* threadSchemes() const;

  const Thread::TLSIndex threadSlot_ = Thread::allocTLS();
  IRWMutexSimpleImpl mutex_;
  Handlers handlers_;
  bool shutDown_ = false;
};

}  // namespace vorn
