#pragma once

#include <cstddef>
#include <cstdint>

#include <vorn/editor/text_position.h>

// A label is a short named mark on a line of the editor's text, or on one position of a line. `LabelData` is the
// value in which a label travels: its kind, its text of at most 25 bytes and its place.

namespace vorn {

struct IFile;

/// The kind of a label: 0 to 25. Callers use the numbers; kNoLabelKind is the kind of no label.
enum class MarkType : int32_t {};
inline constexpr MarkType kNoLabelKind{26};

/// A label as a value. The inherited place is the stored one; the label really lies `offsetStr` lines and `offset`
/// columns further. Copies own nothing.
///
/// A text is kept to its first 25 bytes, cut at the start of a UTF-8 character, so that the field always holds its
/// terminating zero; the hash is that of the text kept.
class VORN_API LabelData : public TextPosition {
 public:
  /// Room for the text and its terminating zero.
  static constexpr size_t kTextSize = 26;
  /// The size of the stored record of serialize().
  static constexpr size_t kRecordSize = 42;

  LabelData() noexcept = default;
  /// A null `text` is the empty one.
  LabelData(MarkType type, const char* text, int32_t line, int32_t column, uint16_t offset = 0,
            uint16_t offsetStr = 0) noexcept;
  LabelData(const LabelData&) noexcept = default;
  /// `label`'s kind and text at `position`, without offsets.
  LabelData(const LabelData& label, const TextPosition& position) noexcept;
  LabelData& operator=(const LabelData&) noexcept = default;
  ~LabelData() override = default;

  void setLabel(const char* text) noexcept;
  const char* getLabel() const noexcept { return label_; }
  MarkType getLabelType() const noexcept { return type_; }
  int32_t getHash() const noexcept { return hash_; }
  uint16_t getOffset() const noexcept { return offset_; }
  void setOffset(uint16_t offset) noexcept { offset_ = offset; }
  uint16_t getOffsetStr() const noexcept { return offsetStr_; }
  void setOffsetStr(uint16_t offsetStr) noexcept { offsetStr_ = offsetStr; }

  /// The current line, wrapping as a position's 32 bits do.
  // NOLINTNEXTLINE(google-explicit-constructor): a label stands for its line where a line is wanted
  operator int() const noexcept { return static_cast<int>(static_cast<uint32_t>(line) + offsetStr_); }

  /// All fields alike. The hash is vorn::hash() of the text.
  bool operator==(const LabelData& other) const noexcept;
  /// These compare the stored places only, so labels on one place are neither smaller nor greater.
  bool operator<(const LabelData& other) const noexcept { return place() < other.place(); }
  bool operator>(const LabelData& other) const noexcept { return other < *this; }
  /// Smaller, or equal in every field.
  bool operator<=(const LabelData& other) const noexcept { return *this < other || *this == other; }
  bool operator>=(const LabelData& other) const noexcept { return *this > other || *this == other; }

  /// Writes the 42-byte record: line, column and kind (4 bytes each), the text field (26 bytes, zero-padded), offset
  /// and offsetStr (2 bytes each), all little-endian. Failures of the file pass on.
  void serialize(IFile* file) const;
  /// Reads that record. A record that the file doesn't hold whole raises IllegalStateException and leaves the label
  /// as it was.
  void deserialize(IFile* file);

 private:
  TextPosition place() const noexcept { return {line, column}; }

  MarkType type_ = kNoLabelKind;
  char label_[kTextSize] = {};
  uint16_t offset_ = 0;
  uint16_t offsetStr_ = 0;
  int32_t hash_ = 0;
};

/// How many bytes of `text` (up to its zero, or `size` bytes; `size` counts only up to 26) a label keeps: at most 25,
/// cut before a UTF-8 character that wouldn't fit whole.
VORN_API size_t label_text_length(const char* text, size_t size) noexcept;

}  // namespace vorn
