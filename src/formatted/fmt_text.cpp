/*
 * Holds formatted text as a list of runs, each with a shared attribute record, and a list of links
 * that the records refer to by index. Text is built through addRun(), addInline() and
 * appendText(), and finish() must then set the positions before runs can be looked up by them.
 * Equality and key hashes both go through ContentRuns, which joins neighbouring text runs of equal
 * attributes, so it does not matter where a text was cut into runs. Finished records may be shared
 * by several runs and texts, so a change is made in a copy.
 */
#include "formatted/fmt_text.h"

#include <algorithm>
#include <stdexcept>

#include <vorn/base/io/failures.h>

#include "presentation/values/key_fields.h"

namespace vorn {

FmtAttributes::FmtAttributes() noexcept
    : font(Font::AutoFont, 0), textColor(Color::AutoColor, CompositeID()), backColor(Color::AutoColor, CompositeID()) {}

// The parent is deliberately not among the copied members; derive() sets it where one is wanted.
FmtAttributes::FmtAttributes(const FmtAttributes& other) noexcept
    : Refcountable(other),
      font(other.font),
      textColor(other.textColor),
      backColor(other.backColor),
      linkIndex(other.linkIndex),
      flags(other.flags),
      lineHeight(other.lineHeight),
      imageVAlign(other.imageVAlign),
      quoteLevel(other.quoteLevel) {}

FmtAttributes::~FmtAttributes() {
  // Each open tag of a long text derives one record from another; releasing them one inside the other would take
  // as much stack as there are tags.
  SharedPtr<FmtAttributes> next = std::move(parent);
  // Goes up only while this chain is the sole owner. A parent with other owners is left to them.
  while (next && next->refcount() == 1) {
    // Taken out before `next` is released, so that the destructor of that record finds no parent
    // and does not descend further.
    SharedPtr<FmtAttributes> after = std::move(next->parent);
    next = std::move(after);
  }
}

// Links are compared by their text, since an index means something only within its own text. The
// vertical alignment of images takes no part, and add_key_fields() leaves it out too: the two must
// agree, or equal texts would get different keys.
bool FmtAttributes::equal(const FmtAttributes& a, const WString* aLink, const FmtAttributes& b, const WString* bLink) {
  if (!(a.font == b.font) || a.textColor != b.textColor || a.backColor != b.backColor || a.flags != b.flags ||
      a.lineHeight != b.lineHeight || a.quoteLevel != b.quoteLevel) {
    return false;
  }
  if (!aLink || !bLink) return !aLink && !bLink;
  return *aLink == *bLink;
}

namespace fmt {
namespace {

// Stands on a run from the start, as a text has at least one, so there is no state before the
// first or after the last. It keeps the text alive; the pointers it hands out point into that
// text.
class FmtIterator final : public Implements<FmtIterator, IFmtStringIterator> {
 public:
  FmtIterator(InterfacePtr<FmtText> text, size_t index) : text_(std::move(text)), index_(index) {}

  FmtRunType getType() override { return run().type; }
  const FmtAttributes* getAttributes() override { return run().attributes.get(); }
  const WString* getText() override { return &run().text; }

  const OxPicture& getPicture() override {
    if (run().type != FmtRunType::Picture) throw_illegal_state();
    return *run().picture;
  }

  void toMarkup(WString& out) override { write_markup(*text_, wholeRun(), out); }
  InterfacePtr<IFmtStringRange> getRange() override { return make_range(*text_, wholeRun()); }
  InterfacePtr<IFmtStringIterator> clone() override { return make<FmtIterator>(text_, index_); }

  bool next() override {
    if (isLast()) return false;
    ++index_;
    return true;
  }

  bool isLast() override { return index_ + 1 == text_->runs.size(); }

 private:
  const FmtRun& run() const { return text_->runs[index_]; }
  Span wholeRun() const { return {index_, 0, index_, run().length}; }

