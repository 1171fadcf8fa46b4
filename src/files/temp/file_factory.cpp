/*
 * Registers, by class id, one factory for temp files that may start in memory and one for memory
 * files, and lets callers create a file object from a class id, in a given process or without
 * naming one.
 */
#include <vorn/files/file_factory.h>
#include <vorn/files/temp_file.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/memory_file.h>

namespace vorn {
namespace {

class TempFileFactory final : public ImplementsAggregatable<TempFileFactory, ITempFileFactory> {
 public:
  InterfacePtr<IFileEx> createFile() override { return create_temp_file(memoryLimit_); }
  void setMemoryLimit(uint64_t limit) override { memoryLimit_ = limit; }

 private:
  // Read at each createFile(), so a new limit reaches only the files created after it.
  uint64_t memoryLimit_ = 65536;
};

class MemoryFileFactory final : public ImplementsAggregatable<MemoryFileFactory, IFileFactory> {
 public:
  InterfacePtr<IFileEx> createFile() override { return create_file_object(kMemoryFileClsid); }
};

const ClassEntry<TempFileFactory> kTempFileFactoryClass{kTempFileFactoryClsid};
const ClassEntry<MemoryFileFactory> kMemoryFileFactoryClass{kMemoryFileFactoryClsid};

}  // namespace

InterfacePtr<IFileEx> create_file_object_in(SCOM_Process* process, const GUID& clsid) {
  return create_instance<IFileEx>(process, clsid);
}

InterfacePtr<IFileEx> create_file_object(const GUID& clsid) { return create_instance<IFileEx>(clsid); }

}  // namespace vorn
