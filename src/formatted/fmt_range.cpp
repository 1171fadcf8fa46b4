#include <algorithm>
#include <span>
#include <unordered_map>

#include <halvo/memory.h>
#include <vorn/base/io/failures.h>
#include <vorn/text/characters.h>
#include <vorn/text/compare.h>

#include "formatted/fmt_edit.h"

namespace vorn::fmt {
namespace {

using View = std::u16string_view;

bool is_break(const FmtRun& run) { return run.type == FmtRunType::LineBreak || run.type == FmtRunType::LineSeparator; }

/// The class of units that a word consists of.
enum class UnitClass { Space, Alphanumeric, Other };

bool in_class(char16_t unit, UnitClass unitClass) {
  switch (unitClass) {
    case UnitClass::Space:
      return is_space(unit);
    case UnitClass::Alphanumeric:
      return is_alnum(unit);
    case UnitClass::Other:
      return !is_alnum(unit);
  }
  return false;
}

UnitClass class_of(char16_t unit) {
  if (is_space(unit)) return UnitClass::Space;
  return is_alnum(unit) ? UnitClass::Alphanumeric : UnitClass::Other;
}

/// Grows a word over the units of its class, through adjacent text runs.
Span word_around(const FmtText& text, size_t run, uint64_t offset) {
  const auto& runs = text.runs;
  const UnitClass unitClass = class_of(runs[run].text[offset]);
  const auto joins = [&](size_t at, size_t unit) {
    return runs[at].type == FmtRunType::Text && unit < runs[at].text.size() && in_class(runs[at].text[unit], unitClass);
  };
  Span word{run, offset, run, offset + 1};
  for (;;) {
    if (word.startOffset > 0 && joins(word.startRun, word.startOffset - 1)) {
      --word.startOffset;
    } else if (word.startOffset == 0 && word.startRun > 0 && !runs[word.startRun - 1].text.empty() &&
               joins(word.startRun - 1, runs[word.startRun - 1].text.size() - 1)) {
      --word.startRun;
      word.startOffset = runs[word.startRun].text.size() - 1;
    } else {
      break;
    }
  }
  for (;;) {
    if (joins(word.endRun, word.endOffset)) {
      ++word.endOffset;
    } else if (word.endOffset == runs[word.endRun].length && word.endRun + 1 < runs.size() &&
               joins(word.endRun + 1, 0)) {
      ++word.endRun;
      word.endOffset = 1;
    } else {
      break;
    }
  }
  return word;
}

Span line_around(const FmtText& text, size_t run) {
  const auto& runs = text.runs;
  size_t first = run;
  while (first > 0 && !is_break(runs[first - 1])) --first;
  size_t last = run;
  while (last + 1 < runs.size() && !is_break(runs[last])) ++last;
  return {first, 0, last, runs[last].length};
}

/// The first occurrence in the units of adjacent text runs, at or after `from`; the position in the text or -1.
int64_t find_in_segment(const FmtText& text, size_t first, size_t last, View pattern, uint64_t from,
                        bool caseSensitive) {
  WString joined;
  for (size_t at = first; at < last; ++at) joined.append(text.runs[at].text);
  const uint64_t start = text.runs[first].start;
  const size_t begin = from > start ? static_cast<size_t>(from - start) : 0;
  if (caseSensitive) {
    const size_t found = joined.find(pattern, begin);
    return found == WString::npos ? -1 : static_cast<int64_t>(start + found);
  }
  for (size_t at = begin; at + pattern.size() <= joined.size(); ++at) {
    if (compare_nocase(joined.view().substr(at, pattern.size()), pattern) == 0) return static_cast<int64_t>(start + at);
  }
  return -1;
}

class FmtRange final : public Implements<FmtRange, IFmtStringRange> {
 public:
  FmtRange(InterfacePtr<FmtText> text, const Span& span) : text_(std::move(text)), span_(span) {}

  FmtBounds getBounds() override { return bounds_of(*text_, span_); }

