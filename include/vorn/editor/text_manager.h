#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include <halvo/deque.h>
#include <halvo/list.h>
#include <halvo/set.h>
#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/editor/label_data.h>
#include <vorn/editor/rich_document.h>
#include <vorn/editor/text_position.h>

// The text model of the code editor: a rich document with the editor's selection, line access, search, the copy for
// the clipboard, and actions that the editor undoes and redoes step by step. The editor derives from TextManager and
// overrides its hooks, which do nothing here. Lines and columns count from 1.
//
//     TextManager text;
//     text.load(u"a\nb\nc");
//     text.insertLine(2, u"x\n");
//     text.getLine(3, &line);  // "b\n"
//
// One thread at a time uses a text manager; its document reports changes synchronously.

namespace vorn {

class InputFileStream;
class LabelStore;
class OutputFileStream;
struct GlobalBlock;
struct IInPersistenceStorage;
struct IOutPersistenceStorage;

/// The kind of an editor action. The module uses 5 for the replacement of the selection; 0 to 13 and 19 modify the
/// text, the others don't.
enum class DocActionType : int32_t {};
inline constexpr DocActionType kReplaceSelectionAction{5};

/// The classes of getCharSetID().
enum class ClassesOfChars : int32_t { Other = 0, Word = 1, Space = 2, Control = 3, Punctuation = 4 };

/// The editor's callbacks around modifications. The text manager holds a reference while it calls one.
struct ITextManagerSite : IUnknown {
  virtual void beforeModify() = 0;
  virtual void afterModify() = 0;
};

/// Decides each step of TextManager::undo() and redo(): 0 stops before the step, 1 takes it and stops, 2 takes it
/// and goes on; any other answer stops.
struct IRedoUndoProcessingSite : IUnknown {
  virtual int32_t processStep(bool isUndo, DocActionType type) = 0;
};

class VORN_API TextManager {
 public:
  /// By how many columns a place lies past the end of its line.
  struct TextPositionPlacementInText {
    uint64_t first = 0;
    uint16_t columnExcess = 0;
  };

  /// Whether a label marks a whole line or one column of a line. Masks combine them.
  enum class TypesOfLabelStorage : int32_t { Line = 1, Column = 2 };
  /// A caller's word on whether a label's changes go with the text's undo steps: as its kind says, always, or never
  /// (any other), as resolveSaveToRedoUndo() reads it. The removals take it but don't consult it: only a kind's
  /// kSavedInUndo flag decides whether its labels' changes are kept with the undo steps.
  enum class SaveLabelInRedoUndo : int32_t { ByKind = 0, Yes = 1, No = 2 };
  /// What decides the behaviour of a label of kind 21.
  struct LabelExternalInfo {
    int32_t kind = 0;
    uint8_t flags[4] = {};
  };

  using LabelArray = halvo::Vector<LabelData>;
  using MarkTypes = halvo::Set<MarkType>;
  /// Whether insertColumnLabel() first removes the column labels of the kind with the same text: unless the text
  /// begins with "_", always, or never (any other).
  enum class EraseLabelStrategy : int32_t { UnlessUnderscore = 0, Always = 1, Never = 2 };
  /// What removeLabels() removes: labels of `types` in the `storages` mask (1 line labels, 2 column labels), on
  /// all lines (scope 0), on `line` (scope 1) or at `line` and `column` (scope 2), with the text `name` unless that
  /// is empty. `notify` reports each to onAddRemoveLabel(). Scope 2 removes column labels only: the line labels of
  /// `line` stay whatever `storages` and `column` say, column 0, the column that a line label reports, included.
  struct RemoveLabelOptions {
    halvo::Vector<MarkType> types;
    int32_t line = 0;
    int32_t column = 0;
    uint32_t scope = 0;
    uint32_t storages = 0;
    std::string name;
    SaveLabelInRedoUndo saveInRedoUndo = SaveLabelInRedoUndo::ByKind;
    bool notify = false;
  };

