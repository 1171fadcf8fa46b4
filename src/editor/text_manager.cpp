/*
 * Edits, reads, searches and loads the text of a rich document for an editor, and keeps a
 * selection and a label store in step with it. Editor places count from 1 and document places from
 * 0, so they cross over through to_document and to_editor. Edits go to the document, whose events
 * come back through DocumentSink to onRichDocumentEvent, which moves the selection, informs the
 * label store and calls the hooks. EditAction brackets an edit in one document action, and one
 * made while an action is open joins that action. The flags loading_ and recalculate_ mute parts
 * of the event handling.
 */
#include <algorithm>
#include <span>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/com/uuid.h>
#include <vorn/base/io/failures.h>
#include <vorn/editor/text_manager.h>
#include <vorn/files/file_streams.h>
#include <vorn/files/global_memory.h>
#include <vorn/files/temp_file.h>
#include <vorn/files/text_file_writer.h>
#include <vorn/scom/instances.h>
#include <vorn/script/connection_point.h>
#include <vorn/streams/buffered_writer.h>

#include "editor/label_store.h"
#include "editor/tech_log_report.h"

namespace vorn {
namespace {

using Change = IRichDocumentSink::Change;
using ChangeKind = IRichDocumentSink::ChangeKind;
using Event = IRichDocumentSink::Event;
using TextPos = IRichDocument::TextPos;

constexpr size_t kLoadChunk = 32768;
constexpr uint64_t kClipboardMemory = 65536;
// The three search flags are separate bits, so a caller can combine them; without kFindForward the
// search runs backward.
constexpr uint32_t kFindIgnoreCase = 1;
constexpr uint32_t kFindWholeWord = 2;
constexpr uint32_t kFindForward = 4;
/// The key of the label log in a document that the text manager made itself.
constexpr GUID kOwnDocumentLogKey = "61b29174-bf86-4823-b351-59d45ca4349d"_guid;

/// The document's place of an editor's place; (0, 0) and below become places past the text.
TextPos to_document(const TextPosition& place) noexcept {
  // Widening to int64_t before the subtraction keeps it from overflowing, and the cast to uint64_t
  // turns -1 into the largest value, which prepareRange then sees as a line past the end.
  return {static_cast<uint64_t>(static_cast<int64_t>(place.line) - 1),
          static_cast<uint64_t>(static_cast<int64_t>(place.column) - 1)};
}

// Undoes to_document, also for line or column 0: the largest uint64_t plus 1 wraps back to 0.
TextPosition to_editor(const TextPos& place) noexcept {
  return {static_cast<int32_t>(place.line + 1), static_cast<int32_t>(place.column + 1)};
}

bool before(const TextPos& a, const TextPos& b) noexcept {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

/// Where a place goes through one change.
void follow(TextPos& place, const Change& change) noexcept {
  // Which fields of a change count, and what they mean, depends on its kind. The sums are unsigned
  // and may wrap on the way, yet still end at the right value.
  switch (change.kind) {
    case ChangeKind::LinesReplaced:
      if (place.line < change.line) break;
      if (place.line < change.arg1) {
        place = {change.arg2, 0};
      } else {
        place.line += change.arg2 - change.arg1;
      }
      break;
    case ChangeKind::TextReplaced:
      // Columns arg1 to arg2 were replaced, and the new text ends at arg3. With 4, 6 and 9, column
      // 8 becomes 11 and column 5 falls back to 4. For a pure insertion arg1 equals arg2, so a
      // place right at the insertion moves behind the new text.
      if (place.line != change.line || place.column < change.arg1) break;
      place.column = place.column >= change.arg2 ? place.column + change.arg3 - change.arg2 : change.arg1;
      break;
    case ChangeKind::LinesJoined:
      if (place.line == change.line) {
        place = {place.line - 1, place.column + change.arg1};
      } else if (place.line > change.line) {
        --place.line;
      }
      break;
    case ChangeKind::LineSplit:
      if (place.line == change.line && place.column > change.arg1) {
        place = {place.line + 1, place.column - change.arg1};
      } else if (place.line > change.line) {
        ++place.line;
      }
      break;
  }
}

/// Restores a flag on every way out.
class FlagScope {
 public:
  // Scopes for the same flag can nest: each puts back the value it found, so an inner one inside a
  // load leaves loading_ set until the outer one ends.
  FlagScope(bool& flag, bool value) noexcept : flag_(flag), saved_(std::exchange(flag, value)) {}
  ~FlagScope() { flag_ = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

/// Passes the document's events to its text manager while that lives.
class TextManager::DocumentSink final : public Implements<DocumentSink, IRichDocumentSink> {
 public:
  DocumentSink(TextManager& owner, IRichDocument* document) : owner_(&owner), document_(document) {
    cookie_ = advise(document, IRichDocumentSink::kIid, asUnknown());
  }

  /// Stops the events before the text manager goes.
  void detach() noexcept {
    // The cookie is swapped for 0, so a second call doesn't unadvise again. This has to come
    // before document_ is let go, because unadvise needs it.
    if (cookie_) unadvise(document_.get(), IRichDocumentSink::kIid, std::exchange(cookie_, 0));
    owner_ = nullptr;
    document_ = nullptr;
  }

  void onEvent(Event event, const Change* changes, uint64_t count) override {
    // After detach the owner is null, so an event that still arrives is dropped instead of
    // reaching a destroyed text manager.
    if (owner_) owner_->onRichDocumentEvent(event, changes, count);
  }

 private:
  TextManager* owner_;
  InterfacePtr<IRichDocument> document_;
  uint32_t cookie_ = 0;
};

namespace {

/// Hands the label store's news to the text manager's hooks.
class ManagerLabelEvents final : public LabelEvents {
 public:
  // Keeps a plain reference, so the text manager has to outlive this object, which the label store
  // takes over in the constructor.
  explicit ManagerLabelEvents(TextManager& manager) noexcept : manager_(manager) {}

  void labelGoneWithText(MarkType kind, const char* text, int32_t line, int32_t column, int32_t storage) override {
    manager_.onTextAreaRemoveLabel(kind, text, line, column, static_cast<TextManager::TypesOfLabelStorage>(storage));
  }
  void labelAddedOrRemoved(bool added, int32_t storage, MarkType kind, const char* text, int32_t line,
                           int32_t column) override {
    // The hook takes the storage before the kind, unlike onTextAreaRemoveLabel, which takes it
    // last.
    manager_.onAddRemoveLabel(added, static_cast<TextManager::TypesOfLabelStorage>(storage), kind, text, line, column);
  }

 private:
  TextManager& manager_;
};

}  // namespace

TextManager::TextManager(IRichDocument* document) : document_(document), labels_(std::make_unique<LabelStore>()) {
  // Text managers that share a document keep their label logs apart.
  GUID logKey = kOwnDocumentLogKey;
  if (document_) {
    // A document handed in may serve several text managers, so each makes a fresh key; a document
    // made here can do with the fixed one.
    logKey = create_UUID();
  } else {
    document_ = create_instance<IRichDocument>(kRichDocumentClsid);
  }
  if (!document_) throw_illegal_state(u"The text manager's document can't be made.");
  // The label store is attached before the sink exists, because the sink's events are passed on to
  // it.
  labels_->attach(std::make_unique<ManagerLabelEvents>(*this), document_.get(), logKey);
  sink_ = make<DocumentSink>(*this, document_.get());
  selectionStart_ = selectionStop_ = {1, 1};
}

// Runs before the members are destroyed, so no event can reach a half-destroyed text manager
// through the sink.
TextManager::~TextManager() { sink_->detach(); }

void TextManager::notifySite(bool after) {
  if (!site_) return;
  // The call goes through a local pointer, so it doesn't depend on site_ should that change while
  // the site is being called.
  const InterfacePtr<ITextManagerSite> site(site_);
  if (after) {
    site->afterModify();
  } else {
    site->beforeModify();
  }
}

bool TextManager::createNewAction(DocActionType type, const TextPosition& /*start*/, const TextPosition& /*stop*/,
                                  IUnknown* /*object*/) {
  // False means that an action is already open. EditAction then leaves closing or cancelling to
  // whoever opened that one.
  if (document_->isActionOpen()) return false;
  document_->openAction(true);
  // The code is the type plus 1, so type 13 is stored as 14 and code 0 stays free for an action
  // without a type; type_of reverses this.
  document_->setActionCode(static_cast<uint64_t>(static_cast<int64_t>(type) + 1));
  return true;
}

void TextManager::closeNewAction(const TextPosition& /*start*/, const TextPosition& /*stop*/) {
  document_->closeAction();
}

// Runs body as one document action with loading_ set, so that closing the action reports no
// modification to the hooks or the site. If body throws, the action is cancelled while the flag is
// still set, and the exception goes on. With newText the label store is told first that a reload
// begins.
template <class Body>
void TextManager::reload(Body&& body, bool newText) {
  document_->openAction(false);
  const FlagScope loading(loading_, true);
  try {
    if (newText) labels_->beginReload();
    body();
    document_->closeAction();
  } catch (...) {
    document_->cancelAction();
    throw;
  }
}

bool TextManager::load(InputFileStream& in) {
  halvo::Vector<char16_t> buffer(kLoadChunk);
  // reload sets the flag as well, but only for its own run; this scope keeps it set through
  // setSavePoint and onLoad.
  const FlagScope loading(loading_, true);
  reload(
      [&] {
        TextPos from{0, 0};
        TextPos to{document_->getLineCount(), 0};
        // The first pass replaces the whole old text, and later ones append, since from and to
        // then both stand at the end of what was written. Reading comes before the test of count,
        // so an empty stream still clears the old text.
        for (size_t count = 1; count > 0;) {
          count = in.reader()->read(buffer.data(), buffer.size());
          from = to = document_->replace(from, to, buffer.data(), count);
        }
      },
      true);
  document_->setSavePoint();
  onLoad();
  return true;
}

bool TextManager::load(const char16_t* text) {
  // The open action and the undo history go even when text is null; the result is then false and
  // no new text is put in.
  document_->cancelAction();
  document_->clearUndoRedo();
  if (!text) return false;
  const FlagScope loading(loading_, true);
  reload(
      [&] {
        document_->replace({0, 0}, {document_->getLineCount(), 0}, text, std::u16string_view(text).size());
      },
      true);
  document_->setSavePoint();
  onLoad();
  return true;
}

// An empty source is refused and leaves this text as it is. Otherwise the text is replaced as an
// edit: the save point isn't moved, onLoad isn't called and the label store gets no beginReload.
bool TextManager::load(TextManager& other) {
  if (other.document_->getLength() == 0) return false;
  WString text;
  // The source is copied out in full before the replacement starts, so it may share its document
  // with this text manager.
  other.save(text);
  reload([&] { document_->replace({0, 0}, {document_->getLineCount(), 0}, text.data(), text.size()); });
  return true;
}

bool TextManager::save(OutputFileStream& out) {
  document_->getText(out.writer(), {0, 0}, {document_->getLineCount(), 0}, IRichDocument::AsStored);
  return true;
}

bool TextManager::save(WString& text) {
  text = WString();
  document_->getText(&text, {0, 0}, {document_->getLineCount(), 0}, IRichDocument::AsStored);
  return true;
}

void TextManager::clearText() {
  // Keeps loading_ set for onClearText too, which runs after reload has ended its own scope.
  const FlagScope loading(loading_, true);
  reload([&] { document_->replace({0, 0}, {document_->getLineCount(), 0}, nullptr, 0); });
  onClearText();
}

bool TextManager::empty() { return document_->getLength() == 0; }

int32_t TextManager::getCharsCount() { return static_cast<int32_t>(document_->getLength()); }

int32_t TextManager::getLinesCount() {
  const uint64_t lines = document_->getLineCount();
  // An empty last document line isn't counted. A text of one line with a line end has two document
  // lines and gives 1; an empty text gives 0. The document must report at least one line, or lines
  // - 1 would wrap.
  return static_cast<int32_t>(document_->getLineLength(lines - 1, nullptr) == 0 ? lines - 1 : lines);
}

bool TextManager::getLine(int32_t line, WString* text) {
  *text = WString();
  if (line < 1 || line > getLinesCount()) return false;
  const auto at = static_cast<uint64_t>(line);
  document_->getText(text, {at - 1, 0}, {at, 0}, IRichDocument::AsStored);
  return true;
}

// The result is true even for a line that doesn't exist; text and labels are then empty. The
// labels are looked up only if the line was found.
bool TextManager::getLineFast(int32_t line, WString* text, halvo::Deque<LabelData>* labels) {
  if (labels) labels->clear();
  if (getLine(line, text) && labels) labels_->getLineLabels(line, *labels);
  return true;
}

int32_t TextManager::getLineLength(int32_t line, bool withLineEnd) {
  if (line < 1 || line > getLinesCount()) return 0;
  uint64_t content = 0;
  // The document returns the length with the line end and puts the length without it into content.
  const uint64_t full = document_->getLineLength(static_cast<uint64_t>(line) - 1, &content);
  return static_cast<int32_t>(withLineEnd ? full : content);
}

bool TextManager::isLastLineFull() {
  const uint64_t lines = document_->getLineCount();
  // The last document line is empty and another precedes it, so the text ends with a line end. An
  // empty text gives false.
  return lines >= 2 && document_->getLineLength(lines - 1, nullptr) == 0;
}

bool TextManager::isLineFull(int32_t /*line*/) { return isLastLineFull(); }

// Appends text at the end of the document and adds no line end of its own. After a final line end
// the place is column 1 of the next line; otherwise it is just behind the last unit, so a second
// line of length 2 gives (2, 3).
void TextManager::writeLine_(const WString& text) {
  const int32_t lines = std::max(getLinesCount(), 1);
  if (isLastLineFull()) {
    setSelectNULL(lines + 1, 1);
  } else {
    setSelectNULL(lines, (empty() ? 0 : getLineLength(lines, true)) + 1);
  }
  setSelectText(text.c_str(), true);
}

bool TextManager::insertLine(int32_t line, const WString& text) {
  if (line < 1) return false;
  // An empty selection makes setSelectText a pure insertion. The text must bring its own line end
  // to become a line of its own, and a line past the text ends up at its end through prepareRange.
  setSelectRange(line, 1, line, 1);
  setSelectText(text.c_str(), true);
  return true;
}

bool TextManager::replaceLine(int32_t line, const WString& text) {
  if (line < 1 || line > getLinesCount()) return false;
  // The selection takes in the old line end, so text has to supply a new one. For the last line,
  // line + 1 may lie past the text and is then cut back by prepareRange.
  setSelectRange(line, 1, line + 1, 1);
  setSelectText(text.c_str(), true);
  return true;
}

bool TextManager::deleteLine(int32_t line) {
  // Opens no action itself and refuses to work outside one. The selection isn't set here; it
  // follows through the document's event.
  if (!document_->isActionOpen() || line < 1 || line > getLinesCount()) return false;
  const auto at = static_cast<uint64_t>(line);
  document_->replace({at - 1, 0}, {at, 0}, nullptr, 0);
  return true;
}

bool TextManager::getTextPositionByOffset(const TextPosition& from, uint32_t offset, TextPosition& result) {
  TextPos place = to_document(from);
  document_->movePosition(IRichDocument::Units, place, offset, true);
  result = to_editor(place);
  return true;
}

bool TextManager::getDistance(const TextPosition& a, const TextPosition& b, int32_t& distance) {
  distance = 0;
  // Equal places are at distance 0 even in an empty text, so this test comes before the one for
  // emptiness.
  if (a == b) return true;
  if (empty()) return false;
  distance = static_cast<int32_t>(document_->getDistance(to_document(a), to_document(b)));
  return true;
}

bool TextManager::findString(const TextPosition& from, const TextPosition& to, const WString& pattern, uint32_t flags,
                             TextPosition& found) {
  // The places stay in the caller's order, because a backward search expects from to lie at or
  // after to. In both directions the place moved on by one unit is the later of the two.
  auto [first, second] = prepareRange(from, to, false);
  if ((flags & kFindForward) != 0) {
    if (before(second, first)) return false;
    document_->movePosition(IRichDocument::Units, second, 1, true);
  } else {
    if (before(first, second)) return false;
    document_->movePosition(IRichDocument::Units, first, 1, true);
  }
  const IRichDocument::FindOptions options{.ignoreCase = (flags & kFindIgnoreCase) != 0,
                                           .wholeWord = (flags & kFindWholeWord) != 0};
  if (!document_->find(first, second, pattern, options)) return false;
  // A successful find leaves the place of the match in first; on failure found isn't touched.
  found = to_editor(first);
  return true;
}

ClassesOfChars TextManager::getCharSetID(char16_t unit) noexcept {
  switch (word_char_class(unit)) {
    case 0:
      return ClassesOfChars::Word;
    case 1:
      return ClassesOfChars::Space;
    case 2:
      return ClassesOfChars::Control;
    case 3:
      return ClassesOfChars::Punctuation;
    case 4:  // CR and LF are white space
      return ClassesOfChars::Space;
    default:
      return ClassesOfChars::Other;
  }
}

std::pair<TextPos, TextPos> TextManager::prepareRange(const TextPosition& a, const TextPosition& b, bool ordered) {
  const uint64_t lines = document_->getLineCount();
  const auto prepare = [&](const TextPosition& place) {
    const TextPos at = to_document(place);
    return at.line < lines ? at : TextPos{lines - 1, document_->getLineLength(lines - 1, nullptr)};
  };
  TextPos first = prepare(a);
  TextPos second = prepare(b);
  if (ordered && before(second, first)) std::swap(first, second);
  return {first, second};
}

// Stores the places as given, neither sorted nor cut to the text; users of the selection do that
// through prepareRange. The first hook gets the requested places, the second the stored ones,
// which are (1, 1) in an empty text.
void TextManager::setSelectRange(int32_t startLine, int32_t startColumn, int32_t stopLine, int32_t stopColumn) {
  onSetSelectRangeStart({startLine, startColumn}, {stopLine, stopColumn});
  if (empty()) {
    selectionStart_ = selectionStop_ = {1, 1};
  } else {
    selectionStart_ = {startLine, startColumn};
    selectionStop_ = {stopLine, stopColumn};
  }
  onSetSelectRangeStop(selectionStart_, selectionStop_);
}

void TextManager::getSelectRange(TextPosition& start, TextPosition& stop) {
  if (empty()) {
    start = stop = {1, 1};
  } else {
    start = selectionStart_;
    stop = selectionStop_;
  }
}

int32_t TextManager::getLinesCountSelection() {
  const auto [from, to] = prepareRange(selectionStart_, selectionStop_, true);
  // The line of the stop place counts even if nothing on it is selected: (1, 1) to (3, 1) gives 3.
  return static_cast<int32_t>(to.line - from.line + 1);
}

bool TextManager::isLastSelectionLineFull() {
  const auto [from, to] = prepareRange(selectionStart_, selectionStop_, true);
  uint64_t content = 0;
  const uint64_t full = document_->getLineLength(to.line, &content);
  const uint64_t start = from.line == to.line ? from.column : 0;
  // True if the selection reaches the full length of its last line and doesn't begin inside that
  // line's line end. With content 3 and full length 5, columns 2 to 6 give true, but 5 to 6 give
  // false, as 4 is more than 3.
  return start <= content && to.column == full;
}

WString TextManager::getSelectText() { return getTextFromArea(selectionStart_, selectionStop_); }

WString TextManager::getTextFromArea(const TextPosition& a, const TextPosition& b) {
  const auto [from, to] = prepareRange(a, b, true);
  WString text;
  document_->getText(&text, from, to, IRichDocument::AsStored);
  return text;
}

// Replaces the selection and then selects the new text; a null text deletes. Outside an open
// action, a document without undo steps stays without them, and an unmodified one stays
// unmodified. Inside one, both are left to whoever opened it.
void TextManager::setSelectText(const char16_t* text, bool notify) {
  bool noUndoBefore = false;
  bool cleanBefore = false;
  if (!document_->isActionOpen()) {
    noUndoBefore = !document_->undo(true);
    cleanBefore = !document_->isModified();
  }
  {
    // The inner block makes the action close before the undo history and the save point are
    // touched below.
    EditAction action(*this, kReplaceSelectionAction, selectionStart_, selectionStop_, nullptr);
    // Holds back onSelectionRecalculateFinished during the change, when the selection isn't final;
    // it is called once at the end if notify is set.
    const FlagScope quiet(recalculate_, false);
    const auto [from, to] = prepareRange(selectionStart_, selectionStop_, true);
    const TextPos end = document_->replace(from, to, text, text ? std::u16string_view(text).size() : 0);
    // The event has already moved the selection along with the change; this overrides it, so that
    // it spans exactly the new text.
    selectionStart_ = to_editor(from);
    selectionStop_ = to_editor(end);
  }
  if (noUndoBefore) document_->clearUndoRedo();
  if (cleanBefore) document_->setSavePoint();
  if (notify) onSelectionRecalculateFinished();
}

GlobalBlock* TextManager::copyAreaToHGlobal(const TextPosition& a, const TextPosition& b, bool normalizeLineEnds) {
  const auto [from, to] = prepareRange(a, b, true);
  const InterfacePtr<IFileEx> file = create_temp_file(kClipboardMemory);
  // An empty area writes nothing at all, not even the terminator.
  if (!(from == to)) {
    const InterfacePtr<ITextFileWriter> writer = create_text_writer();
    if (!writer) throw_illegal_state(u"The text writer can't be made.");
    writer->open(file.get(), WString(u"UTF-16LE"), false);
    if (normalizeLineEnds) {
      const InterfacePtr<IBufferedWriter> lines = create_buffered_writer();
      if (!lines) throw_illegal_state(u"The buffered writer can't be made.");
      lines->init(writer.get(), u"\r\n");
      for (uint64_t line = from.line; line <= to.line; ++line) {
        const uint64_t column = line == from.line ? from.column : 0;
        // The area ends at the very start of this line, so nothing of it is wanted; the line end
        // before it is already written.
        if (line == to.line && column >= to.column) break;
        uint64_t content = 0;
        document_->getLineLength(line, &content);
        const uint64_t end = line == to.line ? std::min(to.column, content) : content;
        // The start may lie inside the line end, so it is cut to end to keep the range from
        // running backward. With content 2 and start column 3, the text is empty and only the line
        // end follows.
        document_->getText(lines.get(), {line, std::min(column, end)}, {line, end}, IRichDocument::AsStored);
        // The last line gets a line end only if the area reaches beyond its content. From {0, 1}
        // to {1, 1} over the lines ab and cd, the result is b, a line end and c.
        if (line != to.line || to.column > content) lines->writeLineEnd();
      }
      lines->close();
    } else {
      document_->getText(writer.get(), from, to, IRichDocument::AsStored);
    }
    writer->close();
    const char16_t terminator = 0;
    // Goes straight into the file past the writers, so they have to be closed first for it to land
    // behind the text.
    file->write(&terminator, sizeof terminator);
  }
  file->seek(0, SeekOrigin::Begin);
  return file_to_hglobal(file.get());
}

GlobalBlock* TextManager::copySelectionToHGlobal(bool cut) {
  GlobalBlock* const block = copyAreaToHGlobal(selectionStart_, selectionStop_, true);
  // The text is removed only once a block exists, so a copy that returns null loses nothing.
  if (cut && block) setSelectText(u"", true);
  return block;
}

void TextManager::intCallOnChangeTextStart() { callChangeTextHook(&TextManager::onChangeTextStart); }

void TextManager::intCallOnChangeTextStop() { callChangeTextHook(&TextManager::onChangeTextStop); }

void TextManager::callChangeTextHook(void (TextManager::*hook)(const TextPosition&, const TextPosition&)) {
  if (!changeTextNotifications_) return;
  if (empty()) {
    (this->*hook)({1, 1}, {1, 1});
  } else {
    (this->*hook)(selectionStart_, selectionStop_);
  }
}

// Moves the selection through the changes in their order before anything else, so that hooks and
// label store see it in terms of the new text. The order in the cases below matters as well: label
// news falls between the start and stop hooks of a change.
void TextManager::onRichDocumentEvent(Event event, const Change* changes, uint64_t count) {
  if (count > 0) {
    TextPos start = to_document(selectionStart_);
    TextPos stop = to_document(selectionStop_);
    for (const Change& change : std::span(changes, count)) {
      follow(start, change);
      follow(stop, change);
    }
    selectionStart_ = to_editor(start);
    selectionStop_ = to_editor(stop);
  }
  const TextPosition kStart{1, 1};
  switch (event) {
    case Event::ActionOpened:
    case Event::UndoStarting:
    case Event::RedoStarting:
      // Arms the prepare hook again, so that it runs at the first change of this action, undo or
      // redo and not at later ones.
      modifyPrepared_ = false;
      labels_->onDocumentEvent(event, changes, count);
      break;
    case Event::Changed:
    case Event::Undone:
    case Event::Redone:
      if (!std::exchange(modifyPrepared_, true)) onTextAreaModifyPrepare(kStart, kStart);
      intCallOnChangeTextStart();
      labels_->onDocumentEvent(event, changes, count);
      // An undo or redo reports the modification at once; a plain change leaves that to
      // ActionClosed, so an action with many changes reports once from here.
      if (event != Event::Changed && !loading_) onTextAreaModified(true, kStart, kStart, kStart, kStart);
      if (recalculate_) onSelectionRecalculateFinished();
      intCallOnChangeTextStop();
      break;
    case Event::ActionClosed:
      labels_->onDocumentEvent(event, changes, count);
      if (!loading_) {
        onTextAreaModified(true, kStart, kStart, kStart, kStart);
        notifySite(true);
      }
      break;
    default:
      labels_->onDocumentEvent(event, changes, count);
      break;
  }
}

void TextManager::getTextAreaStartStop(const TextPosition& a, const TextPosition& b, TextPositionPlacementInText& pa,
                                       TextPositionPlacementInText& pb) {
  if (!empty() && !(b < a) && getLineStart(a, pa) && getLineStart(b, pb)) return;
  // Reached if the text is empty, b lies before a or a place has no line. Both results are
  // cleared, as pa may already be filled when b fails.
  pa = pb = {};
}

bool TextManager::getLineStart(const TextPosition& place, TextPositionPlacementInText& out) {
  out = {};
  if (place == TextPosition(1, 1)) return true;
  const int32_t lines = getLinesCount();
  if (place.line > lines) return false;
  if (place.column <= 1) return true;
  const int32_t full = place.line >= 1 ? getLineLength(place.line, true) : 0;
  // Counts how far the column lies beyond the full line length: length 5 and column 8 give 3, and
  // column 5 gives none. A line below 1 counts as having length 0.
  if (place.column > full) out.columnExcess = static_cast<uint16_t>(place.column - full);
  return true;
}

uint32_t TextManager::getLastActionItemCount() { return document_->isActionOpen() ? 1 : 0; }

void TextManager::setNextActionType(DocActionType type) {
  if (document_->isActionOpen()) document_->setActionCode(static_cast<uint64_t>(static_cast<int64_t>(type) + 1));
}

bool TextManager::isActionModify(DocActionType type) noexcept {
  const auto value = static_cast<int32_t>(type);
  // Decides whether EditAction tells the site before and after an edit; negative values count as
  // modifying too.
  return value <= 13 || value == 19;
}

namespace {

/// The action type that a document's action code stands for.
DocActionType type_of(uint64_t code) noexcept {
  // Code 14 gives type 13. Codes 0 and 1 both give type 0, so a caller that has to tell them apart
  // must look at the code itself.
  return code == 0 ? DocActionType{0} : static_cast<DocActionType>(static_cast<int32_t>(code - 1));
}

}  // namespace

bool TextManager::isLastEditActionModify() {
  uint64_t code = 0;
  return document_->getUndoActionCode(&code) && code != 0 && isActionModify(type_of(code));
}

bool TextManager::getUndoActionCode(DocActionType& type) {
  uint64_t code = 0;
  if (!document_->getUndoActionCode(&code)) return false;
  type = type_of(code);
  return true;
}

bool TextManager::getRedoActionCode(DocActionType& type) {
  uint64_t code = 0;
  if (!document_->getRedoActionCode(&code)) return false;
  type = type_of(code);
  return true;
}

bool TextManager::isUndoData() { return document_->undo(true); }

bool TextManager::isRedoData() { return document_->redo(true); }

// Calls step(true) to ask whether a step is possible and step(false) to take it. The site decides
// on each one: 1 takes it and stops, 2 takes it and goes on, anything else stops before it.
// Answers of 2, 2 and 1 take up to three steps; without a site it is one. The result is true once
// a step was taken.
template <class Step>
bool TextManager::steps(bool isUndo, IRedoUndoProcessingSite* site, Step&& step) {
  bool done = false;
  while (step(true)) {
    DocActionType type{};
    // The type has to be read before the step is taken, since afterwards another action is next in
    // line.
    if (!(isUndo ? getUndoActionCode(type) : getRedoActionCode(type))) break;
    const int32_t decision = site ? site->processStep(isUndo, type) : 1;
    if (decision != 1 && decision != 2) break;
    if (!step(false)) break;
    done = true;
    if (decision != 2) break;
  }
  return done;
}

bool TextManager::undo(TextPosition& /*start*/, TextPosition& /*stop*/, IUnknown** /*object*/,
                       IRedoUndoProcessingSite* site) {
  return steps(true, site, [&](bool query) {
    if (document_->undo(query)) return true;
    // Only a refusal of the real undo is passed to the label store; a refused query changes
    // nothing.
    if (!query) labels_->undoRefused();
    return false;
  });
}

bool TextManager::redo(TextPosition& /*start*/, TextPosition& /*stop*/, IUnknown** /*object*/,
                       IRedoUndoProcessingSite* site) {
  return steps(false, site, [&](bool query) { return document_->redo(query); });
}

bool TextManager::undoCreated(IUnknown** /*object*/) {
  if (!document_->isActionOpen()) return false;
  document_->cancelAction();
  return true;
}

bool TextManager::isModified() { return document_->isModified(); }

void TextManager::setSavePoint() { document_->setSavePoint(); }

void TextManager::clearRedoUndo() {
  document_->cancelAction();
  document_->clearUndoRedo();
}

EditAction::EditAction(TextManager& manager, DocActionType type, const TextPosition& a, const TextPosition& b,
                       IUnknown* object)
    : manager_(manager), type_(type) {
  // The site hears of the edit before the action is opened, and so before the text changes.
  if (TextManager::isActionModify(type)) manager_.notifySite(false);
  startBefore_ = std::min(a, b);
  stopBefore_ = std::max(a, b);
  intCreateNewAction(object, true);
}

EditAction::EditAction(TextManager& manager, DocActionType type, IUnknown* object) : manager_(manager), type_(type) {
  if (TextManager::isActionModify(type)) manager_.notifySite(false);
  intCreateNewAction(object, false);
}

void EditAction::intCreateNewAction(IUnknown* object, bool selBefore) {
  created_ = manager_.createNewAction(type_, startBefore_, stopBefore_, object);
  // The action is kept by default; end cancels it instead if resultState_ has been set to false.
  resultState_ = true;
  selBeforeSet_ = selBefore;
  selAfterSet_ = false;
  if (created_) manager_.onTextAreaModifyPrepare(startBefore_, stopBefore_);
}

// Replaces the places that end reports as the state before the edit. Unlike the constructor, it
// doesn't sort them.
void EditAction::setSelBefore(const TextPosition& start, const TextPosition& stop) {
  selBeforeSet_ = true;
  startBefore_ = start;
  stopBefore_ = stop;
}

void EditAction::setSelAfter(const TextPosition& start, const TextPosition& stop) {
  selAfterSet_ = true;
  startAfter_ = start;
  stopAfter_ = stop;
}

EditAction::~EditAction() noexcept(false) {
  try {
    end();
  } catch (...) {
    // If more exceptions are in flight than uncaught_ holds, this destructor is running during
    // unwinding, where a second exception leaving it would terminate the program. With a stored 0
    // and one in flight, the failure goes to the tech log; otherwise it is passed on.
    if (std::uncaught_exceptions() <= uncaught_) throw;
    editor::report_to_tech_log(std::current_exception());
  }
}

void EditAction::end() {
  // An object that joined an already open action has nothing to close. If its own action was
  // closed or cancelled meanwhile, the isActionOpen checks below skip the rest.
  if (!created_) return;
  IRichDocument& document = *manager_.document_;
  if (resultState_ && document.isActionOpen()) {
    // Closing comes first, because isLastEditActionModify asks the document for the code of its
    // latest undo action.
    manager_.closeNewAction(startAfter_, stopAfter_);
    manager_.onTextAreaModified(manager_.isLastEditActionModify(), startBefore_, stopBefore_, startAfter_, stopAfter_);
    if (TextManager::isActionModify(type_)) manager_.notifySite(true);
  } else if (document.isActionOpen()) {
    document.cancelAction();
  }
}

}  // namespace vorn
