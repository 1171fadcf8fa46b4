#include <algorithm>
#include <bit>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/formatted/string_search.h>
#include <vorn/text/characters.h>
#include <vorn/text/letter_case.h>
#include <vorn/text/split.h>

#include "formatted/fmt_edit.h"

namespace vorn {
namespace {

using View = std::u16string_view;

/// The found set is one 32-bit word.
constexpr size_t kMaxWords = 32;

/// The words of a search, shared by every state that comes from it.
struct StringSearchWords : Refcountable<StringSearchWords> {
  halvo::Vector<WString> words;
  StringMatchMode mode = kMatchAnywhere;
  bool ignoreCase = false;
};

/// Where found words are recorded: the found set and, when asked for, the ranges.
struct Findings {
  uint32_t found = 0;
  halvo::Vector<MatchRange>* ranges = nullptr;

  void add(size_t word, size_t start, size_t end) {
    found |= 1u << word;
    if (ranges) ranges->push_back({start, end});
  }
};

/// Letters 2, spaces 0, digits 1, the rest 3.
int unit_class(char16_t unit) {
  if (is_alpha(unit)) return 2;
  if (is_space(unit)) return 0;
  return is_digit(unit) ? 1 : 3;
}

constexpr int kNumberClass = 1;

size_t count_zeros(View text) {
  const size_t count = text.find_first_not_of(u'0');
  return count == View::npos ? text.size() : count;
}

void find_anywhere(View text, size_t shift, size_t index, View word, Findings& findings) {
  for (size_t at = text.find(word); at != View::npos; at = text.find(word, at + word.size())) {
    findings.add(index, shift + at, shift + at + word.size());
  }
}

void find_at_word_starts(View text, size_t shift, size_t index, View word, Findings& findings) {
  const int wordClass = unit_class(word.front());
  const size_t wordZeros = wordClass == kNumberClass ? count_zeros(word) : 0;
  const View digits = word.substr(wordZeros);
  for (size_t at = 0;;) {
    while (at < text.size() && unit_class(text[at]) != wordClass) ++at;
    if (text.size() - at < word.size()) return;
    if (wordClass != kNumberClass) {
      if (text.substr(at, word.size()) == word) {
        findings.add(index, shift + at, shift + at + word.size());
        at += word.size();
      }
    } else if (const size_t textZeros = count_zeros(text.substr(at)); textZeros >= wordZeros) {
      const size_t from = at + textZeros;
      if (text.substr(from, digits.size()) == digits) {
        findings.add(index, shift + from - wordZeros, shift + from + digits.size());
        at = from + digits.size();
      }
    }
    while (at < text.size() && unit_class(text[at]) == wordClass) ++at;
  }
}

StringSearchResult result_of(uint32_t found, size_t wordCount) {
  if (found == 0) return kNoWordFound;
  return static_cast<size_t>(std::popcount(found)) == wordCount ? kAllWordsFound : kSomeWordsFound;
}

/// Highlighted words are bold in the colour of a style item.
const Font kHighlightFont(Font::WindowsFont, OxLogFont(0, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, u""), true, 100,
                          CompositeID(0), kFontWeight);
const Color kHighlightColor(Color::StyleItem, CompositeID(-46));

void sort_and_merge(halvo::Vector<MatchRange>& ranges) {
  std::sort(ranges.begin(), ranges.end(), [](const MatchRange& a, const MatchRange& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  size_t kept = 0;
  for (const MatchRange& range : ranges) {
    if (kept > 0 && range.start <= ranges[kept - 1].end) {
      ranges[kept - 1].end = std::max(ranges[kept - 1].end, range.end);
    } else {
      ranges[kept++] = range;
    }
  }
  ranges.resize(kept);
}

class StringSearchState final : public Implements<StringSearchState, IStringSearchState> {
 public:
  StringSearchState(SharedPtr<StringSearchWords> words, uint32_t found) : words_(std::move(words)), found_(found) {}

  StringSearchResult search(const WString& text, bool formatted, InterfacePtr<IStringSearchState>* next,
                            WString* highlighted, halvo::Vector<MatchRange>* ranges) override {
    halvo::Vector<MatchRange> own;
    Findings findings{0, ranges ? ranges : highlighted ? &own : nullptr};
    if (findings.ranges) findings.ranges->clear();
    InterfacePtr<fmt::FmtText> parsed;
    if (formatted) {
      parsed = fmt::parse_markup(text.view(), true);
      searchRuns(*parsed, findings);
    } else {
      searchPlain(text.view(), 0, findings);
    }
    if (next) *next = make<StringSearchState>(words_, found_ | findings.found);
    if (highlighted) {
      highlighted->clear();
      if (!parsed) parsed = fmt::build_plain(text.view(), true);
      highlight(*parsed, *findings.ranges, *highlighted);
    }
    return result_of(findings.found, words_->words.size());
  }

  StringSearchResult result() override { return result_of(found_, words_->words.size()); }

 private:
  void searchPlain(View text, size_t shift, Findings& findings) const {
    const WString lowered = words_->ignoreCase ? to_lower(text) : WString();
    const View searched = words_->ignoreCase ? lowered.view() : text;
    for (size_t index = 0; index < words_->words.size(); ++index) {
      const View word = words_->words[index].view();
      if (words_->mode == kMatchAnywhere) find_anywhere(searched, shift, index, word, findings);
      if (words_->mode == kMatchWordStart) find_at_word_starts(searched, shift, index, word, findings);
    }
  }

  /// Each stretch of adjacent text runs is searched as one text.
  void searchRuns(const fmt::FmtText& text, Findings& findings) const {
    WString segment;
    uint64_t start = 0;
    for (const fmt::FmtRun& run : text.runs) {
      if (run.type == FmtRunType::Text) {
        if (segment.empty()) start = run.start;
        segment.append(run.text);
        continue;
      }
      if (!segment.empty()) searchPlain(segment.view(), start, findings);
      segment.clear();
    }
    if (!segment.empty()) searchPlain(segment.view(), start, findings);
  }

  static void highlight(fmt::FmtText& text, halvo::Vector<MatchRange>& ranges, WString& out) {
    sort_and_merge(ranges);
    if (ranges.empty()) {
      text.toMarkup(out);
      return;
    }
    // The merged ranges neither overlap nor touch, so marking them in one pass gives what marking them one after
    // the other would.
    halvo::Vector<FmtBounds> inside;
    inside.reserve(ranges.size());
    for (const MatchRange& range : ranges) inside.push_back({range.start, range.end});
    const fmt::AttributeChange change{.font = &kHighlightFont, .textColor = &kHighlightColor};
    fmt::apply_attributes(text, inside, change)->toMarkup(out);
  }

  const SharedPtr<StringSearchWords> words_;
  const uint32_t found_;
};

}  // namespace

InterfacePtr<IStringSearchState> begin_string_search(const halvo::Vector<WString>& words, StringMatchMode mode,
                                                     bool ignoreCase) {
  auto prepared = SharedPtr<StringSearchWords>::make();
  prepared->mode = mode;
  prepared->ignoreCase = ignoreCase;
  for (const WString& word : words) {
    if (!word.empty()) prepared->words.push_back(ignoreCase ? to_lower(word.view()) : word);
  }
  auto& list = prepared->words;
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  if (list.size() > kMaxWords) list.resize(kMaxWords);
  return make<StringSearchState>(std::move(prepared), 0);
}

InterfacePtr<IStringSearchState> begin_string_search(const WString& text, StringMatchMode mode, bool ignoreCase) {
  return begin_string_search(string_tokenize(text.view(), u" \t"), mode, ignoreCase);
}

}  // namespace vorn