  /// Behaviour flags of a label kind.
  enum LabelDirection : uint32_t {
    kNoDirection = 1,    ///< removed with the text under it
    kMovesBackward = 2,  ///< to the character before that text
    kMovesForward = 4,   ///< to the end of the text that replaces it
    /// Comes and goes with undo and redo: each addition, move or removal of such a label belongs to the action open
    /// at the time or, while none is open, to the next action, whatever that action does to the text. It is undone
    /// and redone with that action; cancelling the action, or an undo or redo before the action opens, takes the
    /// change back. Kinds 10 to 15, 20 and 22 to 24 have the flag. A label that must stay through undo and redo, such
    /// as a user's bookmark, takes a kind without it: its labels then follow the text as the steps change it, as they
    /// follow any edit.
    kSavedInUndo = 8,
    kPersisted = 16,        ///< stored with the text's labels
    kRepeatableOnLine = 32  ///< a line label of the kind may occur more than once with one text
  };

  /// Takes a reference to `document`; without one, makes its own, and raises IllegalStateException when it can't.
  explicit TextManager(IRichDocument* document = nullptr);
  virtual ~TextManager();
  TextManager(const TextManager&) = delete;
  TextManager& operator=(const TextManager&) = delete;

  virtual void onLoad() {}
  virtual void onClearText() {}
  virtual void onSetSelectRangeStart(const TextPosition& /*start*/, const TextPosition& /*stop*/) {}
  virtual void onSetSelectRangeStop(const TextPosition& /*start*/, const TextPosition& /*stop*/) {}
  virtual void onSelectionRecalculateFinished() {}
  /// A label came or went; `column` is -1 for a line label where the caller says so.
  virtual void onAddRemoveLabel(bool /*added*/, TypesOfLabelStorage /*storage*/, MarkType /*kind*/,
                                const char* /*name*/, int32_t /*line*/, int32_t /*column*/) {}
  /// Stores the labels of the kinds kept with the text, line labels and column labels in two lists: { true,
  /// { count, { kind, line, column, text } ... }, { ... } }, or { false } for an empty text. Failures of the
  /// storage's list stream pass on.
  virtual void serializeLabels(IOutPersistenceStorage* storage);
  /// Reads that form back on a text that isn't empty, and puts its labels in place of those of the kinds kept
  /// with the text. The labels read whole before a damaged list are taken; other failures change nothing. A column
  /// label at column 0 or less marks its line, as insertColumnLabel() puts one at such a column.
  ///
  /// The labels of kinds with kSavedInUndo among them (20 and 23), and the removal of those they replace, are a
  /// change of the labels as any other: read while no action is open, they belong to the next action, whatever it
  /// does, and its undo takes them away again; clearRedoUndo() doesn't change that. To keep them through the undo of
  /// later edits, read them inside an action that leaves no undo step:
  ///
  ///     text.getRichDocument()->openAction(false);
  ///     text.deserializeLabels(storage);
  ///     text.getRichDocument()->closeAction();
  virtual void deserializeLabels(IInPersistenceStorage* storage);
  /// Opens an undoable action of type `type`; false, changing nothing, while one is open.
  virtual bool createNewAction(DocActionType type, const TextPosition& start, const TextPosition& stop,
                               IUnknown* object);
  virtual void closeNewAction(const TextPosition& start, const TextPosition& stop);
  virtual void onTextAreaModifyPrepare(const TextPosition& /*start*/, const TextPosition& /*stop*/) {}
  virtual void onTextAreaModified(bool /*modifying*/, const TextPosition& /*startBefore*/,
                                  const TextPosition& /*stopBefore*/, const TextPosition& /*startAfter*/,
                                  const TextPosition& /*stopAfter*/) {}
  /// A label went away with the text under it.
  virtual void onTextAreaRemoveLabel(MarkType /*kind*/, const char* /*name*/, int32_t /*line*/, int32_t /*column*/,
                                     TypesOfLabelStorage /*storage*/) {}
  virtual void onTextAreaRemoveLabels(const LabelArray& /*labels*/, const halvo::Vector<TextPosition>& /*places*/) {}
  virtual void onChangeTextStart(const TextPosition& /*start*/, const TextPosition& /*stop*/) {}
  virtual void onChangeTextStop(const TextPosition& /*start*/, const TextPosition& /*stop*/) {}

