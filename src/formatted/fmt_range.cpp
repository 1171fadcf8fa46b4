/*
 * Finds ranges in a formatted text by position, word, line or search, and makes new texts from
 * them. A range is a span of run indexes with offsets, while edits work on absolute positions, so
 * bounds_of() and span_of() translate between the two. An edit leaves its source alone:
 * walk_pieces() cuts the runs at the ends of the range, and a TextBuilder joins old and new pieces
 * into another text with its own records and links. All this relies on the starts and lengths that
 * FmtText::finish() has set.
 */
#include <algorithm>
#include <optional>
#include <span>

#include <halvo/unordered_map.h>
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
      // Spaces count here too, so the place where a word begins matters: in "a, b" the word at the
      // comma is ", ", but the word at the space is the space alone.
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
      // The end offset is exclusive, so it is also the index of the next unit to test.
      ++word.endOffset;
    } else if (word.endOffset == runs[word.endRun].length && word.endRun + 1 < runs.size() &&
               joins(word.endRun + 1, 0)) {
      ++word.endRun;
      // The first unit of the next run has just been accepted, hence 1 and not 0.
      word.endOffset = 1;
    } else {
      break;
    }
  }
  return word;
}

// A break belongs to the line it ends. With runs text, break, text, both run 0 and run 1 give the
// line of runs 0 to 1, and run 2 gives a line of its own.
Span line_around(const FmtText& text, size_t run) {
  const auto& runs = text.runs;
  size_t first = run;
  while (first > 0 && !is_break(runs[first - 1])) --first;
  size_t last = run;
  while (last + 1 < runs.size() && !is_break(runs[last])) ++last;
  return {first, 0, last, runs[last].length};
}

/// Where a search of one stretch of adjacent text runs ended: the occurrence found, or the run after the stretch.
struct SegmentFinding {
  std::optional<uint64_t> found;
  size_t end = 0;
};

/// The first occurrence in the stretch of text runs from `first` on, at or after `from`. The units are gathered from
/// `from` on, a run at a time, only as far as the search needs them.
SegmentFinding find_in_segment(const FmtText& text, size_t first, View pattern, uint64_t from, bool caseSensitive) {
  const auto& runs = text.runs;
  // The absolute position of the first gathered unit; an index in `gathered` plus this is a
  // position in the text.
  const uint64_t origin = std::max(from, runs[first].start);
  WString gathered;
  size_t next = 0;  // the first place in `gathered` where an occurrence may still start
  size_t at = first;
  for (; at < runs.size() && runs[at].type == FmtRunType::Text; ++at) {
    const FmtRun& run = runs[at];
    if (run.start + run.length <= origin) continue;
    gathered.append(run.text.view().substr(origin > run.start ? static_cast<size_t>(origin - run.start) : 0));
    if (gathered.size() < pattern.size()) continue;
    const size_t end = gathered.size() - pattern.size() + 1;  // past the last place where one can start yet
    if (caseSensitive) {
      const size_t found = gathered.view().find(pattern, next);
      if (found != View::npos) return {origin + found, at};
    } else {
      for (size_t place = next; place < end; ++place) {
        if (compare_nocase(gathered.view().substr(place, pattern.size()), pattern) == 0) return {origin + place, at};
      }
    }
    // Places before `end` are done with. With 5 units gathered and a pattern of 3, places 0 to 2
    // have been tried, and the next round goes on at 3, where more units were needed.
    next = end;
  }
  return {std::nullopt, at};
}

// A range over one text, which it keeps alive. The edits return a text and leave the range on the
// old one.
class FmtRange final : public Implements<FmtRange, IFmtStringRange> {
 public:
  FmtRange(InterfacePtr<FmtText> text, const Span& span) : text_(std::move(text)), span_(span) {}

  FmtBounds getBounds() override { return bounds_of(*text_, span_); }

