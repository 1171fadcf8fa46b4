/*
 * Compiles a LIKE pattern into runs of positions and decides which units a set accepts. The
 * compiler consumes the pattern from the front: each step takes a group of "%", a bracketed set, a
 * "_" or a single unit, and shortens the view that it was given. Units are folded as they are
 * taken, so literals and sets hold the form that matching compares. Ranges follow the order of the
 * collator, not the values of the units.
 */
#include "patterns/like_pattern.h"

#include <algorithm>

#include <vorn/scom/compatibility.h>

namespace vorn {
namespace {

constexpr int32_t kEscapesInSetsVersion = 80315;

class LikeCompiler {
 public:
  LikeCompiler(char16_t escape, const Collator& collator, LikeCase letterCase)
      : escape_(escape), collator_(collator), letterCase_(letterCase) {}

  // It begins with one empty run, and each group of "%" opens another: "" gives one run, "a%%b"
  // gives two, and "%" gives two empty ones.
  halvo::Vector<LikeRun> compile(std::u16string_view rest) const {
    halvo::Vector<LikeRun> runs(1);
    while (!rest.empty()) {
      if (rest.front() == u'%') {
        while (rest.starts_with(u'%')) rest.remove_prefix(1);
        runs.emplace_back();
      } else {
        runs.back().push_back(takePosition(rest));
      }
    }
    return runs;
  }

 private:
  LikePosition takePosition(std::u16string_view& rest) const {
    // A "[" that ends the pattern is a literal.
    if (rest.front() == u'[' && rest.size() > 1) return {.set = parseSet(takeSetText(rest))};
    if (rest.front() == u'_') {
      rest.remove_prefix(1);
      // A negated set that lists nothing accepts every unit.
      return {.set = makeSet(true)};
    }
    return {.literal = takeUnit(rest, true)};
  }

  /// An escape with nothing after it stands for itself.
  char16_t takeUnit(std::u16string_view& rest, bool escapes) const {
    if (escapes && rest.front() == escape_ && rest.size() > 1) rest.remove_prefix(1);
    const char16_t unit = rest.front();
    rest.remove_prefix(1);
    return like_fold(unit, letterCase_);
  }

  /// Takes a set with its brackets and gives what is between them. No "]" behind an escape closes it, even if that
  /// escape is itself escaped.
  std::u16string_view takeSetText(std::u16string_view& rest) const {
    rest.remove_prefix(1);
    size_t close = rest.find(u']');
    while (escapesInSets_ && close != rest.npos && close > 0 && rest[close - 1] == escape_) {
      close = rest.find(u']', close + 1);
    }
    const std::u16string_view text = rest.substr(0, close);
    // Without a closing bracket the set reaches to the end of the pattern. For "[ab" the text is
    // "ab", and the minimum limits the cut to the 2 units that are left.
    rest.remove_prefix(std::min(text.size() + 1, rest.size()));
    return text;
  }

  std::unique_ptr<LikeCharSet> parseSet(std::u16string_view text) const {
    const bool negated = text.starts_with(u'^');
    if (negated) text.remove_prefix(1);

    auto set = makeSet(negated);
    while (!text.empty()) {
      const char16_t unit = takeUnit(text, escapesInSets_);
      // A "-" at the end of a set stands for itself: "[a-]" lists "a" and "-".
      if (text.starts_with(u'-') && text.size() > 1) {
        text.remove_prefix(1);
        set->addRange(unit, takeUnit(text, escapesInSets_));
      } else {
        set->add(unit);
      }
    }
    return set;
  }

  std::unique_ptr<LikeCharSet> makeSet(bool negated) const {
    return std::make_unique<LikeCharSet>(collator_, letterCase_, negated);
  }

  char16_t escape_;
  const Collator& collator_;
  LikeCase letterCase_;
  // Below that version an escape inside brackets is an ordinary unit.
  bool escapesInSets_ = compatibility_version() >= kEscapesInSetsVersion;
};

}  // namespace

void LikeCharSet::addRange(char16_t low, char16_t high) {
  if (sortsBefore(high, low)) std::swap(low, high);
  ranges_.emplace_back(low, high);
  members_.insert({low, high});
}

bool LikeCharSet::lists(char16_t unit) {
  if (members_.contains(unit)) return true;
  for (const auto& [low, high] : ranges_) {
    // A unit that collates as equal to either end is inside the range, even if its value differs.
    if (!sortsBefore(unit, low) && !sortsBefore(high, unit)) {
      members_.insert(unit);
      return true;
    }
  }
  return false;
}

bool LikeCharSet::sortsBefore(char16_t left, char16_t right) const {
  const auto compare = letterCase_ == LikeCase::Exact ? &Collator::compare : &Collator::compareNocase;
  return (collator_.*compare)({&left, 1}, {&right, 1}) < 0;
}

halvo::Vector<LikeRun> compile_like_pattern(std::u16string_view pattern, char16_t escape, const Collator& collator,
                                            LikeCase letterCase) {
  return LikeCompiler(escape, collator, letterCase).compile(pattern);
}

}  // namespace vorn
