#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <ranges>
#include <source_location>
#include <utility>

#include <unicode/uchar.h>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/base/io/writer.h>
#include <vorn/editor/rich_document.h>
#include <vorn/errors/exception.h>
#include <vorn/files/storages.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/stream_adapter.h>
#include <vorn/script/connection_point.h>
#include <vorn/streams/memory_file.h>

#include "editor/tech_log_report.h"
#include "editor/text_store.h"

namespace vorn {
namespace {

using Change = IRichDocumentSink::Change;
using ChangeKind = IRichDocumentSink::ChangeKind;
using Event = IRichDocumentSink::Event;
using TextPos = IRichDocument::TextPos;
using Changes = halvo::Vector<Change>;
using editor::report_to_tech_log;
using editor::Stream;
using editor::TextStore;

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
/// A data block's header: its key and the size of its data.
constexpr uint64_t kBlockHeader = 24;

bool is_high_surrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool is_word_unit(char16_t unit) noexcept { return unit == u'_' || u_isalnum(unit); }
char16_t fold(char16_t unit) noexcept { return static_cast<char16_t>(u_foldCase(unit, U_FOLD_CASE_DEFAULT)); }

/// The lengths of the lines that `text` makes, each but the last with its delimiter.
halvo::Vector<uint64_t> line_lengths(const char16_t* text, uint64_t length) {
  halvo::Vector<uint64_t> lengths;
  lengths.reserve(std::max<uint64_t>(length / 40, 10));
  lengths.push_back(0);
  for (uint64_t i = 0; i < length; ++i) {
    ++lengths.back();
    if (text[i] == kLF || (text[i] == kCR && (i + 1 == length || text[i + 1] != kLF))) lengths.push_back(0);
  }
  return lengths;
}

/// The lines at the ends of an edit whose delimiters it may have broken: for each, the first line and the end of
/// the lines that its delimiter may reach into.
struct Edges {
  struct Range {
    uint64_t first;
    uint64_t last;
  };
  std::array<Range, 4> ranges{};
  size_t count = 0;

  void add(uint64_t first, uint64_t last) noexcept { ranges[count++] = {first, last}; }
  /// Follows a line joined to `line` (-1) or split from it (+1), in the ranges from the `from`th on.
  void follow(size_t from, uint64_t line, int64_t delta) noexcept {
    for (size_t i = from; i < count; ++i) {
      for (uint64_t* bound : {&ranges[i].first, &ranges[i].last})
        if (*bound > line) *bound = static_cast<uint64_t>(static_cast<int64_t>(*bound) + delta);
    }
  }
};

void fold_case(WString& text) {
  for (char16_t& unit : text) unit = fold(unit);
}

/// Steps through the text of one line by code points or by words, forward or back. A step that can't be made
/// leaves the column where it is.
class LineSteps {
 public:
  LineSteps(uint32_t unit, bool forward) noexcept : words_(unit == IRichDocument::Words), forward_(forward) {}

  void load(WString text) noexcept { text_ = std::move(text); }
  uint64_t size() const noexcept { return text_.size(); }
  /// Where a step from `c` starts: the start of the code point, or of the word, that holds it.
  uint64_t align(uint64_t c) const { return words_ ? wordStart(alignPoint(c)) : alignPoint(c); }
  uint64_t step(uint64_t c) const {
    if (forward_) {
      if (c >= text_.size()) return c;
      if (!words_) return nextPoint(c);
      const uint32_t kind = classOf(c);
      do c = nextPoint(c);
      while (c < text_.size() && classOf(c) == kind);
      return c;
    }
    if (c == 0) return words_ ? wordStart(0) : 0;
    return words_ ? wordStart(previousPoint(c)) : previousPoint(c);
  }

 private:
  uint32_t classOf(uint64_t c) const { return word_char_class(text_[c]); }
  uint64_t alignPoint(uint64_t c) const {
    return c > 0 && c < text_.size() && is_low_surrogate(text_[c]) && is_high_surrogate(text_[c - 1]) ? c - 1 : c;
  }
  uint64_t nextPoint(uint64_t c) const {
    return c + (is_high_surrogate(text_[c]) && c + 1 < text_.size() && is_low_surrogate(text_[c + 1]) ? 2 : 1);
  }
  uint64_t previousPoint(uint64_t c) const { return c - (is_low_surrogate(text_[c - 1]) && c != 1 ? 2 : 1); }
  uint64_t wordStart(uint64_t c) const {
    if (c >= text_.size()) return c;
    const uint32_t kind = classOf(c);
    while (c > 0) {
      const uint64_t back = is_low_surrogate(text_[c - 1]) && c >= 2 && is_high_surrogate(text_[c - 2]) ? c - 2 : c - 1;
      if (classOf(back) != kind) break;
      c = back;
    }
    return c;
  }

