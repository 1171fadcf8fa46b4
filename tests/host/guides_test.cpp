#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <sys/wait.h>

#include "host/child_program.h"

namespace vorn::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

#if defined(HOSTING_PROGRAM) && defined(COMPONENTS_PROGRAM) && defined(SCRIPT_TYPES_PROGRAM) && \
    defined(HELLO_PROGRAM) && defined(TOUR_PROGRAM)
/// What a program prints, standard error included, and how it ended, run as the guide says under LANG=C.
struct Ended {
  std::string output;
  int status = 0;

  bool exitedWith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

Ended run(const char* program, const std::vector<std::string>& arguments = {}) {
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  ChildProgram child(ChildProgram::Command{words}, {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"});
  child.readToEnd();
  const int status = child.wait();
  return {child.output, status};
}

// Standard output reaches the pipe when the program ends, after what it wrote to standard error.
TEST(Guides, TheHostingProgramPrintsWhatItsGuideShowsAndFails) {
  const Ended hosting = run(HOSTING_PROGRAM);
  EXPECT_TRUE(hosting.exitedWith(EXIT_FAILURE)) << hosting.status;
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
  EXPECT_TRUE(components.exitedWith(EXIT_SUCCESS)) << components.output;
  EXPECT_EQ(components.output, "Hello, Ada!\nЗдравствуйте, Анна!\nЗдравствуйте, Boris!\n");
}

TEST(Guides, TheScriptTypeProgramCallsItsTypeAndEnumerationByName) {
  const Ended counting = run(SCRIPT_TYPES_PROGRAM);
  EXPECT_TRUE(counting.exitedWith(EXIT_SUCCESS)) << counting.output;
  EXPECT_EQ(counting.output, "Total: 10\nIsZero: No\nSeason: Summer\n");
}

// None of them takes an argument: asked for help, each prints its usage and does nothing else; given anything else,
// each refuses it as a misuse.
TEST(Guides, TheExamplesAnswerHelpAndRefuseOtherArguments) {
  for (const char* program : {HELLO_PROGRAM, TOUR_PROGRAM, HOSTING_PROGRAM, COMPONENTS_PROGRAM, SCRIPT_TYPES_PROGRAM}) {
    const std::string usage = "usage: " + std::string(program) + "\n";
    const Ended help = run(program, {"--help"});
    EXPECT_TRUE(help.exitedWith(EXIT_SUCCESS)) << program << ": " << help.output;
    EXPECT_THAT(help.output, StartsWith(usage)) << program;
    EXPECT_EQ(std::count(help.output.begin(), help.output.end(), '\n'), 2) << help.output;

    for (const char* wrong : {"--hepl", "x"}) {
      const Ended refused = run(program, {wrong, "--help"});
      EXPECT_TRUE(refused.exitedWith(2)) << program << " " << wrong << ": " << refused.status;
      EXPECT_THAT(refused.output, StartsWith(std::string(program) + ": unknown argument '" + wrong + "'\n" + usage))
          << program;
    }
  }
}
#endif

}  // namespace
}  // namespace vorn::test
