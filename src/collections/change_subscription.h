#pragma once

#include <memory>

#include <vorn/script/value_changes.h>

namespace vorn {

/// While it lives, passes the changes that a value reports on to the sinks of the value's owner.
class ChangeSubscription {
 public:
  ChangeSubscription() = default;

  /// `ownerPoint` must outlive the subscription. A value that reports nothing costs nothing.
  ChangeSubscription(IValue& value, ConnectionPoint& ownerPoint);

 private:
  class Relay;

  struct Disconnect {
    void operator()(Relay* relay) const noexcept;
  };

  std::unique_ptr<Relay, Disconnect> relay_;  ///< One counted reference.
};

}  // namespace vorn
