#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <halvo/deque.h>
#include <halvo/string.h>
#include <tsu/immortal.h>
#include <vorn/base/sync/mutex.h>

#include "locale/encodings/icu_converter.h"

namespace vorn {

/// Every encoding name that ICU has accepted so far, exactly as it was spelled, with a converter to clone. Entries are
/// never changed or removed, so an index holds for the life of the module.
class EncodingTable {
 public:
  static constexpr uint32_t kSystem = 0;
  static constexpr uint32_t kUtf8 = 1;
  static constexpr uint32_t kAscii = 2;

  struct Entry {
    halvo::String<char16_t> name;
    IcuConverter prototype;
  };

  static EncodingTable& instance();

  /// Adds a name that is new. Throws ConverterException (BadName).
  uint32_t indexOf(std::u16string_view name);

  const Entry& at(uint32_t index);

 private:
  friend class tsu::Immortal<EncodingTable>;

  EncodingTable();

  std::optional<uint32_t> find(std::u16string_view name) const noexcept;

  RWMutex mutex_;
  halvo::Deque<Entry> entries_;
};

}  // namespace vorn
