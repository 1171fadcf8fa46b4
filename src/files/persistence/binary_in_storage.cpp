#include <algorithm>
#include <optional>

#include <vorn/errors/file_exception.h>
#include <vorn/files/storages.h>
#include <vorn/files/temp_file.h>
#include <vorn/scom/class_map.h>
#include <vorn/streams/buffered_file.h>

#include "files/persistence/storage_bases.h"

namespace vorn {
namespace {

/// For all the parts of one opening together.
constexpr uint64_t kPartsMemoryLimit = 1 << 20;

class FileRange final : public ImplementsAggregatable<FileRange, IFileEx, IFileRange> {
 public:
  void setRange(IFileEx* file, uint64_t offset, uint64_t length) override {
    file_.reset(file);
    offset_ = offset;
    length_ = length;
    position_ = 0;
  }

  URL url() override { return file_ ? file_->url() : URL(); }

  size_t read(void* buffer, size_t count) override {
    if (!file_ || count == 0 || position_ >= length_) return 0;
    file_->seek(static_cast<int64_t>(offset_ + position_), SeekOrigin::Begin);
    count = file_->read(buffer, std::min<uint64_t>(count, length_ - position_));
    position_ += count;
    return count;
  }

  void write(const void*, size_t) override { throw FileException(FileError::Access, url()); }
  void flush() override {}

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    return position_ = clamped_seek(offset, origin, position_, length_);
  }

  uint64_t setEOF() override { throw FileException(FileError::Access, url()); }

 private:
  InterfacePtr<IFileEx> file_;
  uint64_t offset_ = 0;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
};

const ClassEntry<FileRange> kFileRangeClass{kFileRangeClsid};

/// Reads the list {number, block, block, ...} of a part, one block at a time.
class ForwardOnlyBinFile final : public Implements<ForwardOnlyBinFile, IFile> {
 public:
  explicit ForwardOnlyBinFile(ListInStream list) : list_(std::move(list)) { list_.getBeginOfList(); }

  ~ForwardOnlyBinFile() {
    try {
      list_.skipListContent();
      list_.getEndOfList();
    } catch (...) {
      if (!failed_) detail::report_failed_release();
    }
  }

  size_t read(void* buffer, size_t count) override {
    try {
      if (std::exchange(first_, false)) list_.next<int32_t>();
      size_t done = 0;
      while (done < count && (!unread_.empty() || nextBlock())) {
        const size_t piece = unread_.copy(static_cast<char*>(buffer) + done, count - done);
        unread_.remove_prefix(piece);
        done += piece;
      }
      return done;
    } catch (...) {
      failed_ = true;
      throw;
    }
  }

  URL url() override { return {}; }
  void write(const void*, size_t) override {}
  void flush() override {}

 private:
  bool nextBlock() {
    atEnd_ = atEnd_ || !list_.getComma();
    if (atEnd_) return false;
    list_.get(block_);
    unread_ = block_;
    return true;
  }

  ListInStream list_;
  CString block_;
  std::string_view unread_;  // The end of `block_`.
  bool first_ = true;
  bool atEnd_ = false;
  bool failed_ = false;
};

class InPersistenceStorage final
    : public ImplementsAggregatable<InPersistenceStorage, IInPersistenceStorage, StreamAdapterBase<kStorageReadMode>> {
 public:
  using StreamAdapterBase::open;

  void open(IFile* file) override {
    close();
    parts_.reset();
    if (file) list_.emplace(create_buffered_file(file, kStorageBufferSize).get());
  }

  void close() override { list_.reset(); }

  ListInStream* listStream() override { return list_ ? &*list_ : nullptr; }

  InterfacePtr<IFileEx> binaryPartFile() override {
    ListInStream& in = list();
    if (!parts_) parts_ = create_buffered_temp_file(kPartsMemoryLimit, kStorageBufferSize);
    const uint64_t start = parts_->seek(0, SeekOrigin::End);

    in.getFixedRecord([&] {
      in.next<int32_t>();
      for (CString block; in.getComma();) {
        in.get(block);
        parts_->write(block.c_str(), block.size());
      }
    });

    auto range = make<FileRange>();
    range->setRange(parts_.get(), start, parts_->seek(0, SeekOrigin::Current) - start);
    return range;
  }

  InterfacePtr<IFile> forwardOnlyBinFile() override { return make<ForwardOnlyBinFile>(list()); }

 private:
  ListInStream& list() {
    require_well_formed(list_.has_value());
    return *list_;
  }

  std::optional<ListInStream> list_;
  InterfacePtr<IFileEx> parts_;
};

const ClassEntry<InPersistenceStorage> kInPersistenceStorageClass{kInPersistenceStorageClsid};

}  // namespace

IFile* ForwardOnlyBinFileHolder::file() {
  if (!file_) file_ = storage_->forwardOnlyBinFile();
  return file_.get();
}

void ForwardOnlyBinFileHolder::closeForwardOnlyBinFile() {
  if (closed_ || !file_) return;
  closed_ = true;
  file_.reset();
}

}  // namespace vorn
