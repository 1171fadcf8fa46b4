#include <algorithm>
#include <cstring>
#include <memory>

#include <halvo/memory.h>
#include <vorn/files/file_contents.h>
#include <vorn/files/global_memory.h>
#include <vorn/files/temp_file.h>

namespace vorn {

/// The bytes follow this header.
struct alignas(std::max_align_t) GlobalBlock {
  size_t size;
  uint32_t locks = 0;

  void* bytes() noexcept { return this + 1; }
};

namespace {

InterfacePtr<IFileEx> create_transfer_file() {
  constexpr uint64_t kMemoryLimit = 65536;
  constexpr uint64_t kBufferSize = 8192;
  return create_buffered_temp_file(kMemoryLimit, kBufferSize);
}

}  // namespace

HGLOBAL GlobalAlloc(uint32_t, size_t size) noexcept {
  if (size > PTRDIFF_MAX - sizeof(GlobalBlock)) return nullptr;
  void* const memory = halvo_new_nothrow(sizeof(GlobalBlock) + size);
  if (!memory) return nullptr;
  auto* const block = new (memory) GlobalBlock{size};
  std::memset(block->bytes(), 0, size);
  return block;
}

void GlobalFree(HGLOBAL block) noexcept { halvo_delete(block); }

size_t GlobalSize(HGLOBAL block) noexcept { return block ? block->size : 0; }

void* GlobalLock(HGLOBAL block) noexcept {
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes();
}

bool GlobalUnlock(HGLOBAL block) noexcept { return block && block->locks > 0 && --block->locks > 0; }

HGLOBAL file_to_hglobal(IFile* file) {
  InterfacePtr<IFileEx> seekable = query<IFileEx>(file);
  if (!seekable) {
    seekable = create_transfer_file();
    copy_file(seekable.get(), file);
  }
  const uint64_t size = seekable->seek(0, SeekOrigin::End);
  std::unique_ptr<GlobalBlock, decltype(&GlobalFree)> block(GlobalAlloc(GMEM_MOVEABLE, size), GlobalFree);
  if (!block) return nullptr;
  seekable->seek(0, SeekOrigin::Begin);
  block->size = read_fully(seekable.get(), block->bytes(), size);
  return block.release();
}

InterfacePtr<IFileEx> hglobal_to_file(HGLOBAL block) {
  if (!block) return nullptr;
  InterfacePtr<IFileEx> file = create_transfer_file();
  file->write(block->bytes(), block->size);
  file->seek(0, SeekOrigin::Begin);
  return file;
}

HGLOBAL string_to_hglobal(std::u16string_view text) noexcept {
  GlobalBlock* const block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  if (block) std::ranges::copy(text, static_cast<char16_t*>(block->bytes()));
  return block;
}

}  // namespace vorn
