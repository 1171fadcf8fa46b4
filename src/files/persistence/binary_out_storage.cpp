#include <exception>
#include <source_location>

#include <vorn/base/first_failure.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/files/storages.h>
#include <vorn/scom/class_map.h>
#include <vorn/streams/buffered_file.h>

#include "files/persistence/storage_bases.h"

namespace vorn {
namespace {

/// One opening of the storage, which it shares with the files of its binary parts.
struct Binding : Refcountable<Binding> {
  explicit Binding(IFile* file) : list(create_buffered_file(file, kStorageBufferSize).get()) {}

  ListOutStream list;
  /// A part ends in a release, where nobody would hear of a failure. Closing raises it.
  FirstFailure failure;
};

/// Writes a part as the list {0, block, block, ...}.
class BinaryPartWriter final : public Implements<BinaryPartWriter, IFileEx> {
 public:
  explicit BinaryPartWriter(SharedPtr<Binding> binding) : binding_(std::move(binding)) {
    list().putBeginOfList();
    list().put(int32_t{0});
  }

  ~BinaryPartWriter() {
    if (balanced_) binding_->failure.attempt([this] { list().putEndOfList(); });
  }

  void write(const void* buffer, size_t count) override {
    balanced_ = false;
    list().put(buffer, count);
    balanced_ = true;
  }

  URL url() override { return {}; }
  size_t read(void*, size_t) override { return 0; }
  void flush() override {}
  uint64_t seek(int64_t, SeekOrigin) override { return 0; }
  uint64_t setEOF() override { return 0; }

 private:
  ListOutStream& list() const {
    if (!binding_->list.stream()) throw_illegal_state();
    return binding_->list;
  }

  SharedPtr<Binding> binding_;
  bool balanced_ = true;
};

void log_failure(const Exception& failure, const SourcePlace& place = std::source_location::current()) {
  if (ITechLogService* log = current_tech_log_service()) {
    log->writeException(failure, place.line(), place.path().c_str(), 0);
  }
}

class OutPersistenceStorage final
    : public ImplementsAggregatable<OutPersistenceStorage, OutStorageBase<>, StreamAdapterBase<kStorageWriteMode>> {
 public:
  void finalRelease() {
    const bool unwinding = std::uncaught_exceptions() > 0;
    try {
      close();
    } catch (const Exception& failure) {
      log_failure(failure);
      if (!unwinding) throw;
    }
  }

  using StreamAdapterBase::open;

  void open(IFile* file) override {
    if (const SharedPtr<Binding> previous = std::exchange(binding_, nullptr)) {
      previous->failure.attempt([&] { previous->list.close(); });
      previous->failure.raise();
    }
    if (file) binding_ = SharedPtr<Binding>::make(file);
  }

  ListOutStream* listStream() override { return binding_ ? &binding_->list : nullptr; }

  InterfacePtr<IFileEx> binaryPartFile() override { return binding_ ? make<BinaryPartWriter>(binding_) : nullptr; }

 private:
  SharedPtr<Binding> binding_;
};

const ClassEntry<OutPersistenceStorage> kOutPersistenceStorageClass{kOutPersistenceStorageClsid};

}  // namespace
}  // namespace vorn
