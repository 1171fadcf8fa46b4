/*
 * Moves bytes through an encoder into a sink, or out of a source through a decoder, with an
 * optional buffer for small pieces. On output, bufferedWrite() gathers bytes, pushBuffer() passes
 * them to write(), and the first write opens a frame that close() ends. On input, bufferedRead()
 * empties the buffer before it asks the decoder for more. Changing the sink or the source discards
 * what is buffered.
 */
#include <algorithm>

#include <vorn/streams/stream_filter.h>

#include "streams/coder.h"

namespace tsu {
namespace {

// The default argument is evaluated at the call, so the error carries the place of the method that
// found the filter closed.
void require_file(bool bound, std::source_location where = std::source_location::current()) {
  if (!bound) filters::throw_filter_error("tsu/filter", "The stream filter is closed", {}, where);
}

}  // namespace

std::string StreamFilterError::defaultDescription() const { return "Stream filter error"; }

void BufferedStream::prepareBuffer(BufferAllocator& allocator) {
  if (!buffer_) allocator.allocate(buffer_, kBufferSize);
}

OutputStreamFilter::OutputStreamFilter(std::unique_ptr<filters::Encoder> encoder) : encoder_(std::move(encoder)) {}

OutputStreamFilter::~OutputStreamFilter() {
  try {
    close();
  } catch (...) {
    // Whoever needs to know of a failure closes the filter first.
  }
}

void OutputStreamFilter::close() {
  try {
    // After a sink failure the frame is not ended, since that would send more bytes to the same
    // sink. Either way the sink is let go, even if ending the frame throws.
    if (encoder_->hasSink() && !encoder_->sinkFailed()) endFrame();
  } catch (...) {
    setSink(nullptr);
    throw;
  }
  setSink(nullptr);
}

void OutputStreamFilter::write(const void* data, size_t count) {
  require_file(encoder_->hasSink());
  // The frame opens with the first write, so closing an unused filter produces none. Bytes waiting
  // in buffer_ are not pushed here: call flush() between bufferedWrite() and a direct write() to
  // keep their order.
  if (!frameBegun_) {
    encoder_->begin();
    frameBegun_ = true;
  }
  encoder_->write({static_cast<const char*>(data), count});
}

void OutputStreamFilter::bufferedWrite(const void* data, size_t count) {
  require_file(encoder_->hasSink());
  if (count > kBufferSize) {
    // Earlier small pieces must reach the encoder before this large one, which bypasses the
    // buffer.
    flush();
    return write(data, count);
  }
  prepareBuffer();
  const auto append = [this](const char* bytes, size_t size) {
    std::copy_n(bytes, size, buffer_.data() + buffer_.size());
    buffer_.setSize(buffer_.size() + size);
  };
  const auto* bytes = static_cast<const char*>(data);
  // With 10 bytes free, a piece of 25 fills those 10, the buffer is pushed, and the other 15 start
  // it again. They fit because count is at most kBufferSize here. A buffer filled exactly waits
  // for the next call.
  const size_t fitting = std::min(count, kBufferSize - buffer_.size());
  append(bytes, fitting);
  if (fitting == count) return;
  pushBuffer();
  append(bytes + fitting, count - fitting);
}

void OutputStreamFilter::flush() {
  pushBuffer();
  if (frameBegun_) encoder_->flush();
}

void OutputStreamFilter::setSink(vorn::InterfacePtr<vorn::IFile> sink) {
  buffer_.reset();
  frameBegun_ = false;
  encoder_->setSink(std::move(sink));
}

void OutputStreamFilter::pushBuffer() {
  const size_t count = buffer_.size();
  if (count == 0) return;
  // Emptied first, so that the coder never gets the bytes twice when the sink fails halfway.
  buffer_.setSize(0);
  write(buffer_.data(), count);
}

void OutputStreamFilter::endFrame() {
  // Pushing the buffer may be what opens the frame, so frameBegun_ is tested after it.
  flush();
  if (frameBegun_) encoder_->end();
}

InputStreamFilter::InputStreamFilter(std::unique_ptr<filters::Decoder> decoder) : decoder_(std::move(decoder)) {}

InputStreamFilter::~InputStreamFilter() = default;

size_t InputStreamFilter::read(void* data, size_t count) {
  require_file(decoder_->hasSource());
  const size_t done = decoder_->read({static_cast<char*>(data), count});
  // Nothing read for a non-empty request means the data has ended, which is acceptable just at the
  // end of a frame.
  if (done == 0 && count > 0) decoder_->requireWholeFrames();
  return done;
}

size_t InputStreamFilter::bufferedRead(void* data, size_t count) {
  require_file(decoder_->hasSource());
  auto* const bytes = static_cast<char*>(data);
  size_t done = takeBuffered(bytes, count);
  // A remainder larger than the buffer goes straight to the caller's memory. The decoder is asked
  // at most once per call, so a result below count doesn't mean the end.
  if (count - done > kBufferSize) {
    done += decoder_->read({bytes + done, count - done});
  } else if (done < count) {
    prepareBuffer();
    buffer_.setSize(decoder_->read({buffer_.data(), buffer_.capacity()}));
    readPos_ = 0;
    done += takeBuffered(bytes + done, count - done);
  }
  if (done == 0 && count > 0) decoder_->requireWholeFrames();
  return done;
}

void InputStreamFilter::setSource(vorn::InterfacePtr<vorn::IFile> source) {
  buffer_.reset();
  readPos_ = 0;
  decoder_->setSource(std::move(source));
}

size_t InputStreamFilter::takeBuffered(char* data, size_t count) {
  count = std::min(count, buffer_.size() - readPos_);
  std::copy_n(buffer_.data() + readPos_, count, data);
  readPos_ += count;
  return count;
}

}  // namespace tsu
