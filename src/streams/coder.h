#pragma once

#include <cstddef>
#include <exception>
#include <source_location>
#include <span>
#include <string_view>

#include <halvo/memory.h>
#include <vorn/base/io/file.h>

/// What a stream filter needs of a compression library.
namespace tsu::filters {

/// The size of the pieces in which compressed data moves.
constexpr size_t kAreaSize = 65536;

/// Raises StreamFilterError with `text` and then `cause`.
[[noreturn]] void throw_filter_error(std::string_view component, std::string_view text, std::string_view cause = {},
                                     std::source_location where = std::source_location::current());

/// The libraries' allocation hooks. They must not throw through C code.
inline void* allocate_for_library(void*, size_t size) noexcept { return halvo_new_nothrow(size); }
inline void free_for_library(void*, void* block) noexcept { halvo_delete(block); }

/// Writes frames to a sink.
class Encoder : public halvo::Allocated {
 public:
  virtual ~Encoder() = default;

  /// Starts a frame, and forgets whatever is left of an earlier one.
  virtual void begin() = 0;
  virtual void write(std::span<const char> data) = 0;
  virtual void flush() = 0;
  virtual void end() = 0;

  void setSink(vorn::InterfacePtr<vorn::IFile> sink);
  bool hasSink() const { return sink_ != nullptr; }
  /// Whether the last write to the sink raised.
  bool sinkFailed() const { return sinkFailed_; }

 protected:
  void emit(const void* data, size_t size);

 private:
  vorn::InterfacePtr<vorn::IFile> sink_;
  bool sinkFailed_ = false;
};

/// Reads frames from a source.
class Decoder : public halvo::Allocated {
 public:
  virtual ~Decoder() = default;

  void setSource(vorn::InterfacePtr<vorn::IFile> source);
  bool hasSource() const { return source_ != nullptr; }

  /// Produces nothing only when `out` is empty or the source has ended.
  size_t read(std::span<char> out);
  /// For when the source has ended: raises unless it did so between two frames.
  void requireWholeFrames() const;

 protected:
  struct Step {
    size_t consumed;
    size_t produced;
    bool frameEnded;
  };

  /// Whether a read that has produced something returns at the end of a frame.
  enum class AtFrameEnd { Return, GoOn };

  explicit Decoder(AtFrameEnd atFrameEnd) : atFrameEnd_(atFrameEnd) {}

  /// Gets the library ready for a first frame.
  virtual void restart() = 0;
  virtual Step decode(std::span<const char> in, std::span<char> out) = 0;
  [[noreturn]] virtual void throwDecodingError(std::string_view cause) const = 0;

 private:
  struct Progress {
    bool started = false;
    bool inFrame = false;
    /// The last step filled its output, so the library may have more without further input.
    bool mayHoldOutput = false;
    std::span<const char> input;
    /// The libraries can't go on after an error.
    std::exception_ptr failure;
  };

  bool refill();
  Step step(std::span<char> out);

  const AtFrameEnd atFrameEnd_;
  vorn::InterfacePtr<vorn::IFile> source_;
  Progress progress_;
  char area_[kAreaSize];
};

}  // namespace tsu::filters
