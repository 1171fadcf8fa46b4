/*
 * Pairs a list stream with an in-memory string writer or reader and offers it as a persistence
 * storage. Output collects in the writer's buffer until text() fetches it; input comes from a
 * private copy of the given text.
 */
#pragma once

#include <vorn/base/failures.h>
#include <vorn/base/implements.h>
#include <vorn/base/persistence.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_reader.h>
#include <vorn/buffers/string_writer.h>

#include <string_view>

// Persistence storages over a text in the list format, without binary parts. Writing needs a current process.

namespace vorn::test {

class TextOutStorage final : public Implements<TextOutStorage, IOutPersistenceStorage> {
 public:
  TextOutStorage() { writer_->open(nullptr); }

  /// What has been written, without line feeds.
  WString text() {
    // The stream is flushed first, so that nothing it still holds is absent from the buffer.
    stream_.flush();
    WString written;
    for (const char16_t unit : writer_->buffer()->str()) {
      // Every line feed is dropped, even one inside a stored string: a, line feed, b comes back as
      // ab.
      if (unit != u'\n') written += unit;
    }
    return written;
  }

  ListOutStream* listStream() override { return &stream_; }
  InterfacePtr<IFileEx> binaryPartFile() override { throw_unsupported_operation(); }
  void setFlag(bool flag) override { flag_ = flag; }
  bool flag() override { return flag_; }

 private:
  // Must stay declared before stream_, whose initializer takes this pointer; members are
  // initialized in order of declaration.
  InterfacePtr<IStringWriter> writer_ = create_string_buffer_writer();
  ListOutStream stream_{writer_.get()};
  bool flag_ = false;
};

class TextInStorage final : public Implements<TextInStorage, IInPersistenceStorage> {
 public:
  // The text is copied into a WString, so the caller's view need not outlive the constructor.
  explicit TextInStorage(std::u16string_view text) : reader_(create_std_string_buffer(WString(text))->createReader(0)) {}

  ListInStream* listStream() override { return &stream_; }
  InterfacePtr<IFileEx> binaryPartFile() override { throw_unsupported_operation(); }
  InterfacePtr<IFile> forwardOnlyBinFile() override { throw_unsupported_operation(); }

 private:
  // Owns the reader that stream_ is built on, so it too must be declared first.
  InterfacePtr<IReader> reader_;
  ListInStream stream_{reader_.get()};
};

}  // namespace vorn::test
