#include <algorithm>
#include <new>
#include <utility>

#include <halvo/vector.h>
#include <vorn/streams/stream_filter.h>

#include "streams/coder.h"

#define LZ4F_STATIC_LINKING_ONLY  // The allocation hooks.
#include <lz4frame.h>

namespace tsu::filters {
namespace {

constexpr std::string_view kComponent = "tsu/filter/lz4";
constexpr std::string_view kDecodingError = "Error decompressing LZ4 data. LZ4 error: ";
constexpr LZ4F_CustomMem kMemory{allocate_for_library, nullptr, free_for_library, nullptr};

size_t check(size_t result, std::string_view text, std::source_location where = std::source_location::current()) {
  if (LZ4F_isError(result)) throw_filter_error(kComponent, text, LZ4F_getErrorName(result), where);
  return result;
}

/// The functions that create a context with allocation hooks give null instead of an error code.
template <class Context>
Context* check_created(Context* context, std::string_view text) {
  if (!context) check(0 - size_t{LZ4F_ERROR_allocation_failed}, text);
  return context;
}

class Lz4Encoder final : public Encoder {
 public:
  ~Lz4Encoder() override { LZ4F_freeCompressionContext(context_); }

  void begin() override {
    if (!context_) {
      context_ = check_created(LZ4F_createCompressionContext_advanced(kMemory, LZ4F_VERSION),
                               "Error creating LZ4 compression context. LZ4 error: ");
    }
    if (area_.empty()) allocateArea();
    const LZ4F_preferences_t defaults{};
    emitArea(LZ4F_compressBegin(context_, area_.data(), area_.size(), &defaults),
             "Error generating LZ4 file header. LZ4 error: ");
  }

  void write(std::span<const char> data) override {
    while (!data.empty()) {
      const size_t size = std::min(data.size(), kAreaSize);
      emitArea(LZ4F_compressUpdate(context_, area_.data(), area_.size(), data.data(), size, nullptr),
               "LZ4 block compression failed. LZ4 error: ");
      data = data.subspan(size);
    }
  }

  void flush() override {
    emitArea(LZ4F_flush(context_, area_.data(), area_.size(), nullptr), "Error flushing LZ4 data. LZ4 error: ");
  }

  void end() override {
    emitArea(LZ4F_compressEnd(context_, area_.data(), area_.size(), nullptr),
             "Error creating LZ4 end of frame mark. LZ4 error: ");
  }

 private:
  void allocateArea() {
    try {
      area_.resize(LZ4F_compressBound(kAreaSize, nullptr));
    } catch (const std::bad_alloc&) {
      throw_filter_error(kComponent, "Unable to allocate LZ4 frame buffer");
    }
  }

  void emitArea(size_t result, std::string_view error, std::source_location where = std::source_location::current()) {
    emit(area_.data(), check(result, error, where));
  }

  LZ4F_cctx* context_ = nullptr;
  halvo::Vector<char> area_;
};

class Lz4Decoder final : public Decoder {
 public:
  Lz4Decoder() : Decoder(AtFrameEnd::GoOn) {}
  ~Lz4Decoder() override { LZ4F_freeDecompressionContext(context_); }

 private:
  /// The end of a frame resets the context. One that stopped short is replaced, because the library's own reset keeps
  /// the size that the frame's header stated and holds every later frame to it.
  void restart() override {
    if (context_ && betweenFrames_) return;
    LZ4F_freeDecompressionContext(std::exchange(context_, nullptr));
    betweenFrames_ = true;
    context_ = check_created(LZ4F_createDecompressionContext_advanced(kMemory, LZ4F_VERSION),
                             "Error creating LZ4 decompression context. LZ4 error: ");
  }

  Step decode(std::span<const char> in, std::span<char> out) override {
    size_t consumed = in.size();
    size_t produced = out.size();
    const size_t result = LZ4F_decompress(context_, out.data(), &produced, in.data(), &consumed, nullptr);
    betweenFrames_ = result == 0;
    check(result, kDecodingError);
    return {consumed, produced, betweenFrames_};
  }

  [[noreturn]] void throwDecodingError(std::string_view cause) const override {
    throw_filter_error(kComponent, kDecodingError, cause);
  }

  LZ4F_dctx* context_ = nullptr;
  bool betweenFrames_ = true;
};

}  // namespace
}  // namespace tsu::filters

namespace tsu {

template <>
OutputIOStreamFilter<filters::LZ4>::OutputIOStreamFilter()
    : OutputStreamFilter(std::make_unique<filters::Lz4Encoder>()) {}

template <>
InputIOStreamFilter<filters::LZ4>::InputIOStreamFilter() : InputStreamFilter(std::make_unique<filters::Lz4Decoder>()) {}

}  // namespace tsu
