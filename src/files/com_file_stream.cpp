/*
 * Presents an IFile as a COM IStream. Each operation on the content goes through with(), which
 * queries the file for the interface that the operation needs, runs it, and turns a FileException
 * into the HRESULT that the operation's FailureResults names. Stat asks for its interfaces itself,
 * because it needs no such translation table. The stream keeps no position of its own: reads,
 * writes and seeks all move that of the file, which clones share.
 */
#include <algorithm>

#include <vorn/base/io/file_stat.h>
#include <vorn/calendar/date.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/com_file_stream.h>
#include <vorn/files/file_times.h>
#include <vorn/scom/class_map.h>

namespace vorn {
namespace {

/// The results by which an operation reports that the file is unfit for it, or has raised FileException.
struct FailureResults {
  HRESULT unfit = S_FALSE;
  HRESULT access = S_FALSE;
  HRESULT lock = S_FALSE;
  HRESULT other = S_FALSE;

  HRESULT of(FileError error) const {
    if (error == FileError::Access) return access;
    return error == FileError::Lock ? lock : other;
  }
};

constexpr FailureResults kPlainFailures;
constexpr FailureResults kReadFailures{.access = STG_E_ACCESSDENIED};
// The values stand in the order of the fields: unfit, access, lock, other.
constexpr FailureResults kWriteFailures{STG_E_CANTSAVE, STG_E_ACCESSDENIED, STG_E_CANTSAVE, STG_E_CANTSAVE};
constexpr FailureResults kSeekFailures{S_FALSE, STG_E_CANTSAVE, STG_E_CANTSAVE, STG_E_CANTSAVE};
constexpr FailureResults kLockFailures{.unfit = STG_E_INVALIDFUNCTION, .lock = STG_E_LOCKVIOLATION};

// Stores a count or position if the caller wants it; a null `out` is allowed and still gives S_OK.
// Narrowing to uint32_t loses nothing in Read and Write, whose counts are 32 bits wide to begin
// with.
template <class T>
HRESULT report(T* out, uint64_t value) {
  if (out) *out = static_cast<T>(value);
  return S_OK;
}

// An unknown origin counts as the beginning instead of being refused.
SeekOrigin seek_origin(uint32_t origin) {
  if (origin == STREAM_SEEK_CUR) return SeekOrigin::Current;
  return origin == STREAM_SEEK_END ? SeekOrigin::End : SeekOrigin::Begin;
}

// Copies the terminating null too, hence the size plus one. The caller owns the block and frees it
// with CoTaskMemFree; null means that memory ran out.
char16_t* task_copy_of(const WString& text) {
  auto* const copy = static_cast<char16_t*>(CoTaskMemAlloc((text.size() + 1) * sizeof(char16_t)));
  if (copy) std::copy_n(text.c_str(), text.size() + 1, copy);
  return copy;
}

class ComFileStream final : public ImplementsAggregatable<ComFileStream, IStream, IComFileStream> {
 public:
  void setFile(IFile* file) override { file_.reset(file); }

  HRESULT Read(void* buffer, uint32_t count, uint32_t* read) override {
    // A short read is still S_OK, so a caller recognizes the end of the file only by the number in
    // `read`.
    return with<IFile>(kReadFailures, [&](IFile& file) { return report(read, file.read(buffer, count)); });
  }

  HRESULT Write(const void* buffer, uint32_t count, uint32_t* written) override {
    return with<IFile>(kWriteFailures, [&](IFile& file) {
      file.write(buffer, count);
      // IFile::write reports failure by throwing, so reaching this line means that all of `count`
      // was written.
      return report(written, count);
    });
  }

  HRESULT Seek(int64_t move, uint32_t origin, uint64_t* position) override {
    return with<IFileEx>(kSeekFailures,
                         [&](IFileEx& file) { return report(position, file.seek(move, seek_origin(origin))); });
  }

  HRESULT SetSize(uint64_t size) override {
    // As an offset it would be negative, and the file would be emptied.
    if (size > INT64_MAX) return S_FALSE;
    return with<IFileEx>(kPlainFailures, [&](IFileEx& file) {
      // setEOF() takes the current position as the new size, so the seek has to come first.
      file.seek(static_cast<int64_t>(size), SeekOrigin::Begin);
      file.setEOF();
      return S_OK;
    });
  }