  const InterfacePtr<FmtText> text_;
  size_t index_;
};

bool is_empty_text(const FmtRun& run) { return run.type == FmtRunType::Text && run.text.empty(); }

// Runs of one text often share the record itself, which saves the full comparison.
bool same_record(const FmtText& text, const FmtRun& a, const FmtRun& b) {
  return a.attributes == b.attributes ||
         FmtAttributes::equal(*a.attributes, text.linkOf(*a.attributes), *b.attributes, text.linkOf(*b.attributes));
}

/// After the last piece of a text, a word that begins no piece.
constexpr uint64_t kEndOfPieces = 0xFF;

}  // namespace

// The parent link keeps the original alive while a text is being built; FmtText::finish() cuts it.
Record derive(const Record& record) {
  Record copy = Record::make(*record);
  copy->parent = record;
  return copy;
}

// Moves to the next piece of content: one run that is not text, or as many text runs as have equal
// attributes. Runs "ab", "" and "cd" with equal attributes form the single piece "abcd". False at
// the end.
bool ContentRuns::next() {
  const auto& runs = text_.runs;
  // Empty text runs are nothing, but for the one run of an empty text, whose record still counts.
  while (end_ < runs.size() && runs.size() > 1 && is_empty_text(runs[end_])) ++end_;
  if (end_ == runs.size()) return false;
  first_ = end_++;
  const FmtRun& first = runs[first_];
  joinedText_ = first.text.view();
  if (first.type != FmtRunType::Text) return true;
  bool joining = false;
  for (; end_ < runs.size() && runs[end_].type == FmtRunType::Text; ++end_) {
    const FmtRun& more = runs[end_];
    // Skipped whatever its attributes are, so an empty run does not split a piece.
    if (more.text.empty()) continue;
    if (!same_record(text_, more, first)) break;
    // The text is copied only when a second run joins; a piece of one run just refers to that
    // run's text.
    if (!joining) joined_ = first.text;
    joining = true;
    joined_.append(more.text);
  }
  // Set after the last append, as each append may move the characters.
  if (joining) joinedText_ = joined_.view();
  return true;
}

bool ContentRuns::sameAs(const ContentRuns& other) const {
  if (type() != other.type() || !FmtAttributes::equal(attributes(), link(), other.attributes(), other.link())) {
    return false;
  }
  if (type() == FmtRunType::Picture) return picture() == other.picture();
  return text() == other.text();
}

bool equal_texts(const FmtText& a, const FmtText& b) {
  ContentRuns left(a);
  ContentRuns right(b);
  for (;;) {
    const bool more = left.next();
    // One text has run out of pieces before the other.
    if (more != right.next()) return false;
    if (!more) return true;
    if (!left.sameAs(right)) return false;
  }
}

// Adds, piece by piece, the fields that equal() and sameAs() compare; a field added there belongs
// here as well.
void add_key_fields(KeyHasher& hash, const FmtText& text) {
  ContentRuns pieces(text);
  while (pieces.next()) {
    const FmtAttributes& record = pieces.attributes();
    const WString* link = pieces.link();
    // Packs three values into one word: the type in the low bits, bit 8 for the presence of a
    // link, the quote level from bit 32 on. A linked piece at quote level 2 adds 0x200000100 to
    // its type. The link bit tells whether a link text follows.
    hash.addInteger(static_cast<uint64_t>(pieces.type()) | uint64_t{link ? 1U : 0U} << 8 |
                    uint64_t{record.quoteLevel} << 32);
    add_key_fields(hash, record.font);
    for (const Color* color : {&record.textColor, &record.backColor}) {
      hash.addInteger(static_cast<uint32_t>(color->kind)).addId(color->id);
    }
    hash.addInteger(record.flags | uint64_t{record.lineHeight} << 32);
    if (link) hash.addText(*link);
    if (pieces.type() == FmtRunType::Text) {
      hash.addText(pieces.text());
    } else if (pieces.type() == FmtRunType::Picture) {
      add_key_fields(hash, pieces.picture());
    }
  }
  hash.addInteger(kEndOfPieces);
}

FmtText::FmtText() { runs.reserve(10); }

uint64_t FmtText::getLength() { return length(); }

const WString* FmtText::getLink(uint64_t index) {
  if (index >= links.size()) throw std::out_of_range("invalid vector<T> subscript");
  return &links[index];
}

void FmtText::toMarkup(WString& out) { write_markup(*this, whole(), out); }

InterfacePtr<IFmtStringIterator> FmtText::begin() { return make<FmtIterator>(InterfacePtr<FmtText>(this), 0); }

// Without a resolver the same text comes back. Otherwise the copy takes over starts and lengths
// with the runs; resolving changes none of them, so finish() is not needed.
InterfacePtr<IFmtString> FmtText::resolve(IFmtStringResolver* resolver) {
  if (!resolver) return InterfacePtr<IFmtString>(this);
  auto copy = make<FmtText>();
  copy->links = links;
  copy->runs = runs;
  for (FmtRun& run : copy->runs) {
    // A copy, because the record in the run is still shared with the source.
    FmtAttributes adjusted(*run.attributes);
    resolver->resolveFont(adjusted.font);
    resolver->resolveColor(adjusted.textColor);
    resolver->resolveColor(adjusted.backColor);
    if (!(adjusted.font == run.attributes->font) || adjusted.textColor != run.attributes->textColor ||
        adjusted.backColor != run.attributes->backColor) {
      // Made only if something differs, so untouched runs go on sharing the source's record.
      run.attributes = Record::make(adjusted);
    }
    if (run.type == FmtRunType::Picture) {
      // The source shares the picture; the resolver changes a copy of its own.
      run.picture = Picture::make(*run.picture);
      resolver->resolvePicture(*run.picture);
    }
  }
  return copy;
}

// Null for a negative index or one past the list; both mean no link.
const WString* FmtText::linkOf(const FmtAttributes& record) const {
  return record.linkIndex >= 0 && static_cast<uint64_t>(record.linkIndex) < links.size() ? &links[record.linkIndex]
                                                                                         : nullptr;
}

// The last run that starts at or before the position, found by binary search. With runs of 3, 0
// and 4 units, position 3 gives run 2, past the empty one, and a position beyond the end gives the
// last run. The first run is left out of the search, so there must be one, and the result cannot
// fall below 0.
size_t FmtText::runAt(uint64_t position) const {
  const auto after = std::upper_bound(runs.begin() + 1, runs.end(), position,
                                      [](uint64_t p, const FmtRun& run) { return p < run.start; });
  return static_cast<size_t>(after - runs.begin()) - 1;
}

// The same, but for a search that starts at `from`: the result is that run or a later one.
size_t FmtText::runAt(uint64_t position, size_t from) const {
  return first_run_after(runs, from + 1, [position](const FmtRun& run) { return position < run.start; }) - 1;
}

void FmtText::addRun(const Record& record) {
  // An empty text run at the end is given the new record and reused, so changes of attributes
  // without text between them leave no empty runs.
  if (!runs.empty() && is_empty_text(runs.back())) {
    runs.back().attributes = record;
    return;
  }
  runs.push_back({.attributes = record});
}

void FmtText::addInline(FmtRunType type, const Record& record) {
  addRun(record);
  runs.back().type = type;
}

// An ampersand underlines the unit after it, and two in a row stand for one. "Save &As" becomes
// the runs "Save ", an underlined "A" and "s". There must already be a run to append to.
void FmtText::appendText(std::u16string_view text, const Record& current, bool literalAmpersands) {
  if (literalAmpersands) {
    runs.back().text.append(text);
    return;
  }
  size_t from = 0;
  // Stops one short of the end, so a last ampersand with nothing to mark stays in the text as it
  // is.
  for (size_t at = 0; at + 1 < text.size(); ++at) {
    if (text[at] != u'&') continue;
    runs.back().text.append(text.substr(from, at - from));
    const char16_t marked = text[++at];
    from = at + 1;
    if (marked == u'&') {
      runs.back().text.push_back(u'&');
      continue;
    }
    Record underlined = derive(current);
    underlined->font.logFont.lfUnderline = 1;
    underlined->font.mask |= kFontUnderline;
    addRun(underlined);
    runs.back().text.push_back(marked);
    // Back to the plain record for the rest; if nothing follows, an empty run is left at the end.
    addRun(current);
  }
  runs.back().text.append(text.substr(from));
}

void FmtText::dropTrailingEmptyRun() {
  // The only run of a text stays, even if it is empty.
  if (runs.size() >= 2 && is_empty_text(runs.back())) runs.pop_back();
}

void FmtText::finish() {
  uint64_t total = 0;
  for (FmtRun& run : runs) {
    // The parents served only while the text was built; keeping them would hold every record that
    // the final ones were derived from.
    if (run.attributes->parent) run.attributes->parent.reset();
    run.start = total;
    // A run other than text takes up one position. The runs "ab", break and "c" start at 0, 2 and
    // 3, and the text has length 4.
    run.length = run.type == FmtRunType::Text ? run.text.size() : 1;
    total += run.length;
  }
}

// Null for null and for implementations other than FmtText.
FmtText* as_fmt_text(IFmtString* text) { return dynamic_cast<FmtText*>(text); }

// Tabs and line separators leave nothing behind, so an index in the result need not be a position
// in the text.
WString plain_text(const FmtText& text) {
  WString out;
  for (const FmtRun& run : text.runs) {
    switch (run.type) {
      case FmtRunType::Text:
        out.append(run.text);
        break;
      case FmtRunType::Picture:
        out.push_back(u' ');
        break;
      case FmtRunType::LineBreak:
        out.push_back(u'\n');
        break;
      case FmtRunType::Tab:
      case FmtRunType::LineSeparator:
        break;
    }
  }
  return out;
}

InterfacePtr<FmtText> build_plain(std::u16string_view rest, bool literalAmpersands) {
  auto built = make<FmtText>();
  const Record current = Record::make();
  built->addRun(current);
  size_t from = 0;
  for (size_t end = rest.find(u'\n'); end != std::u16string_view::npos; end = rest.find(u'\n', from)) {
    built->appendText(rest.substr(from, end - from), current, literalAmpersands);
    // Between two line feeds the last run is an empty text, which the break takes over: "a\n\nb"
    // gives "a", two breaks and "b". Each line is appended separately, so an ampersand right
    // before a line feed stays literal.
    built->addInline(FmtRunType::LineBreak, current);
    built->addRun(current);
    from = end + 1;
  }
  built->appendText(rest.substr(from), current, literalAmpersands);
  // After a final line feed, or a marked last unit, an empty run is left over.
  built->dropTrailingEmptyRun();
  built->finish();
  return built;
}

}  // namespace fmt

InterfacePtr<IFmtString> create_simple_fmt_string(const WString& text, bool literalAmpersands) {
  return fmt::build_plain(text.view(), literalAmpersands);
}

InterfacePtr<IFmtString> create_fmt_string(const WString& markup, bool literalAmpersands) {
  return fmt::parse_markup(markup.view(), literalAmpersands);
}

bool is_equal_fmt_strings(IFmtString* a, IFmtString* b) {
  const fmt::FmtText* left = fmt::as_fmt_text(a);
  const fmt::FmtText* right = fmt::as_fmt_text(b);
  // Only texts of this library can be compared run by run.
  if (!left || !right) throw_illegal_argument(u"string1 && string2");
  return fmt::equal_texts(*left, *right);
}

}  // namespace vorn
