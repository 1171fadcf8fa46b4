/*
 * Writes items as the text of a list, with commas between them and line breaks around nested
 * lists. A comma is not written after an item but noted in needComma_ and written by separate()
 * before the next one, so none ends up in front of a closing brace. The flags afterEnd_ and
 * atStart_ decide on the line breaks. Putting 1 and then a list of 2 into a list gives "{1,",
 * "{2}" and "}" on three lines.
 */
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/file.h>
#include <vorn/buffers/base64.h>
#include <vorn/numeric/numeric.h>
#include <vorn/text/stream_text.h>

#include "streams/list_encodings.h"

namespace vorn {
namespace {

class TextListOutStream final : public Implements<TextListOutStream, IListOutStream> {
 public:
  explicit TextListOutStream(IWriter* writer) : writer_(writer) {}

  void putBeginOfList() override {
    separate();
    afterEnd_ = false;
    // A nested list starts on a line of its own; the very first brace of the text doesn't.
    if (!atStart_) put_new_line(writer_);
    put_begin_of_list(writer_);
    atStart_ = false;
  }

  void putEndOfList() override {
    // Two closing braces in a row are put on separate lines, while "{2}" and "{}" stay together.
    if (afterEnd_) put_new_line(writer_);
    put_end_of_list(writer_);
    needComma_ = afterEnd_ = true;
    atStart_ = false;
  }

  /// Unlike other items an object leaves `atStart_` alone, and stored texts depend on that.
  void putObject(ListStreamObject* object) override {
    // After a leading object a list follows on the same line, because atStart_ is still true;
    // after a leading number it would start a new line.
    separate();
    object->writeText(writer_);
    needComma_ = true;
    afterEnd_ = false;
  }

  void put(IFileEx* file) override { put(static_cast<IFile*>(file)); }
  void put(IFile* file) override {
    putItem([&] { encode_base64(file, writer_, kBase64LineLength); });
  }
  void put(const Numeric& value) override {
    putItem([&] { value.toStream(writer_); });
  }
  void put(std::string_view bytes) override { put(bytes.data(), bytes.size()); }
  void put(const void* bytes, size_t count) override {
    putItem([&] { encode_base64(bytes, count, writer_, kBase64LineLength); });
  }
  void put(const char16_t* text, size_t count) override { putToken(text, count); }
  void put(const char16_t* text) override { putToken(text); }
  void put(std::u16string_view text) override { putToken(text); }
  void put(const GUID& value) override { putToken(value); }
  void put(char16_t value) override { putToken(value); }
  void put(double value) override { putToken(value); }
  void put(float value) override { putToken(value); }
  void put(uint64_t value) override { putToken(value); }
  void put(uint32_t value) override { putToken(value); }
  void put(uint16_t value) override { putToken(value); }
  void put(uint8_t value) override { putToken(value); }
  void put(int64_t value) override { putToken(value); }
  void put(int32_t value) override { putToken(value); }
  void put(int16_t value) override { putToken(value); }
  void put(int8_t value) override { putToken(value); }
  void put(bool value) override { putToken(value); }

  void flush() override {
    if (writer_) writer_->flush();
  }

  void close() override {
    // The pointer is cleared before the flush, so a second close() does nothing, even if the flush
    // throws. Open lists are not ended here, and items have to be put before this call.
    if (IWriter* writer = std::exchange(writer_, nullptr)) writer->flush();
  }

 private:
  void separate() {
    if (needComma_) put_comma(writer_);
    needComma_ = false;
  }

  void putItem(auto write) {
    separate();
    write();
    // The comma becomes due once the item is written.
    needComma_ = true;
    afterEnd_ = atStart_ = false;
  }

  void putToken(const auto&... value) {
    putItem([&] { to_stream(writer_, value...); });
  }

  IWriter* writer_;
  bool needComma_ = false;
  bool afterEnd_ = false;
  bool atStart_ = true;
};

}  // namespace

InterfacePtr<IListOutStream> create_text_list_writer(IWriter* writer) { return make<TextListOutStream>(writer); }

}  // namespace vorn
