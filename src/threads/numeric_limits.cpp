#include <memory>
#include <vector>

#include <vorn/numeric/numeric_limits.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

// NumericLimits keeps its limits in the data of the calling Thread, so it is declared with Numeric and defined here.

namespace vorn {
namespace {

/// The limits of one thread, innermost last. A thread has this data only while it has a limit.
struct LimitStack final : Thread::TLSData {
  std::vector<unsigned> limits;
};

const Thread::TLSIndex& limits_index() {
  static const Thread::TLSIndex index = Thread::allocTLS();
  return index;
}

LimitStack* limits_of(Thread* thread) {
  return thread ? static_cast<LimitStack*>(thread->getTLSValue(limits_index())) : nullptr;
}

}  // namespace

NumericLimits::NumericLimits(unsigned digits) {
  Thread* const thread = current_thread();
  if (!thread) return;
  if (LimitStack* const stack = limits_of(thread)) {
    stack->limits.push_back(digits);
  } else {
    auto first = std::make_unique<LimitStack>();
    first->limits.push_back(digits);
    thread->setTLSValue(limits_index(), first.release());
  }
  active_ = true;
}

NumericLimits::~NumericLimits() {
  Thread* const thread = current_thread();
  LimitStack* const stack = active_ ? limits_of(thread) : nullptr;
  if (!stack) return;
  stack->limits.pop_back();
  if (stack->limits.empty()) thread->setTLSValue(limits_index(), nullptr);
}

unsigned NumericLimits::current() {
  const LimitStack* const stack = limits_of(current_thread());
  return stack ? stack->limits.back() : 0;
}

}  // namespace vorn
