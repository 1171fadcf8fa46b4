#include "collections/change_subscription.h"

#include <new>

#include <vorn/base/com/implements.h>

namespace vorn {

/// The sink at the value's point. Whoever enumerates that point's connections may keep it past its subscription.
class ChangeSubscription::Relay final : public Implements<Relay, IValueChangeSink> {
 public:
  Relay(IConnectionPoint& source, ConnectionPoint& target) : source_(&source), target_(&target) {}

  HRESULT connect() { return source_->Advise(this, &cookie_); }

  void disconnect() {
    target_ = nullptr;
    source_->Unadvise(cookie_);
    source_.reset();
  }

  void changed() override {
    // The reference keeps the owner alive should one of its sinks release it.
    if (const InterfacePtr<ConnectionPoint> target = target_) fire_change_notifications(*target);
  }

 private:
  InterfacePtr<IConnectionPoint> source_;
  ConnectionPoint* target_;
  uint32_t cookie_ = 0;
};

ChangeSubscription::ChangeSubscription(IValue& value, ConnectionPoint& ownerPoint) {
  const auto container = query<IConnectionPointContainer>(&value);
  InterfacePtr<IConnectionPoint> source;
  if (!container || failed(container->FindConnectionPoint(IValueChangeSink::kIid, source.put()))) return;

  InterfacePtr<Relay> relay = make<Relay>(*source, ownerPoint);
  const HRESULT result = relay->connect();
  if (result == CONNECT_E_ADVISELIMIT) throw std::bad_alloc();
  if (succeeded(result)) relay_.reset(relay.detach());
}

void ChangeSubscription::Disconnect::operator()(Relay* relay) const noexcept {
  InterfacePtr<Relay>::adopt(relay)->disconnect();
}

}  // namespace vorn
