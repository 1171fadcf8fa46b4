#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include <halvo/unordered_set.h>
#include <halvo/vector.h>
#include <vorn/locale/collator.h>
#include <vorn/text/characters.h>

namespace vorn {

enum class LikeCase : bool { Exact, Ignored };

/// The form in which a compiled pattern keeps units, and in which it must be given those of a text.
inline char16_t like_fold(char16_t unit, LikeCase letterCase) noexcept {
  return letterCase == LikeCase::Exact ? unit : to_lower(to_upper(unit));
}

/// The units that "_" or a bracketed set stands for. All the units that it is given are folded.
class LikeCharSet : public halvo::Allocated {
 public:
  LikeCharSet(const Collator& collator, LikeCase letterCase, bool negated)
      : collator_(collator), letterCase_(letterCase), negated_(negated) {}

  void add(char16_t unit) { members_.insert(unit); }

  /// The ends may come in either order.
  void addRange(char16_t low, char16_t high);

  bool contains(char16_t unit) { return lists(unit) != negated_; }

 private:
  bool lists(char16_t unit);
  bool sortsBefore(char16_t left, char16_t right) const;

  /// The units that were named, and those already found inside a range: the collator is slow.
  halvo::UnorderedSet<char16_t, std::hash<char16_t>, std::equal_to<>> members_;
  halvo::Vector<std::pair<char16_t, char16_t>> ranges_;
  Collator collator_;
  LikeCase letterCase_;
  bool negated_;
};

/// What one unit of a text must be: in `set` if there is one, otherwise `literal`.
struct LikePosition {
  char16_t literal = 0;
  std::unique_ptr<LikeCharSet> set{};

  bool accepts(char16_t folded) const { return set ? set->contains(folded) : folded == literal; }
};

/// A stretch of a pattern without "%".
using LikeRun = halvo::Vector<LikePosition>;

/// The runs before, between and after the groups of "%", so at least one. Only the first and the last can be empty.
halvo::Vector<LikeRun> compile_like_pattern(std::u16string_view pattern, char16_t escape, const Collator& collator,
                                            LikeCase letterCase);

}  // namespace vorn
