/*
 * Tests the command line parser from definition to result and help text. Each test defines modes,
 * commands, options and arguments through the constructor interface, then parses words or prints
 * help through the other interface of the same object. The constructor interface itself stands for
 * the default mode, whose name is empty, and named modes and commands hand back definers of their
 * own. Definitions have to come before the parse or the help that relies on them, and some tests
 * add more between two parses to show how the answer changes. Parsed results are then asked for
 * the mode, the chain of commands, option values and plain arguments.
 */
#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/host/programs/command_line.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/output_stream.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/text_streams.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class CommandLineTest : public ProcessTest {
 protected:
  // The order of the two members matters: ctor is queried from line, so line has to be declared,
  // and thereby created, first.
  CommandLineTest() : line(create_instance<ICommandLine>(kCommandLineClsid)), ctor(query<ICommandLineCtor>(line)) {}

  /// The result of parsing the words; null when they fix no mode.
  InterfacePtr<IParsedCommandLine> parse(std::initializer_list<std::u16string_view> words) {
    InterfacePtr<IParsedCommandLine> parsed;
    line->parse(parsed, CommandLineNames(words));
    return parsed;
  }

  // Returns the definer of the new mode, to which a test adds the mode's own options and commands.
  // Definitions for the default mode go to ctor directly.
  InterfacePtr<ICommandLineModeCtor> mode(const char16_t* name, std::initializer_list<std::u16string_view> aliases = {},
                                          const WString& description = u"") {
    InterfacePtr<ICommandLineModeCtor> definer;
    ctor->addMode(definer, name, CommandLineNames(aliases), description);
    return definer;
  }

  // The parent may be ctor, a mode or another command, which is how tests nest commands. No
  // aliases are passed; a test that needs them calls addCommand itself.
  static InterfacePtr<ICommandLineCommandCtor> command(ICommandLineCommandCtor* parent, const char16_t* name,
                                                       const WString& description = u"") {
    InterfacePtr<ICommandLineCommandCtor> definer;
    parent->addCommand(definer, name, nullptr, description);
    return definer;
  }

  static WString value(IParsedCommand* parsed, const char16_t* option) {
    // The marker survives when getValue stores nothing, so a missing value can be told from one
    // that is stored as an empty text.
    WString text = u"<none>";
    parsed->getValue(option, text);
    return text;
  }

  // Prints into a text that is returned whole, so that tests can compare line breaks and indents
  // exactly. An empty modeName asks for the help of the program rather than of one mode.
  WString help(const char* program, const WString& modeName = {}) {
    return written_by([&](IWriter* sink) {
      FormattedOutputStream out(sink);
      line->printHelp(out, program, modeName);
    });
  }

  InterfacePtr<ICommandLine> line;
  InterfacePtr<ICommandLineCtor> ctor;
};

TEST_F(CommandLineTest, AModeItsCommandAnOptionAndAnArgument) {
  InterfacePtr<ICommandLineModeCtor> db = mode(u"db");
  InterfacePtr<ICommandLineCommandCtor> add = command(db.get(), u"add");
  db->addOption(u"name", nullptr, 0, u"NAME", u"");

  // Mode names match without regard to case, and the result reports the spelling of the
  // definition. The option belongs to the mode but is still accepted after the command, and it is
  // asked of the whole result.
  const InterfacePtr<IParsedCommandLine> parsed = parse({u"DB", u"add", u"--name=x", u"f"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->modeName(), u"db");
  ASSERT_TRUE(parsed->command());
  EXPECT_EQ(parsed->command()->name(), u"add");
  EXPECT_EQ(value(parsed.get(), u"name"), u"x");
  EXPECT_THAT(parsed->arguments(), ElementsAre(u"f"));
}

TEST_F(CommandLineTest, AWordThatNamesNoOptionIsRefusedWhole) {
  ctor->addSwitch(u"verbose", nullptr, u"");
  ctor->addOption(u"out", nullptr, 0, nullptr, u"");
  // An unknown long name, an unknown short one, an empty name with a value, and bare dashes. The
  // last is refused because no option here has the short name "-".
  for (const char16_t* word : {u"--nosuch", u"-q", u"--=x", u"--"}) {
    const auto error = error_of<CommandLineException>([&] { parse({word}); });
    ASSERT_TRUE(error) << utf8(word);
    EXPECT_THAT(utf8(*error), HasSubstr(utf8(word)));
  }
  // A switch given a value is named without its dashes, and not as unknown.
  const auto error = error_of<CommandLineException>([&] { parse({u"--verbose=1"}); });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, u"The command line switch verbose takes no value");
  // An empty word is neither an argument nor an unknown option: it raises another type of
  // exception.
  EXPECT_TRUE(raised<IllegalStateException>([&] { parse({u"a", u""}); }));
}

