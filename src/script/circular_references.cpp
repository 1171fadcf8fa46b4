#include <atomic>

#include <vorn/scom/instances.h>
#include <vorn/script/circular_references.h>

namespace vorn {
namespace {

constinit std::atomic<uint32_t> reactions = 0;

bool is_on(CheckDestination reaction) { return (reactions & static_cast<uint32_t>(reaction)) != 0; }

}  // namespace

void set_usecheck_circular_reference(CheckDestination flags) noexcept { reactions |= static_cast<uint32_t>(flags); }

bool check_circular_reference(IUnknown* object, const WString& text) {
  if (reactions == 0) return false;
  const auto checker = create_instance<ICircularReferenceChecker>(kCircularReferenceCheckerClsid);
  if (!checker || !checker->check(object, text)) return false;
  if (is_on(CheckDestination::FirstReaction)) checker->firstReaction();
  if (is_on(CheckDestination::SecondReaction)) checker->secondReaction();
  return true;
}

}  // namespace vorn
