#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/formatted/fmt_string.h>

namespace vorn {
class KeyHasher;
}

namespace vorn::fmt {

using Record = SharedPtr<FmtAttributes>;
using Picture = CountedPtr<OxPicture>;

struct FmtRun {
  FmtRunType type = FmtRunType::Text;
  Record attributes;
  /// Empty for every type but Text.
  WString text;
  /// Shared between texts; only in Picture runs.
  Picture picture;
  /// Of the run's first unit in the whole text.
  uint64_t start = 0;
  /// Of the text for a Text run, 1 for the others.
  uint64_t length = 0;
};

/// The first run from `from` on for which `after` holds, or the number of runs, where `after` holds for every run
/// that follows one for which it holds. The search doubles its steps from `from`, so a run near it is found in few.
template <class After>
size_t first_run_after(std::span<const FmtRun> runs, size_t from, After after) {
  size_t low = from;  // `after` holds for none before it
  size_t high = from;
  for (size_t step = 1; high < runs.size() && !after(runs[high]); step *= 2) {
    low = high + 1;
    high = from + step;
  }
  high = std::min(high, runs.size());
  const auto found =
      std::partition_point(runs.begin() + static_cast<ptrdiff_t>(low), runs.begin() + static_cast<ptrdiff_t>(high),
                           [&after](const FmtRun& run) { return !after(run); });
  return static_cast<size_t>(found - runs.begin());
}

/// A part of a text: from an offset into one run to an offset into the same or a later run.
struct Span {
  size_t startRun = 0;
  uint64_t startOffset = 0;
  size_t endRun = 0;
  uint64_t endOffset = 0;

  bool empty() const noexcept { return startRun == endRun && startOffset == endOffset; }
};

/// A copy of `record` derived from it: its parent is `record`.
Record derive(const Record& record);

/// The text behind IFmtString. It is built by one thread, through the members below, and then never changes.
class FmtText final : public Implements<FmtText, IFmtString> {
 public:
  FmtText();

  uint64_t getLength() override;
  uint64_t getLinkCount() override { return links.size(); }
  const WString* getLink(uint64_t index) override;
  void toMarkup(WString& out) override;
  InterfacePtr<IFmtStringIterator> begin() override;
  InterfacePtr<IFmtStringRange> getRange(uint64_t a, uint64_t b) override;
  InterfacePtr<IFmtStringRange> getWordRange(uint64_t position, bool wholeLine) override;
  InterfacePtr<IFmtStringRange> find(const WString& pattern, const FmtSearchOptions& options) override;
  InterfacePtr<IFmtString> resolve(IFmtStringResolver* resolver) override;

  uint64_t length() const { return runs.back().start + runs.back().length; }
  /// The target of the record's link; null for none.
  const WString* linkOf(const FmtAttributes& record) const;
  /// The last run that starts at or before `position`.
  size_t runAt(uint64_t position) const;
  /// The same, searched from run `from` on, which starts at or before `position`: in time logarithmic in the
  /// distance between the two runs.
  size_t runAt(uint64_t position, size_t from) const;
  /// The whole text.
  Span whole() const { return {0, 0, runs.size() - 1, runs.back().length}; }

  /// Makes the last run an empty text run with `record`: replaces the record of one that is empty already.
  void addRun(const Record& record);
  /// Adds a run with `record` and gives it `type`.
  void addInline(FmtRunType type, const Record& record);
  /// Appends plain text to the last run; without `literalAmpersands`, "&&" is '&' and '&x' gives x a run of its own,
  /// underlined, after which the runs go on with `current`.
  void appendText(std::u16string_view text, const Record& current, bool literalAmpersands);
  /// Drops a trailing empty text run.
  void dropTrailingEmptyRun();
  /// Sets the positions and releases the parents of the records.
  void finish();

  halvo::Vector<WString> links;
  halvo::Vector<FmtRun> runs;
};

/// The text that `IFmtString` stands for when it was made here; null for another implementation or null.
FmtText* as_fmt_text(IFmtString* text);

/// Walks a text's runs as content equality sees them, one piece at a time: adjacent text runs whose records are equal
/// form one piece, and empty text runs none, but for the one run of an empty text. It reads the text, which must
/// outlive it.
class ContentRuns {
 public:
  explicit ContentRuns(const FmtText& text) noexcept : text_(text) {}

  /// Moves to the next piece, the first one on the first call; false after the last.
  bool next();

  FmtRunType type() const noexcept { return run().type; }
  const FmtAttributes& attributes() const noexcept { return *run().attributes; }
  /// The target of the piece's link; null for none.
  const WString* link() const noexcept { return text_.linkOf(attributes()); }
  /// The texts of a text piece's runs, joined; empty for the other types. Valid until next().
  std::u16string_view text() const noexcept { return joinedText_; }
  /// Only for a picture piece.
  const OxPicture& picture() const noexcept { return *run().picture; }

  /// Of one type, with equal records, and of equal texts or pictures.
  bool sameAs(const ContentRuns& other) const;

 private:
  const FmtRun& run() const noexcept { return text_.runs[first_]; }

  const FmtText& text_;
  /// The first run of the piece, and the run after it.
  size_t first_ = 0;
  size_t end_ = 0;
  /// The text of a piece of several runs.
  WString joined_;
  std::u16string_view joinedText_;
};

/// A finished text of plain text, with line breaks.
InterfacePtr<FmtText> build_plain(std::u16string_view text, bool literalAmpersands);
/// Content equality: how equal text is split into runs, and empty text runs, don't matter.
bool equal_texts(const FmtText& a, const FmtText& b);
/// Adds each piece of the text's content, as equal_texts() compares them, so that texts equal in content add alike.
/// Throws what reading a picture's file throws.
void add_key_fields(KeyHasher& hash, const FmtText& text);
/// Whether two mark-up texts have the same content; identical texts are not parsed.
bool equal_markup(const WString& a, const WString& b);
/// Parses mark-up into a finished text.
InterfacePtr<FmtText> parse_markup(std::u16string_view markup, bool literalAmpersands);
/// Appends the mark-up of a span.
void write_markup(const FmtText& text, const Span& span, WString& out);
/// The runs as plain text: a space for a picture, '\n' for a line break.
WString plain_text(const FmtText& text);
/// A range over a span of `text`.
InterfacePtr<IFmtStringRange> make_range(FmtText& text, const Span& span);

}  // namespace vorn::fmt
