#pragma once

#include <cstdint>

#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

// The text under the code editor: UTF-16 units in lines, changed only inside actions, with undo and redo of whole
// actions, and with keyed data blocks beside the text.
//
//     #include <vorn/scom/instances.h>
//
//     const InterfacePtr<IRichDocument> document = create_instance<IRichDocument>(kRichDocumentClsid);
//     document->openAction(true);
//     document->replace({0, 0}, {0, 0}, u"one\r\ntwo", 8);
//     document->closeAction();
//     document->undo(false);
//
// A line ends with CR LF, LF or a CR that no LF follows; every line but the last ends with exactly one such
// delimiter and holds no other, and the last holds none. Lines and columns count from 0, columns in units; the
// length of a line counts its delimiter. Observers hear of every change through IRichDocumentSink at the
// document's connection point. One thread at a time uses a document.

namespace vorn {

struct IFile;
struct IWriter;

inline constexpr GUID kRichDocumentClsid = "e9a4b3da-4e14-4c7d-b318-a8114d73bebd"_guid;

/// The key of the data block, of the untracked kind, in which each undoable action keeps its change list.
inline constexpr GUID kChangeListKey = "4aa12f90-d8b0-4f84-9b9c-294a16e69c52"_guid;

struct IRichDocumentSink : IUnknown {
  static constexpr GUID kIid = "2e69bbda-881f-4d23-9463-0d11a21e6c14"_guid;

  enum class ChangeKind : uint32_t {
    /// Lines [line, arg1) of the text before were replaced by lines [line, arg2) of the text after.
    LinesReplaced = 0,
    /// In line `line`, columns [arg1, arg2) were replaced by text that takes columns [arg1, arg3).
    TextReplaced = 1,
    /// Line `line` was appended to line `line` - 1, where its column 0 is now column arg1.
    LinesJoined = 2,
    /// Line `line` was split at column arg1, which became column 0 of line `line` + 1.
    LineSplit = 3,
  };

  /// One elementary change. Fields that a kind doesn't name mean nothing.
  struct Change {
    ChangeKind kind;
    uint64_t line;
    uint64_t arg1;
    uint64_t arg2;
    uint64_t arg3;

    friend bool operator==(const Change&, const Change&) = default;
  };

  enum class Event : uint32_t {
    ActionOpened = 0,
    Changed = 1,  ///< with the changes of one edit
    UndoStarting = 2,
    Undone = 3,  ///< with the undone action's changes, inverted
    RedoStarting = 4,
    Redone = 5,  ///< with the redone action's changes
    ActionClosing = 6,
    ActionClosed = 7,
    ActionCancelled = 8,  ///< with the action's changes so far, inverted
  };

  /// `changes` is null and `count` 0 for events without changes; the records live until the call returns.
  virtual void onEvent(Event event, const Change* changes, uint64_t count) = 0;
};

struct IRichDocument : IUnknown {
  static constexpr GUID kIid = "2f2a06de-10ad-493e-8a52-f570ce765f19"_guid;

  struct TextPos {
    uint64_t line = 0;
    uint64_t column = 0;

    friend bool operator==(const TextPos&, const TextPos&) = default;
  };

  struct FindOptions {
    bool ignoreCase = false;
    bool wholeWord = false;
  };

  /// Units of movePosition().
  enum MoveUnit : uint32_t { Units = 0, CodePoints = 1, Words = 2 };

  /// Delimiter modes of getText(): as stored, each delimiter as LF, each as CR LF; any other value joins the lines.
  enum DelimiterMode : uint32_t { AsStored = 0, AsLF = 1, AsCRLF = 2 };

  // Positions: a line past the last raises IllegalArgumentException; the line just past it stands, with column 0
  // only, for the end of the text; a column past its line's length counts as that length. A range may be given in
  // either order.

  virtual int64_t getDistance(const TextPos& from, const TextPos& to) = 0;
  virtual uint64_t getLength() = 0;
  /// Moves `position` by `count` units, code points or words, and returns the steps done; fewer at either end of
  /// the text. A word is a run of one class of units (see word_char_class). A place just past a delimiter is the
  /// start of the next line.
  virtual uint64_t movePosition(uint32_t unit, TextPos& position, uint64_t count, bool forward) = 0;
  /// Looks for `pattern` from `from` towards `to`, backwards when `to` lies before it; a match never spans lines.
  /// On success `from` and `to` receive the match; otherwise they stay as they were.
  virtual bool find(TextPos& from, TextPos& to, const WString& pattern, const FindOptions& options) = 0;
  virtual uint64_t getLineCount() = 0;
  /// The full length of a line; `contentLength`, if given, receives it less the delimiter.
  virtual uint64_t getLineLength(uint64_t line, uint64_t* contentLength) = 0;
  /// Replaces a range by `length` units, and returns the end of the new text. Only inside an action, and not while
  /// observers hear of a change; IllegalStateException otherwise. A failure cancels the whole action.
  virtual TextPos replace(const TextPos& from, const TextPos& to, const char16_t* text, uint64_t length) = 0;
  virtual void getText(IWriter* writer, const TextPos& from, const TextPos& to, uint32_t delimiterMode) = 0;
  /// Appends to `text`.
  virtual void getText(WString* text, const TextPos& from, const TextPos& to, uint32_t delimiterMode) = 0;

  // Data blocks: `kind` 0 counts as a modification of the document, 1 doesn't; any other raises
  // IllegalArgumentException. A block that would be empty doesn't exist. Changes need an open action, like
  // replace(), and are allowed while observers hear of a change.

  virtual uint64_t getDataSize(uint32_t kind, const GUID& key) = 0;
  /// IllegalArgumentException when `offset` + `count` lies past the block.
  virtual void replaceData(uint32_t kind, const GUID& key, uint64_t offset, uint64_t count, const void* data,
                           uint64_t length) = 0;
  /// The block becomes the rest of the file, from its position.
  virtual void setData(uint32_t kind, const GUID& key, IFile* file) = 0;
  virtual void setData(uint32_t kind, const GUID& key, const void* data, uint64_t length) = 0;
  /// Writes the block to the file; nothing when there is none.
  virtual void readData(uint32_t kind, const GUID& key, IFile* file) = 0;
  /// Copies up to `count` bytes from `offset`, and returns how many.
  virtual uint64_t readData(uint32_t kind, const GUID& key, void* buffer, uint64_t offset, uint64_t count) = 0;

  /// IllegalStateException without an open action.
  virtual void setActionCode(uint64_t code) = 0;
  /// The open action's code, else that of the action that undo() would undo; false when there is neither.
  virtual bool getUndoActionCode(uint64_t* code) = 0;
  virtual bool getRedoActionCode(uint64_t* code) = 0;
  virtual void setSavePoint() = 0;
  virtual bool isModified() = 0;
  /// Cancels an action still open first.
  virtual void openAction(bool undoable) = 0;
  /// Commits the action. A failure cancels it and passes on.
  virtual void closeAction() = 0;
  virtual void cancelAction() = 0;
  virtual bool isActionOpen() = 0;
  /// False when nothing can be undone, an action is open, or the step fails; with `queryOnly` only asks.
  virtual bool undo(bool queryOnly) = 0;
  virtual bool redo(bool queryOnly) = 0;
  /// IllegalStateException while an action is open.
  virtual void clearUndoRedo() = 0;
};

/// The class of a unit for moves by words: 0 "_", letters and digits; 4 CR and LF; 1 other white space; 2 controls;
/// 3 punctuation; 5 anything else, surrogates included.
VORN_API uint32_t word_char_class(char16_t unit) noexcept;

}  // namespace vorn