TEST_F(CommandLineTest, ValuesComeAfterEqualsOrAsTheNextWord) {
  ctor->addSwitch(u"verbose", nullptr, u"");
  ctor->addOption({u"out"}, {u"o"}, 0, nullptr, u"");
  ctor->addSwitch(u"x", nullptr, u"");
  ctor->addSwitch({}, {u"y"}, u"");
  // The name ends at the first equals sign, so "--out=a=b" gives "a=b". After "--out=" the value
  // is empty and isn't kept, and the next word becomes an argument. A lone dash can be a value or
  // an argument, whereas "-y" after "-o" is read as a switch and leaves "o" without a value. Of
  // two values, getValue gives the first.
  struct Case {
    std::initializer_list<std::u16string_view> words;
    const char16_t* out;
    std::vector<WString> arguments;
  } const cases[] = {
      {{u"--out=a=b"}, u"a=b", {}},
      {{u"--out=", u"x"}, u"<none>", {u"x"}},
      {{u"--verbose", u"1"}, u"<none>", {u"1"}},
      {{u"-o", u"file"}, u"file", {}},
      {{u"-o", u"-"}, u"-", {}},
      {{u"-o", u"-y"}, u"<none>", {}},
      {{u"-", u"--out", u"a", u"--out", u"b"}, u"a", {u"-"}},
  };
  for (const Case& each : cases) {
    const InterfacePtr<IParsedCommandLine> parsed = parse(each.words);
    ASSERT_TRUE(parsed);
    // Asked by the short name even where the words use the long one: both names lead to the same
    // option.
    EXPECT_EQ(value(parsed.get(), u"o"), each.out) << utf8(*each.words.begin());
    EXPECT_THAT(parsed->arguments(), testing::ElementsAreArray(each.arguments));
  }
  CommandLineTexts values;
  // getValues gathers the values in the order of the words, whichever name each was given under.
  EXPECT_TRUE(parse({u"--out", u"a", u"-o", u"b"})->getValues(u"out", values));
  EXPECT_THAT(values, ElementsAre(u"a", u"b"));
  EXPECT_TRUE(parse({u"-o", u"-y"})->hasFlag(u"y"));
  EXPECT_FALSE(parse({u"-o", u"a"})->hasFlag(u"verbose"));
  // A negative number is an option, too.
  EXPECT_TRUE(raised<CommandLineException>([&] { parse({u"-o", u"-5"}); }));
}

TEST_F(CommandLineTest, CommandOptionsKeepEmptyValuesAndAnswerOutwards) {
  InterfacePtr<ICommandLineModeCtor> db = mode(u"db");
  db->addOption(u"level", nullptr, 0, nullptr, u"");
  InterfacePtr<ICommandLineCommandCtor> cmd = command(db.get(), u"cmd");
  cmd->addOption({u"tag"}, {u"t"}, 0, nullptr, u"");
  InterfacePtr<ICommandLineCommandCtor> sub = command(cmd.get(), u"sub");
  sub->addSwitch(u"deep", nullptr, u"");

  // The words after "sub" are looked up outwards: "--deep" belongs to sub, "--level 3" to the mode
  // and the last "--tag" to cmd. No word follows that one, so cmd records an empty third value
  // after "a" and "b".
  const InterfacePtr<IParsedCommandLine> parsed =
      parse({u"db", u"cmd", u"-t", u"a", u"--tag=b", u"sub", u"--deep", u"--level", u"3", u"--tag"});
  ASSERT_TRUE(parsed);
  IParsedCommand* first = parsed->command();
  ASSERT_TRUE(first);
  IParsedCommand* second = first->command();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->name(), u"sub");
  EXPECT_EQ(second->command(), nullptr);

  CommandLineTexts values;
  EXPECT_TRUE(second->getValues(u"tag", values));  // asked of the enclosing command
  EXPECT_THAT(values, ElementsAre(u"a", u"b", u""));
  EXPECT_TRUE(second->hasFlag(u"deep"));
  EXPECT_FALSE(first->hasFlag(u"deep"));
  EXPECT_FALSE(first->hasFlag(u"level"));  // the mode's options belong to the whole result
  EXPECT_EQ(value(parsed.get(), u"level"), u"3");
  // An empty or null name is an error of the caller, not an option that wasn't given.
  EXPECT_TRUE(raised<IllegalArgumentException>([&] { second->hasFlag(u""); }));
  EXPECT_TRUE(raised<IllegalArgumentException>(
      [&] { second->getValue(static_cast<const char16_t*>(nullptr), values.front()); }));
}

