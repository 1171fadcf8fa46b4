#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>

#include <halvo/map.h>
#include <halvo/memory.h>
#include <halvo/unordered_map.h>
#include <halvo/unordered_set.h>
#include <halvo/vector.h>
#include <vorn/base/strings.h>
#include <vorn/host/programs/command_line.h>
#include <vorn/text/compare.h>

// The definition tree of a command line: modes, their commands at any depth, options and arguments. The command line
// owns its modes, and each definition its commands, options and arguments; nothing is ever removed.

namespace vorn::cli {

/// Hashes and compares texts exactly, and finds them by view.
struct ExactHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view text) const noexcept { return std::hash<std::u16string_view>{}(text); }
};
struct ExactEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const noexcept { return a == b; }
};

template <class T>
using ByName = halvo::UnorderedMap<WString, T, ExactHash, ExactEqual>;
using NameSet = halvo::UnorderedSet<WString, ExactHash, ExactEqual>;

/// An option, a switch or a positional argument, which has no names.
struct OptionDef : halvo::Allocated {
  halvo::Vector<WString> longNames;
  NameSet shortNames;
  uint32_t params = 0;
  /// What help shows for the value; an argument's name.
  WString valueName;
  WString description;

  bool isSwitch() const noexcept { return (params & eCLI_Switch) != 0; }
};

/// A mode, or a command inside a mode or another command.
struct CommandDef : halvo::Allocated {
  CommandDef(const CommandDef* parent, WString name, NameSet aliases, WString description)
      : parent(parent), name(std::move(name)), aliases(std::move(aliases)), description(std::move(description)) {}

  const CommandDef* parent;  ///< Null for a mode.
  WString name;
  NameSet aliases;
  WString description;
  halvo::Vector<std::unique_ptr<CommandDef>> commands;
  ByName<const CommandDef*> commandsByName;
  halvo::Vector<std::unique_ptr<OptionDef>> options;
  ByName<const OptionDef*> optionsByLongName;
  ByName<const OptionDef*> optionsByShortName;
  halvo::Vector<std::unique_ptr<OptionDef>> arguments;
  halvo::Vector<CommandLineTextRecord> textRecords;

  /// The option that this definition or one around it knows by `name`, the long names of each level before its short
  /// ones; null when none does.
  const OptionDef* resolve(std::u16string_view option) const noexcept;

  /// The option of this definition alone, by a long or a short name.
  const OptionDef* findOwn(std::u16string_view option, bool isLong) const noexcept;

  CommandDef& addCommand(std::u16string_view name, const CommandLineNames& aliases, const WString& description);
  void addOption(const CommandLineNames& longNames, const CommandLineNames& shortNames, uint32_t params,
                 const char16_t* valueName, const WString& description);
  /// The array forms, which check each kind of name against its own kind only.
  void addOption(const char16_t* longName, const char16_t* const* shortNames, uint32_t params,
                 const char16_t* valueName, const WString& description);
  void addArgument(uint32_t params, const char16_t* name, const WString& description);

 private:
  /// Creates and registers an option whose names have been checked.
  void enter(const CommandLineNames& longNames, const CommandLineNames& shortNames, uint32_t params,
             const char16_t* valueName, const WString& description);
};

/// Modes by long name and alias, without regard to case.
using ModesByName = halvo::Map<WString, CommandDef*, OrderNocase>;

/// The names of a null-terminated array of terminated texts; none for null.
CommandLineNames names_of(const char16_t* const* array);

/// The help text of a command line.
struct HelpSource {
  const halvo::Vector<std::unique_ptr<CommandDef>>& modes;
  const ModesByName& modesByName;
  uint32_t widestModeName;
};

void print_help(const HelpSource& source, BaseOutputStream& out, const char* program, const WString& mode);

}  // namespace vorn::cli
