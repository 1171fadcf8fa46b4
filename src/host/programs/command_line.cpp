#include <algorithm>
#include <atomic>
#include <memory>

#include <halvo/unordered_map.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/empty_string.h>
#include <vorn/errors/exception_class.h>
#include <vorn/host/programs/command_line.h>
#include <vorn/locale/converter.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/text/printf.h>

#include "errors/assert_argument.h"
#include "host/programs/command_line_tree.h"

namespace vorn {
namespace cli {
namespace {

/// The ten definition operations over the definition that `Derived::definition()` gives.
template <class Derived, class Interface>
class DefinitionOps : public Interface {
 public:
  using Interfaces = InterfaceList<Interface>;

  void addCommand(InterfacePtr<ICommandLineCommandCtor>& command, std::u16string_view name, CommandLineNames&& aliases,
                  const WString& description) override;
  void addCommand(InterfacePtr<ICommandLineCommandCtor>& command, const char16_t* name, const char16_t* const* aliases,
                  const WString& description) override {
    assert_argument(name != nullptr, u"_longName != nullptr");
    addCommand(command, std::u16string_view(name), names_of(aliases), description);
  }
  void addSwitch(CommandLineNames&& longNames, CommandLineNames&& shortNames, const WString& description) override {
    definition().addOption(longNames, shortNames, eCLI_Switch, nullptr, description);
  }
  void addSwitch(std::initializer_list<std::u16string_view> longNames, CommandLineNames&& shortNames,
                 const WString& description) override {
    definition().addOption(CommandLineNames(longNames), shortNames, eCLI_Switch, nullptr, description);
  }
  void addSwitch(const char16_t* longName, const char16_t* const* shortNames, const WString& description) override {
    assert_argument(longName && *longName, u"_longName && *_longName");
    definition().addOption(longName, shortNames, eCLI_Switch, nullptr, description);
  }
  void addOption(CommandLineNames&& longNames, CommandLineNames&& shortNames, uint32_t params,
                 const char16_t* valueName, const WString& description) override {
    definition().addOption(longNames, shortNames, params, valueName, description);
  }
  void addOption(std::initializer_list<std::u16string_view> longNames, CommandLineNames&& shortNames, uint32_t params,
                 const char16_t* valueName, const WString& description) override {
    definition().addOption(CommandLineNames(longNames), shortNames, params, valueName, description);
  }
  void addOption(const char16_t* longName, const char16_t* const* shortNames, uint32_t params,
                 const char16_t* valueName, const WString& description) override {
    definition().addOption(longName, shortNames, params, valueName, description);
  }
  void addArgument(uint32_t params, const char16_t* name, const WString& description) override {
    definition().addArgument(params, name, description);
  }
  void addTextRecord(CommandLineTextRecord&& record) override { definition().textRecords.push_back(std::move(record)); }

 private:
  CommandDef& definition() { return static_cast<Derived*>(this)->definition(); }
};

/// A definer: borrows its definition from the command line, which must outlive it.
template <class Interface>
class Definer final : public Implements<Definer<Interface>, DefinitionOps<Definer<Interface>, Interface>> {
 public:
  explicit Definer(CommandDef& definition) noexcept : definition_(definition) {}

  CommandDef& definition() noexcept { return definition_; }

 private:
  CommandDef& definition_;
};

template <class Derived, class Interface>
void DefinitionOps<Derived, Interface>::addCommand(InterfacePtr<ICommandLineCommandCtor>& command,
                                                   std::u16string_view name, CommandLineNames&& aliases,
                                                   const WString& description) {
  command = make<Definer<ICommandLineCommandCtor>>(definition().addCommand(name, aliases, description));
}

using ValueMap = halvo::UnorderedMap<const OptionDef*, CommandLineTexts, std::hash<const OptionDef*>, std::equal_to<>>;

class ParsedCommand;

/// What both kinds of result answer, over `Derived::entry(name)`: the values given for the option of that name, or
/// null.
template <class Derived, class Interface>
class ParsedLevel : public Interface {
 public:
  IParsedCommand* command() override;

