#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/errors/exception.h>

// A host program describes its command line once and then parses words against it and prints help from it:
//
//     #include <vorn/scom/instances.h>
//
//     InterfacePtr<ICommandLine> line = create_instance<ICommandLine>(kCommandLineClsid);
//     InterfacePtr<ICommandLineCtor> ctor = query<ICommandLineCtor>(line);
//     cli_add_switch_help(ctor.get());
//     InterfacePtr<ICommandLineModeCtor> db;
//     ctor->addMode(db, u"db", {u"d"}, u"Works on the database");
//     db->addOption(u"name", nullptr, 0, u"NAME", u"The database's name");
//
//     InterfacePtr<IParsedCommandLine> parsed;
//     line->parse(parsed, argc, argv);   // null when the words fix no mode
//
// Mode names match without regard to case; command and option names match exactly. A definition that breaks a rule
// raises IllegalArgumentException and leaves the tree as it was. Definers borrow their definitions from the command
// line, which must outlive them; parse results keep it alive. Nothing here takes a lock: define on one thread, then
// parse and print from any.

namespace vorn {

class BaseOutputStream;

using CommandLineNames = halvo::Vector<std::u16string_view>;
using CommandLineTexts = halvo::Vector<WString>;
/// Three texts that a host keeps beside a definition; nothing here reads them.
using CommandLineTextRecord = std::array<WString, 3>;

/// The flags of an option or argument.
enum CommandLineParams : uint32_t {
  eCLI_Mandatory = 1,  ///< Marked as required in help; parsing doesn't enforce it.
  eCLI_Hidden = 2,     ///< Left out of help.
  eCLI_Switch = 4,     ///< Takes no value.
};

/// Defines the commands, options and arguments of one command or mode.
///
/// Lists of names come handed over, as a brace-enclosed list, or as a null-terminated array of terminated texts (null
/// for none). The list forms refuse a long name or a short name that this definition has in either role; the array
/// forms check long names against long names and short names against short names only.
struct ICommandLineCommandCtor : IUnknown {
  static constexpr GUID kIid = "5a4f2033-b30c-4a10-9018-1ba7257bc31c"_guid;

  /// A sub-command; `command` receives its definer.
  virtual void addCommand(InterfacePtr<ICommandLineCommandCtor>& command, std::u16string_view name,
                          CommandLineNames&& aliases, const WString& description) = 0;
  virtual void addCommand(InterfacePtr<ICommandLineCommandCtor>& command, const char16_t* name,
                          const char16_t* const* aliases, const WString& description) = 0;
  /// An option without a value.
  virtual void addSwitch(CommandLineNames&& longNames, CommandLineNames&& shortNames, const WString& description) = 0;
  virtual void addSwitch(std::initializer_list<std::u16string_view> longNames, CommandLineNames&& shortNames,
                         const WString& description) = 0;
  /// `longName` must not be empty.
  virtual void addSwitch(const char16_t* longName, const char16_t* const* shortNames, const WString& description) = 0;
  /// An option with a value, which help calls `valueName` (null: "<value>").
  virtual void addOption(CommandLineNames&& longNames, CommandLineNames&& shortNames, uint32_t params,
                         const char16_t* valueName, const WString& description) = 0;
  virtual void addOption(std::initializer_list<std::u16string_view> longNames, CommandLineNames&& shortNames,
                         uint32_t params, const char16_t* valueName, const WString& description) = 0;
  /// `longName` must not be null.
  virtual void addOption(const char16_t* longName, const char16_t* const* shortNames, uint32_t params,
                         const char16_t* valueName, const WString& description) = 0;
  /// A positional argument, listed in help under `name`. Names may repeat.
  virtual void addArgument(uint32_t params, const char16_t* name, const WString& description) = 0;
  virtual void addTextRecord(CommandLineTextRecord&& record) = 0;
};

/// The definer of a mode: the same operations.
struct ICommandLineModeCtor : ICommandLineCommandCtor {
  using Base = ICommandLineCommandCtor;
  static constexpr GUID kIid = "742ffea5-b801-4f01-89d5-834926acedc2"_guid;
};

/// The definer of the whole command line. The operations of a command define the default mode: what holds whatever
/// mode is chosen, and the commands found when none is named. It is made on first use.
struct ICommandLineCtor : ICommandLineModeCtor {
  using Base = ICommandLineModeCtor;
  static constexpr GUID kIid = "4608c451-2822-46d8-aac9-c9f704d17b49"_guid;

