/*
 * Holds a label's text in a fixed, zero-padded buffer beside a hash of it, and converts labels to
 * and from fixed-size records. Setting and reading a label both cut the text through the same
 * length function, then hash exactly the bytes kept, so equality can compare hashes before text.
 * Records store integers low byte first, whatever the machine's byte order.
 */
#include <algorithm>
#include <cstring>
#include <string_view>

#include <vorn/base/io/failures.h>
#include <vorn/base/io/file.h>
#include <vorn/editor/label_data.h>
#include <vorn/text/compare.h>

namespace vorn {
namespace {

constexpr size_t kTextLimit = LabelData::kTextSize - 1;

bool is_continuation(char byte) noexcept { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

template <class T>
char* put(char* at, T value) noexcept {
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i) *at++ = static_cast<char>(bits >> (8 * i));
  return at;
}

template <class T>
const char* get(const char* at, T& value) noexcept {
  std::make_unsigned_t<T> bits = 0;
  // Without the unsigned char step, a byte such as 0x80 could sign-extend and set the higher bits
  // too.
  for (size_t i = 0; i < sizeof(T); ++i)
    bits |= static_cast<std::make_unsigned_t<T>>(static_cast<unsigned char>(at[i])) << (8 * i);
  value = static_cast<T>(bits);
  return at + sizeof(T);
}

}  // namespace

// Null counts as empty. Overlong text is cut at a UTF-8 character boundary: if a three-byte
// character starts at kTextLimit - 1, the cut steps back onto its lead byte and drops it whole.
size_t label_text_length(const char* text, size_t size) noexcept {
  if (!text) return 0;
  const size_t length = std::find(text, text + std::min(size, LabelData::kTextSize), '\0') - text;
  if (length <= kTextLimit) return length;
  size_t kept = kTextLimit;
  while (kept > 0 && is_continuation(text[kept])) --kept;
  return kept;
}

LabelData::LabelData(MarkType type, const char* text, int32_t line, int32_t column, uint16_t offset,
                     uint16_t offsetStr) noexcept
    : TextPosition(line, column), type_(type), offset_(offset), offsetStr_(offsetStr) {
  setLabel(text);
}

// Takes the text, type and hash, but not the source's offsets.
LabelData::LabelData(const LabelData& label, const TextPosition& position) noexcept
    : TextPosition(position.line, position.column), type_(label.type_), hash_(label.hash_) {
  std::memcpy(label_, label.label_, kTextSize);
}

void LabelData::setLabel(const char* text) noexcept {
  // The text may be this label's own, or a part of it.
  const size_t length = label_text_length(text, kTextSize);
  if (length) std::memmove(label_, text, length);
  // Clearing comes after the move, since it could wipe a source inside label_. At least one zero
  // always remains, which strcmp relies on.
  std::memset(label_ + length, 0, kTextSize - length);
  hash_ = hash(std::string_view(label_, length));
}

bool LabelData::operator==(const LabelData& other) const noexcept {
  return type_ == other.type_ && hash_ == other.hash_ && std::strcmp(label_, other.label_) == 0 &&
         offset_ == other.offset_ && offsetStr_ == other.offsetStr_ && line == other.line && column == other.column;
}

void LabelData::serialize(IFile* file) const {
  char record[kRecordSize];
  // The innermost call runs first, giving line, column, type.
  char* at = put(put(put(record, line), column), static_cast<int32_t>(type_));
  at = std::copy_n(label_, kTextSize, at);
  put(put(at, offset_), offsetStr_);
  file->write(record, kRecordSize);
}

void LabelData::deserialize(IFile* file) {
  char record[kRecordSize];
  // Checked before any field changes, so a short record leaves the label as it was.
  if (read_fully(file, record, kRecordSize) != kRecordSize) throw_illegal_state(u"The label record is cut short.");
  int32_t type = 0;
  const char* at = get(get(get(record, line), column), type);
  type_ = static_cast<MarkType>(type);
  // The stored text may lack a terminator, so it is measured again.
  const size_t length = label_text_length(at, kTextSize);
  std::memset(label_, 0, kTextSize);
  std::memcpy(label_, at, length);
  hash_ = hash(std::string_view(label_, length));
  get(get(at + kTextSize, offset_), offsetStr_);
}

}  // namespace vorn
