/*
 * Wraps the regular expression matcher of ICU and turns its failure codes into RegexException. A
 * Matcher is a handle to one MatcherImpl, which owns the pattern, the input and the engine.
 * Matching, group bounds and replacement go through MatcherImpl::call, which supplies a status and
 * checks it afterwards. The engine keeps the current match and region between calls, so group,
 * start and end need a successful match before them and throw without one.
 */
#include <optional>
#include <utility>

#include <unicode/regex.h>

#include <vorn/errors/exception_class.h>
#include <vorn/patterns/regex.h>
#include <vorn/text/number_text.h>

#include "locale/icu_text.h"
#include "resources/own_texts.h"

namespace vorn {
namespace {

const ExceptionClass<RegexException> kRegexExceptionClass;

// Bits that have no entry in the table are dropped.
uint32_t icu_options(uint32_t flags) {
  constexpr std::pair<RegexFlags, URegexpFlag> kOptions[] = {{kRegexCaseInsensitive, UREGEX_CASE_INSENSITIVE},
                                                             {kRegexComments, UREGEX_COMMENTS},
                                                             {kRegexDotAll, UREGEX_DOTALL},
                                                             {kRegexMultiline, UREGEX_MULTILINE}};
  uint32_t options = 0;
  for (const auto& [flag, option] : kOptions) {
    if (flags & flag) options |= option;
  }
  return options;
}

WString describe_failure(int32_t code, std::u16string_view pattern) {
  WString text = format_own_wstring("IDS_REGEX_ERROR", string_lto(code, 16).c_str(),
                                    widen_icu_name(u_errorName(static_cast<UErrorCode>(code))).c_str());
  return std::move(text) + u'\n' + pattern;
}

}  // namespace

RegexException::RegexException(int32_t code, std::u16string_view pattern)
    : CodedException(Error::Engine, describe_failure(code, pattern)), icuCode_(code) {}

// The fields must be given here in the same order as in deserialize.
void RegexException::serialize(IOutPersistenceStorage* storage) const {
  put_exception_record(storage, *this, code_, icuCode_);
}

void RegexException::deserialize(IInPersistenceStorage* storage) {
  get_exception_record(storage, *this, code_, icuCode_);
}

/// The engine and the input that it reads in place.
class MatcherImpl : public Refcountable<MatcherImpl> {
 public:
  MatcherImpl(std::u16string_view pattern, std::u16string_view input, uint32_t flags) : pattern_(pattern) {
    UErrorCode status = U_ZERO_ERROR;
    // The engine is optional so that it can be built here, where its status can be checked before
    // it is given any input.
    engine_.emplace(icu_alias(pattern_), icu_options(flags), status);
    check(status);
    setInput(input);
  }

  icu::RegexMatcher& engine() { return *engine_; }
  const WString& input() const { return input_; }

  void setInput(std::u16string_view input) {
    input_ = input;
    // The engine refers to the alias and the alias to the buffer of input_. Both must therefore
    // live as long as the engine, and a new input has to renew the alias and reset the engine.
    inputAlias_.setTo(false, input_.c_str(), icu_length(input_.size()));
    engine_->reset(inputAlias_);
  }

  /// The result of `operation(engine, status)`, which must not fail.
  auto call(auto operation) {
    // ICU functions return at once when they are handed a failed status, so each call starts with
    // a fresh one.
    UErrorCode status = U_ZERO_ERROR;
    auto result = operation(*engine_, status);
    check(status);
    return result;
  }

  // Warnings of ICU don't count as failures and pass.
  void check(UErrorCode status) const {
    if (U_FAILURE(status)) throw RegexException(status, pattern_);
  }