  /// Not counted.
  void setTextManagerSite(ITextManagerSite* site) noexcept { site_ = site; }
  ITextManagerSite* getTextManagerSite() const noexcept { return site_; }
  /// Borrowed.
  IRichDocument* getRichDocument() const noexcept { return document_.get(); }

  // The whole text. Loading replaces it without an undo step, clears the history and sets the save point; a failure
  // cancels the action and passes on.

  bool load(InputFileStream& in);
  /// False for a null text, after the history was cleared all the same.
  bool load(const char16_t* text);
  /// Copies the text of `other`, keeping this one's labels and save point; false, changing nothing, when it is
  /// empty.
  bool load(TextManager& other);
  bool save(OutputFileStream& out);
  bool save(WString& text);
  void clearText();
  bool empty();
  int32_t getCharsCount();
  /// Without the empty last line of a text that ends with a line end.
  int32_t getLinesCount();

  // Lines. A line outside 1 to getLinesCount() gives false, 0 or an empty text.

  /// The line with its line end.
  bool getLine(int32_t line, WString* text);
  /// As getLine(), but always true; `labels`, if given, receives the column labels of the line.
  bool getLineFast(int32_t line, WString* text, halvo::Deque<LabelData>* labels = nullptr);
  /// The column labels of a line up to getLinesCount(); beyond it `labels` stays as it was. Always true. A label past
  /// the line's end has the column one past it and the rest as its offset, or, for more than 65535 columns past it,
  /// the offset 65535 and the rest in its column.
  bool getLabelsFast(int32_t line, halvo::Deque<LabelData>& labels);
  int32_t getLineLength(int32_t line, bool withLineEnd);
  /// Whether the text ends with a line end.
  bool isLastLineFull();
  /// The same as isLastLineFull(): the line isn't looked at.
  bool isLineFull(int32_t line);
  void writeLine_(const WString& text);
  /// Inserts before the line; a text that is to be a line of its own ends with a line end.
  bool insertLine(int32_t line, const WString& text);
  /// Replaces the line and its line end.
  bool replaceLine(int32_t line, const WString& text);
  /// Only inside an open action.
  bool deleteLine(int32_t line);

  // Places and search.

  bool getTextPositionByOffset(const TextPosition& from, uint32_t offset, TextPosition& result);
  /// False for an empty text; `distance` is the units from `a` to `b`, negative backwards.
  bool getDistance(const TextPosition& a, const TextPosition& b, int32_t& distance);
  /// Flags: 1 ignores case, 2 finds whole words, 4 searches forwards from `from` to `to` (otherwise backwards from
  /// `from` down to `to`). `found` receives the start of the match.
  bool findString(const TextPosition& from, const TextPosition& to, const WString& pattern, uint32_t flags,
                  TextPosition& found);
  static ClassesOfChars getCharSetID(char16_t unit) noexcept;

  /// The LabelDirection flags of a kind; `info` matters for kind 21 only.
  static uint32_t getLabelDirection(MarkType type, const LabelExternalInfo* info = nullptr) noexcept;
  static uint32_t getLabelDirection(const LabelData& label, const LabelExternalInfo* info) noexcept {
    return getLabelDirection(label.getLabelType(), info);
  }
  static bool resolveSaveToRedoUndo(MarkType type, SaveLabelInRedoUndo save) noexcept;

  // Labels. A label marks a line (storage 1) or one column of a line (storage 2), and moves with the text as its
  // kind's flags say.

