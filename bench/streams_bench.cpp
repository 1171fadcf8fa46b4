/*
 * Times the list formats against Qt's streams and JSON, and the compression filters against direct
 * use of zstd and LZ4. Each list benchmark writes the same rows and reads them all back in every
 * pass, on our side through put_rows() and get_rows(). The filter benchmarks compress one text
 * piece by piece and then decompress it the same way. Data is made before the timed loop; the list
 * benchmarks call rows() there because its first call builds the rows.
 */
#include <QBuffer>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonDocument>
#include <random>
#include <string>
#include <vector>

#include <lz4frame.h>
#include <zstd.h>

#include <vorn/base/io/list_stream.h>
#include <vorn/streams/compression.h>
#include <vorn/streams/input_stream.h>
#include <vorn/streams/memory_file.h>
#include <vorn/streams/output_stream.h>

#include "comparison.h"
#include "support/files.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

std::string random_word(std::minstd_rand& random) {
  std::string word(3 + random() % 10, ' ');
  for (char& letter : word) letter = static_cast<char>('a' + random() % 26);
  return word;
}

/// Three items, with the string in both libraries' types.
struct Row {
  int32_t integer;
  double real;
  WString text;
  QString peerText;
};

const std::vector<Row>& rows() {
  // Built once, on the first call: 333333 rows, which make 999999 items. The generator has its
  // default seed, so both sides and all passes share the same data.
  static const std::vector<Row> made = [] {
    std::minstd_rand random;
    std::vector<Row> result(1'000'000 / 3);
    for (Row& row : result) {
      // Shifting by 0 to 30 bits mixes small and large numbers: a shift of 30 leaves only 0 or 1.
      row.integer = static_cast<int32_t>(random()) >> (random() % 31);
      row.real = static_cast<double>(random() % 10'000'000) / 100;
      // About a quarter of the texts start with a Cyrillic word, so the strings are not all ASCII.
      row.peerText = (random() % 4 == 0 ? "ключ " : "") + QString::fromStdString(random_word(random));
      row.text = row.peerText.toStdU16String();
    }
    return result;
  }();
  return made;
}

void put_rows(ListOutStream out) {
  out.putBeginOfList();
  for (const Row& row : rows()) {
    out.put(row.integer);
    out.put(row.real);
    out.put(row.text);
  }
  out.putEndOfList();
  out.close();
}

void get_rows(ListInStream in) {
  Row row;
  in.getBeginOfList();
  // The count comes from rows() and not from the stream, and the items must be read in the order
  // in which put_rows() wrote them.
  for (size_t left = rows().size(); left > 0; --left) {
    in.get(row.integer);
    in.get(row.real);
    in.get(row.text);
    benchmark::DoNotOptimize(row);
  }
  in.getEndOfList();
}

void binary_list(benchmark::State& state) {
  rows();
  for (auto _ : state) {
    const auto file = create_memory_file();
    put_rows(ListOutStream(file.get()));
    file->seek(0, SeekOrigin::Begin);
    get_rows(ListInStream(file.get()));
  }
}

void data_stream(benchmark::State& state) {
  const size_t count = rows().size();
  for (auto _ : state) {
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    for (const Row& row : rows()) stream << row.integer << row.real << row.peerText;
    buffer.seek(0);
    Row row;
    for (size_t left = count; left > 0; --left) {
      stream >> row.integer >> row.real >> row.peerText;
      benchmark::DoNotOptimize(row);
    }
  }
}

void text_list(benchmark::State& state) {
  const test::TestProcess process;
  rows();
  for (auto _ : state) {
    StringOutputStream out;
    out.open();
    put_rows(ListOutStream(out.writer()));
    StringInputStream in;
    // close() ends the text and hands it over, so it must come before the reading.
    in.open(out.close().get());
    get_rows(ListInStream(in.reader()));
  }
}

void json_document(benchmark::State& state) {
  rows();
  for (auto _ : state) {
    QJsonArray written;
    // The array is flat: row k takes the items 3k to 3k + 2, which is why the reader steps by
    // three.
    for (const Row& row : rows()) written << row.integer << row.real << row.peerText;
    const QJsonArray read = QJsonDocument::fromJson(QJsonDocument(written).toJson(QJsonDocument::Compact)).array();
    Row row;
    for (qsizetype i = 0; i < read.size(); i += 3) {
      row.integer = read[i].toInt();
      row.real = read[i + 1].toDouble();
      row.peerText = read[i + 2].toString();
      benchmark::DoNotOptimize(row);
    }
  }
}

const Comparison kBinaryList{"list/binary", 0.7, binary_list, data_stream};
const Comparison kTextList{"list/text", 1.0, text_list, json_document};

