/*
 * Compresses and decompresses ZSTD frames for the stream filters. The encoder gathers output in
 * area_ and passes it to emit() when zstd needs room or when a flush or the end of the frame asks
 * for it. The decoder does one zstd step per call and reports how far it got. Both create their
 * zstd stream on first use and keep it for later frames.
 */
#include <vorn/streams/stream_filter.h>

#include "streams/coder.h"

#define ZSTD_STATIC_LINKING_ONLY  // The allocation hooks.
#include <zstd.h>

namespace tsu::filters {
namespace {

constexpr std::string_view kComponent = "tsu/filter/zstd";
constexpr std::string_view kDecodingError = "Error decompressing ZSTD data. ZSTD error: ";
constexpr int kCompressionLevel = 3;
// The null member is the opaque pointer that zstd passes to both functions.
constexpr ZSTD_customMem kMemory{allocate_for_library, free_for_library, nullptr};

size_t check(size_t result, std::string_view text, std::source_location where = std::source_location::current()) {
  if (ZSTD_isError(result)) throw_filter_error(kComponent, text, ZSTD_getErrorName(result), where);
  // A result that is no error still has a meaning for the callers, such as the bytes left to
  // flush.
  return result;
}

class ZstdEncoder final : public Encoder {
 public:
  // zstd accepts null here, as for an encoder that never began.
  ~ZstdEncoder() override { ZSTD_freeCStream(stream_); }

  void begin() override {
    if (!stream_) stream_ = ZSTD_createCStream_advanced(kMemory);
    if (!stream_ || ZSTD_isError(ZSTD_initCStream(stream_, kCompressionLevel))) {
      throw_filter_error(kComponent, "Error creating ZSTD compression stream.");
    }
    // Drops output that a frame broken off by an error may have left in area_.
    out_.pos = 0;
  }

  void write(std::span<const char> data) override {
    constexpr std::string_view kError = "ZSTD block compression failed. ZSTD error: ";
    ZSTD_inBuffer in{data.data(), data.size(), 0};
    // Goes on while zstd holds back output or input is left. After that, compressed bytes may stay
    // in area_, so that small writes add up until a later call emits them.
    while (check(ZSTD_compressStream2(stream_, &out_, &in, ZSTD_e_continue), kError) != 0 || in.pos < in.size) {
      emitArea();
    }
  }

  void flush() override { drain(ZSTD_flushStream, "Error flushing ZSTD data. ZSTD error: "); }
  void end() override { drain(ZSTD_endStream, "Error terminating ZSTD stream. ZSTD error: "); }

 private:
  void emitArea() {
    emit(area_, out_.pos);
    out_.pos = 0;
  }

  void drain(size_t (*operation)(ZSTD_CStream*, ZSTD_outBuffer*), std::string_view error) {
    size_t remaining = 0;
    do {
      // The result is the number of bytes zstd still holds, so 0 means that all of them have been
      // passed on.
      remaining = check(operation(stream_, &out_), error);
      emitArea();
    } while (remaining != 0);
  }

  ZSTD_CStream* stream_ = nullptr;
  char area_[kAreaSize];
  // Points into this very object, so a copied or moved encoder would write to the area of the
  // first.
  ZSTD_outBuffer out_{area_, sizeof area_, 0};
};

class ZstdDecoder final : public Decoder {
 public:
  ZstdDecoder() : Decoder(AtFrameEnd::Return) {}
  ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }

 private:
  void restart() override {
    if (!stream_) stream_ = ZSTD_createDStream_advanced(kMemory);
    if (!stream_ || ZSTD_isError(ZSTD_initDStream(stream_))) {
      throw_filter_error(kComponent, "Error creating ZSTD decompression stream.");
    }
  }

  Step decode(std::span<const char> in, std::span<char> out) override {
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    const size_t wanted = check(ZSTD_decompressStream(stream_, &output, &input), kDecodingError);
    // zstd stops at the end of a frame and returns 0 there. If 100 bytes hold a frame of 60 and
    // the start of another, the step reports 60 consumed and the frame as ended, and 40 are left
    // for the next one.
    return {input.pos, output.pos, wanted == 0};
  }

  [[noreturn]] void throwDecodingError(std::string_view cause) const override {
    throw_filter_error(kComponent, kDecodingError, cause);
  }

  ZSTD_DStream* stream_ = nullptr;
};

}  // namespace
}  // namespace tsu::filters

namespace tsu {

template <>
OutputIOStreamFilter<filters::ZSTD>::OutputIOStreamFilter()
    : OutputStreamFilter(std::make_unique<filters::ZstdEncoder>()) {}

template <>
InputIOStreamFilter<filters::ZSTD>::InputIOStreamFilter()
    : InputStreamFilter(std::make_unique<filters::ZstdDecoder>()) {}

}  // namespace tsu