TEST_F(CommandLineTest, ARetainedSubCommandOutlivesItsParent) {
  InterfacePtr<ICommandLineCommandCtor> cmd = command(ctor.get(), u"cmd");
  cmd->addOption(u"tag", nullptr, 0, nullptr, u"");
  InterfacePtr<ICommandLineCommandCtor> sub = command(cmd.get(), u"sub");

  InterfacePtr<IParsedCommandLine> parsed = parse({u"cmd", u"--tag", u"a", u"sub"});
  ASSERT_TRUE(parsed);
  // Holds the inner command alone. While the whole result lives, a question about "tag" still
  // reaches the enclosing command.
  InterfacePtr<IParsedCommand> retained(parsed->command()->command());
  EXPECT_EQ(value(retained.get(), u"tag"), u"a");
  // Dropping the result ends the enclosing command. The inner one must then stop asking outwards,
  // yet keep its own data such as the name.
  parsed = nullptr;
  EXPECT_EQ(value(retained.get(), u"tag"), u"<none>");
  EXPECT_EQ(retained->name(), u"sub");
}

TEST_F(CommandLineTest, ModesAreFoundUntilOneIsFixed) {
  cli_add_mode_help(ctor.get());
  mode(u"config");
  InterfacePtr<ICommandLineCommandCtor> run = command(ctor.get(), u"run");

  // Whichever mode name comes first fixes the mode, so both orders are tried.
  for (const auto words : {std::initializer_list<std::u16string_view>{u"help", u"config"}, {u"config", u"help"}}) {
    const InterfacePtr<IParsedCommandLine> parsed = parse(words);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->modeName(), *words.begin());
  }
  // A command of the default mode fixes that mode; later mode names are arguments.
  const InterfacePtr<IParsedCommandLine> parsed = parse({u"run", u"help"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->modeName(), u"");
  EXPECT_THAT(parsed->arguments(), ElementsAre(u"help"));
  EXPECT_FALSE(parse({}));
  // A word that names a mode isn't counted among the commands, unlike "run" below, which is a
  // command of the default mode.
  EXPECT_THAT(parse({u"H"})->commands(), testing::IsEmpty());
  EXPECT_EQ(parse({u"run"})->commands().size(), 1u);
}

TEST_F(CommandLineTest, AliasesAndTheChosenModeFirst) {
  InterfacePtr<ICommandLineModeCtor> db = mode(u"database", {u"d"});
  // The same name is defined in the default mode and in the named one without a clash; the parse
  // has to pick the definition that fits the mode.
  ctor->addOption(u"out", nullptr, 0, nullptr, u"");
  db->addOption(u"out", nullptr, 0, nullptr, u"");
  // The array forms take no count, so a null pointer has to end the list of aliases.
  const char16_t* aliases[] = {u"a", nullptr};
  InterfacePtr<ICommandLineCommandCtor> add;
  db->addCommand(add, u"add", aliases, u"");
  const char16_t* dash[] = {u"-", nullptr};
  ctor->addSwitch(u"dash", dash, u"");

  // "D" finds database and "a" finds add through their aliases, and the result gives the full
  // names. The switch "dash" is defined on the default mode but is found here too.
  const InterfacePtr<IParsedCommandLine> parsed = parse({u"D", u"a", u"--out", u"x", u"--"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->modeName(), u"database");
  ASSERT_TRUE(parsed->command());
  EXPECT_EQ(parsed->command()->name(), u"add");
  EXPECT_EQ(value(parsed.get(), u"out"), u"x");
  EXPECT_TRUE(parsed->hasFlag(u"dash"));  // "--" is the short name "-"
  EXPECT_EQ(parsed->commands().size(), 1u);
  EXPECT_EQ(value(parse({u"--out", u"y"}).get(), u"out"), u"y");  // the default mode's own
}

TEST_F(CommandLineTest, AnEmptyCommandLineNeedsADefinitionThatAllowsIt) {
  EXPECT_FALSE(parse({}));  // no mode at all
  // The help switch lets an empty command line parse as the default mode. The argument defined
  // further down takes that away again, until a word is given for it.
  cli_add_switch_help(ctor.get());
  const InterfacePtr<IParsedCommandLine> parsed = parse({});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->modeName(), u"");
  EXPECT_THAT(parsed->arguments(), testing::IsEmpty());
  ctor->addArgument(0, u"FILE", u"");
  EXPECT_FALSE(parse({}));
  EXPECT_TRUE(parse({u"f"}));
}