// Exactly 64 pieces of kPieceSize. The loops below step in whole pieces, so the size must stay a
// multiple of the piece, or the last one would reach past kTextSize.
constexpr size_t kTextSize = 64 << 20;
constexpr size_t kPieceSize = 1 << 20;

/// Both sides write the text and read it back in pieces, and keep the frame in memory that is there already.
struct FilterWork {
  FilterWork() {
    std::minstd_rand random;
    std::vector<std::string> words(5000);
    // The text then takes words by an index below a random bound, which favours the words near the
    // start of the list. Such repeats give the compressors something to find.
    for (std::string& word : words) word = random_word(random) + ' ';
    while (text.size() < kTextSize) text += words[random() % (1 + random() % words.size())];
  }

  std::string text;
  // Twice the size of the text, so that even a frame larger than its input has room.
  std::string packed = std::string(2 * kTextSize, '\0');
  std::string piece = std::string(kPieceSize, '\0');
};

template <auto kCompressor, auto kDecompressor>
void filter(benchmark::State& state) {
  FilterWork work;
  const auto packed = make<test::ModelFile>();
  packed->bytes = std::move(work.packed);
  for (auto _ : state) {
    packed->position = 0;
    const auto out = kCompressor(packed.get());
    for (size_t offset = 0; offset < kTextSize; offset += kPieceSize) out->write(&work.text[offset], kPieceSize);
    // The order matters: close() completes the frame, setEOF() is called while the position still
    // stands at the frame's end, and only then does the position go back to 0 for reading.
    out->close();
    packed->setEOF();
    packed->position = 0;
    const auto in = kDecompressor(packed.get());
    while (in->read(work.piece.data(), kPieceSize) != 0) benchmark::ClobberMemory();
  }
}

void zstd_library(benchmark::State& state) {
  FilterWork work;
  ZSTD_CStream* const compressor = ZSTD_createCStream();
  ZSTD_DStream* const decompressor = ZSTD_createDStream();
  for (auto _ : state) {
    ZSTD_initCStream(compressor, 3);
    // packed.pos adds up the bytes written over all pieces, so in the end it is the length of the
    // frame.
    ZSTD_outBuffer packed{work.packed.data(), work.packed.size(), 0};
    for (size_t offset = 0; offset < kTextSize; offset += kPieceSize) {
      ZSTD_inBuffer in{&work.text[offset], kPieceSize, 0};
      ZSTD_compressStream2(compressor, &packed, &in, ZSTD_e_continue);
    }
    ZSTD_endStream(compressor, &packed);
    for (ZSTD_inBuffer in{packed.dst, packed.pos, 0}; in.pos < in.size;) {
      ZSTD_outBuffer out{work.piece.data(), kPieceSize, 0};
      ZSTD_decompressStream(decompressor, &out, &in);
    }
  }
  ZSTD_freeCStream(compressor);
  ZSTD_freeDStream(decompressor);
}

void lz4_library(benchmark::State& state) {
  FilterWork work;
  LZ4F_cctx* compressor = nullptr;
  LZ4F_dctx* decompressor = nullptr;
  LZ4F_createCompressionContext(&compressor, LZ4F_VERSION);
  LZ4F_createDecompressionContext(&decompressor, LZ4F_VERSION);
  char* const begin = work.packed.data();
  char* const limit = begin + work.packed.size();
  for (auto _ : state) {
    // Each call returns the number of bytes it wrote; end moves on by that much, and limit - end
    // is the room left.
    char* end = begin + LZ4F_compressBegin(compressor, begin, limit - begin, nullptr);
    for (size_t offset = 0; offset < kTextSize; offset += kPieceSize) {
      end += LZ4F_compressUpdate(compressor, end, limit - end, &work.text[offset], kPieceSize, nullptr);
    }
    end += LZ4F_compressEnd(compressor, end, limit - end, nullptr);
    for (const char* next = begin; next < end;) {
      // Both sizes go in as what is available and come back as what was used, so they are set anew
      // in each turn.
      size_t consumed = end - next;
      size_t produced = kPieceSize;
      LZ4F_decompress(decompressor, work.piece.data(), &produced, next, &consumed, nullptr);
      next += consumed;
    }
  }
  LZ4F_freeCompressionContext(compressor);
  LZ4F_freeDecompressionContext(decompressor);
}

const Comparison kZstd{"filter/zstd", 1.1, filter<make_zstd_output_stream_file, make_zstd_input_stream_file>,
                       zstd_library};
const Comparison kLz4{"filter/lz4", 1.1, filter<make_lz4_output_stream_file, make_lz4_input_stream_file>, lz4_library};

}  // namespace
}  // namespace vorn::bench