  /// The program's description, which help prints first.
  virtual void setDescription(const WString& description) = 0;
  /// A mode; `mode` receives its definer.
  virtual void addMode(InterfacePtr<ICommandLineModeCtor>& mode, std::u16string_view longName,
                       CommandLineNames&& aliases, const WString& description) = 0;
  /// `longName` must not be empty.
  virtual void addMode(InterfacePtr<ICommandLineModeCtor>& mode, const char16_t* longName,
                       const char16_t* const* aliases, const WString& description) = 0;
};

/// What one level of a parsed command line holds: the chosen command and the options given for it.
///
/// An option is named by any of its long or short names, without dashes; a command answers for the options that its
/// own definition and the commands around it define, and passes the question outwards when it has none of them. The
/// mode's options are asked of the whole result. An empty name raises IllegalArgumentException.
struct IParsedCommand : IUnknown {
  static constexpr GUID kIid = "a89ee8df-49e7-40dd-9c71-a2f58c4021d3"_guid;

  /// Empty for the whole command line.
  virtual const WString& name() = 0;
  /// The command chosen inside this one, borrowed; null when none.
  virtual IParsedCommand* command() = 0;
  /// Every value given, in order; false, leaving `values` alone, when the option wasn't given.
  virtual bool getValues(std::u16string_view option, CommandLineTexts& values) = 0;
  virtual bool getValues(const char16_t* option, CommandLineTexts& values) = 0;
  /// The first value; true and `value` unchanged for an option given without one.
  virtual bool getValue(std::u16string_view option, WString& value) = 0;
  virtual bool getValue(const char16_t* option, WString& value) = 0;
  /// Whether the switch or option was given.
  virtual bool hasFlag(std::u16string_view flag) = 0;
  virtual bool hasFlag(const char16_t* flag) = 0;
  /// The name and description of each command that may follow at this level.
  virtual halvo::Vector<std::pair<WString, WString>> commands() = 0;
};

struct IParsedCommandLine : IParsedCommand {
  using Base = IParsedCommand;
  static constexpr GUID kIid = "429fa67c-8e7b-47db-af8d-b16c3fe99ce4"_guid;

  /// Empty for the default mode.
  virtual const WString& modeName() = 0;
  /// The positional arguments, in order.
  virtual const CommandLineTexts& arguments() = 0;
};

/// A command line's definition, parser and help.
struct ICommandLine : IUnknown {
  static constexpr GUID kIid = "d2d9e2f7-f230-463c-acb6-9690afa9a465"_guid;

  /// The help for `mode`, or the general help when it names no mode. `program` is in the system code page.
  virtual void printHelp(BaseOutputStream& out, const char* program, const WString& mode) = 0;
  /// Parses the words. `parsed` is null when they fix no mode, or are none and the definition wants some. A word that
  /// names no option raises CommandLineException; an empty word IllegalStateException.
  virtual void parse(InterfacePtr<IParsedCommandLine>& parsed, const CommandLineNames& words) = 0;
  /// The same for a program's arguments: entry 0, the program, is skipped.
  virtual void parse(InterfacePtr<IParsedCommandLine>& parsed, int argc, const char16_t* const* argv) = 0;
  /// The same in the system code page.
  virtual void parse(InterfacePtr<IParsedCommandLine>& parsed, int argc, const char* const* argv) = 0;
};

inline constexpr GUID kCommandLineClsid = "9741fb5f-cad4-4cbe-a6c0-9f5d1558b221"_guid;

/// A word on the command line that names no option, or a value given to a switch.
class VORN_API CommandLineException : public ExceptionOf<CommandLineException> {
 public:
  static constexpr GUID kClsid = "19923e81-87a4-4564-aa47-a4041d613091"_guid;

  /// With the general text of a command-line error.
  CommandLineException();
  /// Names the offending word.
  explicit CommandLineException(const char16_t* word);

  /// Names a switch, without its dashes, that was given a value.
  static CommandLineException switchWithValue(const char16_t* name);

 private:
  struct Described {};
  CommandLineException(Described, WString descr) : ExceptionOf(std::move(descr)) {}
};

/// The text of a command-line error that names `word` (null: empty).
VORN_API WString cli_error_descr(const char16_t* word);

inline constexpr char16_t kCLI_Switch_help[] = u"help";
inline constexpr const char16_t* kCLI_SwitchShort_help[] = {u"?", u"h", nullptr};
inline constexpr char16_t kCLI_Switch_version[] = u"version";
inline constexpr const char16_t* kCLI_SwitchShort_version[] = {u"v", nullptr};
inline constexpr char16_t kCLI_Mode_help[] = u"help";
inline constexpr const char16_t* kCLI_ModeShort_help[] = {u"h", nullptr};
/// What stands before a long option name.
inline constexpr char16_t kGNUPrefix[] = u"--";

/// The switch "help" ("-?", "-h").
VORN_API void cli_add_switch_help(ICommandLineCommandCtor* ctor);
/// The switch "version" ("-v").
VORN_API void cli_add_switch_version(ICommandLineCommandCtor* ctor);
/// The mode "help" ("h") with its one argument, MODE.
VORN_API void cli_add_mode_help(ICommandLineCtor* ctor);

}  // namespace vorn
