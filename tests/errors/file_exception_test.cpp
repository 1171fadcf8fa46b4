
#include <gmock/gmock.h>

#include <vorn/errors/file_exception.h>

#include "support/process_test.h"
#include "support/raised.h"

namespace vorn {
namespace {

using FileExceptionTest = test::ProcessTest;

constexpr SourcePlace kPlace{u"/work/src/files.cpp", 42};

/// "net://ann:secret@h/f", divided as a handler would.
URL with_login() {
  return {u"net://ann:secret@h/f",
          false,
          {0, 3, 4, 6, 9, 10, 16, 17, 17, 18, 18, 18, 18, 18, 19, 20, 20, 20, 20, 20, 20, 20, 20},
          true};
}

TEST_F(FileExceptionTest, ShowsTheUrlWithoutItsLogin) {
  const FileException error(FileError::Access, with_login(), u"why", kPlace);
  EXPECT_EQ(error.descr(), u"No access to the file 'net://XXXXX:XXXXX@h/f'. why");
  EXPECT_EQ(error.url().password(), u"secret");
  EXPECT_EQ(error.categories(), 0b10);
  EXPECT_EQ(FileException(FileError::Access, URL()).descr(), u"No access to the file");
  EXPECT_EQ(FileException(FileError{10}, with_login(), u"why").descr(), u". why");
}

TEST_F(FileExceptionTest, KeepsThePlaceApart) {
  EXPECT_EQ(FileException(FileError::Lock, URL(), u"why", kPlace).place(), u"src/files.cpp(42): why");
  EXPECT_EQ(FileException(FileError::Lock, URL(), u" \t", kPlace).place(), u"src/files.cpp(42)");
  EXPECT_EQ(FileException(FileError::Lock, URL(), Exception().object().get(), kPlace).place(), u"src/files.cpp(42): ");
}

TEST_F(FileExceptionTest, OfAMoveNamesBothEndsButNotTheDetail) {
  const FileException original(FileError::Lock, URL(), u"why");
  const FileException move = test::caught<FileException>(
      [&] { rethrow_file_exception(original, false, with_login(), URL::unparsed(u"zz://b"), kPlace); });
  EXPECT_EQ(move.descr(), u"Cannot move 'net://XXXXX:XXXXX@h/f' to 'zz://b'. Conflicting lock on the file");
  EXPECT_EQ(move.place(), u"src/files.cpp(42): why");
  EXPECT_TRUE(move.url().empty());
  EXPECT_EQ(FileException(FileError::None, true, with_login(), with_login()).descr(), u"");
}

TEST_F(FileExceptionTest, ClassifiesSystemErrors) {
  const std::pair<uint32_t, FileError> cases[] = {
      {2, FileError::FileNotFound},     {3, FileError::DirNotFound}, {267, FileError::BadPath},
      {183, FileError::Access},         {33, FileError::Lock},       {112, FileError::DeviceFull},
      {0x80030020, FileError::Sharing}, {10000, FileError::Failure}, {0, FileError::Failure},
  };
  for (const auto& [number, error] : cases) {
    EXPECT_EQ(create_file_exception(URL(), static_cast<int32_t>(number)).reason(), error) << number;
  }
  EXPECT_EQ(create_file_exception(URL(), 2, u"open").detail(), u"2(0x00000002): No such file, open");
  EXPECT_EQ(create_file_exception(URL(), 0, u"open").detail(), u", open");
}

TEST_F(FileExceptionTest, HelpersChooseTheCodeAndTheDetail) {
  EXPECT_EQ(test::caught<FileException>([] { throw_wrong_parameter(URL(), u"open", u"mode"); }).detail(),
            u"Invalid value of the parameter 'mode' in a call of open");
  EXPECT_EQ(test::caught<FileException>([] { throw_file_ambiguous(URL(), 1); }).detail(), u"");
  EXPECT_EQ(test::caught<FileException>([] { throw_file_ambiguous(URL(), 2); }).descr(),
            u"Cannot find the file. The name matches more than one file");
  EXPECT_EQ(test::caught<FileException>([] { throw_bad_scheme(URL()); }).reason(), FileError::BadPath);
  EXPECT_EQ(test::caught<FileException>([] { throw_not_a_directory("/tmp/\xD1\x8F"); }).url().content(),
            u"file:///tmp/я");
}

}  // namespace
}  // namespace vorn
