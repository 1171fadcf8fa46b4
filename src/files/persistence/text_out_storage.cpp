/*
 * Writes a list as text, with its binary parts inline as base64. The storage hands out a list
 * stream that writes through an inner writer, and part files that pass their content to the same
 * writer when they are destroyed. The writer holds at most one such part and puts it into the text
 * before whatever comes next: a list operation, another part or the end of the file. Parts
 * therefore land in the order of their release, and a part has to be released before the storage
 * closes.
 */
#include <optional>

#include <vorn/base/first_failure.h>
#include <vorn/buffers/base64.h>
#include <vorn/files/storages.h>
#include <vorn/files/temp_file.h>
#include <vorn/scom/class_map.h>

#include "files/persistence/list_text.h"
#include "files/persistence/storage_bases.h"

namespace vorn {
namespace {

constexpr uint64_t kPartMemoryLimit = 64 << 10;

/// Writes the list text into a file. A binary part is handed over by a release, which can't raise, so it waits here
/// and is written ahead of the next list operation.
class InlinePartListWriter final : public Implements<InlinePartListWriter, IListOutStream> {
 public:
  explicit InlinePartListWriter(IFile* file) : list_(open_list_text(text_, file).writer()) {}

  void addPart(InterfacePtr<IFileEx> part) noexcept {
    // A part still waiting goes out first, as there is room for only one. What fails here is kept
    // until finish raises it.
    failure_.attempt([this] { writePendingPart(); });
    pending_ = std::move(part);
  }

  void writePendingPart() {
    // The part is taken out before it is written, so a failure isn't followed by a second attempt
    // that would begin the same part again in the text.
    const InterfacePtr<IFileEx> part = std::move(pending_);
    if (!part) return;
    part->seek(0, SeekOrigin::Begin);
    openList().putBeginOfList();
    text_.write(kBase64PartPrefix);
    encode_base64(part.get(), text_.writer(), kBase64LineLength);
    list_.putEndOfList();
  }

  /// Completes the file and lets go of it, whatever fails.
  void finish() {
    // Each step is attempted even if one before it has failed. The text closes last because both
    // the part and the list are written into it.
    failure_.attempt([this] { writePendingPart(); });
    failure_.attempt([this] { list_.close(); });
    failure_.attempt([this] { text_.close(); });
    failure_.raise();
  }

  void putBeginOfList() override { next().putBeginOfList(); }
  void putEndOfList() override { next().putEndOfList(); }
  void putObject(ListStreamObject* object) override { next().putObject(object); }
  void put(IFileEx* file) override { next().put(file); }
  void put(IFile* file) override { next().put(file); }
  void put(const Numeric& value) override { next().put(value); }
  void put(std::string_view bytes) override { next().put(bytes); }
  void put(const void* bytes, size_t count) override { next().put(bytes, count); }
  void put(const char16_t* text, size_t count) override { next().put(text, count); }
  void put(const char16_t* text) override { next().put(text); }
  void put(std::u16string_view text) override { next().put(text); }
  void put(const GUID& value) override { next().put(value); }
  void put(char16_t value) override { next().put(value); }
  void put(double value) override { next().put(value); }
  void put(float value) override { next().put(value); }
  void put(uint64_t value) override { next().put(value); }
  void put(uint32_t value) override { next().put(value); }
  void put(uint16_t value) override { next().put(value); }
  void put(uint8_t value) override { next().put(value); }
  void put(int64_t value) override { next().put(value); }
  void put(int32_t value) override { next().put(value); }
  void put(int16_t value) override { next().put(value); }
  void put(int8_t value) override { next().put(value); }
  void put(bool value) override { next().put(value); }
  void flush() override { next().flush(); }

  void close() override {
    writePendingPart();
    list_.close();
  }

 private:
  ListOutStream& openList() {
    if (!list_.stream()) throw_illegal_state();
    return list_;
  }

  ListOutStream& next() {
    writePendingPart();
    return openList();
  }

  // Must stay declared before the list, because the constructor opens the text while it
  // initialises the list.
  OutputFileStream text_;
  ListOutStream list_;
  InterfacePtr<IFileEx> pending_;
  FirstFailure failure_;
};

/// The file of a binary part while the caller fills it.
class InlinePartFile final : public Implements<InlinePartFile, IFileEx> {
 public:
  explicit InlinePartFile(InterfacePtr<InlinePartListWriter> writer) : writer_(std::move(writer)) {}
  // The part holds a reference to the writer, which therefore still exists here even if the
  // storage has let go of it.
  ~InlinePartFile() { writer_->addPart(std::move(content_)); }

  URL url() override { return content_->url(); }
  size_t read(void* buffer, size_t count) override { return content_->read(buffer, count); }
  void write(const void* buffer, size_t count) override { content_->write(buffer, count); }
  void flush() override { content_->flush(); }
  uint64_t seek(int64_t offset, SeekOrigin origin) override { return content_->seek(offset, origin); }
  uint64_t setEOF() override { return content_->setEOF(); }

 private:
  InterfacePtr<InlinePartListWriter> writer_;
  InterfacePtr<IFileEx> content_ = create_temp_file(kPartMemoryLimit);
};

class TextOutPersistenceStorage final : public ImplementsAggregatable<TextOutPersistenceStorage, OutStorageBase<>,
                                                                      ReopeningAdapterBase<kStorageWriteMode>> {
 public:
  ~TextOutPersistenceStorage() {
    try {
      // Ends in the open below with a null file. An exception that left the destructor would end
      // the program.
      close();
    } catch (...) {
      detail::report_failed_release();
    }
  }

  using ReopeningAdapterBase::open;

  void open(IFile* file) override {
    // The list stream goes first, since it writes through the writer that is finished next.
    list_.reset();
    // The member is emptied beforehand, so if finish raises, the storage is left closed and the
    // new file isn't opened.
    if (const InterfacePtr<InlinePartListWriter> previous = std::move(writer_)) previous->finish();
    if (!file) return;
    writer_ = make<InlinePartListWriter>(file);
    list_.emplace(writer_.get());
  }

  ListOutStream* listStream() override { return list_ ? &*list_ : nullptr; }

  InterfacePtr<IFileEx> binaryPartFile() override {
    if (!writer_) return nullptr;
    // Writing the last released part now lets its failure reach the caller, which the release
    // itself couldn't do.
    writer_->writePendingPart();
    return make<InlinePartFile>(writer_);
  }

 private:
  InterfacePtr<InlinePartListWriter> writer_;
  std::optional<ListOutStream> list_;
};

const ClassEntry<TextOutPersistenceStorage> kTextOutPersistenceStorageClass{kTextOutPersistenceStorageClsid};

}  // namespace
}  // namespace vorn
