#pragma once

#include <ostream>

#include <tsu/string.h>
#include <tsu/utf8.h>

namespace tsu {

/// GoogleTest finds these by argument-dependent lookup; without them it shows a string as a list of units.
inline void PrintTo(const CString& text, std::ostream* out) { *out << '"' << text.view() << '"'; }

inline void PrintTo(const WString& text, std::ostream* out) {
  *out << 'u';
  PrintTo(to_utf8(text), out);
}

}  // namespace tsu
