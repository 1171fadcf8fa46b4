/*
 * Moves encoded bytes to a sink and decoded bytes from a source, leaving the compression itself to
 * derived classes. Decoder::read loops over step, which decodes from progress_.input, and refill,
 * which reads the source into area_. setSource resets all progress, including a remembered
 * failure.
 */
#include "streams/coder.h"

#include <string>

#include <vorn/streams/stream_filter.h>

namespace tsu::filters {

void throw_filter_error(std::string_view component, std::string_view text, std::string_view cause,
                        std::source_location where) {
  throw StreamFilterError(located_message(component, std::string(text).append(cause), where));
}

void Encoder::setSink(vorn::InterfacePtr<vorn::IFile> sink) {
  sinkFailed_ = false;
  sink_ = std::move(sink);
}

void Encoder::emit(const void* data, size_t size) {
  if (size == 0) return;
  // Set beforehand and cleared only after both calls return, so an exception from either leaves it
  // true.
  sinkFailed_ = true;
  sink_->write(data, size);
  sink_->flush();
  sinkFailed_ = false;
}

void Decoder::setSource(vorn::InterfacePtr<vorn::IFile> source) {
  progress_ = {};
  source_ = std::move(source);
}

size_t Decoder::read(std::span<char> out) {
  if (progress_.failure) std::rethrow_exception(progress_.failure);
  if (!progress_.started) {
    restart();
    progress_.started = true;
  }
  size_t produced = 0;
  // The source is read only when no input is left and the library holds no output, since refill
  // overwrites the area that input points into.
  while (produced < out.size() && (!progress_.input.empty() || progress_.mayHoldOutput || refill())) {
    const Step done = step(out.subspan(produced));
    produced += done.produced;
    // An empty frame doesn't end the read, because returning 0 would look like the end of the
    // source.
    if (done.frameEnded && produced > 0 && atFrameEnd_ == AtFrameEnd::Return) break;
  }
  return produced;
}

void Decoder::requireWholeFrames() const {
  if (progress_.inFrame) throwDecodingError("The input ends inside a frame");
}

bool Decoder::refill() {
  progress_.input = {area_, source_->read(area_, sizeof area_)};
  return !progress_.input.empty();
}

Decoder::Step Decoder::step(std::span<char> out) {
  try {
    const Step done = decode(progress_.input, out);
    progress_.input = progress_.input.subspan(done.consumed);
    progress_.inFrame = !done.frameEnded;
    progress_.mayHoldOutput = progress_.inFrame && done.produced == out.size();
    return done;
  } catch (...) {
    // Only decoding errors are kept for later reads; one raised by the source in refill is not.
    progress_.failure = std::current_exception();
    throw;
  }
}

}  // namespace tsu::filters
