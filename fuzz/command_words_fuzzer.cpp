/*
 * Splits the input into words, parses them against one fixed definition and checks that the result
 * answers consistently. A refused parse ends the run quietly. An accepted one is walked from the
 * outer level through its nested commands, and each level visited is asked about the words of the
 * input.
 */
#include <vorn/errors/exceptions.h>
#include <vorn/host/programs/command_line.h>
#include <vorn/scom/instances.h>

#include "fuzzer.h"
#include "support/test_process.h"

// The input is a list of words, one a line, parsed against a definition with modes, nested commands, options and
// switches.

namespace vorn {
namespace {

InterfacePtr<ICommandLine> make_definition() {
  auto line = create_instance<ICommandLine>(kCommandLineClsid);
  auto ctor = query<ICommandLineCtor>(line);
  cli_add_switch_help(ctor.get());
  cli_add_mode_help(ctor.get());
  ctor->addOption({u"out", u"output"}, {u"o"}, 0, u"FILE", u"Output");
  InterfacePtr<ICommandLineModeCtor> db;
  ctor->addMode(db, u"db", {u"d"}, u"Databases");
  db->addOption(u"name", nullptr, eCLI_Mandatory, nullptr, u"Name");
  InterfacePtr<ICommandLineCommandCtor> add;
  db->addCommand(add, u"add", nullptr, u"Adds");
  add->addSwitch({u"force"}, {u"f"}, u"Force");
  InterfacePtr<ICommandLineCommandCtor> table;
  add->addCommand(table, u"table", nullptr, u"A table");
  table->addOption(u"rows", nullptr, 0, nullptr, u"Rows");
  return line;
}

void visit(IParsedCommand* parsed, const CommandLineNames& words) {
  // The parsed object of each level hands over the next; the walk stops past the innermost or
  // after 8 levels.
  for (int depth = 0; parsed && depth < 8; ++depth, parsed = parsed->command()) {
    for (const std::u16string_view word : words) {
      if (word.empty()) continue;
      CommandLineTexts values;
      WString value;
      const bool has = parsed->hasFlag(word);
      // A word that is no flag at this level must fail both look-ups, and one that is must pass
      // both, even if its list of values is empty.
      fuzz::require(parsed->getValues(word, values) == has && parsed->getValue(word, value) == has);
      fuzz::require(values.empty() || value == values.front());
    }
    static_cast<void>(parsed->commands());
  }
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  static const InterfacePtr<ICommandLine> line = make_definition();
  const std::u16string text = fuzz::as_text(data, size);
  CommandLineNames words;
  // The bound includes the size, so n line ends give n + 1 words: a text of "a" and a line end
  // gives "a" and an empty word, and an empty text gives one empty word.
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find(u'\n', start), text.size());
    words.emplace_back(std::u16string_view(text).substr(start, end - start));
    start = end + 1;
  }
  InterfacePtr<IParsedCommandLine> parsed;
  try {
    line->parse(parsed, words);
  } catch (const CommandLineException&) {
    return 0;
  } catch (const IllegalStateException&) {
    // An empty word.
    return 0;
  }
  if (!parsed) return 0;
  visit(parsed.get(), words);
  const CommandLineTexts& arguments = parsed->arguments();
  fuzz::require(arguments.size() <= words.size());
  return 0;
}
