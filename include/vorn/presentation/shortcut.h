#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

class ListInStream;
class ListOutStream;

/// A keyboard shortcut: a Windows virtual-key code and modifier keys. Its display text, such as "Ctrl+Shift+F5", is
/// built on first use and kept; a shortcut is therefore not safe to present from two threads at once.
class VORN_API ShortCut {
 public:
  enum : uint8_t { kShift = 4, kCtrl = 8, kAlt = 16 };

  ShortCut() noexcept = default;
  ShortCut(uint16_t vkey, uint8_t flags) noexcept : vkey_(vkey), flags_(flags) {}
  /// Builds its display text afresh.
  ShortCut(const ShortCut& other) noexcept : vkey_(other.vkey_), flags_(other.flags_) {}
  /// Takes the display text as well.
  ShortCut& operator=(const ShortCut& other) = default;

  uint16_t vkey() const noexcept { return vkey_; }
  uint8_t flags() const noexcept { return flags_; }

  bool operator==(const ShortCut& other) const noexcept { return vkey_ == other.vkey_ && flags_ == other.flags_; }
  /// By code, then by modifiers.
  bool operator<(const ShortCut& other) const noexcept {
    return vkey_ != other.vkey_ ? vkey_ < other.vkey_ : flags_ < other.flags_;
  }

  /// "Ctrl+", "Alt+" and "Shift+", those that are set and in that order, then the key's name. A code without a name
  /// presents the name of the next code that has one.
  const WString& getPresentation() const;

  /// Whether the code has a name; 0 has the empty one.
  static bool isVirtualKeyValid(uint16_t vkey) noexcept;

 private:
  mutable WString presentation_;
  uint16_t vkey_ = 0;
  uint8_t flags_ = 0;
};

/// Reads a display text, whose names are matched with their case. Each modifier may stand once, anywhere before the
/// key; other names before the last are passed over. The empty text is ShortCut(). Throws IllegalArgumentException for
/// a repeated modifier and for a missing or unknown key.
VORN_API ShortCut short_cut_from_presentation(const WString& text);

/// A record of the code and the modifiers; the display text is not stored, and a read shortcut builds it afresh.
VORN_API void to_stream(ListOutStream& out, const ShortCut& shortcut);
VORN_API void from_stream(ListInStream& in, ShortCut& shortcut);

}  // namespace vorn
