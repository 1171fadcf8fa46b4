#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::platform {

enum class StandardStream { Output, Error };

/// Whether the stream is a terminal.
bool is_terminal(StandardStream stream) noexcept;

/// Writes all the bytes, however many calls that takes. False when the system refuses some.
bool write_standard(StandardStream stream, std::string_view bytes) noexcept;

/// The character set of the user's locale: the codeset of LC_ALL, LC_CTYPE or LANG, the first that is set, as in
/// "ru_RU.KOI8-R@euro"; empty when it names none.
std::string locale_codeset();

}  // namespace vorn::platform
