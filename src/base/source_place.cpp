/*
 * Returns the path as wide text, converting a UTF-8 one.
 */
#include <tsu/utf8.h>
#include <vorn/base/source_place.h>

namespace vorn {

WString SourcePlace::path() const { return narrowPath_ ? tsu::from_utf8(narrowPath_) : WString(widePath_); }

}  // namespace vorn