  /// False for a line outside the document. With `unique`, a line label of the kind with that text moves there.
  bool insertStringLabel(MarkType kind, const char* name, int32_t line, bool unique);
  /// A column of -1 makes a line label. Nothing is added for an empty text, but the result is true. A label of a kind
  /// with kSavedInUndo that is put while no action is open joins the next action, and an undo of that action, however
  /// unrelated to the label, takes it away again (see kSavedInUndo); the same holds for
  /// insertStringLabel() and the removals.
  bool insertColumnLabel(MarkType kind, const char* name, int32_t line, int32_t column, EraseLabelStrategy strategy,
                         bool notify);
  void insertColumnLabels(const halvo::Vector<LabelData>& labels, bool notify);
  /// True when at least one label was removed; always false on an empty text.
  bool removeLabels(const RemoveLabelOptions& options);
  bool removeLabelsBy_Type(MarkType kind, SaveLabelInRedoUndo save, bool notify);
  bool removeLabelsBy_Types(const halvo::Vector<MarkType>& kinds, SaveLabelInRedoUndo save, bool notify);
  /// The column labels of the kinds on the line.
  bool removeLabelsBy_Types_Str(const halvo::Vector<MarkType>& kinds, int32_t line, SaveLabelInRedoUndo save,
                                bool notify);
  /// The line labels of the kind on the line; a null name matches every text.
  bool removeLabelsBy_Type_Name_Str(MarkType kind, const char* name, int32_t line, SaveLabelInRedoUndo save,
                                    bool notify);
  bool removeLabelsBy_Type_Name_Str_Col(MarkType kind, const char* name, int32_t line, int32_t column,
                                        SaveLabelInRedoUndo save, bool notify);
  bool removeLabelsBy_Type_Str_Col(MarkType kind, int32_t line, int32_t column, SaveLabelInRedoUndo save, bool notify);
  /// Column labels for storage 2, line labels otherwise.
  bool removeLabelsBy_Type_Name(MarkType kind, const char* name, TypesOfLabelStorage storage, SaveLabelInRedoUndo save,
                                bool notify);
  /// The first label of the kind (and text, unless null) in the storage.
  bool findLabel(MarkType kind, const char* name, TextPosition& place, TypesOfLabelStorage storage);
  /// The first kind of the list that has one wins.
  bool findLabel(const halvo::Vector<MarkType>& kinds, const char* name, TextPosition& place,
                 TypesOfLabelStorage storage);
  bool findLabelInLine(MarkType kind, const char* name, int32_t line, TextPosition& place, TypesOfLabelStorage storage);
  /// The nearest column label of the kind after `place` (before it, backwards).
  bool findNextLabel(MarkType kind, TextPosition& place);
  bool findNextLabel(const halvo::Vector<MarkType>& kinds, TextPosition& place);
  bool findPrevLabel(MarkType kind, TextPosition& place);
  /// The column labels of the kinds at their current places.
  void getLabelsPosition(const halvo::Vector<MarkType>& kinds, halvo::List<std::pair<TextPosition, LabelData>>& out);
  /// The labels of the kinds whose current places lie from `from` up to `to`, a line label's place being column 0
  /// of its line; with `relative`, column labels relative to `from`. The line labels in `lineLabels` carry their
  /// line less 1, one below what findLabel() and the rest of this class give for the same label, and column 0;
  /// setSelectionLabels() takes them back so.
  void getLabelsPosition(const MarkTypes& kinds, LabelArray& lineLabels, LabelArray& columnLabels,
                         const TextPosition& from, const TextPosition& to, bool relative);
  void getSelectionLabels(LabelArray& lineLabels, LabelArray& columnLabels, const MarkTypes& kinds);
  /// Puts labels taken relative to a place at the selection's start; `clampColumns` keeps them on their lines.
  virtual void setSelectionLabels(const LabelArray& lineLabels, const LabelArray& columnLabels, bool clampColumns);
  /// Moves the column labels of the kinds that getLabelsFast() gives at `from` to `to` (a line label when its column
  /// is -1), as insertColumnLabel() puts a label: a text that doesn't begin with "_" leaves no namesake of its kind.
  /// Reports the labels moved, taken and put, to onAddRemoveLabel() when resolveSaveToRedoUndo() is true for their
  /// kinds. Nothing moves on an empty text or from a line outside it.
  void moveLabels(const MarkTypes& kinds, const TextPosition& from, const TextPosition& to, SaveLabelInRedoUndo save);
  /// Looks at the labels of the selection only; no label changes.
  void markAllSelectionChar(MarkType kind);

