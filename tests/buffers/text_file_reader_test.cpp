/*
 * Tests a reader that decodes a file into UTF-16 units, taking the encoding from the caller or
 * from a signature at the start of the file. The fixture's open() serves bytes from memory through
 * a file that can limit how much one read returns, and rest() collects what remains. The cases
 * cover signatures, characters split between reads, reopening, and failures that surface as
 * IOException.
 */
#include <string>

#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/text_file_reader.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/io_exception.h>

#include "support/files.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/scratch_folder.h"

namespace vorn {
namespace {

using namespace std::string_literals;
using test::reason_raised;

class TextFileReaderTest : public test::ProcessTest {
 protected:
  void open(std::string_view bytes, const WString& encoding = u"UTF-8", bool useSignature = true,
            size_t readLimit = SIZE_MAX) {
    // A limit of 1 hands out single bytes, so signatures and characters arrive in pieces.
    const auto file = make<test::FaultyFile>(make<test::ModelFile>(bytes), test::Faults{.maxRead = readLimit});
    reader->open(file.get(), encoding, useSignature);
  }

  WString rest() {
    const auto text = create_string_buffer();
    const size_t count = reader->read(text.get(), IReader::kAll);
    // The reported count is in UTF-16 units, not bytes.
    EXPECT_EQ(count, text->length());
    return text->str();
  }

  const InterfacePtr<ITextFileReader> reader = create_text_file_reader();
};

TEST_F(TextFileReaderTest, RecognisesSignaturesHoweverTheFileIsRead) {
  struct Case {
    std::string bytes;
    const char16_t* encoding;
    bool useSignature;
    const char16_t* text;
    const char16_t* finalEncoding;
    bool found;
  };
  // FF FE also begins the longer UTF-32LE signature, so the two zero bytes after it decide. With
  // useSignature false the encoding stays as given: a UTF-8 signature is still skipped for UTF-8,
  // while FF FE in ISO-8859-1 is read as text, though reported as found. The s suffix keeps the
  // null bytes in the literals.
  const Case cases[] = {
      {"", u"UTF-8", true, u"", u"UTF-8", false},
      {"\xEF\xBB\xBF", u"UTF-8", true, u"", u"UTF-8", true},
      {"\xEF\xBB\xBFЯ😀\xEF\xBB\xBF", u"utf8", false, u"Я😀\uFEFF", u"UTF-8", true},
      {"\xFF\xFEh\0i\0"s, u"UTF-8", true, u"hi", u"UTF-16LE", true},
      {"\xFF\xFE\0\0h\0\0\0"s, u"UTF-8", true, u"h", u"UTF-32LE", true},
      {"\xFF\xFEh", u"ISO-8859-1", false, u"ÿþh", u"ISO-8859-1", true},
      {"\xE9t\xE9", u"ISO-8859-1", true, u"été", u"ISO-8859-1", false},
  };
  for (const size_t readLimit : {size_t{1}, SIZE_MAX}) {
    for (const Case& row : cases) {
      SCOPED_TRACE(&row - cases);
      open(row.bytes, row.encoding, row.useSignature, readLimit);
      const WString& encoding = reader->encoding();
      // A file that holds nothing but a signature is at its end right after opening.
      EXPECT_EQ(reader->eof(), *row.text == 0);
      EXPECT_EQ(rest(), row.text);
      EXPECT_EQ(encoding, row.finalEncoding);
      EXPECT_EQ(reader->signatureFound(), row.found);
    }
  }
}

TEST_F(TextFileReaderTest, ReadsAcrossBlocks) {
  // Я takes the bytes at 8191 and 8192 and so straddles the 8192 boundary.
  open(std::string(8191, 'a') + "Яb;c" + std::string(20000, 'd') + ";ef");
  const auto line = create_std_string_buffer();
  EXPECT_EQ(reader->read(u';', line.get(), IReader::kAll), 8193u);
  EXPECT_TRUE(line->str().ends_with(u"aЯb"));
  EXPECT_EQ(reader->read(u';', line.get(), IReader::kAll), 0u);
  EXPECT_EQ(reader->read(), u';');

  std::u16string units(30000, u'?');
  EXPECT_EQ(reader->read(units.data(), 9000), 9000u);
  // 'c' and the 20000 'd' make 20001 units; 9000 are already read, which leaves 11001 before the
  // delimiter.
  EXPECT_EQ(reader->read(u';', units.data() + 9000, 21000), 11001u);
  EXPECT_EQ(units.find_first_not_of(u"cd"), 20001u);
  // Only ";ef" is left, so skipping 10 units moves by 3.
  EXPECT_EQ(reader->skip(10), 3u);
  EXPECT_EQ(reader->peek(), IReader::kEnd);
}

TEST_F(TextFileReaderTest, AFileCutInsideACharacterRaisesAtItsEnd) {
  open("a\xD0");
  // The units before the damaged end are still delivered; the error comes when the reader gets to
  // the cut character.
  EXPECT_EQ(reader->read(), u'a');
  EXPECT_EQ(reason_raised<IOException>([&] { reader->read(); }), IOError::CharConversion);
  open("a\xF0\x9F\x98", u"UTF-8", true, 1);
  EXPECT_EQ(reason_raised<IOException>([&] { rest(); }), IOError::CharConversion);
}

TEST_F(TextFileReaderTest, OpeningForgetsThePreviousFile) {
  open("\xEF\xBB\xBFold\xD0");
  EXPECT_EQ(reader->read(), u'o');
  // The half character and the signature of the first file must not carry over, and the encoding
  // passed in comes from the reader itself.
  open("new", reader->encoding());
  EXPECT_EQ(rest(), u"new");
  EXPECT_FALSE(reader->signatureFound());
}

TEST_F(TextFileReaderTest, NeedsAFileAndAKnownEncoding) {
  EXPECT_EQ(reason_raised<IOException>([&] { reader->open(nullptr, u"UTF-8", true); }), IOError::NoSource);
  const auto failure = test::caught<IOException>([&] { open("a", u"no such encoding"); });
  EXPECT_EQ(failure.reason(), IOError::CharConversion);
  EXPECT_TRUE(failure.inner());
  open("ab");
  reader->read();
  reader->close();
  // One unit is still unread, yet a closed reader reports the end. Reading raises, and so does
  // skipping zero units.
  EXPECT_TRUE(reader->eof());
  EXPECT_EQ(reason_raised<IOException>([&] { reader->read(); }), IOError::NoSource);
  EXPECT_EQ(reason_raised<IOException>([&] { reader->skip(0); }), IOError::NoSource);
}

TEST_F(TextFileReaderTest, OpensAUrlThatOthersMayReadToo) {
  const test::ScratchFolder folder;
  folder.write("f", "text");
  const auto other = create_text_file_reader();
  // This reader keeps the file open while the second one opens and reads it.
  other->open(folder.url("f"), u"UTF-8", true);
  reader->open(folder.url("f"), u"UTF-8", true);
  EXPECT_EQ(rest(), u"text");

  const auto error = test::caught<IOException>([&] { reader->open(folder.url("missing"), u"UTF-8", true); });
  EXPECT_EQ(error.reason(), IOError::SourceFault);
  // The cause stays reachable: the IOException carries the FileException inside.
  EXPECT_TRUE(error.inner()->exception()->as<FileException>());
}

}  // namespace
}  // namespace vorn
