/*
 * Gives callers one shared empty string, built on first use.
 */
#include <tsu/immortal.h>
#include <vorn/base/empty_string.h>

namespace vorn {

const WString& empty_string() noexcept {
  static const tsu::Immortal<WString> empty;
  return *empty;
}

}  // namespace vorn