 private:
  WString pattern_;
  WString input_;
  icu::UnicodeString inputAlias_;
  // Declared last so that it is destroyed before the texts that it refers to.
  std::optional<icu::RegexMatcher> engine_;
};

Matcher::Matcher(std::u16string_view pattern, uint32_t flags) : Matcher(pattern, {}, flags) {}

Matcher::Matcher(std::u16string_view pattern, std::u16string_view input, uint32_t flags)
    : impl_(SharedPtr<MatcherImpl>::make(pattern, input, flags)) {}

// Copies share one implementation, so a find, region or reset through one of them affects the
// others.
Matcher::Matcher(const Matcher&) noexcept = default;
Matcher& Matcher::operator=(const Matcher&) noexcept = default;
Matcher::~Matcher() = default;

bool Matcher::matches() {
  return impl_->call([](auto& engine, UErrorCode& status) { return engine.matches(status); });
}

// Needs a match at the start of the region but not up to its end: "a" on "ab" succeeds here and
// fails in matches.
bool Matcher::lookingAt() {
  return impl_->call([](auto& engine, UErrorCode& status) { return engine.lookingAt(status); });
}

bool Matcher::find() {
  return impl_->call([](auto& engine, UErrorCode& status) { return engine.find(status); });
}

// ICU resets the matcher before this search, so a region that was set earlier no longer applies.
bool Matcher::find(size_t start) {
  return impl_->call(
      [=](auto& engine, UErrorCode& status) { return engine.find(static_cast<int64_t>(start), status); });
}

// A group that took no part gives an empty text, just like one that matched an empty text; only
// start tells them apart. After "(a)|b" has matched "b", start(1) is npos.
WString Matcher::group(size_t number) const {
  const size_t first = start(number);
  return first == WString::npos ? WString() : impl_->input().substr(first, end(number) - first);
}

// ICU gives -1 for a group that took no part, which becomes npos in the conversion to size_t.
size_t Matcher::start(size_t number) const {
  return impl_->call([=](auto& engine, UErrorCode& status) { return engine.start64(icu_length(number), status); });
}

size_t Matcher::end(size_t number) const {
  return impl_->call([=](auto& engine, UErrorCode& status) { return engine.end64(icu_length(number), status); });
}

// The whole match, group 0, is not counted: "(a)(b)" gives 2, and the valid numbers are 0 to 2.
size_t Matcher::groupCount() const { return impl_->engine().groupCount(); }

// This also drops the current match. The end is exclusive, and an empty region behind the last
// unit is allowed: with an input of 5 units, (5, 5) passes and (2, 6) throws.
Matcher& Matcher::region(size_t start, size_t end) {
  // ICU reports such a region too, but adopts it all the same and would then read outside the input.
  if (start > end || end > impl_->input().size()) impl_->check(U_ILLEGAL_ARGUMENT_ERROR);

  UErrorCode status = U_ZERO_ERROR;
  impl_->engine().region(icu_length(start), icu_length(end), status);
  impl_->check(status);
  return *this;
}

size_t Matcher::regionStart() const { return impl_->engine().regionStart(); }

size_t Matcher::regionEnd() const { return impl_->engine().regionEnd(); }

// After a find of "a+" on "aa" this is true, since the engine ran into the end while looking for
// more, but requireEnd is false, since further input can't undo the match.
bool Matcher::hitEnd() const { return impl_->engine().hitEnd(); }

bool Matcher::requireEnd() const { return impl_->engine().requireEnd(); }

void Matcher::reset() { impl_->engine().reset(); }

void Matcher::reset(std::u16string_view input) { impl_->setInput(input); }

// The engine is reset first, so the region and the current match are lost. A "$1" in the
// replacement stands for the first group: "(a)b" with "$1-" turns "abab" into "a-a-".
WString Matcher::replaceAll(std::u16string_view replacement) {
  const icu::UnicodeString result =
      impl_->call([=](auto& engine, UErrorCode& status) { return engine.replaceAll(icu_alias(replacement), status); });
  return WString(view_of(result));
}

WString Matcher::replaceFirst(std::u16string_view replacement) {
  const icu::UnicodeString result = impl_->call(
      [=](auto& engine, UErrorCode& status) { return engine.replaceFirst(icu_alias(replacement), status); });
  return WString(view_of(result));
}

// The pattern is compiled on each call. To test many texts, keep one Matcher and give it each text
// with reset.
bool matches_pattern(std::u16string_view pattern, std::u16string_view text, uint32_t flags) {
  return Matcher(pattern, text, flags).matches();
}

WString quote_pattern(std::u16string_view text) {
  constexpr std::u16string_view kSpecial = u"$&()*+-.?[\\]^{}";
  WString quoted;
  // Room for the longest result, in which every unit gets a backslash.
  quoted.reserve(2 * text.size());
  for (const char16_t unit : text) {
    if (kSpecial.find(unit) != kSpecial.npos) quoted += u'\\';
    quoted += unit;
  }
  return quoted;
}

}  // namespace vorn