  WString text_;
  bool words_;
  bool forward_;
};

/// The same changes seen from the other side: reversed, each turned round.
void invert(Changes& changes) noexcept {
  std::ranges::reverse(changes);
  for (Change& change : changes) {
    switch (change.kind) {
      case ChangeKind::LinesReplaced:
        std::swap(change.arg1, change.arg2);
        break;
      case ChangeKind::TextReplaced:
        std::swap(change.arg2, change.arg3);
        break;
      case ChangeKind::LinesJoined:
        change = {ChangeKind::LineSplit, change.line - 1, change.arg1, 0, 0};
        break;
      case ChangeKind::LineSplit:
        change = {ChangeKind::LinesJoined, change.line + 1, change.arg1, 0, 0};
        break;
    }
  }
}

class RichDocument final
    : public ImplementsAggregatable<RichDocument, IRichDocument, ConnectionPoints<IRichDocumentSink>> {
 public:
  RichDocument() {
    store_.begin(false);
    const uint64_t emptyLine = 0;
    store_.replace(Stream::Lines, 0, 0, &emptyLine, 1);
    store_.commit();
    store_.setSavePoint();
  }

  int64_t getDistance(const TextPos& from, const TextPos& to) override {
    return static_cast<int64_t>(offsetOf(normalize(to)) - offsetOf(normalize(from)));
  }
  uint64_t getLength() override { return store_.text().size(); }
  uint64_t movePosition(uint32_t unit, TextPos& position, uint64_t count, bool forward) override;
  bool find(TextPos& from, TextPos& to, const WString& pattern, const FindOptions& options) override;
  uint64_t getLineCount() override { return lineCount(); }
  uint64_t getLineLength(uint64_t line, uint64_t* contentLength) override {
    if (line >= lineCount()) throw_illegal_argument(u"The line lies past the text.");
    if (contentLength) *contentLength = this->contentLength(line);
    return fullLength(line);
  }
  TextPos replace(const TextPos& from, const TextPos& to, const char16_t* text, uint64_t length) override;
  void getText(IWriter* writer, const TextPos& from, const TextPos& to, uint32_t delimiterMode) override {
    deliverText(from, to, delimiterMode, [&](const char16_t* units, uint64_t count) { writer->write(units, count); });
  }
  void getText(WString* text, const TextPos& from, const TextPos& to, uint32_t delimiterMode) override {
    deliverText(from, to, delimiterMode, [&](const char16_t* units, uint64_t count) { text->append(units, count); });
  }

  uint64_t getDataSize(uint32_t kind, const GUID& key) override { return findBlock(kind, key).size; }
  void replaceData(uint32_t kind, const GUID& key, uint64_t offset, uint64_t count, const void* data,
                   uint64_t length) override;
  void setData(uint32_t kind, const GUID& key, IFile* file) override;
  void setData(uint32_t kind, const GUID& key, const void* data, uint64_t length) override;
  void readData(uint32_t kind, const GUID& key, IFile* file) override;
  uint64_t readData(uint32_t kind, const GUID& key, void* buffer, uint64_t offset, uint64_t count) override;

  void setActionCode(uint64_t code) override {
    if (!store_.isOpen()) throw_illegal_state(u"No action is open.");
    store_.setActionCode(code);
  }
  bool getUndoActionCode(uint64_t* code) override {
    const std::optional<uint64_t> found = store_.isOpen() ? store_.actionCode() : store_.undoActionCode();
    if (found) *code = *found;
    return found.has_value();
  }
  bool getRedoActionCode(uint64_t* code) override {
    const std::optional<uint64_t> found = store_.redoActionCode();
    if (found) *code = *found;
    return found.has_value();
  }
  void setSavePoint() override { store_.setSavePoint(); }
  bool isModified() override { return store_.isModified(); }
  void openAction(bool undoable) override {
    cancelAction();
    store_.begin(undoable);
    ++actionsOpened_;
    changes_.clear();
    fire(Event::ActionOpened);
  }
  void closeAction() override;
  void cancelAction() override;
  bool isActionOpen() override { return store_.isOpen(); }
  bool undo(bool queryOnly) override;
  bool redo(bool queryOnly) override;
  void clearUndoRedo() override {
    if (store_.isOpen()) throw_illegal_state(u"An action is open.");
    store_.clearUndoRedo();
  }

 private:
  struct Place {
    uint64_t line;
    uint64_t column;
    friend auto operator<=>(const Place&, const Place&) = default;
  };
  struct Block {
    uint64_t offset;  ///< of the header, or the end of the stream when there is no block
    uint64_t size;
    bool found;
  };

  uint64_t lineCount() const noexcept { return store_.lines().size(); }
  uint64_t lineStart(uint64_t line) const noexcept { return store_.lines().weightBefore(line); }
  uint64_t fullLength(uint64_t line) const noexcept { return store_.lines().at(line); }
  uint64_t contentLength(uint64_t line) const noexcept;
  char16_t unitAt(uint64_t offset) const noexcept { return store_.text().at(offset); }
  WString textOf(uint64_t offset, uint64_t count) const;
  /// The end of the first delimiter in `count` units from `offset`, counted from `offset`; kNone without one. A CR
  /// that ends the range counts.
  uint64_t delimiterEnd(uint64_t offset, uint64_t count) const;

  Place normalize(const TextPos& position) const;
  std::pair<Place, Place> ordered(const TextPos& from, const TextPos& to) const {
    const Place a = normalize(from);
    const Place b = normalize(to);
    return b < a ? std::pair(b, a) : std::pair(a, b);
  }
  uint64_t offsetOf(const Place& place) const noexcept { return lineStart(place.line) + place.column; }
  /// Moves `place` by `count` units of the text, or as far as it goes; returns the units moved.
  uint64_t moveByUnits(Place& place, uint64_t count, bool forward) const;
  /// Moves `place` by `count` code points or words, across lines, or as far as it goes; returns the steps made.
  uint64_t moveBySteps(uint32_t unit, Place& place, uint64_t count, bool forward) const;
  /// The column of the nearest match of `wanted` (folded for a search that ignores case) in the columns
  /// [first, last) of `line`.
  std::optional<uint64_t> findInLine(uint64_t line, uint64_t first, uint64_t last, const WString& wanted,
                                     const FindOptions& options, bool forward) const;
  template <class Deliver>
  void deliverText(const TextPos& from, const TextPos& to, uint32_t delimiterMode, Deliver&& deliver);

  /// Runs `body` as the one edit of the open action. The changes it records reach the action's list and the sinks;
  /// a failure, even one of a sink, cancels the action.
  template <class Body>
  auto edit(bool text, Body&& body);
  void record(const Change& change) { scope_->push_back(change); }

  Place replaceText(Place a, Place b, const char16_t* text, uint64_t length);
  /// Splits the one line that an edit of several lines starts and ends in, so that `b` starts a line.
  void splitAtEnd(Place& a, Place& b);
  /// Replaces what lies between `a` and `b`, which ends on a later line than it starts or at a line's start, with
  /// `text`, whose lines are `lengths`; `b` becomes the end of the new text.
  void replaceAcrossLines(const Place& a, Place& b, const char16_t* text, uint64_t length,
                          const halvo::Vector<uint64_t>& lengths);
  void replaceInLine(uint64_t line, uint64_t from, uint64_t to, const char16_t* units, uint64_t count);
  void splitLine(uint64_t line, uint64_t column);
  /// Appends line + 1 to `line`, and returns the former length of `line`.
  uint64_t joinLine(uint64_t line);
  /// Split and join that keep `a` and `b` on the same text.
  void splitLineKeeping(uint64_t line, uint64_t column, Place& a, Place& b);
  void joinLineKeeping(uint64_t line, Place& a, Place& b);
  /// The full length of a line that ends in a delimiter; kNone for one that doesn't.
  uint64_t delimitedLength(uint64_t line) const noexcept;
  void repairDelimiters(Place& a, Place& b);
  Edges edgesOf(const Place& a, const Place& b) const noexcept;
  void repairEdge(Edges& edges, size_t index, Place& a, Place& b);
  void normalizeLines(uint64_t first, uint64_t end, Place& a, Place& b);

  static void checkKind(uint32_t kind) {
    if (kind > 1) throw_illegal_argument(u"A data block is of kind 0 or 1.");
  }
  static Stream streamOf(uint32_t kind) { return kind == 0 ? Stream::TrackedData : Stream::UntrackedData; }
  Block findBlock(uint32_t kind, const GUID& key) const;
  void changeBlock(uint32_t kind, const GUID& key, uint64_t offset, uint64_t count, const void* data, uint64_t length);

  /// Tells the sinks of an event without changes.
  void fire(Event event) { deliver(event, Changes()); }
  /// Delivers records without copying them, so that once a change is made its report can't fail for want of memory.
  /// They must not be the action's list, which a sink that opens an action empties.
  void deliver(Event event, const Changes& records);
  /// Ends the open action without a trace, and tells the sinks.
  void cancelQuietly() noexcept;
  void storeChangeList();
  Changes loadChangeList() const;

  TextStore store_;
  Changes changes_;  ///< The open action's changes so far.
  Changes* scope_ = nullptr;
  uint32_t changedDeliveries_ = 0;
  /// Tells the open action from one that a sink opened in its place.
  uint64_t actionsOpened_ = 0;
};

const ClassEntry<RichDocument> kRichDocumentClass{kRichDocumentClsid};

uint64_t RichDocument::contentLength(uint64_t line) const noexcept {
  const uint64_t full = fullLength(line);
  if (full == 0) return 0;
  const uint64_t end = lineStart(line) + full;
  if (unitAt(end - 1) == kLF) return full >= 2 && unitAt(end - 2) == kCR ? full - 2 : full - 1;
  return unitAt(end - 1) == kCR ? full - 1 : full;
}

WString RichDocument::textOf(uint64_t offset, uint64_t count) const {
  WString text;
  text.reserve(count);
  store_.text().read(offset, count, [&](const char16_t* units, uint64_t n) { text.append(units, n); });
  return text;
}

uint64_t RichDocument::delimiterEnd(uint64_t offset, uint64_t count) const {
  const uint64_t at = store_.text().nextWeighed(offset);
  if (at - offset >= count) return kNone;
  if (unitAt(at) == kLF) return at - offset + 1;
  return at - offset + 1 < count && unitAt(at + 1) == kLF ? at - offset + 2 : at - offset + 1;
}

RichDocument::Place RichDocument::normalize(const TextPos& position) const {
  const uint64_t count = lineCount();
  if (position.line > count) throw_illegal_argument(u"The line lies past the text.");
  if (position.line == count) {
    if (position.column != 0) throw_illegal_argument(u"Only column 0 follows the last line.");
    return {count - 1, fullLength(count - 1)};
  }
  return {position.line, std::min(position.column, fullLength(position.line))};
}

template <class Deliver>
void RichDocument::deliverText(const TextPos& from, const TextPos& to, uint32_t delimiterMode, Deliver&& deliver) {
  const auto [a, b] = ordered(from, to);
  if (delimiterMode == AsStored) {
    const uint64_t start = offsetOf(a);
    store_.text().read(start, offsetOf(b) - start, deliver);
    return;
  }
  const std::u16string_view delimiter = delimiterMode == AsLF ? u"\n" : delimiterMode == AsCRLF ? u"\r\n" : u"";
  for (uint64_t line = a.line; line <= b.line; ++line) {
    const uint64_t content = contentLength(line);
    const uint64_t first = line == a.line ? std::min(a.column, content) : 0;
    const uint64_t last = line == b.line ? std::min(b.column, content) : content;
    if (last > first) store_.text().read(lineStart(line) + first, last - first, deliver);
    if (!delimiter.empty() && (line != b.line || b.column > content)) deliver(delimiter.data(), delimiter.size());
  }
}

template <class Body>
auto RichDocument::edit(bool text, Body&& body) {
  if (scope_ || !store_.isOpen()) throw_illegal_state(u"Edits are made one at a time inside an action.");
  if (text && changedDeliveries_ > 0) throw_illegal_state(u"The text can't change while a change is reported.");
  Changes records;
  scope_ = &records;
  try {
    auto result = body();
    changes_.insert(changes_.end(), records.begin(), records.end());
    scope_ = nullptr;
    if (!records.empty()) {
      ++changedDeliveries_;
      const struct Leave {
        uint32_t& count;
        ~Leave() { --count; }
      } leave{changedDeliveries_};
      deliver(Event::Changed, records);
    }
    return result;
  } catch (...) {
    // Sinks that already followed the change follow the cancel too.
    if (scope_ == &records) scope_ = nullptr;
    cancelQuietly();
    throw;
  }
}

IRichDocument::TextPos RichDocument::replace(const TextPos& from, const TextPos& to, const char16_t* text,
                                             uint64_t length) {
  return edit(true, [&] {
    const auto [a, b] = ordered(from, to);
    const Place end = replaceText(a, b, text, length);
    return TextPos{end.line, end.column};
  });
}

RichDocument::Place RichDocument::replaceText(Place a, Place b, const char16_t* text, uint64_t length) {
  if (a == b && length == 0) return b;
  const halvo::Vector<uint64_t> lengths = line_lengths(text, length);
  if (a.line == b.line) {
    if (lengths.size() == 1) {
      replaceInLine(a.line, a.column, b.column, text, length);
      b.column = a.column + length;
      repairDelimiters(a, b);
      return b;
    }
    splitAtEnd(a, b);
  }
  replaceAcrossLines(a, b, text, length, lengths);
  repairDelimiters(a, b);
  return normalize(TextPos{b.line, b.column});
}

void RichDocument::splitAtEnd(Place& a, Place& b) {
  const uint64_t full = fullLength(a.line);
  if (a.column == b.column) {
    if (a.column != 0 && b.column == full) {
      a = b = {a.line + 1, 0};
    } else if (a.column != 0) {
      splitLine(a.line, b.column);
      b = {b.line + 1, 0};
    }
  } else {
    if (b.column != full) splitLine(a.line, b.column);
    b = {b.line + 1, 0};
  }
}

void RichDocument::replaceAcrossLines(const Place& a, Place& b, const char16_t* text, uint64_t length,
                                      const halvo::Vector<uint64_t>& lengths) {
  uint64_t firstLeft = 0;  // the lines [firstLeft, lastLeft) are still to be placed
  uint64_t lastLeft = lengths.size();
  uint64_t frontUsed = 0;  // units placed from the front of the text
  uint64_t firstWhole = a.line;
  if (a.column != 0) {
    replaceInLine(a.line, a.column, fullLength(a.line), text, lengths[0]);
    frontUsed = lengths[0];
    firstLeft = 1;
    firstWhole = a.line + 1;
  }
  if (b.line < lineCount()) {
    if (b.column < fullLength(b.line)) {
      uint64_t last = 0;
      if (firstLeft < lastLeft) last = lengths[--lastLeft];
      replaceInLine(b.line, 0, b.column, text + length - last, last);
      b.column = last;
    } else {
      b = {b.line + 1, 0};
    }
  }
  if (firstWhole >= b.line && firstLeft >= lastLeft) return;
  const uint64_t start = lineStart(firstWhole);
  store_.replace<char16_t>(Stream::Text, start, lineStart(b.line) - start, nullptr, 0);
  store_.replace<uint64_t>(Stream::Lines, firstWhole, b.line - firstWhole, nullptr, 0);
  const uint64_t added = lastLeft - firstLeft;
  uint64_t units = 0;
  for (uint64_t i = firstLeft; i < lastLeft; ++i) units += lengths[i];
  store_.replace(Stream::Lines, firstWhole, 0, lengths.data() + firstLeft, added);
  store_.replace(Stream::Text, start, 0, text + frontUsed, units);
  record({ChangeKind::LinesReplaced, firstWhole, b.line, firstWhole + added, 0});
  b.line = firstWhole + added;
}

void RichDocument::replaceInLine(uint64_t line, uint64_t from, uint64_t to, const char16_t* units, uint64_t count) {
  if (from == to && count == 0) return;
  store_.replace(Stream::Text, lineStart(line) + from, to - from, units, count);
  if (to - from != count) {
    const uint64_t length = fullLength(line) - (to - from) + count;
    store_.replace(Stream::Lines, line, 1, &length, 1);
  }
  record({ChangeKind::TextReplaced, line, from, to, from + count});
}

void RichDocument::splitLine(uint64_t line, uint64_t column) {
  const uint64_t length = fullLength(line);
  if (column > length) throw_illegal_argument(u"The split lies past the line.");
  const uint64_t parts[] = {column, length - column};
  store_.replace(Stream::Lines, line, 1, parts, 2);
  record({ChangeKind::LineSplit, line, column, 0, 0});
}

uint64_t RichDocument::joinLine(uint64_t line) {
  const uint64_t length = fullLength(line);
  const uint64_t joined = length + fullLength(line + 1);
  store_.replace(Stream::Lines, line, 2, &joined, 1);
  record({ChangeKind::LinesJoined, line + 1, length, 0, 0});
  return length;
}

void RichDocument::splitLineKeeping(uint64_t line, uint64_t column, Place& a, Place& b) {
  splitLine(line, column);
  for (Place* place : {&a, &b}) {
    if (place->line == line && place->column > column) {
      *place = {line + 1, place->column - column};
    } else if (place->line > line) {
      ++place->line;
    }
  }
}

void RichDocument::joinLineKeeping(uint64_t line, Place& a, Place& b) {
  const uint64_t joinedAt = joinLine(line);
  for (Place* place : {&a, &b}) {
    if (place->line == line + 1) {
      *place = {line, place->column + joinedAt};
    } else if (place->line > line + 1) {
      --place->line;
    }
  }
}

uint64_t RichDocument::delimitedLength(uint64_t line) const noexcept {
  const uint64_t full = fullLength(line);
  if (full == 0) return kNone;
  const char16_t last = unitAt(lineStart(line) + full - 1);
  return last == kCR || last == kLF ? full : kNone;
}

void RichDocument::repairDelimiters(Place& a, Place& b) {
  Edges edges = edgesOf(a, b);
  for (size_t i = 0; i < edges.count; ++i) repairEdge(edges, i, a, b);
  // What the edges don't settle, such as a CR and an LF that now meet: make every line but the last end with
  // exactly one delimiter and hold no other, around both ends of the edit.
  normalizeLines(a.line > 0 ? a.line - 1 : 0, a.line + 2, a, b);
  normalizeLines(b.line > 0 ? b.line - 1 : 0, b.line + 2, a, b);
}

Edges RichDocument::edgesOf(const Place& a, const Place& b) const noexcept {
  Edges edges;
  for (const Place& place : {a, b}) {
    if (place.line == lineCount()) {
      edges.add(place.line - 1, place.line);
      continue;
    }
    if (place.column == 0 && place.line != 0) edges.add(place.line - 1, place.line + 1);
    if (place.column == fullLength(place.line) && place.line + 1 < lineCount()) edges.add(place.line, place.line + 2);
  }
  return edges;
}

void RichDocument::repairEdge(Edges& edges, size_t index, Place& a, Place& b) {
  const uint64_t line = edges.ranges[index].first;
  const uint64_t last = edges.ranges[index].last;
  if (line >= lineCount()) return;
  uint64_t ownEnd = delimitedLength(line);
  const uint64_t rangeEnd = std::min(last, lineCount());
  const uint64_t delimiter = delimiterEnd(lineStart(line), lineStart(rangeEnd) - lineStart(line));
  if (last != line + 1 && line + 1 < lineCount() && (ownEnd == kNone || delimiter != ownEnd)) {
    joinLineKeeping(line, a, b);
    edges.follow(index, line, -1);
    ownEnd = delimitedLength(line);
  }
  if (delimiter != kNone && delimiter != ownEnd) {
    splitLineKeeping(line, delimiter, a, b);
    edges.follow(index, line, 1);
  }
}

void RichDocument::normalizeLines(uint64_t first, uint64_t end, Place& a, Place& b) {
  for (uint64_t cur = first; cur < end && cur < lineCount();) {
    const uint64_t start = lineStart(cur);
    const uint64_t full = fullLength(cur);
    const bool last = cur + 1 == lineCount();
    const uint64_t delimiter = delimiterEnd(start, full);
    const bool pairAcross = delimiter == full && full > 0 && !last && unitAt(start + full - 1) == kCR &&
                            fullLength(cur + 1) > 0 && unitAt(start + full) == kLF;
    if ((delimiter == kNone && !last) || pairAcross) {
      joinLineKeeping(cur, a, b);
      --end;
      continue;
    }
    // The last line holds no delimiter: one at its end starts an empty line.
    if (delimiter != kNone && (delimiter < full || last)) {
      splitLineKeeping(cur, delimiter, a, b);
      ++end;
    }
    ++cur;
  }
}

RichDocument::Block RichDocument::findBlock(uint32_t kind, const GUID& key) const {
  checkKind(kind);
  const editor::DataBytes& data = store_.data(kind == 0);
  uint64_t offset = 0;
  while (data.size() - offset >= kBlockHeader) {
    std::byte header[kBlockHeader];
    data.copy(offset, kBlockHeader, header);
    uint64_t size = 0;
    for (int i = 7; i >= 0; --i) size = size << 8 | static_cast<uint8_t>(header[16 + i]);
    if (std::memcmp(header, &key, sizeof(GUID)) == 0) return {offset, size, true};
    if (size > data.size() - offset - kBlockHeader) break;
    offset += kBlockHeader + size;
  }
  return {data.size(), 0, false};
}

void RichDocument::changeBlock(uint32_t kind, const GUID& key, uint64_t offset, uint64_t count, const void* data,
                               uint64_t length) {
  edit(false, [&] {
    const Block block = findBlock(kind, key);
    if (offset > block.size || count > block.size - offset) throw_illegal_argument(u"The range lies past the block.");
    const uint64_t size = block.size - count;
    if (length > TextStore::kDataLimit - size) throw_illegal_argument(u"The block would grow too long.");
    const Stream stream = streamOf(kind);
    if (size + length == 0) {
      if (block.found) store_.replace<std::byte>(stream, block.offset, kBlockHeader + block.size, nullptr, 0);
      return 0;
    }
    std::byte sizeBytes[8];
    for (int i = 0; i < 8; ++i) sizeBytes[i] = static_cast<std::byte>((size + length) >> (8 * i));
    if (!block.found) {
      std::byte header[kBlockHeader];
      std::memcpy(header, &key, sizeof(GUID));
      std::memcpy(header + 16, sizeBytes, 8);
      store_.replace(stream, block.offset, 0, header, kBlockHeader);
    } else if (length != count) {
      store_.replace(stream, block.offset + 16, 8, sizeBytes, 8);
    }
    store_.replace(stream, block.offset + kBlockHeader + offset, count, static_cast<const std::byte*>(data), length);
    return 0;
  });
}

void RichDocument::replaceData(uint32_t kind, const GUID& key, uint64_t offset, uint64_t count, const void* data,
                               uint64_t length) {
  changeBlock(kind, key, offset, count, data, length);
}

void RichDocument::setData(uint32_t kind, const GUID& key, const void* data, uint64_t length) {
  changeBlock(kind, key, 0, getDataSize(kind, key), data, length);
}

void RichDocument::setData(uint32_t kind, const GUID& key, IFile* file) {
  checkKind(kind);
  halvo::Vector<std::byte> content;
  if (const InterfacePtr<IFileEx> seekable = query<IFileEx>(file)) {
    const uint64_t position = seekable->seek(0, SeekOrigin::Current);
    const uint64_t end = seekable->seek(0, SeekOrigin::End);
    seekable->seek(static_cast<int64_t>(position), SeekOrigin::Begin);
    content.resize(end > position ? end - position : 0);
    content.resize(read_fully(file, content.data(), content.size()));
  } else {
    constexpr size_t kPiece = 16384;
    for (size_t got = kPiece; got == kPiece;) {
      const size_t size = content.size();
      content.resize(size + kPiece);
      got = read_fully(file, content.data() + size, kPiece);
      content.resize(size + got);
    }
  }
  setData(kind, key, content.data(), content.size());
}

void RichDocument::readData(uint32_t kind, const GUID& key, IFile* file) {
  const Block block = findBlock(kind, key);
  if (!block.found) return;
  store_.data(kind == 0).read(block.offset + kBlockHeader, block.size,
                              [&](const std::byte* bytes, uint64_t count) { file->write(bytes, count); });
}

uint64_t RichDocument::readData(uint32_t kind, const GUID& key, void* buffer, uint64_t offset, uint64_t count) {
  const Block block = findBlock(kind, key);
  if (!block.found || offset >= block.size) return 0;
  const uint64_t copied = std::min(count, block.size - offset);
  store_.data(kind == 0).copy(block.offset + kBlockHeader + offset, copied, static_cast<std::byte*>(buffer));
  return copied;
}

void RichDocument::deliver(Event event, const Changes& records) {
  const Change* const first = records.empty() ? nullptr : records.data();
  connectionPoint<IRichDocumentSink>().forEachSink<IRichDocumentSink>(
      [&](IRichDocumentSink& sink) { sink.onEvent(event, first, records.size()); });
}

void RichDocument::cancelAction() {
  if (!store_.isOpen()) return;
  store_.discard();
  // Reported without a copy, which could fail once the text has gone back.
  Changes records = std::exchange(changes_, Changes());
  invert(records);
  deliver(Event::ActionCancelled, records);
}

void RichDocument::cancelQuietly() noexcept {
  try {
    cancelAction();
  } catch (...) {
    report_to_tech_log(std::current_exception());
  }
}

void RichDocument::closeAction() {
  if (!store_.isOpen()) return;
  const uint64_t closing = actionsOpened_;
  try {
    fire(Event::ActionClosing);
  } catch (...) {
    // A sink that can't follow the close would leave the action open for good; it goes as a failed commit does.
    cancelQuietly();
    throw;
  }
  // A sink cancelled the action, or opened another in its place, which its own close commits.
  if (!store_.isOpen() || actionsOpened_ != closing) return;
  try {
    if (store_.recordsUndo()) storeChangeList();
    store_.commit();
  } catch (const Exception&) {
    report_to_tech_log(std::current_exception());
    cancelQuietly();
    throw;
  } catch (...) {
    cancelQuietly();
    throw;
  }
  fire(Event::ActionClosed);
}

void RichDocument::storeChangeList() {
  const InterfacePtr<IFileEx> file = create_memory_file();
  const InterfacePtr<IStreamAdapter> adapter = create_stream_adapter(kOutPersistenceStorageClsid);
  if (!adapter) throw_illegal_state(u"The list storage can't be made.");
  adapter->open(file.get());
  ListOutStream& out = *query<IOutPersistenceStorage>(adapter)->listStream();
  out.put(static_cast<uint64_t>(changes_.size()));
  for (const Change& change : changes_) {
    out.put(static_cast<int32_t>(change.kind));
    out.put(change.line);
    out.put(change.arg1);
    if (change.kind == ChangeKind::LinesReplaced || change.kind == ChangeKind::TextReplaced) out.put(change.arg2);
    if (change.kind == ChangeKind::TextReplaced) out.put(change.arg3);
  }
  adapter->close();
  file->seek(0, SeekOrigin::Begin);
  setData(1, kChangeListKey, file.get());
}

Changes RichDocument::loadChangeList() const {
  Changes changes;
  const Block block = findBlock(1, kChangeListKey);
  if (!block.found) return changes;
  const InterfacePtr<IFileEx> file = create_memory_file(block.size);
  store_.data(false).read(block.offset + kBlockHeader, block.size,
                          [&](const std::byte* bytes, uint64_t count) { file->write(bytes, count); });
  file->seek(0, SeekOrigin::Begin);
  const InterfacePtr<IStreamAdapter> adapter = create_stream_adapter(kInPersistenceStorageClsid);
  if (!adapter) throw_illegal_state(u"The list storage can't be made.");
  adapter->open(file.get());
  ListInStream& in = *query<IInPersistenceStorage>(adapter)->listStream();
  uint64_t count = 0;
  in.get(count);
  for (uint64_t i = 0; i < count; ++i) {
    int32_t kind = 0;
    Change change{};
    in.get(kind);
    if (kind < 0 || kind > static_cast<int32_t>(ChangeKind::LineSplit)) throw_illegal_state(u"A bad change kind.");
    change.kind = static_cast<ChangeKind>(kind);
    in.get(change.line);
    in.get(change.arg1);
    if (change.kind == ChangeKind::LinesReplaced || change.kind == ChangeKind::TextReplaced) in.get(change.arg2);
    if (change.kind == ChangeKind::TextReplaced) in.get(change.arg3);
    changes.push_back(change);
  }
  return changes;
}

bool RichDocument::undo(bool queryOnly) {
  if (!store_.canUndo()) return false;
  if (queryOnly) return true;
  // The records are ready before the text changes, so that a change once made is always reported.
  Changes records;
  try {
    records = loadChangeList();
    invert(records);
  } catch (...) {
    return false;
  }
  // Once told that an undo starts, the sinks hear that it was done.
  if (!store_.prepareStep(true)) return false;
  const uint64_t opened = actionsOpened_;
  fire(Event::UndoStarting);
  // A sink that made an action meanwhile put another step in the place of the one whose changes are ready.
  if (actionsOpened_ != opened || !store_.canUndo() || !store_.undo()) return false;
  deliver(Event::Undone, records);
  return true;
}

bool RichDocument::redo(bool queryOnly) {
  if (!store_.canRedo()) return false;
  if (queryOnly) return true;
  if (!store_.prepareStep(false)) return false;
  fire(Event::RedoStarting);
  if (!store_.canRedo() || !store_.redo()) return false;
  Changes records;
  try {
    records = loadChangeList();
  } catch (...) {
    // The sinks can't follow a redo without its changes, so it is taken back.
    if (store_.undo()) return false;
    throw;
  }
  deliver(Event::Redone, records);
  return true;
}

uint64_t RichDocument::movePosition(uint32_t unit, TextPos& position, uint64_t count, bool forward) {
  if (unit > Words) throw_illegal_argument(u"A move counts units, code points or words.");
  Place place = normalize(position);
  const uint64_t steps = unit == Units ? moveByUnits(place, count, forward) : moveBySteps(unit, place, count, forward);
  if (place.line + 1 < lineCount() && place.column == fullLength(place.line) && place.column > 0) {
    const char16_t last = unitAt(lineStart(place.line) + place.column - 1);
    if (last == kCR || last == kLF) place = {place.line + 1, 0};
  }
  position = {place.line, place.column};
  return steps;
}

uint64_t RichDocument::moveByUnits(Place& place, uint64_t count, bool forward) const {
  const uint64_t offset = offsetOf(place);
  const uint64_t length = store_.text().size();
  const uint64_t target =
      forward ? (count > length - offset ? length : offset + count) : (count > offset ? 0 : offset - count);
  const auto [line, start] = store_.lines().indexAtWeight(target);
  place =
      line < lineCount() ? Place{line, target - start} : Place{lineCount() - 1, target - lineStart(lineCount() - 1)};
  return forward ? target - offset : offset - target;
}

uint64_t RichDocument::moveBySteps(uint32_t unit, Place& place, uint64_t count, bool forward) const {
  LineSteps text(unit, forward);
  text.load(textOf(lineStart(place.line), fullLength(place.line)));
  uint64_t column = text.align(place.column);
  uint64_t steps = 0;
  while (steps < count) {
    const uint64_t moved = text.step(column);
    if (moved != column) {
      column = moved;
      ++steps;
      continue;
    }
    if (forward ? place.line + 1 >= lineCount() : place.line == 0) break;
    place.line = forward ? place.line + 1 : place.line - 1;
    text.load(textOf(lineStart(place.line), fullLength(place.line)));
    column = text.align(forward ? 0 : text.size());
  }
  place.column = column;
  return steps;
}

bool RichDocument::find(TextPos& from, TextPos& to, const WString& pattern, const FindOptions& options) {
  if (pattern.empty()) return false;
  const Place start = normalize(from);
  const Place end = normalize(to);
  if (start == end) return false;
  const bool forward = start < end;
  WString wanted = pattern;
  if (options.ignoreCase) fold_case(wanted);
  // The search runs from `start` to `end`; the window of a line runs from the earlier of the two to the later.
  const Place& low = forward ? start : end;
  const Place& high = forward ? end : start;
  for (uint64_t line = start.line;; line = forward ? line + 1 : line - 1) {
    const uint64_t first = line == low.line ? low.column : 0;
    const uint64_t last = line == high.line ? high.column : fullLength(line);
    if (const std::optional<uint64_t> at = findInLine(line, first, last, wanted, options, forward)) {
      from = {line, *at};
      to = {line, *at + wanted.size()};
      return true;
    }
    if (line == end.line) return false;
  }
}

std::optional<uint64_t> RichDocument::findInLine(uint64_t line, uint64_t first, uint64_t last, const WString& wanted,
                                                 const FindOptions& options, bool forward) const {
  const uint64_t size = wanted.size();
  if (last < first || last - first < size) return std::nullopt;
  // A whole word needs the units around the window, to tell whether a match ends a word.
  const uint64_t full = fullLength(line);
  const uint64_t readStart = options.wholeWord ? first - std::min<uint64_t>(2, first) : first;
  const uint64_t readEnd = options.wholeWord ? std::min(last + 2, full) : last;
  WString text = textOf(lineStart(line) + readStart, readEnd - readStart);
  if (options.ignoreCase) fold_case(text);
  const std::u16string_view view = text.view();
  const std::u16string_view pattern = wanted.view();
  const uint64_t low = first - readStart;
  const uint64_t high = last - readStart;
  // A word edge lies at either end of what was read, or between a word unit and another unit.
  const auto edge = [&](uint64_t at) {
    return at == 0 || at == view.size() || !is_word_unit(view[at - 1]) || !is_word_unit(view[at]);
  };
  const auto accepted = [&](uint64_t at) { return !options.wholeWord || (edge(at) && edge(at + size)); };
  constexpr auto npos = std::u16string_view::npos;
  if (forward) {
    for (uint64_t at = view.find(pattern, low); at != npos && at + size <= high; at = view.find(pattern, at + 1))
      if (accepted(at)) return readStart + at;
  } else {
    for (uint64_t at = view.rfind(pattern, high - size); at != npos && at >= low;
         at = at == 0 ? npos : view.rfind(pattern, at - 1))
      if (accepted(at)) return readStart + at;
  }
  return std::nullopt;
}

}  // namespace

uint32_t word_char_class(char16_t unit) noexcept {
  if (is_high_surrogate(unit) || is_low_surrogate(unit)) return 5;
  if (is_word_unit(unit)) return 0;
  if (unit == kCR || unit == kLF) return 4;
  if (u_isspace(unit)) return 1;
  if (u_iscntrl(unit)) return 2;
  if (u_ispunct(unit)) return 3;
  return 5;
}

}  // namespace vorn
