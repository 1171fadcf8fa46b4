#include <algorithm>
#include <string_view>

#include <vorn/base/io/url.h>
#include <vorn/files/file_contents.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

constexpr size_t kStepSize = 16384;

/// The order of two files of which at least one is null.
int32_t order_of_nulls(const IFile* a, const IFile* b) { return (a != nullptr) - (b != nullptr); }

void rewind_both(IFileEx* a, IFileEx* b) {
  a->seek(0, SeekOrigin::Begin);
  b->seek(0, SeekOrigin::Begin);
}

class NullFile final : public ImplementsStatic<NullFile, IFileEx> {
 public:
  URL url() override { return {}; }
  size_t read(void*, size_t) override { return 0; }
  void write(const void*, size_t) override {}
  void flush() override {}
  uint64_t seek(int64_t, SeekOrigin) override { return 0; }
  uint64_t setEOF() override { return 0; }
};

const SingletonEntry<NullFile> kNullFileClass{kNullFileClsid};

}  // namespace

uint64_t copy_file(IFile* to, IFile* from, uint64_t count) {
  char step[kStepSize];
  uint64_t copied = 0;
  while (copied < count) {
    const size_t size = from->read(step, std::min<uint64_t>(count - copied, kStepSize));
    if (size == 0) break;
    to->write(step, size);
    copied += size;
  }
  return copied;
}

bool compare_files(IFile* a, IFile* b) { return compare_files_ex(a, b) == 0; }

bool compare_exfiles(IFileEx* a, IFileEx* b) {
  if (a && b && a->seek(0, SeekOrigin::End) != b->seek(0, SeekOrigin::End)) return false;
  return compare_exfiles_ex(a, b) == 0;
}

int32_t compare_files_ex(IFile* a, IFile* b) {
  if (!a || !b) return order_of_nulls(a, b);
  // Two turns at one position would compare a file's first step with its second.
  if (a == b) return 0;
  char stepOfA[kStepSize];
  char stepOfB[kStepSize];
  for (;;) {
    const std::string_view left(stepOfA, read_fully(a, stepOfA, kStepSize));
    const std::string_view right(stepOfB, read_fully(b, stepOfB, kStepSize));
    if (const int order = left.compare(right); order != 0) return order < 0 ? -1 : 1;
    if (left.size() < kStepSize) return 0;
  }
}

int32_t compare_exfiles_ex(IFileEx* a, IFileEx* b) {
  if (!a || !b) return order_of_nulls(a, b);
  rewind_both(a, b);
  const int32_t order = compare_files_ex(a, b);
  rewind_both(a, b);
  return order;
}

InterfacePtr<IFileEx> dev_null() { return create_instance<IFileEx>(kNullFileClsid); }

}  // namespace vorn