TEST_F(CommandLineTest, ProgramArgumentsSkipTheProgram) {
  ctor->addOption(u"name", nullptr, 0, nullptr, u"");
  // The count includes the program's name, which is skipped. The two bytes \xD0\xB1 are one letter
  // in UTF-8 and have to arrive as one.
  const char* narrow[] = {"prog", "--name", "\xD0\xB1", "f"};
  InterfacePtr<IParsedCommandLine> parsed;
  line->parse(parsed, 4, narrow);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(value(parsed.get(), u"name"), u"б");
  const char16_t* wide[] = {u"prog", u"g"};
  // Parsing into a pointer that already holds a result replaces that result.
  line->parse(parsed, 2, wide);
  EXPECT_THAT(parsed->arguments(), ElementsAre(u"g"));
}

TEST_F(CommandLineTest, NamesStayUnique) {
  // Gives the message of the refusal, or "accepted" when nothing was raised. The messages quote
  // the condition that failed, so rewording such a condition in the library means changing the
  // expected texts here.
  const auto refused = [](auto action) -> WString {
    const auto error = error_of<IllegalArgumentException>(action);
    return error ? *error : WString(u"accepted");
  };
  cli_add_mode_help(ctor.get());
  EXPECT_THAT(utf8(refused([&] { mode(u"HELP"); })),
              HasSubstr("m_modeDefsByName.find(longName) == m_modeDefsByName.end()"));
  EXPECT_THAT(utf8(refused([&] { mode(u"other", {u"Help"}); })), HasSubstr("m_modeDefsByName.find(name)"));
  EXPECT_THAT(utf8(refused([&] { cli_add_mode_help(ctor.get()); })), HasSubstr("find(longName)"));
  // The refused definitions leave the first help mode working.
  EXPECT_TRUE(parse({u"help", u"x"}));

  InterfacePtr<ICommandLineCommandCtor> run = command(ctor.get(), u"run");
  // Command names differ by case, unlike mode names: "Run" may stand beside "run", but a second
  // "run" may not.
  EXPECT_EQ(refused([&] { command(ctor.get(), u"Run"); }), u"accepted");
  EXPECT_NE(refused([&] { command(ctor.get(), u"run"); }), u"accepted");

  // A long name against a later short one: the list forms compare both kinds, the array forms only their own kind.
  run->addSwitch(u"x", nullptr, u"");
  EXPECT_THAT(utf8(refused([&] { run->addOption({u"y"}, {u"x"}, 0, nullptr, u""); })),
              HasSubstr("optionsByLongName.find(_name) == optionsByLongName.cend()"));
  const char16_t* shortX[] = {u"x", nullptr};
  EXPECT_EQ(refused([&] { run->addOption(u"z", shortX, 0, nullptr, u""); }), u"accepted");
  EXPECT_THAT(utf8(refused([&] { run->addSwitch(u"", nullptr, u""); })), HasSubstr("_longName && *_longName"));
  // The cast gives the null pointer the type of a name, to select the form that takes a single
  // long name.
  EXPECT_THAT(utf8(refused([&] { run->addOption(static_cast<const char16_t*>(nullptr), nullptr, 0, nullptr, u""); })),
              HasSubstr("!_longNames.empty()"));
  InterfacePtr<ICommandLineModeCtor> unnamed;
  // A named mode can't have an empty name, which is what modeName() reports for the default mode.
  EXPECT_THAT(utf8(refused([&] { ctor->addMode(unnamed, u"", nullptr, u""); })),
              HasSubstr("_longName != nullptr && *_longName != 0"));
}