  HRESULT CopyTo(IStream* target, uint64_t count, uint64_t* read, uint64_t* written) override {
    return with<IFile>(kPlainFailures, [&](IFile& file) {
      if (!target) return E_POINTER;
      char step[1024];
      uint64_t copied = 0;
      while (copied < count) {
        // Copies in steps of at most 1024 bytes: a count of 2500 gives steps of 1024, 1024 and
        // 452.
        const size_t wanted = std::min<uint64_t>(count - copied, sizeof step);
        const auto size = static_cast<uint32_t>(read_fully(&file, step, wanted));
        uint32_t taken = 0;
        if (target->Write(step, size, &taken) != S_OK || taken < size) return S_FALSE;
        copied += size;
        // Fewer bytes than wanted mean that the file has ended. That is a success, and the counts
        // below then tell how much there was.
        if (size < wanted) break;
      }
      report(read, copied);
      return report(written, copied);
    });
  }

  HRESULT Commit(uint32_t) override {
    return with<IFile>(kPlainFailures, [](IFile& file) {
      file.flush();
      return S_OK;
    });
  }

  HRESULT Revert() override { return S_FALSE; }

  HRESULT LockRegion(uint64_t offset, uint64_t count, uint32_t) override {
    return withRegion(&ILockableFile::lock, offset, count);
  }

  HRESULT UnlockRegion(uint64_t offset, uint64_t count, uint32_t) override {
    return withRegion(&ILockableFile::unlock, offset, count);
  }

  // Everything is gathered in a local structure and handed over at the end, so a failure leaves
  // the caller's `status` as it was.
  HRESULT Stat(STATSTG* status, uint32_t flag) override {
    const auto stat = query<IFileStat>(file_);
    if (!stat || !status) return S_FALSE;

    STATSTG result{};
    result.type = STGTY_STREAM;
    result.cbSize = stat->size();
    if (!zone_date_to_filetime(stat->modificationTime(), result.mtime)) return S_FALSE;
    if (query<ILockableFile>(file_)) result.grfLocksSupported = LOCK_WRITE | LOCK_EXCLUSIVE | LOCK_ONLYONCE;
    // The name comes last, since a caller frees it only after a success.
    if (flag == STATFLAG_NONAME) {
      // The assignment below overwrites the whole structure, so the caller's own pointer is
      // carried over to stay unchanged.
      result.pwcsName = status->pwcsName;
    } else {
      result.pwcsName = task_copy_of(stat->url().fullPathName());
      if (!result.pwcsName) return E_OUTOFMEMORY;
    }
    *status = result;
    return S_OK;
  }

  HRESULT Clone(IStream** stream) override {
    if (!stream) return E_POINTER;
    auto clone = make<ComFileStream>();
    // Both streams now refer to the same file object, so a seek or read through one moves the
    // other as well.
    clone->file_ = file_;
    *stream = clone.detach();
    return S_OK;
  }

 private:
  /// Runs `operation` on the file's interface `I`.
  template <class I, class Operation>
  HRESULT with(const FailureResults& failures, Operation operation) {
    const auto file = query<I>(file_);
    if (!file) return failures.unfit;
    try {
      // The operation gets a reference that stays valid throughout, as `file` holds the interface
      // until the result is known.
      return operation(*file);
    } catch (const FileException& failure) {
      return failures.of(failure.reason());
    }
  }

  // Takes the member function to call, so that locking and unlocking share one translation of
  // failures.
  HRESULT withRegion(void (ILockableFile::*operation)(uint64_t, uint64_t), uint64_t offset, uint64_t count) {
    return with<ILockableFile>(kLockFailures, [&](ILockableFile& file) {
      (file.*operation)(offset, count);
      return S_OK;
    });
  }

  InterfacePtr<IFile> file_;
};

const ClassEntry<ComFileStream> kComFileStreamClass{kComFileStreamClsid};

}  // namespace

// Pairs with CoTaskMemFree below: both use the halvo heap, so a block from one must go back
// through the other. Gives null, not an exception, when memory runs out.
void* CoTaskMemAlloc(size_t size) noexcept { return halvo_new_nothrow(size); }

void CoTaskMemFree(void* block) noexcept { halvo_delete(block); }

}  // namespace vorn
