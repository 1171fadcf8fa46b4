#include <algorithm>
#include <string_view>

#include <vorn/locale/converter.h>
#include <vorn/resources/texts.h>
#include <vorn/streams/output_stream.h>
#include <vorn/text/stream_text.h>

#include "host/programs/command_line_tree.h"
#include "host/programs/text_lines.h"

namespace vorn::cli {
namespace {

constexpr size_t kIndentWidth = 4;
constexpr size_t kModeColumnGap = 4;

using Definitions = halvo::Vector<std::unique_ptr<OptionDef>> CommandDef::*;

/// Whether `definition` or a command inside it, at any depth, has any of `member`.
bool defines(const CommandDef& definition, Definitions member) {
  return !(definition.*member).empty() ||
         std::any_of(definition.commands.begin(), definition.commands.end(),
                     [member](const auto& command) { return defines(*command, member); });
}

class HelpWriter {
 public:
  HelpWriter(const HelpSource& source, BaseOutputStream& out) : source_(source), out_(out) {}

  void print(const char* program, const WString& modeName) {
    const CommandDef* defaultMode = find(u"");
    const CommandDef* mode = modeName.empty() ? nullptr : find(modeName);

    if (defaultMode && !defaultMode->description.empty()) {
      out_.write(defaultMode->description);
      newline();
      newline();
    }
    heading("IDS_CLI_USAGE");
    newline();
    newline();
    out_.write(u'\t');
    out_.write(Converter::system().widen(program ? program : ""));

    if (mode) {
      printModeUsage(*mode, defaultMode);
      return;
    }
    const bool namedModes =
        std::any_of(source_.modes.begin(), source_.modes.end(), [](const auto& each) { return !each->name.empty(); });
    if (namedModes) {
      const auto some = [this](auto test) {
        return std::any_of(source_.modes.begin(), source_.modes.end(), [&](const auto& each) { return test(*each); });
      };
      usageWord("IDS_CLI_USAGE_MODE");
      if (some([](const CommandDef& each) { return !each.commands.empty(); })) usageWord("IDS_CLI_USAGE_COMMAND");
      if (some([](const CommandDef& each) { return defines(each, &CommandDef::options); })) {
        usageWord("IDS_CLI_USAGE_OPTIONS");
      }
      if (some([](const CommandDef& each) { return defines(each, &CommandDef::arguments); })) {
        usageWord("IDS_CLI_USAGE_ARGUMENTS");
      }
      newline();
      newline();
      printModeList();
    } else {
      usageWord("IDS_CLI_USAGE_COMMAND");
      usageWord("IDS_CLI_USAGE_OPTIONS");
      usageWord("IDS_CLI_USAGE_ARGUMENTS");
      newline();
      newline();
    }
    if (defaultMode) printCommon(*defaultMode);
  }

 private:
  const CommandDef* find(std::u16string_view name) const {
    const auto found = source_.modesByName.find(name);
    return found == source_.modesByName.end() ? nullptr : found->second;
  }

  void printModeUsage(const CommandDef& mode, const CommandDef* defaultMode) {
    const auto either = [&](Definitions member) {
      return defines(mode, member) || (defaultMode && defines(*defaultMode, member));
    };
    out_.write(u' ');
    out_.write(mode.name);
    if (!mode.commands.empty()) usageWord("IDS_CLI_USAGE_COMMAND");
    if (either(&CommandDef::options)) usageWord("IDS_CLI_USAGE_OPTIONS");
    if (either(&CommandDef::arguments)) usageWord("IDS_CLI_USAGE_ARGUMENTS");
    newline();
    if (defaultMode) printCommon(*defaultMode);
    newline();
    printModeDetails(mode);
    if (mode.name == kCLI_Mode_help) {
      newline();
      printModeList();
    }
  }

  void printCommon(const CommandDef& defaultMode) {
    if (!defaultMode.options.empty()) {
      newline();
      heading("IDS_CLI_COMMON_OPTIONS");
      newline();
      printOptions(defaultMode, 1);
    }
    if (!defaultMode.arguments.empty()) {
      newline();
      heading("IDS_CLI_COMMON_ARGUMENTS");
      newline();
      newline();
      printArguments(defaultMode, 1);
    }
  }

  void printModeList() {
    heading("IDS_CLI_SUPPORTED_MODES");
    newline();
    newline();
    for (const auto& mode : source_.modes) {
      if (mode->name.empty()) continue;
      out_.write(mode->name);
      spaces(source_.widestModeName + kModeColumnGap - mode->name.length());
      out_.write(mode->description);
      newline();
    }
  }

