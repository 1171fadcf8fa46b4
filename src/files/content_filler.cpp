/*
 * Overwrites a range of an existing file with zeros without making the file longer, then puts the
 * file position back. The other entry points reduce to fill(), which finds the range and leaves
 * the writing to write_zeros(). Progress goes into one set of statistics for the whole process.
 * Its fields are atomic one by one, not as a group, so a reader may see values of two different
 * moments.
 */
#include <algorithm>
#include <atomic>

#include <vorn/base/first_failure.h>
#include <vorn/base/io/file_stat.h>
#include <vorn/base/io/file_system.h>
#include <vorn/files/content_filler.h>
#include <vorn/scom/class_map.h>

namespace vorn {
namespace {

using Info = FileContentFillerLastOperationInfo;

constinit struct {
  std::atomic<Info::Stage> stage = Info::kCompleted;
  std::atomic<uint64_t> lastSize = 0;
  std::atomic<uint64_t> totalSize = 0;
  std::atomic<uint32_t> operations = 0;
} statistics;

void write_zeros(IFileEx* file, int64_t from, uint64_t count) {
  static constexpr char kZeros[8096] = {};

  file->seek(from, SeekOrigin::Begin);
  statistics.stage = Info::kWriting;
  // Writes whole blocks and then the rest: a count of 10000 gives 8096 and 1904 bytes.
  for (uint64_t done = 0; done < count; done += sizeof kZeros) {
    file->write(kZeros, std::min<uint64_t>(count - done, sizeof kZeros));
  }

  statistics.stage = Info::kFlushing;
  file->flush();
  if (const auto native = query<INativeFile>(file)) native->flushFileBuffers();

  // Reached only when all writes and flushes succeeded. After an exception the stage keeps telling
  // which phase failed, and the total leaves this range out.
  statistics.stage = Info::kCompleted;
  statistics.lastSize = count;
  statistics.totalSize += count;
}

class FileContentFiller final : public ImplementsAggregatable<FileContentFiller, IFileContentFiller> {
 public:
  void fill(IFileEx* file, int64_t from, int64_t to) override {
    ++statistics.operations;
    statistics.stage = Info::kStarted;
    statistics.lastSize = 0;
    if (!file || from < 0 || (to >= 0 && to <= from)) return;

    const auto position = static_cast<int64_t>(file->seek(0, SeekOrigin::Current));
    const auto size = static_cast<int64_t>(file->seek(0, SeekOrigin::End));
    // A negative `to` means the end of the file, and a larger one is cut to it: with 100 bytes,
    // from 40 to 150 clears the 60 bytes from 40 on.
    const int64_t end = to < 0 ? size : std::min(size, to);
    FirstFailure failure;
    if (from < end) failure.attempt([&] { write_zeros(file, from, end - from); });
    // A separate attempt, so that the position is restored even if the writing failed.
    failure.attempt([&] { file->seek(position, SeekOrigin::Begin); });
    failure.raise();
  }

  void fillAll(IFileEx* file) override { fill(file, 0, -1); }

  void fillURL(const URL& url) override {
    IFileSystem& files = file_system();
    // The file is looked up first because this mode may create a missing one. kOpenKeep matters:
    // without it, opening for writing would empty the file and leave nothing to overwrite.
    if (files.findFile(url)) fillAll(query<IFileEx>(files.openURL(url, kOpenWrite | kOpenKeep)).get());
  }
};

const ClassEntry<FileContentFiller> kFileContentFillerClass{kFileContentFillerClsid};

}  // namespace

InterfacePtr<IFileContentFiller> default_file_content_filler() { return nullptr; }

Info default_file_content_filler_last_operation_info() noexcept {
  return {statistics.stage, statistics.lastSize, statistics.totalSize, statistics.operations};
}

void default_file_content_filler_last_operation_info_reset() noexcept {
  statistics.stage = Info::kCompleted;
  statistics.lastSize = 0;
  statistics.totalSize = 0;
  statistics.operations = 0;
}

}  // namespace vorn
