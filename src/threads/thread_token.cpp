#include <vorn/base/com/implements.h>
#include <vorn/scom/class_map.h>
#include <vorn/threads/thread_token.h>

namespace vorn {
namespace {

/// Every thread here acts as its process. There is never a token to capture, and so none to apply or to take off.
class ThreadToken final : public ImplementsAggregatable<ThreadToken, IThreadToken> {
 public:
  bool capture() override { return false; }
  void apply() override {}
  void revert() override {}
};

const ClassEntry<ThreadToken> kThreadTokenClass{kThreadTokenClsid};

}  // namespace
}  // namespace vorn
