/*
 * Gives each encoding name a fixed index and keeps a converter under it that callers clone. The
 * lock is shared for lookups and exclusive for adding, and ICU opens a new converter while neither
 * is held.
 */
#include "locale/encodings/encoding_table.h"

#include <algorithm>

namespace vorn {

EncodingTable& EncodingTable::instance() {
  // Never destroyed: static destructors convert texts too.
  static tsu::Immortal<EncodingTable> table;
  return *table;
}

EncodingTable::EncodingTable() {
  // The order must match kSystem, kUtf8 and kAscii: 0, 1, 2.
  for (const char* predefined : {ucnv_getDefaultName(), "UTF-8", "US-ASCII"}) {
    const std::string_view id = predefined;
    const halvo::String<char16_t> name(id.begin(), id.end());
    entries_.push_back({name, IcuConverter(name)});
  }
}

uint32_t EncodingTable::indexOf(std::u16string_view name) {
  if (const SharedLock lock(mutex_); const auto index = find(name)) return *index;

  Entry entry{halvo::String<char16_t>(name), IcuConverter(name)};
  const ExclusiveLock lock(mutex_);
  // Another thread may have added the name while no lock was held; without this second search it
  // would get two entries.
  if (const auto index = find(name)) return *index;
  entries_.push_back(std::move(entry));
  return static_cast<uint32_t>(entries_.size() - 1);
}

const EncodingTable::Entry& EncodingTable::at(uint32_t index) {
  const SharedLock lock(mutex_);
  return entries_[index];
}

std::optional<uint32_t> EncodingTable::find(std::u16string_view name) const noexcept {
  const auto found = std::ranges::find(entries_, name, &Entry::name);
  if (found == entries_.end()) return std::nullopt;
  return static_cast<uint32_t>(found - entries_.begin());
}

}  // namespace vorn
