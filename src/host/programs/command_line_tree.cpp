#include "host/programs/command_line_tree.h"

#include "errors/assert_argument.h"

namespace vorn::cli {
namespace {

bool absent(const auto& map, std::u16string_view name) { return map.find(name) == map.end(); }

}  // namespace

CommandLineNames names_of(const char16_t* const* array) {
  CommandLineNames names;
  if (array) {
    for (; *array; ++array) names.emplace_back(*array);
  }
  return names;
}

const OptionDef* CommandDef::findOwn(std::u16string_view option, bool isLong) const noexcept {
  const ByName<const OptionDef*>& map = isLong ? optionsByLongName : optionsByShortName;
  const auto found = map.find(option);
  return found == map.end() ? nullptr : found->second;
}

const OptionDef* CommandDef::resolve(std::u16string_view option) const noexcept {
  for (const CommandDef* level = this; level; level = level->parent) {
    if (const OptionDef* found = level->findOwn(option, true)) return found;
    if (const OptionDef* found = level->findOwn(option, false)) return found;
  }
  return nullptr;
}

CommandDef& CommandDef::addCommand(std::u16string_view name, const CommandLineNames& aliases,
                                   const WString& description) {
  assert_argument(absent(commandsByName, name),
                  u"commandsByName.find(tsu::BasicString(_longName)) == commandsByName.end()");
  NameSet aliasSet;
  for (const std::u16string_view alias : aliases) {
    assert_argument(absent(commandsByName, alias), u"commandsByName.find(name) == commandsByName.end()");
    aliasSet.emplace(alias);
  }
  auto& command =
      *commands.emplace_back(std::make_unique<CommandDef>(this, WString(name), std::move(aliasSet), description));
  commandsByName.emplace(command.name, &command);
  for (const WString& alias : command.aliases) commandsByName.emplace(alias, &command);
  return command;
}

void CommandDef::addOption(const CommandLineNames& longNames, const CommandLineNames& shortNames, uint32_t params,
                           const char16_t* valueName, const WString& description) {
  for (const CommandLineNames* names : std::initializer_list<const CommandLineNames*>{&longNames, &shortNames}) {
    for (const std::u16string_view name : *names) {
      assert_argument(absent(optionsByLongName, name), u"optionsByLongName.find(_name) == optionsByLongName.cend()");
      assert_argument(absent(optionsByShortName, name), u"optionsByShortName.find(_name) == optionsByShortName.cend()");
    }
  }
  enter(longNames, shortNames, params, valueName, description);
}

void CommandDef::addOption(const char16_t* longName, const char16_t* const* shortNames, uint32_t params,
                           const char16_t* valueName, const WString& description) {
  // A null name is refused as an empty list of long names would be.
  assert_argument(longName != nullptr, u"!_longNames.empty()");
  const CommandLineNames longNames{std::u16string_view(longName)};
  assert_argument(absent(optionsByLongName, longNames.front()),
                  u"optionsByLongName.find(_name) == optionsByLongName.cend()");
  const CommandLineNames shorts = names_of(shortNames);
  for (const std::u16string_view name : shorts) {
    assert_argument(absent(optionsByShortName, name), u"optionsByShortName.find(_name) == optionsByShortName.cend()");
  }
  enter(longNames, shorts, params, valueName, description);
}

void CommandDef::enter(const CommandLineNames& longNames, const CommandLineNames& shortNames, uint32_t params,
                       const char16_t* valueName, const WString& description) {
  auto option = std::make_unique<OptionDef>();
  option->longNames.assign(longNames.begin(), longNames.end());
  option->shortNames.insert(shortNames.begin(), shortNames.end());
  option->params = params;
  if (valueName) option->valueName = valueName;
  option->description = description;
  for (const WString& name : option->longNames) optionsByLongName.emplace(name, option.get());
  for (const WString& name : option->shortNames) optionsByShortName.emplace(name, option.get());
  options.push_back(std::move(option));
}

void CommandDef::addArgument(uint32_t params, const char16_t* name, const WString& description) {
  auto argument = std::make_unique<OptionDef>();
  argument->params = params;
  if (name) argument->valueName = name;
  argument->description = description;
  arguments.push_back(std::move(argument));
}

}  // namespace vorn::cli
