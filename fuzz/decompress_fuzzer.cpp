/*
 * Runs the zstd and LZ4 stream files over the input twice: first as packed data, which may fail
 * with a FileException, then as plain data to pack, unpack and compare. Packed data cut short must
 * fail, and what it gave before that must be a beginning of the input.
 */
#include <vorn/errors/file_exception.h>
#include <vorn/streams/compression.h>

#include "fuzzer.h"
#include "support/files.h"

using namespace vorn;

namespace {

using MakeFilterFile = InterfacePtr<IClosableFile> (*)(IFile*);

struct Expansion {
  std::string bytes;
  bool failed = false;
};

/// Gives up on inputs that expand beyond all proportion.
Expansion expand(MakeFilterFile decompressor, std::string_view packed, size_t pieceSize) {
  constexpr size_t kLimit = 1 << 20;
  const auto file = decompressor(make<test::ModelFile>(packed).get());
  Expansion result;
  std::string piece(pieceSize, '\0');
  try {
    while (result.bytes.size() < kLimit) {
      const size_t count = file->read(piece.data(), pieceSize);
      if (count == 0) break;
      result.bytes.append(piece, 0, count);
    }
  } catch (const FileException&) {
    result.failed = true;
  }
  return result;
}

void exercise(MakeFilterFile compressor, MakeFilterFile decompressor, std::string_view input) {
  for (const size_t pieceSize : {100, 40000}) expand(decompressor, input, pieceSize);

  const auto packed = make<test::ModelFile>();
  // The compressor is a temporary, released at the end of this statement, before the packed bytes
  // are read.
  test::write_bytes(compressor(packed.get()).get(), input);
  const Expansion whole = expand(decompressor, packed->bytes, 100);
  fuzz::require(!whole.failed && whole.bytes == input);

  if (input.empty()) return;
  // Keeps at least one byte and drops at least one: 20 packed bytes give a cut from 1 to 19.
  const size_t cut = 1 + std::hash<std::string_view>()(input) % (packed->bytes.size() - 1);
  const Expansion part = expand(decompressor, packed->bytes.substr(0, cut), 100);
  fuzz::require(part.failed && input.starts_with(part.bytes));
}

}  // namespace

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Half the limit in expand(), so that limit can't cut a full round trip short.
  const std::string_view input = fuzz::as_bytes(data, size).substr(0, 1 << 19);
  exercise(make_zstd_output_stream_file, make_zstd_input_stream_file, input);
  exercise(make_lz4_output_stream_file, make_lz4_input_stream_file, input);
  return 0;
}
