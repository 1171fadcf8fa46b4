#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <vorn/base/com/refcount.h>
#include <vorn/base/strings.h>
#include <vorn/errors/coded_exception.h>

// Regular expressions in ICU's syntax. Positions count UTF-16 units.

namespace vorn {

/// Bits of the `flags` below. Other bits are ignored.
enum RegexFlags : uint32_t {
  kRegexCaseInsensitive = 1,
  kRegexComments = 2,   ///< White space and comments in the pattern are ignored.
  kRegexDotAll = 4,     ///< "." matches line ends too.
  kRegexMultiline = 8,  ///< "^" and "$" match at the ends of each line too.
};

enum class RegexError : uint32_t { Engine = 0 };

/// The engine rejected a pattern, or failed in an operation on it.
class VORN_API RegexException : public CodedException<RegexException, RegexError> {
 public:
  static constexpr GUID kClsid = "c664e43d-c4cf-4fc3-be92-d1690bf14e47"_guid;

  RegexException() = default;

  /// The description names the code, and has the pattern on a second line.
  RegexException(int32_t code, std::u16string_view pattern);

  /// ICU's UErrorCode.
  int32_t code() const noexcept { return icuCode_; }

  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 private:
  int32_t icuCode_ = 0;
};

class MatcherImpl;

/// A compiled pattern, its own copy of an input, and the current match in it. For one thread at a time; copies share
/// all their state.
///
/// Failures throw RegexException and leave the matcher usable. Asking about the match when there is none is one.
///
///     for (Matcher numbers(u"\\d+", text, 0); numbers.find();) use(numbers.group());
class VORN_API Matcher {
 public:
  Matcher(std::u16string_view pattern, uint32_t flags);
  Matcher(std::u16string_view pattern, std::u16string_view input, uint32_t flags);
  Matcher(const Matcher& other) noexcept;
  Matcher& operator=(const Matcher& other) noexcept;
  ~Matcher();

  /// Whether the whole region matches.
  bool matches();

  /// Whether a match begins at the start of the region.
  bool lookingAt();

  /// Moves to the next match.
  bool find();

  /// Resets the matcher, and moves to the first match from `start` on.
  bool find(size_t start);

  /// Group 0 is the whole match. A group that took no part in it is empty, and starts and ends at WString::npos.
  WString group(size_t number = 0) const;
  size_t start(size_t number = 0) const;
  size_t end(size_t number = 0) const;
  size_t groupCount() const;

  /// Resets the matcher, and limits it to the input from `start` up to `end`.
  Matcher& region(size_t start, size_t end);
  size_t regionStart() const;
  size_t regionEnd() const;

  /// Whether the last attempt reached the end of the input.
  bool hitEnd() const;

  /// Whether more input could undo the last match.
  bool requireEnd() const;

  /// Forgets the match and the region.
  void reset();
  void reset(std::u16string_view input);

  /// The whole input with matches replaced. In `replacement`, "$n" stands for group n.
  WString replaceAll(std::u16string_view replacement);
  WString replaceFirst(std::u16string_view replacement);

 private:
  SharedPtr<MatcherImpl> impl_;
};

/// Whether the whole of `text` matches. Throws RegexException.
VORN_API bool matches_pattern(std::u16string_view pattern, std::u16string_view text, uint32_t flags);

/// `text` with a backslash before each of `$&()*+-.?[\]^{}`. A "|" is left to separate alternatives.
VORN_API WString quote_pattern(std::u16string_view text);

}  // namespace vorn
