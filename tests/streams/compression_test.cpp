/*
 * Runs the same tests over the zstd and lz4 file filters, then adds tests for lz4 frames and for
 * the pool of zstd filters. Compressors write into an in-memory file, and decompressors read it
 * back, often through a FaultyFile that shortens reads or raises at a chosen call. The command
 * line tools serve as an independent judge in both directions. Because filters are pooled and used
 * again, many tests end by checking that the next user gets correct data after a failure or an
 * abandoned frame.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include <gmock/gmock.h>
#include <lz4frame.h>

#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/streams/compression.h>

#include "support/allocation_watch.h"
#include "support/files.h"
#include "support/process_test.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

// One row of the parameter table. The tool name is run as a shell command, so both programs must
// be found on the PATH. The two functions wrap a sink or a source, and decodingError is text that
// the detail of a decoding error must contain.
struct Format {
  std::string tool;
  std::string_view decodingError;
  InterfacePtr<IClosableFile> (*compressor)(IFile*);
  InterfacePtr<IClosableFile> (*decompressor)(IFile*);

  friend void PrintTo(const Format& format, std::ostream* out) { *out << format.tool; }
};

/// Partly compressible.
std::string sample(size_t size) {
  std::string bytes = random_bytes(size);
  for (size_t i = 0; i < size; ++i) {
    // In each 300 bytes the first 101 stay random and the other 199 repeat the byte 100 places
    // back. Going upwards matters: byte 201 copies byte 101, which is already a copy of byte 1.
    if (i % 300 > 100) bytes[i] = bytes[i - 100];
  }
  return bytes;
}

void write_in_pieces(IFile* file, std::string_view bytes, size_t pieceSize) {
  for (size_t offset = 0; offset < bytes.size(); offset += pieceSize) {
    // substr() cuts the last piece to what is left.
    write_bytes(file, bytes.substr(offset, pieceSize));
  }
}

/// The output of a command that is given `input`.
std::string run(const std::string& command, const std::string& input) {
  // The random number keeps test processes that run at the same time from sharing files.
  const std::string path = testing::TempDir() + "compression-" + std::to_string(std::random_device()());
  // The temporary stream is closed at the end of the statement, so the whole input is on disk
  // before the command starts.
  std::ofstream(path + ".in", std::ios::binary) << input;
  EXPECT_EQ(std::system((command + " <'" + path + ".in' >'" + path + ".out'").c_str()), 0) << command;
  std::ostringstream output;
  // If the command wrote nothing, this sets the fail bit of output, but str() still returns the
  // empty text.
  output << std::ifstream(path + ".out", std::ios::binary).rdbuf();
  for (const char* suffix : {".in", ".out"}) std::filesystem::remove(path + suffix);
  return output.str();
}

class Compression : public ProcessTest, public testing::WithParamInterface<Format> {
 protected:
  static std::string compress(std::string_view bytes, size_t pieceSize = 5000) {
    const auto file = make<ModelFile>();
    const auto compressor = GetParam().compressor(file.get());
    write_in_pieces(compressor.get(), bytes, pieceSize);
    // The result is copied before the compressor is released, so without close() the end of the
    // frame would be missing from it.
    compressor->close();
    return file->bytes;
  }

  static InterfacePtr<IClosableFile> open(std::string_view packed, Faults faults = {}) {
    // The references held by the temporaries go with this statement. From then on the returned
    // file alone keeps its source alive.
    return GetParam().decompressor(make<FaultyFile>(make<ModelFile>(packed), faults).get());
  }

  static std::string expand(std::string_view packed, size_t pieceSize = 5000) {
    return read_rest(open(packed).get(), pieceSize);
  }

  /// What is delivered before the decoding error.
  static std::string expandDamaged(std::string_view packed, size_t pieceSize) {
    const auto file = open(packed);
    std::string bytes, piece(pieceSize, '\0');
    try {
      while (const size_t count = file->read(piece.data(), pieceSize)) bytes.append(piece, 0, count);
      // A read of 0 would tell the caller that the data is complete, so damaged input must raise
      // instead.
      ADD_FAILURE() << "a clean end after " << packed.size() << " bytes";
    } catch (const FileException& error) {
      EXPECT_EQ(error.reason(), FileError::Failure);
      EXPECT_THAT(tsu::to_utf8(error.detail()).c_str(), testing::HasSubstr(GetParam().decodingError));
    }
    return bytes;
  }
};

INSTANTIATE_TEST_SUITE_P(, Compression,
                         testing::Values(Format{"zstd", "]: Error decompressing ZSTD data. ZSTD error: ",
                                                make_zstd_output_stream_file, make_zstd_input_stream_file},
                                         Format{"lz4", "]: Error decompressing LZ4 data. LZ4 error: ",
                                                make_lz4_output_stream_file, make_lz4_input_stream_file}));

TEST_P(Compression, AgreesWithTheCommandLineTool) {
  // The second number is the size of both writes and reads. 100,000 bytes in sevens take 14,286
  // writes, the last of 5 bytes, while 200,001 gives 25 large ones of which the last is shorter.
  const std::pair<size_t, size_t> sizesAndPieces[] = {{1, 1}, {32768, 32768}, {100'000, 7}, {5'000'000, 200'001}};
  for (const auto& [size, pieceSize] : sizesAndPieces) {
    const std::string bytes = sample(size);
    EXPECT_TRUE(run(GetParam().tool + " -d -c", compress(bytes, pieceSize)) == bytes) << size;
    EXPECT_TRUE(expand(run(GetParam().tool + " -c", bytes), pieceSize) == bytes) << size;
  }
}

TEST_P(Compression, NothingGivesNothing) {
  EXPECT_EQ(compress(""), "");
  const auto file = open("");
  for (int i = 0; i < 50; ++i) EXPECT_EQ(read_rest(file.get()), "");
}

TEST_P(Compression, ReadsOnThroughFramesEvenEmptyOnes) {
  const std::string full = sample(32768);
  const std::string packed = compress(full) + run(GetParam().tool + " -c", "") + compress("tail");
  EXPECT_TRUE(expand(packed) == full + "tail");
  // With one byte per read, no frame header or block arrives whole, so the filter has to gather
  // them across reads.
  EXPECT_TRUE(read_rest(open(packed, {.maxRead = 1}).get()) == full + "tail");
}

TEST_P(Compression, KeepsSmallAndLargeWritesInOrderAndEndsAtTheLastRelease) {
  const std::string bytes = sample(40020);
  const auto file = make<ModelFile>();
  auto compressor = GetParam().compressor(file.get());
  write_bytes(compressor.get(), bytes.substr(0, 10));
  write_bytes(compressor.get(), bytes.substr(10, 40000));
  write_bytes(compressor.get(), bytes.substr(40010));
  compressor->flush();
  // After flush() everything written so far can be read, but the frame is still open. The reader
  // therefore delivers all 40,020 bytes and only then raises.
  for (const size_t pieceSize : {999, 40000}) EXPECT_TRUE(expandDamaged(file->bytes, pieceSize) == bytes);
  // Releasing without close() must end the frame, or the next line would raise as the loop above
  // did.
  compressor.reset();
  EXPECT_TRUE(expand(file->bytes) == bytes);
}

TEST_P(Compression, EveryTruncationGivesAPrefixAndThenRaises) {
  const std::string bytes = sample(400);
  const std::string packed = compress(bytes);
  // The full size is left out because it is the one length that reads to a clean end.
  for (size_t size = 1; size < packed.size(); ++size) {
    EXPECT_TRUE(bytes.starts_with(expandDamaged(packed.substr(0, size), 64)));
  }
  EXPECT_EQ(expandDamaged("not compressed at all", 64), "");
  EXPECT_EQ(expand(packed), bytes) << "the pooled filter has recovered";
}

TEST_P(Compression, EverySinkFailureReachesTheCallerAndSparesTheNextUser) {
  const std::string bytes = sample(300'000);
  const std::string expected = compress(bytes);
  // Each pass fails one call later than the pass before. The loop has no bound of its own: it ends
  // when failAt lies beyond the last call and the whole run succeeds.
  for (uint64_t call = 0;; ++call) {
    const auto file = make<FaultyFile>(make<ModelFile>(), Faults{.failAt = call});
    try {
      const auto compressor = GetParam().compressor(file.get());
      write_in_pieces(compressor.get(), bytes, 5000);
      compressor->close();
      // Getting here after a failed call means that the error was swallowed. ASSERT then leaves
      // the test, where the loop would otherwise break as if all had gone well.
      ASSERT_FALSE(file->hasFailed());
      break;
    } catch (const FileException& error) {
      EXPECT_EQ(error.reason(), FileError::DeviceFull);
    }
    // The compressor was released while the exception left the try block, so this also covers
    // writes made during that release.
    EXPECT_EQ(file->calls(), call + 1) << "nothing more is written after a failure";
    // Only this test still refers to the sink, so the filter that went back to the pool has let go
    // of it.
    EXPECT_EQ(file->refcount(), 1);
    EXPECT_TRUE(compress(bytes) == expected);
  }
}

TEST_P(Compression, SourceFailurePassesThrough) {
  // Call 0 succeeds and call 1 raises, in the middle of the data. The reason must stay DeviceFull
  // and not turn into the Failure that decoding errors carry.
  const auto file = open(compress(sample(300'000)), {.failAt = 1});
  EXPECT_EQ(reason_raised<FileException>([&] { read_rest(file.get()); }), FileError::DeviceFull);
}

TEST_P(Compression, WorksOneWayAndOnlyUntilClosed) {
  const auto compressor = GetParam().compressor(make<ModelFile>().get());
  EXPECT_THROW(read_rest(compressor.get()), UnsupportedOperationException);
  compressor->close();
  // A closed file raises FileException, whereas the wrong direction is an unsupported operation.
  EXPECT_THROW(write_bytes(compressor.get(), "x"), FileException);
  EXPECT_THROW(write_bytes(open("").get(), "x"), UnsupportedOperationException);
  EXPECT_THROW(open("")->flush(), UnsupportedOperationException);
}

using Lz4Compression = ProcessTest;

TEST_F(Lz4Compression, AbandonedFrameThatStatesItsSizeSparesTheNextUser) {
  const auto expand = [](std::string_view packed) {
    return read_rest(make_lz4_input_stream_file(make<ModelFile>(packed).get()).get());
  };
  // The lengths are given because the bytes contain zeros, at which a string built from the
  // pointer alone would end.
  const std::string headerForFiveBytes("\x04\x22\x4D\x18\x68\x40\x05\0\0\0\0\0\0\0\x61", 15);
  EXPECT_EQ(expand(headerForFiveBytes + std::string("\x05\0\0\x80hello\0\0\0\0", 13)), "hello");
  // The header promises five bytes that never come, so the reader is given up inside a frame. The
  // next frame holds four, and must not be measured against the five.
  EXPECT_THROW(expand(headerForFiveBytes), FileException);
  EXPECT_EQ(expand(run("lz4 -c", "next")), "next");
}

/// A frame as earlier versions of the filter wrote it: the library's defaults, fed 64 KiB at a time, which the library
/// gathers and looks back into in copies of its own. A flush follows every `flushEvery` bytes.
std::string library_frame(std::string_view bytes, size_t flushEvery) {
  LZ4F_cctx* context = nullptr;
  EXPECT_FALSE(LZ4F_isError(LZ4F_createCompressionContext(&context, LZ4F_VERSION)));
  std::string frame(LZ4F_compressBound(bytes.size(), nullptr) + LZ4F_HEADER_SIZE_MAX + 2 * bytes.size() / flushEvery,
                    '\0');
  size_t size = LZ4F_compressBegin(context, frame.data(), frame.size(), nullptr);
  for (size_t offset = 0; offset < bytes.size(); offset += 65536) {
    const std::string_view piece = bytes.substr(offset, 65536);
    size += LZ4F_compressUpdate(context, &frame[size], frame.size() - size, piece.data(), piece.size(), nullptr);
    // The quotient changes when a piece reaches or crosses a multiple of flushEvery. With 100,000
    // the first piece ends at 65,536 and does not flush, while the second ends at 131,072 and
    // does. With flushEvery equal to the whole size, only the last piece flushes.
    if ((offset + piece.size()) / flushEvery != offset / flushEvery) {
      size += LZ4F_flush(context, &frame[size], frame.size() - size, nullptr);
    }
  }
  size += LZ4F_compressEnd(context, &frame[size], frame.size() - size, nullptr);
  LZ4F_freeCompressionContext(context);
  // The buffer was sized for the worst case, so the unused rest is cut off.
  frame.resize(size);
  return frame;
}

TEST_F(Lz4Compression, FramesOfEarlierWritersStillRead) {
  const std::string bytes = sample(1'500'000);
  for (const size_t flushEvery : {size_t{100'000}, bytes.size()}) {
    const std::string frame = library_frame(bytes, flushEvery);
    EXPECT_TRUE(read_rest(make_lz4_input_stream_file(make<ModelFile>(frame).get()).get(), 30'000) == bytes);
  }
}

TEST_F(Lz4Compression, LongAndShortWritesAndFlushesMakeFramesThatTheToolReads) {
  // Whole blocks are compressed in place or gathered, after short blocks at flushes, many times round the ring.
  constexpr size_t kPieces[] = {1, 200'000, 70'000, 3, 131'072, 65'536, 65'535, 9'000, 140'000};
  const std::string bytes = sample(4'000'000);
  const auto file = make<ModelFile>();
  const auto compressor = make_lz4_output_stream_file(file.get());
  for (size_t i = 0, offset = 0; offset < bytes.size(); ++i) {
    const std::string_view piece = std::string_view(bytes).substr(offset, kPieces[i % std::size(kPieces)]);
    write_bytes(compressor.get(), piece);
    offset += piece.size();
    // Every fourth write is followed by a flush. As 4 and the 9 piece sizes share no factor, each
    // size comes just before a flush once in 36 writes, and this input takes 54.
    if (i % 4 == 3) compressor->flush();
  }
  compressor->close();
  EXPECT_TRUE(run("lz4 -d -c", file->bytes) == bytes);
  EXPECT_TRUE(read_rest(make_lz4_input_stream_file(make<ModelFile>(file->bytes).get()).get()) == bytes);
}

TEST_F(Lz4Compression, FramesDoNotDependOnWhatTheCallerDoesWithItsBufferAfterwards) {
  // The encoder looks back into earlier writes: into its own copies of them, not the caller's buffer, which one
  // caller here overwrites with other bytes at once and the other keeps.
  constexpr size_t kPieces[] = {131'072, 65'536, 200'000, 1'000, 65'537};
  const std::string bytes = sample(2'000'000);
  std::vector<std::string> frames;
  for (const bool reused : {false, true}) {
    const auto file = make<ModelFile>();
    const auto compressor = make_lz4_output_stream_file(file.get());
    std::vector<std::string> kept;
    for (size_t i = 0, offset = 0; offset < bytes.size(); ++i) {
      // The reference holds until the next emplace_back(), which may move the strings. Both uses
      // below fall within the same pass.
      std::string& piece = kept.emplace_back(bytes, offset, kPieces[i % std::size(kPieces)]);
      write_bytes(compressor.get(), piece);
      offset += piece.size();
      if (reused) std::ranges::copy(random_bytes(piece.size(), static_cast<uint32_t>(i) + 2), piece.begin());
    }
    compressor->close();
    frames.push_back(file->bytes);
  }
  // Equal frames show that the encoder found the same matches in both runs. An encoder still
  // looking into the caller's memory would have met other bytes in the second.
  EXPECT_TRUE(frames[0] == frames[1]);
  EXPECT_TRUE(read_rest(make_lz4_input_stream_file(make<ModelFile>(frames[1]).get()).get()) == bytes);
}

TEST(FilterPools, RecycleAFilterWithItsContext) {
  auto filter = acquire_zstd_output_stream_filter();
  const auto* const address = filter.get();
  const auto file = make<ModelFile>();
  filter->setSink(file);
  // The filter goes back without close(), in the middle of a frame.
  filter->write("abandoned", 9);
  release_zstd_output_stream_filter(std::move(filter));

  filter = acquire_zstd_output_stream_filter();
  // The same address shows that the pool handed out the released filter and did not build a new
  // one.
  EXPECT_EQ(filter.get(), address);
  const AllocationWatch watch;
  filter->setSink(file);
  filter->write("kept", 4);
  filter->close();
  // Taking a new sink, writing and closing must all work with the memory that the filter already
  // has.
  EXPECT_EQ(watch.allocations(), 0U);
  // Writer and reader share the position of the model, so it goes back to the start. Only the
  // second text is then found, so nothing of the abandoned frame reached the file.
  file->position = 0;
  EXPECT_EQ(read_rest(make_zstd_input_stream_file(file.get()).get()), "kept");
}

}  // namespace
}  // namespace vorn::test
