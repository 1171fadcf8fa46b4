/*
 * Both mechanisms here keep their state per thread. At most 64 destructors nest: an object beyond
 * that joins a linked list, which the outermost deleteSelf() empties. Key sharing works through
 * the outermost SharedKeys, which nested reads use instead of registering their own.
 */
#include "collections/collection_object.h"

#include <algorithm>
#include <span>
#include <utility>

namespace vorn {
namespace {

constexpr int32_t kMostNestedDestructors = 64;

struct Destruction {
  int32_t depth = 0;
  NestableObject* firstWaiting = nullptr;
};

constinit thread_local Destruction destruction;

constinit thread_local SharedKeys* outermostRead = nullptr;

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
  // The depth stays at 1 while the list empties, so a deletion nested in that loop leaves the
  // waiting objects to it.
  --depth;
}

SharedKeys::SharedKeys() noexcept : outer_(outermostRead) {
  if (!outer_) outermostRead = this;
}

SharedKeys::~SharedKeys() {
  if (!outer_) outermostRead = nullptr;
}

Element SharedKeys::share(Element key) noexcept {
  SharedKeys* const read = outermostRead;
  const WString* text = read ? payload_of<WString>(*key) : nullptr;
  if (!text) return key;
  const std::span<Element> known = std::span(read->keys_).first(read->count_);
  const auto same = std::ranges::find(
      known, *text, [](const Element& other) -> const WString& { return *payload_of<WString>(*other); });
  if (same != known.end()) return *same;
  if (read->count_ < kMostKeys) read->keys_[read->count_++] = key;
  return key;
}

}  // namespace vorn
