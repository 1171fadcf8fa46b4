#include <algorithm>
#include <mutex>
#include <vector>

#include <tsu/errors.h>
#include <tsu/system_error.h>
#include <tsu/unique_instance.h>

#include "platform/library.h"
#include "platform/system_error.h"

namespace tsu {
namespace {

using SharedMap = std::shared_ptr<OrderedUniqueInstanceMap>;

// First in, last out: the destructors of the module's other statics may still use unique instances.
[[gnu::init_priority(101)]] SharedMap ownMap;
[[gnu::init_priority(101)]] SharedMap mapInUse;

SharedMap find_process_map() {
  const auto exported = vorn::platform::executable_symbol("tsu_get_unique_instance_map");
  if (!exported) {
    const std::string reason = system_error_text(vorn::platform::last_error());
    throw NotSupported(located_message("tsu/global_ptr", "Unable to get executable handle: " + reason));
  }
  const auto getMap = reinterpret_cast<decltype(&tsu_get_unique_instance_map)>(*exported);
  return getMap ? *getMap() : *tsu_get_unique_instance_map();
}

}  // namespace

struct OrderedUniqueInstanceMap::State {
  struct Entry {
    std::string key;
    Instance instance;
  };

  std::recursive_mutex mutex;
  /// In order of creation. They are few, and a module looks each up only once.
  std::vector<Entry> entries;
};

OrderedUniqueInstanceMap::OrderedUniqueInstanceMap() : state_(std::make_unique<State>()) {}

OrderedUniqueInstanceMap::~OrderedUniqueInstanceMap() {
  while (!state_->entries.empty()) {
    // The instance dies after its entry has gone, in case its destructor comes back to the map.
    const Instance last = std::move(state_->entries.back().instance);
    state_->entries.pop_back();
  }
}

OrderedUniqueInstanceMap& OrderedUniqueInstanceMap::current() {
  static OrderedUniqueInstanceMap& map = *(mapInUse = find_process_map());
  return map;
}

void* OrderedUniqueInstanceMap::findOrCreate(std::string_view key, Instance (*create)()) {
  const std::lock_guard lock(state_->mutex);
  auto& entries = state_->entries;
  if (const auto found = std::ranges::find(entries, key, &State::Entry::key); found != entries.end()) {
    return found->instance.get();
  }
  entries.push_back({std::string(key), create()});
  return entries.back().instance.get();
}

}  // namespace tsu

std::shared_ptr<tsu::OrderedUniqueInstanceMap>* tsu_get_unique_instance_map() {
  static tsu::SharedMap& map = tsu::ownMap = std::make_shared<tsu::OrderedUniqueInstanceMap>();
  return &map;
}
