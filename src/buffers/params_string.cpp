#include <algorithm>

#include <vorn/buffers/params_string.h>
#include <vorn/text/characters.h>

namespace vorn {
namespace {

/// Takes the parts of a parameter string off the front of a text.
class PairScanner {
 public:
  explicit PairScanner(std::u16string_view& rest) : rest_(rest) {}

  bool atEnd() const { return rest_.empty(); }
  bool atLetterOrUnderscore() const { return !atEnd() && (is_alpha(rest_.front()) || rest_.front() == u'_'); }

  void skipSpaces() {
    takeWhile([](char16_t unit) { return is_space(unit); });
  }

  /// Takes a name and the '=' after it, with the white space around that.
  bool takeName(WString& name) {
    name = takeWhile([](char16_t unit) { return is_alnum(unit) || unit == u'_'; });
    if (name.empty()) return false;
    skipSpaces();
    if (!take(u'=')) return false;
    skipSpaces();
    return true;
  }

  /// False when the text ends inside quotes; `value` then holds what there is.
  bool takeValue(WString& value) {
    for (const char16_t quote : {u'"', u'\''}) {
      if (take(quote)) return takeQuoted(quote, value);
    }
    value = takeWhile([](char16_t unit) { return unit != u';' && !is_space(unit); });
    return true;
  }

  /// A pair ends at a ';' or with the text.
  bool takeEndOfPair() {
    skipSpaces();
    return atEnd() || take(u';');
  }

 private:
  bool take(char16_t unit) {
    if (!rest_.starts_with(unit)) return false;
    rest_.remove_prefix(1);
    return true;
  }

  template <class Predicate>
  std::u16string_view takeWhile(Predicate belongs) {
    const std::u16string_view taken(rest_.begin(), std::ranges::find_if_not(rest_, belongs));
    rest_.remove_prefix(taken.size());
    return taken;
  }

  bool takeQuoted(char16_t quote, WString& value) {
    for (;;) {
      value += takeWhile([quote](char16_t unit) { return unit != quote; });
      if (!take(quote)) return false;
      if (!take(quote)) return true;
      value += quote;
    }
  }

  std::u16string_view& rest_;
};

}  // namespace

ParamsWString::ParamsWString(const char16_t* text) : ParamsWString(WString(text)) {}

ParamsWString::ParamsWString(const WString& text) : text_(text) {
  if (!parseParams()) {
    parameters_.clear();
    text_ = WString();
  }
}

ParamsWString::~ParamsWString() = default;

WString ParamsWString::param(const WString& name) const {
  WString value;
  param(name, value);
  return value;
}

bool ParamsWString::param(const WString& name, WString& value) const {
  const auto entry = parameters_.find(name);
  const bool found = entry != parameters_.end();
  value = found ? entry->second : WString();
  return found;
}

void ParamsWString::names(halvo::Vector<WString>& out) const {
  out.clear();
  for (const auto& [name, value] : parameters_) out.push_back(name);
}

bool ParamsWString::parseParams() {
  std::u16string_view rest = text_;
  PairScanner scanner(rest);
  for (scanner.skipSpaces(); scanner.atLetterOrUnderscore(); scanner.skipSpaces()) {
    WString name;
    WString value;
    if (!scanner.takeName(name) || !scanner.takeValue(value) || !scanner.takeEndOfPair()) return false;
    parameters_.try_emplace(std::move(name), std::move(value));
  }
  return true;
}

bool ParamsIterator::next() {
  PairScanner scanner(rest_);
  value_.clear();
  scanner.skipSpaces();
  if (!scanner.takeName(name_)) return false;
  scanner.takeValue(value_);
  return scanner.takeEndOfPair();
}

}  // namespace vorn