  /// Marks the start of each line with its number, as a column label of `kind`.
  void markStartsOfEachLine(MarkType kind);
  /// Where the line that began as `sourceLine` now is.
  bool getCurrentLineNoBySrcLineNo(int32_t sourceLine, int32_t& currentLine);
  /// The source lines whose marks now lie on the line.
  bool getSrcLineNoByCurrentLineNo(int32_t currentLine, halvo::Set<int32_t>& sourceLines);

  // The selection: `start` is the anchor, `stop` the caret, in either order.

  void setSelectRange(int32_t startLine, int32_t startColumn, int32_t stopLine, int32_t stopColumn);
  void setSelectRange(const TextPosition& start, const TextPosition& stop) {
    setSelectRange(start.line, start.column, stop.line, stop.column);
  }
  void setSelectNULL(int32_t line, int32_t column) { setSelectRange(line, column, line, column); }
  void setSelectNULL(const TextPosition& place) { setSelectNULL(place.line, place.column); }
  void getSelectRange(TextPosition& start, TextPosition& stop);
  bool isSelectionEmpty() const noexcept { return selectionStart_ == selectionStop_; }
  int32_t getLinesCountSelection();
  bool isLastSelectionLineFull();
  WString getSelectText();
  WString getTextFromArea(const TextPosition& a, const TextPosition& b);
  /// Replaces the selection and selects the new text, in an action of its own unless one is open. On a text without
  /// history that leaves no undo step, and on an unmodified one the text stays unmodified.
  void setSelectText(const char16_t* text, bool notify);
  void clearTextSelection() { setSelectText(u"", true); }

  // The copy for the clipboard: the area's text in UTF-16LE and a zero unit, in a block that the caller owns; an
  // empty area gives an empty block. Null when the block can't be had.

  GlobalBlock* copyAreaToHGlobal(const TextPosition& a, const TextPosition& b, bool normalizeLineEnds);
  /// With `cut`, deletes the selection, but only once it was copied.
  GlobalBlock* copySelectionToHGlobal(bool cut);

  /// Whether onChangeTextStart() and onChangeTextStop() are called. Returns the previous state.
  bool setChangeTextNotificationState(bool on) noexcept { return std::exchange(changeTextNotifications_, on); }
  bool getChangeTextNotificationState() const noexcept { return changeTextNotifications_; }

  // Actions, undo and redo.

  uint32_t getLastActionItemCount();
  void setNextActionType(DocActionType type);
  static bool isActionModify(DocActionType type) noexcept;
  bool isLastEditActionModify();
  bool getUndoActionCode(DocActionType& type);
  bool getRedoActionCode(DocActionType& type);
  bool isUndoData();
  bool isRedoData();
  /// Undoes steps as `site` decides (one without a site), and is true when at least one was undone. The positions
  /// and the object aren't touched: the selection follows the steps. Changes to labels of kinds with kSavedInUndo
  /// made while no action is open are taken back first; those made before the last action closed belong to it, and
  /// go with its step. Labels of other kinds follow the text.
  bool undo(TextPosition& start, TextPosition& stop, IUnknown** object, IRedoUndoProcessingSite* site);
  bool redo(TextPosition& start, TextPosition& stop, IUnknown** object, IRedoUndoProcessingSite* site);
  /// Cancels the open action, and with it the changes to labels of kinds with kSavedInUndo made since the action
  /// before it closed; false without one.
  bool undoCreated(IUnknown** object);
  bool isModified();
  void setSavePoint();
  /// Cancels an open action, then forgets the history. Changes to labels of kinds with kSavedInUndo made since the
  /// last action still belong to the next one (see deserializeLabels()).
  void clearRedoUndo();

  // For derived editors; they do nothing here.
  void addAction(const WString& /*text*/, const TextPosition& /*start*/, const TextPosition& /*stop*/) {}
  void addAction(bool /*added*/, MarkType /*kind*/, const char* /*name*/, int32_t /*line*/, int32_t /*column*/,
                 TypesOfLabelStorage /*storage*/) {}
  void markCurrentRedoUndoStateAsTimerProcessed() {}

