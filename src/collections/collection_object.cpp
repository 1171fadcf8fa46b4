#include "collections/collection_object.h"

#include <utility>

namespace vorn {
namespace {

constexpr int32_t kMostNestedDestructors = 64;

struct Destruction {
  int32_t depth = 0;
  NestableObject* firstWaiting = nullptr;
};

constinit thread_local Destruction destruction;

}  // namespace

void NestableObject::deleteSelf() noexcept {
  auto& [depth, firstWaiting] = destruction;
  if (depth == kMostNestedDestructors) {
    nextWaiting_ = std::exchange(firstWaiting, this);
    return;
  }
  ++depth;
  deleteNow();
  while (depth == 1 && firstWaiting) std::exchange(firstWaiting, firstWaiting->nextWaiting_)->deleteNow();
  --depth;
}

}  // namespace vorn
