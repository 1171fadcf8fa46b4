/*
 * Extracts the value that follows an option in a command line, from a position just after the
 * option. White space is skipped, then the value is read up to the next white space or, if quoted,
 * up to the closing quote.
 */
#include <utility>

#include <vorn/patterns/command_value.h>
#include <vorn/text/characters.h>

namespace vorn {
namespace {

constexpr std::u16string_view kOptionMarkers = u"/-";
constexpr char16_t kQuote = u'"';

struct CommandValue {
  WString text;
  size_t end;
};

bool is_option_quoted(std::u16string_view upToValue) {
  // If a quote stands right before the last option marker, as in "/x a b", it encloses option and
  // value together, so the value a b runs to the closing quote.
  const size_t marker = upToValue.find_last_of(kOptionMarkers);
  return marker != upToValue.npos && marker > 0 && upToValue[marker - 1] == kQuote;
}

CommandValue read_plain(std::u16string_view text, size_t start) {
  size_t end = start;
  while (end < text.size() && !is_space(text[end])) ++end;
  return {WString(text.substr(start, end - start)), end};
}

CommandValue read_quoted(std::u16string_view text, size_t start) {
  WString value;
  // A doubled quote stands for one: a""b" gives a"b. Without a closing quote the value is empty.
  for (size_t quote; (quote = text.find(kQuote, start)) != text.npos; start = quote + 2) {
    value += text.substr(start, quote - start);
    if (!text.substr(quote + 1).starts_with(kQuote)) return {std::move(value), quote};
    value += kQuote;
  }
  return {{}, text.size()};
}

CommandValue read_value(std::u16string_view text, size_t pos) {
  size_t start = pos;
  while (start < text.size() && is_space(text[start])) ++start;
  if (start >= text.size()) return {{}, WString::npos};
  if (is_option_quoted(text.substr(0, pos))) return read_quoted(text, start);
  return text[start] == kQuote ? read_quoted(text, start + 1) : read_plain(text, start);
}

}  // namespace

void getCommandValue(std::u16string_view text, size_t pos, size_t& end, WString& value) {
  CommandValue found = read_value(text, pos);
  value = std::move(found.text);
  end = found.end;
}

}  // namespace vorn
