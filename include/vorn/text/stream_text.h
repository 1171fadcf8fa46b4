#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/io/reader.h>
#include <vorn/base/io/writer.h>
#include <vorn/base/strings.h>

// The tokens of the text list format (docs/formats/text_list.md), from which values also build their own text forms.
//
// The readers skip leading white space, return false when no value of their kind stands there, and raise nothing of
// their own. The unit at which one fails may be consumed.

namespace vorn {

/// Writes 1 or 0.
VORN_API void to_stream(IWriter* out, bool value);
VORN_API void to_stream(IWriter* out, int64_t value);
VORN_API void to_stream(IWriter* out, uint64_t value);
/// Writes 16 significant digits at most: 123.45, 1e2, 5e-1.
VORN_API void to_stream(IWriter* out, double value);
/// Writes the text in quotation marks, doubling those inside it and escaping surrogates.
VORN_API void to_stream(IWriter* out, std::u16string_view text);
VORN_API void to_stream(IWriter* out, const char16_t* text);
/// Stops after `count` units or at a NUL, whichever comes first.
VORN_API void to_stream(IWriter* out, const char16_t* text, size_t count);
VORN_API void to_stream(IWriter* out, const GUID& value);
/// Would otherwise be written as `true`.
void to_stream(IWriter*, const char*) = delete;

template <std::signed_integral T>
void to_stream(IWriter* out, T value) {
  to_stream(out, static_cast<int64_t>(value));
}

template <std::unsigned_integral T>
void to_stream(IWriter* out, T value) {
  to_stream(out, static_cast<uint64_t>(value));
}

VORN_API bool from_stream(IReader* in, bool& value);
/// Reads an optional sign and decimal digits of any script. Overflow wraps.
VORN_API bool from_stream(IReader* in, uint64_t& value);
/// Accepts at most 30 characters and no plus sign.
VORN_API bool from_stream(IReader* in, double& value);
VORN_API bool from_stream(IReader* in, float& value);
/// A failure leaves `text` empty.
VORN_API bool from_stream(IReader* in, WString& text);
/// Also fails when the text and its terminating NUL need more than `size` units.
VORN_API bool from_stream(IReader* in, char16_t* buffer, size_t size);
VORN_API bool from_stream(IReader* in, GUID& value);

/// Keeps the low bits of the number that stands there.
template <std::integral T>
bool from_stream(IReader* in, T& value) {
  uint64_t wide = 0;
  if (!from_stream(in, wide)) return false;
  value = static_cast<T>(wide);
  return true;
}

inline void put_begin_of_list(IWriter* out) { out->write(u'{'); }
inline void put_end_of_list(IWriter* out) { out->write(u'}'); }
inline void put_comma(IWriter* out) { out->write(u','); }
inline void put_new_line(IWriter* out) { out->write(u'\n'); }

/// Consumes Unicode white space and returns the unit after it, which stays unread.
VORN_API char16_t skip_spaces(IReader* in);
/// As skip_spaces, appending the white space to `saved`.
VORN_API char16_t skip_and_save_spaces(IReader* in, WString& saved);
/// Consumes white space and the unit after it, which is returned.
VORN_API char16_t read_after_spaces(IReader* in);

/// The tests leave the mark unread.
inline bool is_begin_of_list(IReader* in) { return skip_spaces(in) == u'{'; }
inline bool is_end_of_list(IReader* in) { return skip_spaces(in) == u'}'; }
inline bool is_comma(IReader* in) { return skip_spaces(in) == u','; }

/// The readers consume the unit whether or not it is the mark.
inline bool get_begin_of_list(IReader* in) { return read_after_spaces(in) == u'{'; }
inline bool get_end_of_list(IReader* in) { return read_after_spaces(in) == u'}'; }
inline bool get_comma(IReader* in) { return read_after_spaces(in) == u','; }

}  // namespace vorn
