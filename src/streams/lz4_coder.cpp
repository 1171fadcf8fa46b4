#include <algorithm>
#include <cstring>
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
    if (ring_.empty()) allocateArea();
    filled_ = 0;
    slot_ = 0;
    const LZ4F_preferences_t defaults{};
    emitArea(LZ4F_compressBegin(context_, area_.data(), area_.size(), &defaults),
             "Error generating LZ4 file header. LZ4 error: ");
  }

  void write(std::span<const char> data) override {
    while (!data.empty()) {
      // Whole blocks are compressed where they are. The library looks back into the last of them after this returns,
      // so it copies that one away for itself.
      if (filled_ == 0 && data.size() >= kBlockSize) {
        compress(data.first(kBlockSize), data.size() >= 2 * kBlockSize);
        data = data.subspan(kBlockSize);
        continue;
      }
      const size_t size = std::min(data.size(), kBlockSize - filled_);
      std::memcpy(block() + filled_, data.data(), size);
      filled_ += size;
      data = data.subspan(size);
      if (filled_ == kBlockSize) compressGathered();
    }
  }

  void flush() override {
    compressGathered();
    emitArea(LZ4F_flush(context_, area_.data(), area_.size(), nullptr), "Error flushing LZ4 data. LZ4 error: ");
  }

  void end() override {
    compressGathered();
    emitArea(LZ4F_compressEnd(context_, area_.data(), area_.size(), nullptr),
             "Error creating LZ4 end of frame mark. LZ4 error: ");
  }

 private:
  /// The frames' blocks, as the default preferences have them.
  static constexpr size_t kBlockSize = 64 << 10;
  /// Short writes are gathered into whole blocks here. The library finds its matches in the block before, and need not
  /// copy it away while it stays put; it looks back fastest where a block follows its predecessor in memory, as all
  /// but one in this many do.
  static constexpr size_t kRingBlocks = 4;

  char* block() noexcept { return ring_.data() + slot_ * kBlockSize; }

  /// The library keeps no input between these calls: a block shorter than the others, at a flush or the end, it copies
  /// and compresses at once. Input that is not `stable` may change once this returns.
  void compress(std::span<const char> input, bool stable) {
    const LZ4F_compressOptions_t options{.stableSrc = stable ? 1U : 0U, .reserved = {}};
    emitArea(LZ4F_compressUpdate(context_, area_.data(), area_.size(), input.data(), input.size(), &options),
             "LZ4 block compression failed. LZ4 error: ");
  }

  void compressGathered() {
    if (filled_ == 0) return;
    const std::span<const char> gathered(block(), std::exchange(filled_, 0));
    slot_ = (slot_ + 1) % kRingBlocks;
    compress(gathered, true);
  }

  void allocateArea() {
    try {
      area_.resize(LZ4F_compressBound(kBlockSize, nullptr));
      ring_.resize(kRingBlocks * kBlockSize);  // last, since begin() allocates until it has it
    } catch (const std::bad_alloc&) {
      throw_filter_error(kComponent, "Unable to allocate LZ4 frame buffer");
    }
  }

  void emitArea(size_t result, std::string_view error, std::source_location where = std::source_location::current()) {
    emit(area_.data(), check(result, error, where));
  }

  LZ4F_cctx* context_ = nullptr;
  halvo::Vector<char> area_;
  halvo::Vector<char> ring_;
  size_t slot_ = 0;
  size_t filled_ = 0;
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
