#include <tsu/utf8.h>
#include <vorn/base/source_place.h>

namespace vorn {

WString SourcePlace::path() const {
  if (narrowPath_) return tsu::from_utf8(narrowPath_);
  return widePath_ ? WString(widePath_) : WString();
}

}  // namespace vorn
