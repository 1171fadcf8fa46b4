#include <algorithm>
#include <bit>
#include <optional>

#include <halvo/vector.h>
#include <vorn/base/scope_exit.h>
#include <vorn/files/file_contents.h>
#include <vorn/files/storages.h>
#include <vorn/files/temp_file.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

#include "files/persistence/list_text.h"
#include "files/persistence/storage_bases.h"

namespace vorn {
namespace {

static_assert(std::endian::native == std::endian::little, "numbers and GUIDs are stored as they lie in memory");

/// The first two bytes.
enum class Header : uint16_t { Plain = 0x0101, Filtered = 0x0102 };

/// For the list and for each part.
constexpr uint64_t kMemoryLimit = 16 << 20;

template <class T>
void write_field(IFile* file, const T& value) {
  file->write(&value, sizeof value);
}

template <class T>
std::optional<T> read_field(IFile* file) {
  T value;
  return read_fully(file, &value, sizeof value) == sizeof value ? std::optional(value) : std::nullopt;
}

template <class T>
T require_field(IFile* file) {
  const std::optional<T> value = read_field<T>(file);
  require_well_formed(value.has_value());
  return *value;
}

/// A *block* is a length and that many bytes.
void write_block(IFile* file, IFileEx* content) {
  write_field(file, content->seek(0, SeekOrigin::End));
  content->seek(0, SeekOrigin::Begin);
  copy_file(file, content);
}

uint64_t read_block_length(IFile* file) {
  const auto length = require_field<uint64_t>(file);
  require_well_formed(length <= INT64_MAX);
  return length;
}

void skip_block(IFile* file) {
  uint64_t length = read_block_length(file);
  if (const auto seekable = query<IFileEx>(file)) {
    const uint64_t blockEnd = seekable->seek(0, SeekOrigin::Current) + length;
    require_well_formed(blockEnd <= seekable->seek(0, SeekOrigin::End));
    seekable->seek(static_cast<int64_t>(blockEnd), SeekOrigin::Begin);
    return;
  }
  for (char discarded[kStorageBufferSize]; length > 0;) {
    const size_t count = file->read(discarded, std::min<uint64_t>(length, sizeof discarded));
    require_well_formed(count > 0);
    length -= count;
  }
}

/// What one opening of the output storage has collected.
class PackedOutput {
 public:
  PackedOutput(IFile* target, IFileFilter* filter)
      : target_(target), filter_(filter), list_(open_list_text(text_, listFile_.get()).writer()) {}

  ListOutStream& list() { return list_; }

  InterfacePtr<IFileEx> addPart() {
    list_.putRecord([&] { list_.put(uint64_t{parts_.size()}); });
    return parts_.emplace_back(create_temp_file(kMemoryLimit));
  }

  void writeTarget() {
    text_.close();
    write_field(target_.get(), filter_ ? Header::Filtered : Header::Plain);
    if (filter_) {
      writeFiltered();
    } else {
      writeBody(target_.get());
    }
    target_->flush();
  }

 private:
  /// The wrapper is made to give up its last bytes here, since its release might not report a failure.
  void writeFiltered() {
    write_field(target_.get(), filter_->classId());
    InterfacePtr<IFile> wrapper = filter_->wrapOutput(target_.get());
    writeBody(wrapper.get());
    // A filter that changes nothing may hand back the target, which is the caller's to close.
    if (const auto closable = query<IClosableFile>(wrapper); closable && wrapper != target_) {
      closable->close();
    } else {
      wrapper->flush();
    }
    wrapper.reset();
  }

  void writeBody(IFile* file) {
    write_block(file, listFile_.get());
    for (uint32_t index = 0; index < parts_.size(); ++index) {
      write_field(file, index);
      write_block(file, std::exchange(parts_[index], nullptr).get());
    }
  }