  InterfacePtr<IFmtString> copy() override {
    const FmtBounds inside[] = {getBounds()};
    TextBuilder built;
    walk_pieces(*text_, inside, [&](const FmtRun& run, uint64_t from, uint64_t to, bool in) {
      if (in) built.append(run, from, to, run.attributes, *text_);
    });
    return built.finish();
  }

  void toMarkup(WString& out) override { write_markup(*text_, span_, out); }

  InterfacePtr<IFmtString> replaceWith(IFmtString* other, bool keepAttributes) override {
    const FmtText* replacement = as_fmt_text(other);
    if (!replacement) throw_illegal_argument(u"other");
    if (span_.empty()) return self();
    const FmtRun& startRun = text_->runs[span_.startRun];
    return replaced(replacement->length() > 0, [&](TextBuilder& built) {
      for (const FmtRun& run : replacement->runs) {
        if (keepAttributes) {
          built.append(run, 0, run.length, startRun.attributes, *text_);
        } else {
          built.append(run, 0, run.length, run.attributes, *replacement);
        }
      }
    });
  }

  InterfacePtr<IFmtString> applyAttributes(const Font* font, const Color* textColor, const Color* backColor,
                                           const WString* link, int32_t quoteLevel) override {
    if (span_.empty() || (!font && !textColor && !backColor && !link && quoteLevel < 0)) return self();
    const FmtBounds inside[] = {getBounds()};
    return apply_attributes(*text_, inside, {font, textColor, backColor, link, quoteLevel});
  }

  InterfacePtr<IFmtString> replaceWithText(const WString& text) override {
    if (span_.empty()) return self();
    const FmtRun& startRun = text_->runs[span_.startRun];
    return replaced(!text.empty(), [&](TextBuilder& built) {
      const FmtRun run{.text = text, .length = text.size()};
      built.append(run, 0, run.length, startRun.attributes, *text_);
    });
  }

 private:
  InterfacePtr<IFmtString> self() { return InterfacePtr<IFmtString>(text_.get()); }

  /// The pieces outside, and what `insert` appends in place of the first piece inside.
  template <class Insert>
  InterfacePtr<IFmtString> replaced(bool inserts, Insert&& insert) {
    const FmtBounds inside[] = {getBounds()};
    TextBuilder built;
    bool inserted = !inserts;
    walk_pieces(*text_, inside, [&](const FmtRun& run, uint64_t from, uint64_t to, bool in) {
      if (!in) {
        built.append(run, from, to, run.attributes, *text_);
      } else if (!inserted) {
        insert(built);
        inserted = true;
      }
    });
    return built.finish();
  }

