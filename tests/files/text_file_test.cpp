/*
 * Checks how text becomes bytes in a file and turns back into text, through the text writer and
 * the file streams. Most tests write to a model file in memory and compare its bytes; the others
 * use a scratch folder on disk. The writer holds text back in a buffer, so bytes are compared
 * after a close, a flush or a full piece. Failures are told apart by their IOError reason.
 */
#include <vorn/buffers/string_buffers.h>
#include <vorn/errors/io_exception.h>
#include <vorn/files/file_streams.h>

#include "support/disk_test.h"
#include "support/files.h"

namespace vorn {
namespace {

using test::Faults;
using test::FaultyFile;
using test::ModelFile;

class TextFile : public test::DiskTest {
 protected:
  static std::optional<IOError> errorOf(auto action) { return test::reason_raised<IOException>(action); }

  InterfacePtr<ModelFile> file_ = make<ModelFile>();
  InterfacePtr<ITextFileWriter> writer_ = create_text_writer();
};

TEST_F(TextFile, SavesAndLoadsUtf8) {
  file_->bytes = "an older and longer content";
  save_utf8(file_.get(), u"a\nЖ\r\n");
  // A lone \n is saved as \r\n, while an existing \r\n is not doubled. The a is written \x61 since
  // a plain a would join the escape before it as a hex digit.
  EXPECT_EQ(file_->bytes, "\xEF\xBB\xBF\x61\r\n\xD0\x96\r\n");
  file_->position = 0;
  WString text;
  load_utf8(file_.get(), text);
  EXPECT_EQ(text, u"a\nЖ\n");
}

TEST_F(TextFile, WriterEncodesAndMarks) {
  // The mark is written even for an empty text, windows-1251 has none and turns 中 into a question
  // mark, and ISO-2022-JP has to end with the escape back to ASCII.
  const struct {
    const char16_t* encoding;
    bool mark;
    const char16_t* text;
    std::string_view bytes;
  } cases[] = {
      {u"UTF-8", true, u"", "\xEF\xBB\xBF"},
      {u"UTF-16", true, u"Ж", "\xFF\xFE\x16\x04"},
      {u"UTF-16BE", false, u"Ж", "\x04\x16"},
      {u"windows-1251", true, u"Ж中", "\xC6?"},
      {u"ISO-2022-JP", false, u"あ", "\x1B$B$\"\x1B(B"},
  };
  for (const auto& [encoding, mark, text, bytes] : cases) {
    file_ = make<ModelFile>();
    writer_->open(file_.get(), encoding, mark);
    writer_->write(text, IWriter::kAll);
    writer_->close();
    EXPECT_EQ(file_->bytes, bytes);
    EXPECT_EQ(file_->flushes, 1);
  }
}

TEST_F(TextFile, WriterKeepsAPairTogetherAcrossPieces) {
  writer_->open(file_.get(), kUTF8Encoding, false);
  // The high half of the pair is unit 8192, and the 8191 bytes in the file show that it was held
  // back for its low half.
  for (const char16_t unit : std::u16string(8191, u'a') + u"😀") writer_->write(unit);
  EXPECT_EQ(file_->bytes.size(), 8191u);
  writer_->write(u'\xD83D');
  writer_->flush();
  writer_->write(u'\xDE00');
  writer_ = nullptr;
  EXPECT_EQ(file_->bytes.substr(8191), "😀😀");
}

TEST_F(TextFile, WriterTakesLongTextsAndPartsOfBuffers) {
  const std::u16string text(20'000, u'中');
  const auto buffer = create_string_buffer();
  buffer->append(u"<" + text + u">");
  writer_->open(file_.get(), u"UTF-32", true);
  writer_->write(text);
  writer_->write(buffer.get(), 1, text.size());
  writer_->write(buffer.get(), text.size() + 1, IWriter::kAll);
  // The mark and the last bracket take 4 bytes each and the two long texts 80,000 each, 160,008 in
  // all.
  EXPECT_EQ(file_->bytes.size(), 4 * (2 + 2 * text.size()));
  EXPECT_TRUE(file_->bytes.ends_with({"\x2D\x4E\0\0>\0\0\0", 8}));
  EXPECT_EQ(errorOf([&] { writer_->write(buffer.get(), buffer->length() + 1, 0); }), IOError::OutOfBounds);
  EXPECT_EQ(errorOf([&] { writer_->write(buffer.get(), 1, buffer->length()); }), IOError::OutOfBounds);
}

TEST_F(TextFile, AFailedOpeningChangesNothing) {
  scratch.write("f", "kept");
  EXPECT_EQ(errorOf([&] { writer_->write(u'a'); }), IOError::NoTarget);
  writer_->open(file_.get(), kUTF8Encoding, false);
  writer_->write(u'a');
  EXPECT_EQ(errorOf([&] { writer_->open(nullptr, kUTF8Encoding, false); }), IOError::NoSource);
  // The encoding is refused before the file is touched, so f still reads kept at the end.
  EXPECT_EQ(errorOf([&] { writer_->open(scratch.url("f"), u"no such", false); }), IOError::CharConversion);
  EXPECT_EQ(errorOf([&] { writer_->open(scratch.url("no/f"), kUTF8Encoding, false); }), IOError::TargetFault);
  EXPECT_EQ(errorOf([&] { InputFileStream().open(scratch.url("g"), u"", false, nullptr); }), IOError::SourceFault);
  writer_->close();
  EXPECT_EQ(file_->bytes, "a");
  EXPECT_EQ(scratch.read("f"), "kept");
}

TEST_F(TextFile, EveryFailureOfTheFileReachesWhoeverCloses) {
  for (uint64_t call = 0;; ++call) {
    const auto file = make<FaultyFile>(make<ModelFile>(), Faults{.failAt = call});
    const auto error = errorOf([&] {
      OutputFileStream out;
      out.open(file.get(), kUTF8Encoding, true, nullptr);
      out << std::u16string(20'000, u'a');
      out.close();
    });
    EXPECT_EQ(file->refcount(), 1);
    // Each round fails one call later than the round before; the loop ends with the first run that
    // no failure reached.
    if (!file->hasFailed()) break;
    EXPECT_EQ(error, IOError::TargetFault) << call;
  }
}

TEST_F(TextFile, StreamsWriteAndReadLinesOnDisk) {
  {
    OutputFileStream out;
    out.open(scratch.url("f"), u"UTF-16LE", true, kWindowsLineSeparator);
    EXPECT_EQ(WString(out.endl()), u"\r\n");
    out << u"один\n" << 2 << u"\nthree";
  }
  InputFileStream in;
  // The mark in the file wins over the encoding asked for.
  in.open(scratch.url("f"), kUTF8Encoding, true, nullptr);
  EXPECT_EQ(in.readLine(), u"один");
  EXPECT_TRUE(in.signature());
  EXPECT_EQ(in.encoding(), u"UTF-16LE");

  // Copies share one reader, so the line that the copy reads is gone for the moved stream, and
  // closing that stream frees the file although the copy lives on.
  InputFileStream copy = in;
  EXPECT_EQ(copy.readLine(), u"2");
  InputFileStream moved = std::move(in);
  EXPECT_EQ(in.reader(), nullptr);
  EXPECT_EQ(read_stream(moved.reader()), u"three");
  EXPECT_EQ(failureToOpen("f", kOpenWrite), FileError::Sharing);
  moved.close();
  EXPECT_EQ(failureToOpen("f", kOpenWrite), FileError::None);
}

TEST_F(TextFile, CopiesAStreamUpToALimit) {
  StringInputStream in;
  in.open(WString(std::u16string(20'000, u'a')));
  writer_->open(file_.get(), kUTF8Encoding, false);
  EXPECT_EQ(copy_stream(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(copy_stream(writer_.get(), in.reader(), 9000), 9000u);
  EXPECT_EQ(read_stream(in.reader(), 2), u"aa");
  // 20,000 less the 9000 copied and the 2 read leaves 10,998, fewer than the limit.
  EXPECT_EQ(copy_stream(writer_.get(), in.reader(), 50'000), 10'998u);
  writer_->close();
  EXPECT_EQ(file_->bytes.size(), 19'998u);
}

}  // namespace
}  // namespace vorn