TEST_F(CommandLineTest, HelpOfAProgramWithoutModes) {
  EXPECT_EQ(help("prog"), u"Usage:\n\n\tprog [command] [options] [arguments]\n\n");

  ctor->setDescription(u"Does things");
  // Long names are printed before short ones, each with the value's name; "level" has none and
  // gets "<value>". The hidden option is left out of the help, and so is "quiet", which has no
  // description.
  ctor->addOption({u"out", u"output"}, {u"o"}, 0, u"FILE", u"Where to\nwrite");
  ctor->addOption({u"secret"}, CommandLineNames{}, eCLI_Hidden, nullptr, u"Hidden");
  ctor->addOption({u"quiet"}, CommandLineNames{}, 0, nullptr, u"");
  ctor->addOption({u"level"}, CommandLineNames{}, eCLI_Mandatory, nullptr, u"How much");
  ctor->addArgument(0, u"FILE", u"Input\n\nfile\n");
  EXPECT_EQ(help("prog"),
            u"Does things\n\n"
            u"Usage:\n\n\tprog [command] [options] [arguments]\n\n"
            u"\nCommon options:\n"
            u"\n    --out=FILE | --output=FILE | -o FILE\n        Where to\n        write\n"
            u"\n    --level=<value>\n        (required) How much\n"
            u"\nCommon arguments:\n\n"
            u"    FILE\n        Input\n        \n        \n        file\n        \n");
}

TEST_F(CommandLineTest, HelpAndErrorsInRussian) {
  // The locale has to be set before the help is printed or an error raised, as their texts are
  // expected in its language.
  useLocale(u"ru_RU");
  EXPECT_EQ(help("prog"), u"Использование:\n\n\tprog [команда] [параметры] [аргументы]\n\n");
  cli_add_switch_help(ctor.get());
  mode(u"db");
  // Once something is defined, the usage line names just the parts that exist: here a mode and
  // options, but no commands or arguments.
  EXPECT_THAT(utf8(help("prog")), HasSubstr("\tprog [режим] [параметры]\n"));
  EXPECT_THAT(utf8(help("prog", u"db")), HasSubstr("\tprog db [параметры]\n"));
  const auto error = error_of<CommandLineException>([&] { parse({u"--help=yes"}); });
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, u"Параметр командной строки help не принимает значения");
}

TEST_F(CommandLineTest, HelpOfModesAndCommands) {
  cli_add_mode_help(ctor.get());
  InterfacePtr<ICommandLineModeCtor> db = mode(u"database", {u"d"}, u"Works on\nbases");
  InterfacePtr<ICommandLineCommandCtor> add = command(db.get(), u"add", u"Adds");
  add->addSwitch(u"force", nullptr, u"Even if present");
  InterfacePtr<ICommandLineCommandCtor> sub = command(add.get(), u"table", u"A table");
  // Names are padded to the longest one plus four spaces: "database" takes 8 + 4 columns, so
  // "help" gets eight spaces. A second line of a description isn't indented in this list, though
  // it is in the help of the mode itself.
  EXPECT_EQ(help("prog"),
            u"Usage:\n\n\tprog [mode] [command] [options] [arguments]\n\n"
            u"Modes:\n\n"
            u"help        Print the help of a mode\n"
            u"database    Works on\nbases\n");
  // The alias finds the mode in any case, and the usage line shows its full name. Commands nested
  // in "add" are listed beneath it, ahead of its switches.
  EXPECT_EQ(help("prog", u"D"),
            u"Usage:\n\n\tprog database [command] [options]\n"
            u"\nMode:\n\n    database (d)\n        Works on\n        bases\n"
            u"\nCommands:\n"
            u"\n    add\n        Adds\n\n        Further commands:\n            table\n                A table\n"
            u"\n        --force\n            Even if present\n");
  // Help about the help mode also ends with the list of modes, so its user sees which names can be
  // asked about.
  const WString modeHelp = help("prog", u"HELP");
  EXPECT_THAT(utf8(modeHelp), HasSubstr("Mode:\n\n    help (h)\n"));
  EXPECT_THAT(utf8(modeHelp), testing::EndsWith("\nModes:\n\nhelp        Print the help of a mode\n"
                                                "database    Works on\nbases\n"));
}

}  // namespace
}  // namespace vorn::test
