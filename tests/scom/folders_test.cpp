#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <tsu/utf8.h>
#include <vorn/scom/folders.h>

namespace vorn::test {
namespace {

TEST(Folders, TheBinFolderHoldsTheLibrary) {
  const std::filesystem::path library = (tsu::to_utf8(get_bin_dir()) + "libvornmod.so").c_str();
  EXPECT_TRUE(library.is_absolute());
  EXPECT_TRUE(exists(library));
}

TEST(FoldersDeathTest, TheTempFolderFollowsTheEnvironmentAndEndsInOneSeparator) {
  const auto gives = [](const char* setting, const char16_t* expected) {
    setenv("TMPDIR", setting, 1);
    return get_temp_dir() == expected;
  };
  EXPECT_EXIT(std::_Exit(gives("/var/врем", u"/var/врем/") && gives("/var/tmp/", u"/var/tmp/") ? 0 : 1),
              testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vorn::test