  const InterfacePtr<FmtText> text_;
  const Span span_;
};

}  // namespace

FmtBounds bounds_of(const FmtText& text, const Span& span) {
  return {text.runs[span.startRun].start + span.startOffset, text.runs[span.endRun].start + span.endOffset};
}

Span span_of(const FmtText& text, uint64_t a, uint64_t b) {
  const uint64_t length = text.length();
  const uint64_t lower = std::min({a, b, length});
  const uint64_t higher = std::min(std::max(a, b), length);
  const size_t startRun = text.runAt(lower);
  // The last run that starts below the higher position, or the start run.
  const auto below = std::lower_bound(text.runs.begin() + startRun + 1, text.runs.end(), higher,
                                      [](const FmtRun& run, uint64_t position) { return run.start < position; });
  const size_t endRun = static_cast<size_t>(below - text.runs.begin()) - 1;
  return {startRun, lower - text.runs[startRun].start, endRun, higher - text.runs[endRun].start};
}

void TextBuilder::append(const FmtRun& run, uint64_t from, uint64_t to, const Record& record, const FmtText& linksOf,
                         const WString* linkOverride) {
  const WString* target = linkOverride ? (linkOverride->empty() ? nullptr : linkOverride) : linksOf.linkOf(*record);
  int64_t linkIndex = -1;
  if (target) {
    const auto [entry, added] = linkIndexes_.try_emplace(*target, static_cast<int64_t>(text_->links.size()));
    if (added) text_->links.push_back(*target);
    linkIndex = entry->second;
  }
  Record& shared = derived_[{record.get(), linkIndex}];
  if (!shared) {
    shared = derive(record);
    shared->linkIndex = linkIndex;
  }
  auto& runs = text_->runs;
  const bool isText = run.type == FmtRunType::Text;
  if (isText && !runs.empty() && runs.back().type == FmtRunType::Text && runs.back().attributes == shared) {
    runs.back().text.append(run.text.view().substr(from, to - from));
    return;
  }
  runs.push_back(
      {run.type, shared, isText ? WString(run.text.view().substr(from, to - from)) : WString(), run.picture});
}

InterfacePtr<FmtText> TextBuilder::finish() {
  if (text_->runs.empty()) text_->addRun(Record::make());
  text_->finish();
  derived_.clear();
  return std::move(text_);
}

size_t TextBuilder::KeyHash::operator()(const Key& key) const noexcept {
  return std::hash<const void*>()(key.first) * 31 + std::hash<int64_t>()(key.second);
}

InterfacePtr<FmtText> apply_attributes(const FmtText& text, std::span<const FmtBounds> inside,
                                       const AttributeChange& change) {
  TextBuilder built;
  // Pieces of one record get one changed record.
  std::unordered_map<const FmtAttributes*, Record, std::hash<const void*>, std::equal_to<>,
                     halvo::Allocator<std::pair<const FmtAttributes* const, Record>>>
      changed;
  walk_pieces(text, inside, [&](const FmtRun& run, uint64_t from, uint64_t to, bool in) {
    if (!in) {
      built.append(run, from, to, run.attributes, text);
      return;
    }
    Record& record = changed[run.attributes.get()];
    if (!record) {
      record = Record::make(*run.attributes);
      if (change.font) record->font.copyAttributes(*change.font, change.font->mask);
      if (change.textColor) record->textColor = *change.textColor;
      if (change.backColor) record->backColor = *change.backColor;
      if (change.quoteLevel >= 0) record->quoteLevel = static_cast<uint32_t>(change.quoteLevel);
    }
    built.append(run, from, to, record, text, change.link);
  });
  return built.finish();
}

InterfacePtr<IFmtStringRange> make_range(FmtText& text, const Span& span) {
  return make<FmtRange>(InterfacePtr<FmtText>(&text), span);
}

InterfacePtr<IFmtStringRange> FmtText::getRange(uint64_t a, uint64_t b) {
  return make_range(*this, span_of(*this, a, b));
}

InterfacePtr<IFmtStringRange> FmtText::getWordRange(uint64_t position, bool wholeLine) {
  const size_t run = runAt(position);
  if (position >= runs[run].start + runs[run].length) return make_range(*this, {});
  if (wholeLine) return make_range(*this, line_around(*this, run));
  const uint64_t offset = position - runs[run].start;
  switch (runs[run].type) {
    case FmtRunType::Text:
      return make_range(*this, word_around(*this, run, offset));
    case FmtRunType::Picture:
    case FmtRunType::LineSeparator:
      return make_range(*this, {run, 0, run, 1});
    default:
      return make_range(*this, {run, 0, run, 0});
  }
}

InterfacePtr<IFmtStringRange> FmtText::find(const WString& pattern, const FmtSearchOptions& options) {
  for (size_t first = 0; first < runs.size();) {
    size_t last = first;
    while (last < runs.size() && runs[last].type == FmtRunType::Text) ++last;
    const uint64_t end = last > first ? runs[last - 1].start + runs[last - 1].length : 0;
    if (last > first && end > options.position) {
      const uint64_t from = std::max(options.position, runs[first].start);
      if (pattern.empty()) {
        if (from < end) return getRange(from, from);
      } else if (const int64_t found =
                     find_in_segment(*this, first, last, pattern.view(), options.position, options.caseSensitive);
                 found >= 0) {
        return getRange(static_cast<uint64_t>(found), static_cast<uint64_t>(found) + pattern.size());
      }
    }
    first = std::max(last, first + 1);
  }
  return nullptr;
}

}  // namespace vorn::fmt
