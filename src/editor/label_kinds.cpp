/*
 * Derives from a label's kind, and for kind 21 from its external info, the bits for its movement
 * and saving, and turns source line numbers into label text and back, keeping no state.
 */
#include <cstdio>

#include <vorn/editor/text_manager.h>

namespace vorn {

uint32_t TextManager::getLabelDirection(MarkType type, const LabelExternalInfo* info) noexcept {
  switch (static_cast<int32_t>(type)) {
    case 0:
    case 8:
    case 18:
      return kMovesForward;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 19:
      return kMovesBackward;
    case 9:
      return kMovesBackward | kPersisted;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 22:
    case 24:
      return kSavedInUndo;
    case 20:
    case 23:
      return kMovesForward | kSavedInUndo | kPersisted;
    case 21: {
      constexpr uint32_t kShared = kPersisted | kRepeatableOnLine;
      // Null info is treated like kind 2, so the flags are never read through it.
      if (!info || info->kind == 2) return kShared | kNoDirection;
      if (info->kind != 1) return kShared;
      // The first pair wins: flags {1, 0, 1, 0} give backward.
      if (info->flags[0] && !info->flags[1]) return kShared | kMovesBackward;
      if (info->flags[2] && !info->flags[3]) return kShared | kMovesForward;
      return kShared | kNoDirection;
    }
    default:
      return kNoDirection;
  }
}

bool TextManager::resolveSaveToRedoUndo(MarkType type, SaveLabelInRedoUndo save) noexcept {
  switch (save) {
    case SaveLabelInRedoUndo::ByKind:
      return (getLabelDirection(type) & kSavedInUndo) != 0;
    case SaveLabelInRedoUndo::Yes:
      return true;
    default:
      return false;
  }
}

void TextManager::getLabelForSrcLine(int32_t sourceLine, char* text, uint32_t size) noexcept {
  if (size > 0) std::snprintf(text, size, "SRCL %10d", sourceLine);
}

int32_t TextManager::getSrcLineNoFromLabel(const char* text) noexcept {
  char word[6];
  int number = -1;
  // The width 5 leaves room in `word` for the terminator, and %d skips the padding.
  return text && std::sscanf(text, "%5s%d", word, &number) == 2 ? number : -1;
}

}  // namespace vorn