 protected:
  void onSomeTextChanged() {}
  void getTextAreaStartStop(const TextPosition& a, const TextPosition& b, TextPositionPlacementInText& pa,
                            TextPositionPlacementInText& pb);
  bool getLineStart(const TextPosition& place, TextPositionPlacementInText& out);
  /// The mark of a source line, "SRCL" and the number in ten places, cut to fit `size` bytes with its terminator.
  static void getLabelForSrcLine(int32_t sourceLine, char* text, uint32_t size) noexcept;
  /// The number of a mark: a word of up to five characters, then the number; -1 without one.
  static int32_t getSrcLineNoFromLabel(const char* text) noexcept;

 private:
  friend class EditAction;
  class DocumentSink;
  using TextPos = IRichDocument::TextPos;

  void onRichDocumentEvent(IRichDocumentSink::Event event, const IRichDocumentSink::Change* changes, uint64_t count);
  void intCallOnChangeTextStart();
  void intCallOnChangeTextStop();
  /// Calls `hook` with the selection, unless those notifications are off.
  void callChangeTextHook(void (TextManager::*hook)(const TextPosition&, const TextPosition&));
  /// Both places in the document; one past the text is its end. With `ordered`, the earlier first.
  std::pair<TextPos, TextPos> prepareRange(const TextPosition& a, const TextPosition& b, bool ordered);
  /// Replaces the whole text in an action without undo, with the loading flag set; a `newText` sets the labels
  /// aside (a cancel brings them back).
  template <class Body>
  void reload(Body&& body, bool newText = false);
  template <class Step>
  bool steps(bool isUndo, IRedoUndoProcessingSite* site, Step&& step);
  void notifySite(bool after);

  TextPosition selectionStart_;
  TextPosition selectionStop_;
  bool modifyPrepared_ = false;
  bool recalculate_ = true;
  bool loading_ = false;
  ITextManagerSite* site_ = nullptr;
  InterfacePtr<IRichDocument> document_;
  InterfacePtr<DocumentSink> sink_;
  bool changeTextNotifications_ = true;
  std::unique_ptr<LabelStore> labels_;
};

/// One editing operation of the editor: opens an undoable action of its type unless one is open, and closes it at
/// the end of its scope, or cancels it when told to. Only the outermost of nested edit actions opens and closes.
/// The end of the scope reports a failure of the close; while another exception is on its way, it goes to the tech
/// log instead.
class VORN_API EditAction {
 public:
  /// The area before the action is `a` to `b`, the earlier first.
  EditAction(TextManager& manager, DocActionType type, const TextPosition& a, const TextPosition& b, IUnknown* object);
  EditAction(const EditAction&) = default;
  EditAction& operator=(const EditAction&) = delete;
  virtual ~EditAction() noexcept(false);

  /// False makes the end of the scope cancel the action.
  void setResultState(bool result) noexcept { resultState_ = result; }
  virtual void setSelAfter(const TextPosition& start, const TextPosition& stop);
  TextPosition getStartBefore() const { return startBefore_; }
  TextPosition getStopBefore() const { return stopBefore_; }
  TextPosition getStartAfter() const { return startAfter_; }
  TextPosition getStopAfter() const { return stopAfter_; }

 protected:
  /// Without an area before.
  EditAction(TextManager& manager, DocActionType type, IUnknown* object);
  void setSelBefore(const TextPosition& start, const TextPosition& stop);

 private:
  void intCreateNewAction(IUnknown* object, bool selBefore);
  void end();

  TextManager& manager_;
  bool created_ = false;
  bool resultState_ = true;
  bool selBeforeSet_ = false;
  bool selAfterSet_ = false;
  DocActionType type_;
  TextPosition startBefore_;
  TextPosition stopBefore_;
  TextPosition startAfter_;
  TextPosition stopAfter_;
  int uncaught_ = std::uncaught_exceptions();
};

}  // namespace vorn
