#include <algorithm>
#include <optional>

#include <halvo/vector.h>
#include <vorn/text/letter_case.h>
#include <vorn/text/search.h>

namespace vorn {
namespace {

constexpr size_t npos = WString::npos;

struct Match {
  size_t pos;
  size_t length;
};

/// Where a match may begin: [start, end).
struct Window {
  Window(size_t first, size_t count) : start(first), end(count == 0 || count > npos - first ? npos : first + count) {}

  size_t start;
  size_t end;
};

bool is_word_unit(char16_t unit) { return unit == u'_' || is_alnum(unit); }

/// A search under `FindFlags`. When case is ignored, its positions are those of the folded text.
class Search {
 public:
  Search(const WString& text, const WString& pattern, int flags)
      : text_(flags & kFindCaseSensitive ? text : fold_case(text)),
        pattern_(flags & kFindCaseSensitive ? pattern : fold_case(pattern)),
        flags_(flags) {}

  size_t textLength() const { return text_.length(); }

  /// The first match in `window` that begins at `from` or later.
  std::optional<Match> find(Window window, size_t from) const {
    if (pattern_.empty() || ((flags_ & kFindWholeText) && text_.length() != pattern_.length())) return std::nullopt;
    for (size_t pos = text_.find(pattern_, from); pos < window.end; pos = text_.find(pattern_, pos + 1)) {
      if (!(flags_ & kFindWholeWord) || isWholeWord(pos, window)) return Match{pos, pattern_.length()};
    }
    return std::nullopt;
  }

 private:
  bool isWholeWord(size_t pos, Window window) const {
    const size_t end = pos + pattern_.length();
    return (pos == window.start || !is_word_unit(text_[pos - 1])) && (end == window.end || !is_word_unit(text_[end]));
  }

  const WString text_;
  const WString pattern_;
  const int flags_;
};

/// A search whose positions are those of the text as given, and whose matches cover whole characters of it.
class UnfoldedSearch {
 public:
  UnfoldedSearch(const WString& text, const WString& pattern, int flags) : search_(text, pattern, flags) {
    // Folding never shortens a character, so with the length unchanged every position is too.
    if (search_.textLength() == text.length()) return;
    foldedPositions_.reserve(text.length() + 1);
    foldedPositions_.push_back(0);
    for (const char16_t unit : text) {
      const size_t foldedLength = detail::has_basic_case(unit) ? 1 : fold_case(&unit, 1).length();
      foldedPositions_.push_back(foldedPositions_.back() + foldedLength);
    }
  }

  std::optional<Match> find(Window window) const {
    window.start = toFolded(window.start);
    window.end = toFolded(window.end);
    for (auto match = search_.find(window, window.start); match; match = search_.find(window, match->pos + 1)) {
      const auto first = toUnfolded(match->pos);
      const auto end = toUnfolded(match->pos + match->length);
      if (first && end) return Match{*first, *end - *first};
    }
    return std::nullopt;
  }

 private:
  size_t toFolded(size_t pos) const {
    if (foldedPositions_.empty()) return pos;
    return pos < foldedPositions_.size() ? foldedPositions_[pos] : npos;
  }

  /// Nothing for a position inside the folding of one character.
  std::optional<size_t> toUnfolded(size_t pos) const {
    if (foldedPositions_.empty()) return pos;
    const auto found = std::ranges::lower_bound(foldedPositions_, pos);
    if (found == foldedPositions_.end() || *found != pos) return std::nullopt;
    return static_cast<size_t>(found - foldedPositions_.begin());
  }

  const Search search_;
  halvo::Vector<size_t> foldedPositions_;
};

/// Replaces each match that `findFrom(position)` gives, and returns their number.
template <class String>
size_t replace_matches(String& text, typename String::View replacement, auto findFrom) {
  String result;
  size_t count = 0;
  size_t done = 0;
  while (const std::optional<Match> match = findFrom(done)) {
    result.reserve(text.length());
    result.append(text, done, match->pos - done).append(replacement);
    done = match->pos + match->length;
    ++count;
  }
  if (count > 0) text = std::move(result.append(text, done, npos));
  return count;
}

template <class String>
bool replace_first(String& text, typename String::View pattern, typename String::View replacement) {
  const size_t pos = text.find(pattern);
  if (pos == npos) return false;
  text.replace(pos, pattern.size(), replacement);
  return true;
}

template <class String>
size_t replace_every(String& text, typename String::View pattern, typename String::View replacement) {
  if (pattern.empty()) return 0;
  return replace_matches(text, replacement, [&](size_t from) {
    const size_t pos = text.find(pattern, from);
    return pos == npos ? std::nullopt : std::optional(Match{pos, pattern.size()});
  });
}

}  // namespace

bool replace(CString& text, std::string_view pattern, std::string_view replacement) {
  return replace_first(text, pattern, replacement);
}

bool replace(WString& text, std::u16string_view pattern, std::u16string_view replacement) {
  return replace_first(text, pattern, replacement);
}

size_t replace_all(CString& text, std::string_view pattern, std::string_view replacement) {
  return replace_every(text, pattern, replacement);
}

size_t replace_all(WString& text, std::u16string_view pattern, std::u16string_view replacement) {
  return replace_every(text, pattern, replacement);
}

bool find_substring(const WString& text, const WString& pattern, int flags, size_t& first, size_t& last, size_t start,
                    size_t count) {
  const auto match = Search(text, pattern, flags).find(Window(start, count), start);
  if (!match) return false;
  first = match->pos;
  last = match->pos + match->length - 1;
  return true;
}

bool find_substring(const WString& text, const WString& pattern, int flags) {
  return Search(text, pattern, flags).find(Window(0, 0), 0).has_value();
}

bool replace_substring(WString& text, const WString& pattern, const WString& replacement, int flags, size_t& first,
                       size_t& last, size_t start, size_t count) {
  const auto match = UnfoldedSearch(text, pattern, flags).find(Window(start, count));
  if (!match) return false;
  const size_t replacementLength = replacement.length();  // `replacement` may be `text` itself.
  text.replace(match->pos, match->length, replacement);
  first = match->pos;
  last = match->pos + replacementLength - 1;
  return true;
}

bool replace_substring_all(WString& text, const WString& pattern, const WString& replacement, int flags) {
  const UnfoldedSearch search(text, pattern, flags);
  return replace_matches(text, replacement, [&](size_t from) { return search.find(Window(from, 0)); }) > 0;
}

}  // namespace vorn