  bool getValues(std::u16string_view option, CommandLineTexts& values) override {
    assert_argument(!option.empty(), u"!_option.empty()");
    const CommandLineTexts* entry = self().entry(option);
    if (entry) values = *entry;
    return entry != nullptr;
  }
  bool getValues(const char16_t* option, CommandLineTexts& values) override {
    assert_argument(option != nullptr && *option != 0, u"option != nullptr && *option != 0");
    return this->getValues(std::u16string_view(option), values);
  }
  bool getValue(std::u16string_view option, WString& value) override {
    assert_argument(!option.empty(), u"!_option.empty()");
    const CommandLineTexts* entry = self().entry(option);
    if (entry && !entry->empty()) value = entry->front();
    return entry != nullptr;
  }
  bool getValue(const char16_t* option, WString& value) override {
    assert_argument(option != nullptr && *option != 0, u"option != nullptr && *option != 0");
    return this->getValue(std::u16string_view(option), value);
  }
  bool hasFlag(std::u16string_view flag) override {
    assert_argument(!flag.empty(), u"!_flag.empty()");
    return self().entry(flag) != nullptr;
  }
  bool hasFlag(const char16_t* flag) override {
    assert_argument(flag != nullptr && *flag != 0, u"flag != nullptr && *flag != 0");
    return this->hasFlag(std::u16string_view(flag));
  }

  /// What the parser records: an entry for every option given, with the values that it keeps, and the command chosen
  /// inside this level, which this level owns.
  ValueMap values;
  InterfacePtr<ParsedCommand> next;

 protected:
  explicit ParsedLevel(InterfacePtr<ICommandLine> owner) noexcept : owner_(std::move(owner)) {}

  static halvo::Vector<std::pair<WString, WString>> commands_of(const CommandDef* definition) {
    halvo::Vector<std::pair<WString, WString>> list;
    if (definition) {
      for (const auto& command : definition->commands) list.emplace_back(command->name, command->description);
    }
    return list;
  }

  const CommandLineTexts* own_entry(const OptionDef* option) const noexcept {
    const auto found = option ? values.find(option) : values.end();
    return found == values.end() ? nullptr : &found->second;
  }

 private:
  Derived& self() noexcept { return *static_cast<Derived*>(this); }

  InterfacePtr<ICommandLine> owner_;  ///< Keeps the definitions alive.
};

/// One chosen command of the chain.
class ParsedCommand final : public Implements<ParsedCommand, ParsedLevel<ParsedCommand, IParsedCommand>> {
 public:
  ParsedCommand(InterfacePtr<ICommandLine> owner, const CommandDef& definition, ParsedCommand* enclosing) noexcept
      : Implements(std::move(owner)), definition_(definition), enclosing_(enclosing) {}

  /// A retained sub-command may outlive this one; it then answers as the first of the chain.
  ~ParsedCommand() {
    if (next) next->enclosing_.store(nullptr, std::memory_order_release);
  }

  const WString& name() override { return definition_.name; }
  halvo::Vector<std::pair<WString, WString>> commands() override { return commands_of(&definition_); }

  const CommandLineTexts* entry(std::u16string_view option) {
    const OptionDef* resolved = definition_.resolve(option);
    if (!resolved) return nullptr;
    if (const CommandLineTexts* own = own_entry(resolved)) return own;
    ParsedCommand* enclosing = enclosing_.load(std::memory_order_acquire);
    return enclosing ? enclosing->entry(option) : nullptr;
  }

  const CommandDef& definition() const noexcept { return definition_; }

 private:
  const CommandDef& definition_;
  std::atomic<ParsedCommand*> enclosing_;
};

template <class Derived, class Interface>
IParsedCommand* ParsedLevel<Derived, Interface>::command() {
  return next.get();
}

/// The whole parsed command line.
class ParsedCommandLine final
    : public Implements<ParsedCommandLine, ParsedLevel<ParsedCommandLine, IParsedCommandLine>> {
 public:
  ParsedCommandLine(InterfacePtr<ICommandLine> owner, const CommandDef* defaultMode) noexcept
      : Implements(std::move(owner)), defaultMode_(defaultMode) {}

  const WString& name() override { return empty_string(); }
  halvo::Vector<std::pair<WString, WString>> commands() override { return commands_of(mode ? mode : defaultMode_); }
  const WString& modeName() override { return mode ? mode->name : empty_string(); }
  const CommandLineTexts& arguments() override { return arguments_; }

  const CommandLineTexts* entry(std::u16string_view option) const noexcept {
    if (mode) {
      if (const CommandLineTexts* found = own_entry(mode->resolve(option))) return found;
    }
    if (defaultMode_ && defaultMode_ != mode) return own_entry(defaultMode_->resolve(option));
    return nullptr;
  }

  const CommandDef* mode = nullptr;
  CommandLineTexts arguments_;

 private:
  const CommandDef* defaultMode_;
};

/// Parses one list of words.
class Parser {
 public:
  Parser(ParsedCommandLine& result, const CommandDef* defaultMode) noexcept
      : result_(result), defaultMode_(defaultMode), mode_(defaultMode), commands_(defaultMode) {}

