#include <climits>
#include <exception>
#include <map>
#include <string>

#include <vorn/base/com/guid.h>
#include <vorn/editor/text_manager.h>
#include <vorn/errors/exception.h>

#include "fuzzer.h"
#include "support/test_process.h"

using namespace vorn;

// The input is a run of steps on a text manager's labels: labels put, moved and removed, edits, undo, redo and cancels,
// and, between them, the label log's block in the document changed by another of its users: emptied, cut, written
// over in part or replaced by bytes of the input. Each step either raises or leaves labels that the look-ups agree on.
// Until the block is first changed so, or a step raises, every undo, redo and cancel announces, for each storage, kind
// and text, as many more labels as it leaves.
namespace {

/// The key of the label log in a document that the text manager made.
constexpr GUID kOwnLog = "61b29174-bf86-4823-b351-59d45ca4349d"_guid;
/// Kinds that undo keeps, and one it doesn't, of each direction.
constexpr int32_t kKinds[] = {10, 12, 14, 20, 22, 23, 24, 0, 1, 6};
constexpr int32_t kKindCount = 26;

/// How many labels of each storage, kind and text, as "storage kind text".
using Census = std::map<std::string, int32_t>;

std::string counted(int32_t storage, MarkType kind, const char* name) {
  return std::to_string(storage) + " " + std::to_string(static_cast<int32_t>(kind)) + " " + name;
}

/// Counts the labels that its notices announce.
class HeardText : public TextManager {
 public:
  void onAddRemoveLabel(bool added, TypesOfLabelStorage storage, MarkType kind, const char* name, int32_t,
                        int32_t) override {
    announced[counted(static_cast<int32_t>(storage), kind, name)] += added ? 1 : -1;
  }
  void onTextAreaRemoveLabel(MarkType kind, const char* name, int32_t, int32_t, TypesOfLabelStorage storage) override {
    --announced[counted(static_cast<int32_t>(storage), kind, name)];
  }

  Census announced;
};

class Steps {
 public:
  Steps(const uint8_t* data, size_t size) : in_(data, size), size_(size) {}

  void run() {
    text_.load(u"ab\ncd\nef\ngh\nij");
    for (int32_t step = 0; step < 64 && read_ < size_; ++step) {
      try {
        this->step();
      } catch (const Exception&) {
        trusted_ = false;
      } catch (const std::exception&) {
        trusted_ = false;
      }
      check();
    }
  }

 private:
  uint8_t byte() {
    ++read_;
    return in_.byte();
  }
  MarkType kind() { return MarkType{kKinds[byte() % std::size(kKinds)]}; }
  std::string name() { return std::string(1, static_cast<char>('a' + byte() % 4)); }
  /// A line or column from 0 to 7, past the text's ends at times.
  int32_t place() { return byte() % 8; }

