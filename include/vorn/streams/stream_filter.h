#pragma once

#include <memory>

#include <halvo/memory.h>
#include <tsu/buffer.h>
#include <tsu/errors.h>
#include <tsu/export.h>
#include <vorn/base/io/file.h>

// Streaming compressors and decompressors over byte files. Their memory doesn't grow with the data, but they are
// expensive to make, so take them from the pools of <vorn/streams/compression.h>.

namespace tsu {

namespace filters {

/// The algorithms: zstd frames at level 3, and LZ4 frames with the library's defaults.
struct VORN_API ZSTD {};
struct VORN_API LZ4 {};

class Decoder;
class Encoder;

}  // namespace filters

/// A failure of the compression library, damaged or truncated input, or the use of a filter that has no file.
class VORN_API StreamFilterError : public ErrorBase {
 public:
  using ErrorBase::ErrorBase;
  std::string defaultDescription() const override;
};

/// The buffer that spares a filter's coder the small requests. It has memory only while it is in use.
class VORN_API BufferedStream : public halvo::Allocated {
 public:
  /// Larger requests go around the buffer.
  static constexpr size_t kBufferSize = 32768;

  /// Takes the memory ahead of the first use.
  void prepareBuffer(BufferAllocator& allocator = BufferAllocator::instance());

 protected:
  Buffer buffer_;
};

/// Compresses into a sink, one frame from the first write to close(). Each block written is followed by a flush.
class VORN_API OutputStreamFilter : public BufferedStream {
 public:
  /// Closes the filter, and ignores a failure.
  virtual ~OutputStreamFilter();

  /// Ends the frame and releases the sink; if nothing was written, nothing reaches it. After a failed write to the
  /// sink, which has been raised already, the frame is abandoned.
  void close();
  /// Codes the bytes at once, ahead of any that are buffered.
  void write(const void* data, size_t count);
  void bufferedWrite(const void* data, size_t count);
  /// Makes all that was written so far decodable from the sink.
  void flush();
  /// Starts afresh, abandoning a frame that is still open.
  void setSink(vorn::InterfacePtr<vorn::IFile> sink);

 protected:
  explicit OutputStreamFilter(std::unique_ptr<filters::Encoder> encoder);

 private:
  void pushBuffer();
  void endFrame();

  std::unique_ptr<filters::Encoder> encoder_;
  bool frameBegun_ = false;
};

/// Decompresses a source that holds any number of frames.
class VORN_API InputStreamFilter : public BufferedStream {
 public:
  virtual ~InputStreamFilter();

  /// Releases the source.
  void close() { setSource(nullptr); }
  /// Decodes up to `count` bytes, ahead of any that are buffered; 0 means the end. A source that ends inside a frame
  /// gives what can be decoded, and then raises StreamFilterError.
  size_t read(void* data, size_t count);
  size_t bufferedRead(void* data, size_t count);
  void setSource(vorn::InterfacePtr<vorn::IFile> source);

 protected:
  explicit InputStreamFilter(std::unique_ptr<filters::Decoder> decoder);

 private:
  size_t takeBuffered(char* data, size_t count);

  std::unique_ptr<filters::Decoder> decoder_;
  /// How much of the buffer has been handed out.
  size_t readPos_ = 0;
};

template <class Algorithm>
class VORN_API OutputIOStreamFilter final : public OutputStreamFilter {
 public:
  OutputIOStreamFilter();
};

template <class Algorithm>
class VORN_API InputIOStreamFilter final : public InputStreamFilter {
 public:
  InputIOStreamFilter();
};

template <>
OutputIOStreamFilter<filters::ZSTD>::OutputIOStreamFilter();
template <>
OutputIOStreamFilter<filters::LZ4>::OutputIOStreamFilter();
template <>
InputIOStreamFilter<filters::ZSTD>::InputIOStreamFilter();
template <>
InputIOStreamFilter<filters::LZ4>::InputIOStreamFilter();

/// How a ThreadCachedPool prepares a new filter.
struct FilterInit {
  void operator()(BufferedStream& filter) const { filter.prepareBuffer(allocator); }

  /// Taken before the pool exists, so that it is still there when the pool destroys its filters.
  BufferAllocator& allocator = BufferAllocator::instance();
};

using InputFilterInit = FilterInit;
using OutputFilterInit = FilterInit;

}  // namespace tsu