  void run(const CommandLineNames& words, const ModesByName& modesByName, const InterfacePtr<ICommandLine>& owner) {
    for (size_t index = 0; index < words.size(); ++index) {
      const std::u16string_view word = words[index];
      assert_state(!word.empty(), u"!arg.empty()");
      if (word.front() == u'-') {
        if (word.size() == 1) {
          result_.arguments_.emplace_back(word);
        } else {
          option(words, index);
        }
        continue;
      }
      if (!result_.mode) {
        if (const auto found = modesByName.find(word); found != modesByName.end()) {
          result_.mode = mode_ = commands_ = found->second;
          continue;
        }
      }
      const CommandDef* command = nullptr;
      if (mode_) {
        const auto found = commands_->commandsByName.find(word);
        if (found != commands_->commandsByName.end()) command = found->second;
      }
      if (!command) {
        result_.arguments_.emplace_back(word);
        continue;
      }
      ParsedCommand* enclosing = stack_.empty() ? nullptr : stack_.back();
      auto parsed = make<ParsedCommand>(owner, *command, enclosing);
      if (!result_.mode) result_.mode = defaultMode_;
      (enclosing ? enclosing->next : result_.next) = parsed;
      stack_.push_back(parsed.get());
      commands_ = command;
    }
  }

 private:
  void option(const CommandLineNames& words, size_t& index) {
    const std::u16string_view word = words[index];
    const bool isLong = word.size() >= 3 && word[1] == u'-';
    std::u16string_view name = word.substr(isLong ? 2 : 1);
    const size_t equals = isLong ? name.find(u'=') : std::u16string_view::npos;
    const bool hasValue = equals != std::u16string_view::npos;
    if (hasValue) name = name.substr(0, equals);

    // The command that records the value; null for the result itself.
    ParsedCommand* owner = nullptr;
    const OptionDef* found = nullptr;
    if (!name.empty()) {
      for (auto level = stack_.rbegin(); level != stack_.rend() && !found; ++level) {
        found = (*level)->definition().findOwn(name, isLong);
        if (found) owner = *level;
      }
      if (!found && mode_) found = mode_->findOwn(name, isLong);
      if (!found && defaultMode_ && defaultMode_ != mode_) found = defaultMode_->findOwn(name, isLong);
    }
    if (!found) throw CommandLineException(WString(word).c_str());

    ValueMap& values = owner ? owner->values : result_.values;
    if (found->isSwitch()) {
      if (hasValue) throw CommandLineException::switchWithValue(WString(name).c_str());
      values[found];
      return;
    }
    WString value;
    if (hasValue) {
      value = word.substr(2 + equals + 1);
    } else if (index + 1 < words.size() && !(words[index + 1].size() >= 2 && words[index + 1].front() == u'-')) {
      value = words[++index];
    }
    CommandLineTexts& entry = values[found];
    if (owner || !value.empty()) entry.push_back(std::move(value));
  }