  InterfacePtr<IFile> target_;
  InterfacePtr<IFileFilter> filter_;
  InterfacePtr<IFileEx> listFile_ = create_temp_file(kMemoryLimit);
  OutputFileStream text_;
  ListOutStream list_;
  halvo::Vector<InterfacePtr<IFileEx>> parts_;
};

class PackedOutPersistenceStorage final
    : public ImplementsAggregatable<PackedOutPersistenceStorage, OutStorageBase<IPackedOutPersistenceStorage>> {
 public:
  ~PackedOutPersistenceStorage() {
    try {
      close();
    } catch (...) {
      // Whoever needs to know of a failure closes the storage first.
    }
  }

  void open(IFile* target, IFileFilter* filter) override {
    close();
    if (target) output_.emplace(target, filter);
  }

  void open(const URL& target, IFileFilter* filter) override {
    close();
    open(file_system().openURL(target, kStorageWriteMode).get(), filter);
  }

  void close() override {
    if (!output_) return;
    const ScopeExit forget([this] { output_.reset(); });
    output_->writeTarget();
  }

  ListOutStream* listStream() override { return output_ ? &output_->list() : nullptr; }
  InterfacePtr<IFileEx> binaryPartFile() override { return output_ ? output_->addPart() : nullptr; }

 private:
  std::optional<PackedOutput> output_;
};

/// One opening of the input storage, from the end of the header on.
class PackedInput {
 public:
  PackedInput(IFile* source, IFileFilter* filter, IFileFactory* supplier)
      : source_(source),
        filter_(filter),
        body_(filter ? filter->wrapInput(source) : source_),
        supplier_(supplier),
        listText_(readBlock().get()) {}

  ListInStream& list() { return listText_.list; }

  InterfacePtr<IFileEx> readPart() {
    const auto wanted = list().getFixedRecord([&] { return list().next<uint32_t>(); });

    for (;;) {
      const auto index = require_field<uint32_t>(body_.get());
      require_well_formed(index <= wanted);
      if (index == wanted) return readBlock();
      skip_block(body_.get());
    }
  }

 private:
  InterfacePtr<IFileEx> readBlock() {
    InterfacePtr<IFileEx> content = supplier_ ? supplier_->createFile() : nullptr;
    if (!content) content = create_temp_file(kMemoryLimit);
    const uint64_t length = read_block_length(body_.get());
    require_well_formed(copy_file(content.get(), body_.get(), length) == length);
    content->seek(0, SeekOrigin::Begin);
    return content;
  }

  InterfacePtr<IFile> source_;  // The filter's wrapper may only borrow these two.
  InterfacePtr<IFileFilter> filter_;
  InterfacePtr<IFile> body_;
  InterfacePtr<IFileFactory> supplier_;
  ListTextInput listText_;
};

class PackedInPersistenceStorage final
    : public ImplementsAggregatable<PackedInPersistenceStorage, IPackedInPersistenceStorage> {
 public:
  void open(InterfacePtr<IFileFilter>& usedFilter, IFile* source, IFileFactory* supplier) override {
    close();
    const std::optional<Header> header = source ? read_field<Header>(source) : std::nullopt;
    const std::optional<GUID> filterClass = header == Header::Filtered ? read_field<GUID>(source) : std::nullopt;
    auto filter = filterClass ? create_instance<IFileFilter>(*filterClass) : nullptr;
    if (header == Header::Plain || filter) input_.emplace(source, filter.get(), supplier);
    usedFilter = std::move(filter);
  }

  void open(InterfacePtr<IFileFilter>& usedFilter, const URL& source) override {
    close();
    open(usedFilter, file_system().openURL(source, kStorageReadMode).get(), nullptr);
  }

  void close() override { input_.reset(); }

  ListInStream* listStream() override { return &input().list(); }
  InterfacePtr<IFileEx> binaryPartFile() override { return input().readPart(); }
  InterfacePtr<IFile> forwardOnlyBinFile() override { return binaryPartFile(); }

 private:
  PackedInput& input() {
    require_well_formed(input_.has_value());
    return *input_;
  }

  std::optional<PackedInput> input_;
};

const ClassEntry<PackedOutPersistenceStorage> kPackedOutPersistenceStorageClass{kPackedOutPersistenceStorageClsid};
const ClassEntry<PackedInPersistenceStorage> kPackedInPersistenceStorageClass{kPackedInPersistenceStorageClsid};

}  // namespace
}  // namespace vorn
