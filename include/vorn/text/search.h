#pragma once

#include <vorn/base/strings.h>

namespace vorn {

/// Replaces the first occurrence of `pattern`, and tells whether there was one. An empty pattern occurs at the start.
VORN_API bool replace(CString& text, std::string_view pattern, std::string_view replacement);
VORN_API bool replace(WString& text, std::u16string_view pattern, std::u16string_view replacement);

/// Replaces every occurrence from left to right, never searching what it has put in, and returns their number. An
/// empty pattern occurs nowhere.
VORN_API size_t replace_all(CString& text, std::string_view pattern, std::string_view replacement);
VORN_API size_t replace_all(WString& text, std::u16string_view pattern, std::u16string_view replacement);

/// Bits of the `flags` below.
enum FindFlags : int {
  /// Without it, the text and the pattern are compared after `fold_case`.
  kFindCaseSensitive = 1,
  /// Neither neighbour of the match is a letter, a digit or '_', except where the match touches an edge of the window.
  kFindWholeWord = 2,
  /// The pattern is as long as the text.
  kFindWholeText = 4,
};

/// Seeks the first match that begins in the window of `count` units from `start`; a count of 0 reaches to the end. On
/// success, `first` and `last` are the positions of its first and last unit. An empty pattern is never found.
///
/// When case is ignored, all positions refer to the folded text, which differs in length after a letter such as "ß".
VORN_API bool find_substring(const WString& text, const WString& pattern, int flags, size_t& first, size_t& last,
                             size_t start = 0, size_t count = 0);
VORN_API bool find_substring(const WString& text, const WString& pattern, int flags);

/// Replaces the match that `find_substring` would find, and sets `first` and `last` to the ends of the replacement.
///
/// Here all positions refer to `text` itself. A match that covers only a part of one character's folding ("s" in "ß")
/// is passed over.
VORN_API bool replace_substring(WString& text, const WString& pattern, const WString& replacement, int flags,
                                size_t& first, size_t& last, size_t start = 0, size_t count = 0);

/// Repeats `replace_substring`, each time from the end of the last replacement, and tells whether anything was
/// replaced.
VORN_API bool replace_substring_all(WString& text, const WString& pattern, const WString& replacement, int flags);

}  // namespace vorn