  void step() {
    const uint8_t choice = byte();
    const bool inAction = (choice & 0x80) == 0;
    const bool keep = (choice & 0x40) == 0;
    if ((choice & 0x0F) == 12 || (choice & 0x0F) == 13) {
      const Census before = heard();
      if ((choice & 0x0F) == 12) {
        undo();
      } else {
        redo();
      }
      return expectAnnounced(before);
    }
    if (!inAction) return change(choice & 0x0F);
    Census before;
    {
      EditAction action(text_, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      change(choice & 0x0F);
      if ((choice & 0x20) != 0) change(byte() & 0x0F);
      action.setResultState(keep);
      if (!keep) before = heard();
    }
    if (!keep) expectAnnounced(before);
  }

  /// The labels before an undo, redo or cancel, with nothing announced yet.
  Census heard() {
    text_.announced.clear();
    return census();
  }
  /// The notices since heard() announce as many more labels as there are than `before`.
  void expectAnnounced(const Census& before) {
    if (!trusted_) return;
    Census change = census();
    for (const auto& [label, count] : before) change[label] -= count;
    for (const auto& [label, count] : text_.announced) change[label] -= count;
    for (const auto& [label, count] : change) fuzz::require(count == 0);
  }

  Census census() {
    TextManager::MarkTypes kinds;
    for (int32_t kind = 0; kind < kKindCount; ++kind) kinds.insert(MarkType{kind});
    TextManager::LabelArray lines, columns;
    text_.getLabelsPosition(kinds, lines, columns, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, false);
    Census count;
    for (const auto* set : {&lines, &columns})
      for (const LabelData& label : *set)
        ++count[counted(set == &lines ? 1 : 2, label.getLabelType(), label.getLabel())];
    return count;
  }

  // The bytes of a step are read in order, each into a name of its own, so that an input means the same steps to
  // every compiler: the order in which a call's arguments are worked out is the compiler's.
  void change(uint8_t what) {
    switch (what) {
      case 0: {
        const MarkType kind = this->kind();
        const std::string name = this->name();
        const int32_t line = place();
        const int32_t column = place();
        text_.insertColumnLabel(kind, name.c_str(), line, column, TextManager::EraseLabelStrategy::Never, false);
        break;
      }
      case 1: {
        const MarkType kind = this->kind();
        const std::string name = this->name();
        const int32_t line = place();
        text_.insertStringLabel(kind, name.c_str(), line, (byte() & 1) != 0);
        break;
      }
      case 2: {
        const MarkType kind = this->kind();
        const std::string name = this->name();
        text_.removeLabelsBy_Type_Name(kind, name.c_str(), TextManager::TypesOfLabelStorage{1 + byte() % 2},
                                       TextManager::SaveLabelInRedoUndo::ByKind, true);
        break;
      }
      case 3: {
        static const char16_t* const kTexts[] = {u"", u"x", u"\n", u"p\nq\n", u"\r\n"};
        const int32_t line = place() + 1;
        const TextPosition from{line, place() + 1};
        const TextPosition to{line + byte() % 3, place() + 1};
        text_.setSelectRange(from, to);
        text_.setSelectText(kTexts[byte() % std::size(kTexts)], true);
        break;
      }
      case 4:
        if (text_.getLinesCount() > 2) text_.deleteLine(place() + 1);
        break;
      case 5:
        text_.markStartsOfEachLine(MarkType{20});
        break;
      case 6:
        text_.clearRedoUndo();
        break;
      default:
        damage(what);
        break;
    }
  }

  /// Changes the log's block, as another user of the document may; only inside an action.
  void damage(uint8_t how) {
    IRichDocument& document = *text_.getRichDocument();
    if (!document.isActionOpen()) return;
    trusted_ = false;
    std::string block(document.getDataSize(1, kOwnLog), '\0');
    document.readData(1, kOwnLog, block.data(), 0, block.size());
    size_t at = 0;
    if (!block.empty()) {
      const size_t low = byte();
      at = (low | size_t{byte()} << 8) % block.size();
    }
    switch (how) {
      case 7:
        block.clear();
        break;
      case 8:
        block.resize(at);
        break;
      case 9:
        // Bytes of the input over the block, from `at` on.
        for (size_t n = byte() % 64; n > 0 && at + n <= block.size(); --n)
          block[at + n - 1] = static_cast<char>(byte());
        break;
      case 10:
        for (size_t n = byte() % 96; n > 0; --n) block += static_cast<char>(byte());
        break;
      default:
        block.assign(byte() % 120, '\0');
        for (char& unit : block) unit = static_cast<char>(byte());
        break;
    }
    document.setData(1, kOwnLog, block.data(), block.size());
  }

  void undo() {
    TextPosition start, stop;
    text_.undo(start, stop, nullptr, nullptr);
  }
  void redo() {
    TextPosition start, stop;
    text_.redo(start, stop, nullptr, nullptr);
  }

  /// Every label listed is found by its kind and name.
  void check() {
    TextManager::MarkTypes kinds;
    for (int32_t kind = 0; kind < kKindCount; ++kind) kinds.insert(MarkType{kind});
    TextManager::LabelArray lines, columns;
    text_.getLabelsPosition(kinds, lines, columns, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, false);
    for (const auto* set : {&lines, &columns}) {
      for (const LabelData& label : *set) {
        TextPosition found;
        fuzz::require(text_.findLabel(
            label.getLabelType(), label.getLabel(), found,
            set == &lines ? TextManager::TypesOfLabelStorage::Line : TextManager::TypesOfLabelStorage::Column));
      }
    }
  }

  fuzz::ByteReader in_;
  size_t size_;
  size_t read_ = 0;
  /// No step has raised, and the block has changed only under the text manager's own hand.
  bool trusted_ = true;
  HeardText text_;
};

}  // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const test::TestProcess process;
  Steps(data, size).run();
  return 0;
}
