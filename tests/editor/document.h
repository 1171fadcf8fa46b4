#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/editor/rich_document.h>
#include <vorn/editor/text_manager.h>
#include <vorn/scom/instances.h>
#include <vorn/script/connection_point.h>

namespace vorn::test {

using Change = IRichDocumentSink::Change;
using ChangeKind = IRichDocumentSink::ChangeKind;
using Event = IRichDocumentSink::Event;
using TextPos = IRichDocument::TextPos;

/// Records every event of a document, with its changes.
struct DocumentSink final : Implements<DocumentSink, IRichDocumentSink> {
  struct Heard {
    Event event;
    std::vector<Change> changes;

    friend bool operator==(const Heard&, const Heard&) = default;
  };

  void onEvent(Event event, const Change* changes, uint64_t count) override {
    heard.push_back({event, std::vector<Change>(changes, changes + count)});
    if (reaction) reaction(event);
  }

  /// The events since the last time that this was asked.
  std::vector<Heard> take() { return std::exchange(heard, {}); }

  std::vector<Heard> heard;
  std::function<void(Event)> reaction;
};

inline InterfacePtr<IRichDocument> new_document() { return create_instance<IRichDocument>(kRichDocumentClsid); }

inline std::u16string text_of(IRichDocument& document, uint32_t mode = IRichDocument::AsStored) {
  WString text;
  document.getText(&text, {0, 0}, {document.getLineCount(), 0}, mode);
  return std::u16string(text.view());
}

/// The whole text that a manager saves.
inline std::u16string text_of(TextManager& manager) {
  WString text;
  manager.save(text);
  return std::u16string(text.view());
}

/// Puts `text` in the place of the whole document, in an action that can't be undone.
inline void load_text(IRichDocument& document, std::u16string_view text) {
  document.openAction(false);
  document.replace({0, 0}, {document.getLineCount(), 0}, text.data(), text.size());
  document.closeAction();
}

/// Replaces a range in an action of its own.
inline TextPos replace_in_action(IRichDocument& document, TextPos from, TextPos to, std::u16string_view text) {
  document.openAction(true);
  const TextPos end = document.replace(from, to, text.data(), text.size());
  document.closeAction();
  return end;
}

/// The full lengths of the lines.
inline std::vector<uint64_t> line_lengths(IRichDocument& document) {
  std::vector<uint64_t> lengths;
  for (uint64_t line = 0; line < document.getLineCount(); ++line)
    lengths.push_back(document.getLineLength(line, nullptr));
  return lengths;
}

/// One step of undo or redo, without a site; whether there was one.
inline bool undo_step(TextManager& manager) {
  TextPosition start, stop;
  return manager.undo(start, stop, nullptr, nullptr);
}
inline bool redo_step(TextManager& manager) {
  TextPosition start, stop;
  return manager.redo(start, stop, nullptr, nullptr);
}

/// The full lengths of the lines of a text, as its delimiters divide it.
std::vector<uint64_t> model_lines(std::u16string_view text);

}  // namespace vorn::test
