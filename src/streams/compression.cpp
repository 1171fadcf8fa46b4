/*
 * Wraps the compression filters as files and lends the bare filters to other callers. A
 * StreamFilterFile takes a filter from the pool, attaches the given file as its sink or source,
 * and gives the filter back when destroyed. The direction is fixed at compile time by the filter's
 * type, and calls in the other direction raise an unsupported operation.
 */
#include <concepts>

#include <tsu/thread_cached_pool.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/file_exception.h>
#include <vorn/streams/compression.h>
#include <vorn/text/widen.h>

namespace vorn {
namespace {

// The files and the acquire and release functions below use the same pool for a given filter type.
template <class Filter>
using Pool = tsu::ThreadCachedPool<Filter, tsu::FilterInit>;

/// Raises the exception being handled as a FileException.
[[noreturn]] void rethrow_as_file_exception() {
  // Needs an exception in flight, since a bare throw without one terminates the program.
  // Exceptions that match no handler here leave unchanged.
  try {
    // FileException is caught first, so that one is passed on as it is and not wrapped in another.
    throw;
  } catch (const FileException&) {
    throw;
  } catch (const Exception& error) {
    // Keeps the original error's object with the new exception, where a standard exception below
    // leaves only its text.
    throw FileException(FileError::Failure, URL(), error.object().get());
  } catch (const std::exception& error) {
    throw FileException(FileError::Failure, URL(), widen(error.what()));
  }
}

auto with_file_errors(auto operation) {
  try {
    return operation();
  } catch (...) {
    rethrow_as_file_exception();
  }
}

template <class Filter>
class StreamFilterFile final : public Implements<StreamFilterFile<Filter>, IClosableFile> {
 public:
  explicit StreamFilterFile(IFile* file) {
    if constexpr (kWrites) {
      filter_->setSink(file);
    } else {
      filter_->setSource(file);
    }
  }

  // Closes the filter even if close() was called before. If that raises, release is skipped and
  // the unique_ptr deletes the filter, so one that failed to close never returns to the pool.
  ~StreamFilterFile() {
    try {
      filter_->close();
      Pool<Filter>::release(std::move(filter_));
    } catch (...) {
      // Whoever needs to know of a failure closes the file first.
    }
  }

  URL url() override { return {}; }

  size_t read([[maybe_unused]] void* buffer, [[maybe_unused]] size_t count) override {
    // For an output filter this line is compiled away and the throw below is all that remains;
    // write and flush work the same way the other way round.
    if constexpr (!kWrites) return with_file_errors([&] { return filter_->bufferedRead(buffer, count); });
    throw_unsupported_operation();
  }

  void write([[maybe_unused]] const void* buffer, [[maybe_unused]] size_t count) override {
    if constexpr (kWrites) return with_file_errors([&] { filter_->bufferedWrite(buffer, count); });
    throw_unsupported_operation();
  }

  void flush() override {
    if constexpr (kWrites) return with_file_errors([&] { filter_->flush(); });
    throw_unsupported_operation();
  }

  void close() override { filter_->close(); }

 private:
  static constexpr bool kWrites = std::derived_from<Filter, tsu::OutputStreamFilter>;

  // Runs before the constructor's body, which can therefore use the filter at once.
  std::unique_ptr<Filter> filter_ = Pool<Filter>::acquire();
};

}  // namespace

InterfacePtr<IClosableFile> make_zstd_output_stream_file(IFile* file) {
  return make<StreamFilterFile<ZstdOutputFilter>>(file);
}

InterfacePtr<IClosableFile> make_zstd_input_stream_file(IFile* file) {
  return make<StreamFilterFile<ZstdInputFilter>>(file);
}

InterfacePtr<IClosableFile> make_lz4_output_stream_file(IFile* file) {
  return make<StreamFilterFile<Lz4OutputFilter>>(file);
}

InterfacePtr<IClosableFile> make_lz4_input_stream_file(IFile* file) {
  return make<StreamFilterFile<Lz4InputFilter>>(file);
}

// The caller owns the filter. Handing it to the matching release function offers it for reuse;
// merely dropping the pointer deletes it.
std::unique_ptr<ZstdOutputFilter> acquire_zstd_output_stream_filter() { return Pool<ZstdOutputFilter>::acquire(); }

std::unique_ptr<ZstdInputFilter> acquire_zstd_input_stream_filter() { return Pool<ZstdInputFilter>::acquire(); }

std::unique_ptr<Lz4OutputFilter> acquire_lz4_output_stream_filter() { return Pool<Lz4OutputFilter>::acquire(); }

std::unique_ptr<Lz4InputFilter> acquire_lz4_input_stream_filter() { return Pool<Lz4InputFilter>::acquire(); }

void release_zstd_output_stream_filter(std::unique_ptr<ZstdOutputFilter> filter) {
  Pool<ZstdOutputFilter>::release(std::move(filter));
}

void release_zstd_input_stream_filter(std::unique_ptr<ZstdInputFilter> filter) {
  Pool<ZstdInputFilter>::release(std::move(filter));
}

void release_lz4_output_stream_filter(std::unique_ptr<Lz4OutputFilter> filter) {
  Pool<Lz4OutputFilter>::release(std::move(filter));
}

void release_lz4_input_stream_filter(std::unique_ptr<Lz4InputFilter> filter) {
  Pool<Lz4InputFilter>::release(std::move(filter));
}

}  // namespace vorn