  void printModeDetails(const CommandDef& mode) {
    heading("IDS_CLI_MODE");
    newline();
    newline();
    printTitle(mode, 1);
    printLines(mode.description, 2);
    if (!mode.options.empty()) {
      newline();
      heading("IDS_CLI_OPTIONS");
      newline();
      printOptions(mode, 1);
    }
    if (!mode.arguments.empty()) {
      newline();
      heading("IDS_CLI_ARGUMENTS");
      newline();
      printArguments(mode, 1);
    }
    if (!mode.commands.empty()) {
      newline();
      heading("IDS_CLI_COMMANDS");
      newline();
      for (const auto& command : mode.commands) {
        newline();
        printCommand(*command, 1);
      }
    }
  }

  void printCommand(const CommandDef& command, size_t level) {
    printTitle(command, level);
    printLines(command.description, level + 1);
    if (!command.commands.empty()) {
      newline();
      indent(level + 1);
      heading("IDS_CLI_ADDITIONAL_COMMANDS");
      for (const auto& sub : command.commands) {
        newline();
        printCommand(*sub, level + 2);
      }
    }
    printOptions(command, level + 1);
    if (!command.arguments.empty()) {
      newline();
      printArguments(command, level + 1);
    }
  }

  /// The name and the aliases in brackets, then LF.
  void printTitle(const CommandDef& definition, size_t level) {
    indent(level);
    out_.write(definition.name);
    const char16_t* separator = u" (";
    for (const WString& alias : definition.aliases) {
      out_.write(std::u16string_view(separator));
      out_.write(alias);
      separator = u", ";
    }
    if (!definition.aliases.empty()) out_.write(u')');
    newline();
  }

  static bool listed(const OptionDef& option) {
    return (option.params & eCLI_Hidden) == 0 && !option.description.empty();
  }

  void printOptions(const CommandDef& definition, size_t level) {
    for (const auto& option : definition.options) {
      if (!listed(*option)) continue;
      newline();
      bool first = true;
      const auto name = [&](std::u16string_view prefix, const WString& text, char16_t valueSeparator) {
        if (first) {
          indent(level);
        } else {
          out_.write(u" | ");
        }
        first = false;
        out_.write(prefix);
        out_.write(text);
        if (option->isSwitch()) return;
        out_.write(valueSeparator);
        out_.write(option->valueName.empty() ? std::u16string_view(u"<value>") : option->valueName.view());
      };
      for (const WString& text : option->longNames) name(kGNUPrefix, text, u'=');
      for (const WString& text : option->shortNames) name(u"-", text, u' ');
      newline();
      if ((option->params & eCLI_Mandatory) != 0) {
        printLines(u"(" + load_own_wstring("IDS_CLI_OPT_MANDATORY") + u") " + option->description, level + 1);
      } else {
        printLines(option->description, level + 1);
      }
    }
  }

  void printArguments(const CommandDef& definition, size_t level) {
    for (const auto& argument : definition.arguments) {
      if (!listed(*argument)) continue;
      indent(level);
      out_.write(argument->valueName);
      newline();
      printLines(argument->description, level + 1);
    }
  }

  /// Each line of `text` after the indent of `level`.
  void printLines(std::u16string_view text, size_t level) {
    for_each_line(text, [&](std::u16string_view line) {
      indent(level);
      out_.write(line);
      newline();
    });
  }

  /// One of the words of the usage line, in brackets after a space.
  void usageWord(const char* key) {
    out_.write(u" [");
    out_.write(load_own_wstring(key));
    out_.write(u']');
  }

  void heading(const char* key) {
    out_.write(load_own_wstring(key));
    out_.write(u':');
  }
  void indent(size_t level) { spaces(level * kIndentWidth); }
  /// In runs, since a console writes at every call.
  void spaces(size_t count) {
    constexpr std::u16string_view kRun = u"                                                                ";
    for (; count > kRun.size(); count -= kRun.size()) out_.write(kRun);
    if (count > 0) out_.write(kRun.substr(0, count));
  }
  void newline() { put_new_line(out_.writer()); }

  const HelpSource& source_;
  BaseOutputStream& out_;
};

}  // namespace

void print_help(const HelpSource& source, BaseOutputStream& out, const char* program, const WString& mode) {
  HelpWriter(source, out).print(program, mode);
}

}  // namespace vorn::cli