  ParsedCommandLine& result_;
  const CommandDef* const defaultMode_;
  const CommandDef* mode_;
  const CommandDef* commands_;
  halvo::Vector<ParsedCommand*> stack_;  ///< Each held by the one before it, or by the result.
};

/// Whether an empty command line is all that the definition asks for.
bool allows_no_words(const CommandDef* defaultMode, const ModesByName& modesByName) {
  if (!defaultMode || modesByName.size() >= 2 || !defaultMode->commands.empty() || !defaultMode->arguments.empty()) {
    return false;
  }
  return std::none_of(defaultMode->options.begin(), defaultMode->options.end(),
                      [](const auto& option) { return (option->params & eCLI_Mandatory) != 0; });
}

class CommandLine final
    : public ImplementsAggregatable<CommandLine, ICommandLine, DefinitionOps<CommandLine, ICommandLineCtor>> {
 public:
  void setDescription(const WString& description) override { definition().description = description; }

  void addMode(InterfacePtr<ICommandLineModeCtor>& mode, std::u16string_view longName, CommandLineNames&& aliases,
               const WString& description) override {
    assert_argument(modesByName_.find(longName) == modesByName_.end(),
                    u"m_modeDefsByName.find(longName) == m_modeDefsByName.end()");
    NameSet aliasSet;
    for (const std::u16string_view alias : aliases) {
      assert_argument(modesByName_.find(alias) == modesByName_.end(),
                      u"m_modeDefsByName.find(name) == m_modeDefsByName.end()");
      aliasSet.emplace(alias);
    }
    CommandDef& added =
        enter(std::make_unique<CommandDef>(nullptr, WString(longName), std::move(aliasSet), description));
    widestModeName_ = std::max(widestModeName_, static_cast<uint32_t>(longName.size()));
    mode = make<Definer<ICommandLineModeCtor>>(added);
  }
  void addMode(InterfacePtr<ICommandLineModeCtor>& mode, const char16_t* longName, const char16_t* const* aliases,
               const WString& description) override {
    assert_argument(longName != nullptr && *longName != 0, u"_longName != nullptr && *_longName != 0");
    static_cast<ICommandLineCtor*>(this)->addMode(mode, std::u16string_view(longName), names_of(aliases), description);
  }

  void printHelp(BaseOutputStream& out, const char* program, const WString& mode) override {
    print_help({modes_, modesByName_, widestModeName_}, out, program, mode);
  }

  void parse(InterfacePtr<IParsedCommandLine>& parsed, const CommandLineNames& words) override {
    parsed.reset();
    const CommandDef* defaultMode = findDefault();
    if (words.empty() && !allows_no_words(defaultMode, modesByName_)) return;
    const InterfacePtr<ICommandLine> self(static_cast<ICommandLine*>(this));
    auto result = make<ParsedCommandLine>(self, defaultMode);
    Parser(*result, defaultMode).run(words, modesByName_, self);
    if (!result->mode) result->mode = defaultMode;
    if (result->mode) parsed = std::move(result);
  }
  void parse(InterfacePtr<IParsedCommandLine>& parsed, int argc, const char16_t* const* argv) override {
    CommandLineNames words;
    for (int index = 1; index < argc; ++index) words.emplace_back(argv[index]);
    static_cast<ICommandLine*>(this)->parse(parsed, words);
  }
  void parse(InterfacePtr<IParsedCommandLine>& parsed, int argc, const char* const* argv) override {
    halvo::Vector<WString> texts;
    halvo::Vector<const char16_t*> wide;
    texts.reserve(std::max(argc, 0));
    for (int index = 0; index < argc; ++index)
      wide.push_back(texts.emplace_back(Converter::system().widen(argv[index])).c_str());
    static_cast<ICommandLine*>(this)->parse(parsed, argc, wide.data());
  }

  /// The default mode, made on first use.
  CommandDef& definition() {
    if (CommandDef* found = findDefault()) return *found;
    return enter(std::make_unique<CommandDef>(nullptr, WString(), NameSet(), WString()));
  }

 private:
  CommandDef* findDefault() const noexcept {
    const auto found = modesByName_.find(std::u16string_view());
    return found == modesByName_.end() ? nullptr : found->second;
  }

  CommandDef& enter(std::unique_ptr<CommandDef> mode) {
    CommandDef& added = *modes_.emplace_back(std::move(mode));
    modesByName_.emplace(added.name, &added);
    for (const WString& alias : added.aliases) modesByName_.emplace(alias, &added);
    return added;
  }

  halvo::Vector<std::unique_ptr<CommandDef>> modes_;
  ModesByName modesByName_;
  uint32_t widestModeName_ = 0;
};

const ClassEntry<CommandLine> kCommandLineClass{kCommandLineClsid};
const ExceptionClass<CommandLineException> kCommandLineExceptionClass;

}  // namespace
}  // namespace cli

CommandLineException::CommandLineException() : ExceptionOf(load_own_wstring("IDS_ERR_CLI")) {}

CommandLineException::CommandLineException(const char16_t* word) : ExceptionOf(cli_error_descr(word)) {}

CommandLineException CommandLineException::switchWithValue(const char16_t* name) {
  WString text;
  string_printf(text, load_own_wstring("IDS_ERR_CLI_SWITCH_VALUE").c_str(), name ? name : u"");
  return {Described{}, std::move(text)};
}

WString cli_error_descr(const char16_t* word) {
  WString text;
  string_printf(text, load_own_wstring("IDS_ERR_CLI_OPTION").c_str(), word ? word : u"");
  return text;
}

void cli_add_switch_help(ICommandLineCommandCtor* ctor) {
  ctor->addSwitch(kCLI_Switch_help, kCLI_SwitchShort_help, load_own_wstring("IDS_CLI_OPT_DESCR_HELP"));
}

void cli_add_switch_version(ICommandLineCommandCtor* ctor) {
  ctor->addSwitch(kCLI_Switch_version, kCLI_SwitchShort_version, load_own_wstring("IDS_CLI_OPT_DESCR_VERSION"));
}

void cli_add_mode_help(ICommandLineCtor* ctor) {
  InterfacePtr<ICommandLineModeCtor> mode;
  ctor->addMode(mode, kCLI_Mode_help, kCLI_ModeShort_help, load_own_wstring("IDS_CLI_MODE_DESCR_HELP"));
  mode->addArgument(eCLI_Mandatory, u"MODE", load_own_wstring("IDS_CLI_MODE_ARG_DESCR_HELP"));
}

}  // namespace vorn
