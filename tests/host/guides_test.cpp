#include <gmock/gmock.h>
#include <sys/wait.h>

#include "host/child_program.h"

namespace vorn::test {
namespace {

using testing::HasSubstr;

#if defined(HOSTING_PROGRAM) && defined(COMPONENTS_PROGRAM)
/// What a program prints, and how it ended, run as the guide says under LANG=C.
struct Ended {
  std::string output;
  int status = 0;
};

Ended run(const char* program) {
  ChildProgram child(ChildProgram::Command{{program}}, {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"});
  child.readToEnd();
  const int status = child.wait();
  return {child.output, status};
}

// Standard output reaches the pipe when the program ends, after what it wrote to standard error.
TEST(Guides, TheHostingProgramPrintsWhatItsGuideShows) {
  const Ended hosting = run(HOSTING_PROGRAM);
  EXPECT_TRUE(WIFEXITED(hosting.status) && WEXITSTATUS(hosting.status) == 0) << hosting.status;
  EXPECT_THAT(hosting.output, HasSubstr("Unknown locale name 'Atlantis'\n"
                                        "0.5\n"
                                        "attached\n"
                                        "400 jobs on 2 threads\n"
                                        "1.234,5\n"
                                        "1,234.5\n"
                                        "Неизвестное имя локали 'Atlantis'\n"));
  EXPECT_THAT(hosting.output,
              HasSubstr("The ledger can't be opened\n"
                        "  because: Не удалось открыть библиотеку компонента 'ledger': 126(0x0000007E)"));
}

TEST(Guides, TheComponentProgramGreetsAsAScriptAndAsAnAutomationClient) {
  const Ended components = run(COMPONENTS_PROGRAM);
  EXPECT_TRUE(WIFEXITED(components.status) && WEXITSTATUS(components.status) == 0) << components.output;
  EXPECT_EQ(components.output, "Hello, Ada!\nЗдравствуйте, Анна!\nЗдравствуйте, Boris!\n");
}
#endif

}  // namespace
}  // namespace vorn::test
