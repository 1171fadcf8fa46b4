#include <vorn/locale/locale.h>
#include <vorn/resources/resource_bundle.h>

#include "support/disk_test.h"
#include "support/files.h"

namespace vorn {
namespace {

using test::fails_with;

class ResourceSchemeTest : public test::ProcessTest {
 protected:
  ResourceSchemeTest() { process().addResourceBundle(&bundle_); }
  // The process was given the address of a member, which dies right after this body, so it has to
  // be withdrawn here.
  ~ResourceSchemeTest() override { process().removeResourceBundle(&bundle_); }

  static InterfacePtr<IFileEx> open(const char16_t* text, int32_t mode = kOpenRead) {
    return query<IFileEx>(file_system().openURL(URL(text), mode));
  }

 private:
  SCOM_ResourceBundle bundle_{"sample"};
};

TEST_F(ResourceSchemeTest, ReadsAResourceInTheLocaleOfTheThread) {
  // The expected bytes begin with a zero, so the length is passed; without it the string would end
  // before its first byte.
  EXPECT_EQ(test::read_rest(open(u"oxres://sample/form.f").get(), 2), std::string("\x00\xFF\x10", 3));
  EXPECT_EQ(test::read_rest(open(u"oxres://sample/flag.f").get()), "en");
  rootProcess().setResourceLocale(Locale(u"ru_RU"));
  EXPECT_EQ(test::read_rest(open(u"oxres://sample/flag.f").get()), "ru");
}

TEST_F(ResourceSchemeTest, SeeksOutsideTheResourceOnlyFromItsBeginning) {
  struct Step {
    int64_t offset;
    SeekOrigin origin;
    uint64_t position;
  };
  using enum SeekOrigin;
  // The steps share one file of three bytes, and each starts where the last one stopped. From the
  // end or the current position a target outside 0 to 3 changes nothing: 2 + 2 = 4 leaves the
  // position at 2. From the beginning, -5 becomes 0 and 100 is taken as it is. An unknown origin
  // also leaves the position alone.
  const Step steps[] = {{-1, End, 2},    {1, End, 2},           {-4, End, 2},   {2, Current, 2},  {-3, Current, 2},
                        {1, Current, 3}, {1, SeekOrigin{3}, 3}, {-5, Begin, 0}, {100, Begin, 100}};
  const auto file = open(u"oxres://sample/form.f");
  for (const auto& [offset, origin, position] : steps) EXPECT_EQ(file->seek(offset, origin), position);
  // Reading at position 100 of three bytes gives nothing and raises nothing.
  EXPECT_EQ(test::read_rest(file.get()), "");
}

TEST_F(ResourceSchemeTest, SaysWhatIsWrong) {
  // The bundle does not exist, yet the error is Access: the mode is checked before the bundle is
  // looked up.
  EXPECT_THAT([] { open(u"oxres://none/x", kOpenReadWrite); }, fails_with(FileError::Access));
  EXPECT_THAT([] { open(u"oxres://none/x"); }, fails_with(FileError::DirNotFound));
  EXPECT_THAT([] { open(u"oxres://vorn/"); }, fails_with(FileError::FileNotFound, "IDS_FERR_NOID"));
  EXPECT_THAT([] { open(u"oxres://vorn/x"); }, fails_with(FileError::FileNotFound, "IDS_FERR_NORES"));
  EXPECT_THAT([] { open(u"oxres://sample/form.f")->write("x", 1); }, fails_with(FileError::Failure));
  EXPECT_THAT([] { open(u"oxres://sample/form.f")->setEOF(); }, fails_with(FileError::Failure));
}

}  // namespace
}  // namespace vorn
