/*
 * Reads a list stored as text, together with the binary parts embedded in it. Opening a file
 * builds one input whose list stream and raw character reader work on the same text, so a part is
 * taken out in the middle of the list, at the point the caller has reached. Each part is decoded
 * into a temporary file of its own, from one of two encodings told apart by a prefix.
 */
#include <optional>

#include <vorn/buffers/base64.h>
#include <vorn/files/storages.h>
#include <vorn/files/temp_file.h>
#include <vorn/scom/class_map.h>

#include "files/persistence/list_text.h"
#include "files/persistence/storage_bases.h"

namespace vorn {
namespace {

constexpr uint64_t kPartMemoryLimit = 256 << 10;
constexpr std::u16string_view kDataPartPrefix = u"#data:";

/// The text up to and including the first colon.
WString read_part_prefix(IReader* reader) {
  constexpr size_t kMaxLength = 10;
  WString prefix;
  // The length is tested before each read, so a text without a colon fails after ten units instead
  // of being read to its end.
  while (!prefix.ends_with(u':')) {
    require_well_formed(prefix.size() < kMaxLength && !reader->eof());
    prefix += reader->read();
  }
  return prefix;
}

/// The older encoding of a part: the digits of base64, but with the least significant first in each group.
void decode_data_form(IReader* reader, IFile* out) {
  constexpr std::u16string_view kDigits = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  constexpr size_t kDigitBits = 6;
  constexpr size_t kGroupDigits = 4;
  constexpr size_t kGroupBytes = 3;

  uint8_t bytes[256 * kGroupBytes];
  size_t size = 0;
  size_t group = 0;
  size_t digits = 0;
  size_t padding = 0;
  while (!reader->eof() && reader->peek() != u'}') {
    const char16_t unit = reader->read();
    if (unit == u'=') {
      if (++padding == kGroupBytes) break;
    } else {
      const size_t digit = kDigits.find(unit);
      // A unit outside the alphabet, or a digit after padding, ends the part without an error.
      if (digit == kDigits.npos || padding > 0) break;
      group |= digit << (digits * kDigitBits);
    }
    if (++digits < kGroupDigits) continue;

    // "BAAA" gives the group 1 and so the bytes 1, 0, 0. Each padding sign drops one byte from the
    // top, so "BA==" gives the 1 alone.
    for (size_t i = padding; i < kGroupBytes; ++i, group >>= 8) bytes[size++] = static_cast<uint8_t>(group);
    group = digits = 0;
    // The buffer holds 256 whole groups, and a shorter, padded one can only be the last, so the
    // size meets the limit exactly.
    if (size == sizeof bytes) out->write(bytes, std::exchange(size, 0));
  }
  out->write(bytes, size);
}

class TextInPersistenceStorage final : public ImplementsAggregatable<TextInPersistenceStorage, IInPersistenceStorage,
                                                                     ReopeningAdapterBase<kStorageReadMode>> {
 public:
  using ReopeningAdapterBase::open;

  void open(IFile* file) override {
    input_.reset();
    if (file) input_.emplace(file);
  }

  ListInStream* listStream() override { return input_ ? &input_->list : nullptr; }

  InterfacePtr<IFileEx> binaryPartFile() override {
    require_well_formed(input_.has_value());
    InterfacePtr<IFileEx> part = create_temp_file(kPartMemoryLimit);
    IReader* const reader = input_->text.reader();

    input_->list.getFixedRecord([&] {
      const WString prefix = read_part_prefix(reader);
      if (prefix == kDataPartPrefix) {
        decode_data_form(reader, part.get());
      } else {
        require_well_formed(prefix == kBase64PartPrefix && decode_base64(reader, part.get()));
      }
    });

    // Writing left the position at the end, but the caller reads from the start.
    part->seek(0, SeekOrigin::Begin);
    return part;
  }

  InterfacePtr<IFile> forwardOnlyBinFile() override { return binaryPartFile(); }

 private:
  std::optional<ListTextInput> input_;
};

const ClassEntry<TextInPersistenceStorage> kTextInPersistenceStorageClass{kTextInPersistenceStorageClsid};

}  // namespace
}  // namespace vorn