  // Takes only the pieces inside. An empty range has none, and finish() then supplies the single
  // empty run that a text needs.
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
    // Null and foreign implementations both end up as null here, and throw.
    const FmtText* replacement = as_fmt_text(other);
    if (!replacement) throw_illegal_argument(u"other");
    // An empty range has no place for an insertion: the same text comes back, not a copy.
    if (span_.empty()) return self();
    const FmtRun& startRun = text_->runs[span_.startRun];
    return replaced(replacement->length() > 0, [&](TextBuilder& built) {
      for (const FmtRun& run : replacement->runs) {
        // The record must go with the text that its link index refers to: this text for the kept
        // attributes of the range's first run, the replacement for its own.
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
    // With nothing to change, the same text is returned. A link that is given but empty does count
    // as a change, as it removes links.
    if (span_.empty() || (!font && !textColor && !backColor && !link && quoteLevel < 0)) return self();
    const FmtBounds inside[] = {getBounds()};
    return apply_attributes(*text_, inside, {font, textColor, backColor, link, quoteLevel});
  }

  InterfacePtr<IFmtString> replaceWithText(const WString& text) override {
    if (span_.empty()) return self();
    const FmtRun& startRun = text_->runs[span_.startRun];
    return replaced(!text.empty(), [&](TextBuilder& built) {
      // The run needs no record of its own, since append() takes it separately. Line feeds in
      // `text` stay units of this one run and do not become breaks.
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
    // With nothing to insert, this counts as done from the start, and the range is simply cut out.
    // Otherwise the flag keeps a range over several runs from getting the insertion once per run.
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

// The way back from span_of(): two spans can name the same place, as the end of one run is the
// start of the next.
FmtBounds bounds_of(const FmtText& text, const Span& span) {
  return {text.runs[span.startRun].start + span.startOffset, text.runs[span.endRun].start + span.endOffset};
}

Span span_of(const FmtText& text, uint64_t a, uint64_t b, size_t from) {
  const uint64_t length = text.length();
  const uint64_t lower = std::min({a, b, length});
  const uint64_t higher = std::min(std::max(a, b), length);
  const size_t startRun = from == kNoRun ? text.runAt(lower) : text.runAt(lower, from);
  // The last run that starts below the higher position, or the start run.
  const size_t endRun =
      first_run_after(text.runs, startRun + 1, [higher](const FmtRun& run) { return run.start >= higher; }) - 1;
  return {startRun, lower - text.runs[startRun].start, endRun, higher - text.runs[endRun].start};
}

void TextBuilder::append(const FmtRun& run, uint64_t from, uint64_t to, const Record& record, const FmtText& linksOf,
                         const WString* linkOverride) {
  const WString* target = linkOverride ? (linkOverride->empty() ? nullptr : linkOverride) : linksOf.linkOf(*record);
  int64_t linkIndex = -1;
  if (target) {
    // The candidate index is the next free place in the list, so a link seen for the first time
    // gets it, and a known one keeps its earlier index.
    const auto [entry, added] = linkIndexes_.try_emplace(*target, static_cast<int64_t>(text_->links.size()));
    if (added) text_->links.push_back(*target);
    linkIndex = entry->second;
  }
  // The link index is part of the key because one source record can come with different links, by
  // way of an override, and then needs several records here.
  Record& shared = derived_[{record.get(), linkIndex}];
  if (!shared) {
    // derive() keeps the source record as the parent. That also holds its address, which serves as
    // the key, until finish(), so no other record can turn up under it.
    shared = derive(record);
    shared->linkIndex = linkIndex;
  }
  auto& runs = text_->runs;
  const bool isText = run.type == FmtRunType::Text;
  // Neighbouring text with the same record grows the last run, so cutting a run and appending all
  // its pieces unchanged does not split it.
  if (isText && !runs.empty() && runs.back().type == FmtRunType::Text && runs.back().attributes == shared) {
    runs.back().text.append(run.text.view().substr(from, to - from));
    return;
  }
  // Start and length are left to finish(). For runs other than text, `from` and `to` play no part.
  runs.push_back(
      {run.type, shared, isText ? WString(run.text.view().substr(from, to - from)) : WString(), run.picture});
}

InterfacePtr<FmtText> TextBuilder::finish() {
  // A text has at least one run: runAt() and the iterators count on a first one.
  if (text_->runs.empty()) text_->addRun(Record::make());
  text_->finish();
  derived_.clear();
  // The text is given away, so a builder serves for one text only.
  return std::move(text_);
}

size_t TextBuilder::KeyHash::operator()(const Key& key) const noexcept {
  return std::hash<const void*>()(key.first) * 31 + std::hash<int64_t>()(key.second);
}

InterfacePtr<FmtText> apply_attributes(const FmtText& text, std::span<const FmtBounds> inside,
                                       const AttributeChange& change) {
  TextBuilder built;
  // Pieces of one record get one changed record.
  halvo::UnorderedMap<const FmtAttributes*, Record, std::hash<const void*>, std::equal_to<>> changed;
  walk_pieces(text, inside, [&](const FmtRun& run, uint64_t from, uint64_t to, bool in) {
    if (!in) {
      built.append(run, from, to, run.attributes, text);
      return;
    }
    // Keyed by the source record, so that neighbours which shared a record share the changed one
    // as well and append() can join them again.
    Record& record = changed[run.attributes.get()];
    if (!record) {
      record = Record::make(*run.attributes);
      if (change.font) record->font.copyAttributes(*change.font, change.font->mask);
      if (change.textColor) record->textColor = *change.textColor;
      if (change.backColor) record->backColor = *change.backColor;
      if (change.quoteLevel >= 0) record->quoteLevel = static_cast<uint32_t>(change.quoteLevel);
    }
    // Without a new link, the copied link index is still looked up in the source text.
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
  // True at or past the end of the text; the answer is then an empty range at its start.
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
      // A line break or a tab gives an empty range at its place, unlike a picture or a line
      // separator, which count as words of one unit.
      return make_range(*this, {run, 0, run, 0});
  }
}

InterfacePtr<IFmtStringRange> FmtText::find(const WString& pattern, const FmtSearchOptions& options) {
  // The runs before the one at the position end at or before it. An empty run holds no position.
  for (size_t at = runAt(options.position); at < runs.size(); ++at) {
    const FmtRun& run = runs[at];
    if (run.type != FmtRunType::Text || run.length == 0 || run.start + run.length <= options.position) continue;
    // An empty pattern is found at once, at the position asked for or at the start of the first
    // later run with text.
    if (pattern.empty()) return getRange(std::max(options.position, run.start), std::max(options.position, run.start));
    const SegmentFinding finding = find_in_segment(*this, at, pattern.view(), options.position, options.caseSensitive);
    if (finding.found) return make_range(*this, span_of(*this, *finding.found, *finding.found + pattern.size(), at));
    // The run that ended the stretch is not a text run, so the loop may step over it.
    at = finding.end;
  }
  return nullptr;
}

}  // namespace vorn::fmt
