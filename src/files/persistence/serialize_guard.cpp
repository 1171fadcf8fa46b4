#include <vorn/base/com/implements.h>
#include <vorn/files/storages.h>
#include <vorn/scom/events.h>
#include <vorn/threads/thread.h>

namespace vorn {
namespace {

class SerializeErrorRecipient final : public Implements<SerializeErrorRecipient, IEventRecipient>,
                                      public EventRecipientImplBase {
 public:
  explicit SerializeErrorRecipient(ISerializeErrorHandler* handler) : EventRecipientImplBase(this), handler_(handler) {}

  void onEvent(const GUID& event, IUnknown*, IUnknown* argument) override {
    if (event != kSerializeErrorEvent || Thread::getId() != threadId_) return;
    // IValue is complete only in a higher area. It extends IUnknown alone, so both have one address.
    handler_->onSerializeError(reinterpret_cast<IValue*>(argument));
  }

 private:
  ISerializeErrorHandler* const handler_;
  const uint64_t threadId_ = Thread::getId();
};

/// Apart from the recipient, which other threads fire at and which must therefore unsubscribe before its last release.
class SerializeGuard final : public Implements<SerializeGuard, IUnknown> {
 public:
  explicit SerializeGuard(ISerializeErrorHandler* handler) : recipient_(make<SerializeErrorRecipient>(handler)) {
    recipient_->subscribe(kSerializeErrorEvent);
  }
  ~SerializeGuard() { recipient_->unsubscribe(kSerializeErrorEvent); }

 private:
  InterfacePtr<SerializeErrorRecipient> recipient_;
};

}  // namespace

InterfacePtr<IUnknown> create_serialize_guard(ISerializeErrorHandler* handler) { return make<SerializeGuard>(handler); }

}  // namespace vorn
