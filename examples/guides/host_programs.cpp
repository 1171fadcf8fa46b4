// A greeter that runs until it is stopped, in the console or under a service manager.

#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include <vorn/base/com/implements.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/host/console/console.h>
#include <vorn/host/programs/command_line.h>
#include <vorn/host/programs/version.h>
#include <vorn/host/service/service.h>
#include <vorn/host/settings/directory_settings.h>
#include <vorn/host/settings/profile.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/scom/scom_module.h>
#include <vorn/streams/output_stream.h>
#include <vorn/text/printf.h>
#include <vorn/threads/create_thread.h>
#include <vorn/threads/process.h>
#include <vorn/values/value.h>

using namespace vorn;

// Runs a greeter as a console program or under a service manager, as the mode on the command line
// says. main() starts the process, parses the words and answers help, version and mistakes before
// serve() opens the profile, settles the greeting and hands a Greeter to run_service(). The
// Greeter greets, then blocks on a condition variable until stop() sets a flag under the same
// mutex. An Exception that reaches main() is printed to standard error and turned into a failing
// exit code.
IConsole* console() { return current_service<IConsoleService>()->threadConsole(); }

// The flush matters because run() blocks right after it greets: buffered text could stay unseen
// until the stop.
void print(IWriter* stream, std::u16string_view text) {
  stream->write(text);
  stream->write(u'\n');
  stream->flush();
}

// Fills the object through its ICommandLineCtor interface and returns it as ICommandLine, with
// which main() parses and print_help() prints.
InterfacePtr<ICommandLine> define_command_line() {
  InterfacePtr<ICommandLine> line = create_instance<ICommandLine>(kCommandLineClsid);
  InterfacePtr<ICommandLineCtor> ctor = query<ICommandLineCtor>(line);
  ctor->setDescription(u"Greets once it has started, and runs until it is stopped.");
  cli_add_switch_help(ctor.get());
  cli_add_switch_version(ctor.get());
  ctor->addOption(u"settings", nullptr, 0, u"FILE", u"The profile that keeps the settings");
  cli_add_mode_help(ctor.get());

  InterfacePtr<ICommandLineModeCtor> console;
  ctor->addMode(console, u"console", nullptr, u"Runs until Ctrl+C");
  InterfacePtr<ICommandLineModeCtor> service;
  ctor->addMode(service, u"service", nullptr, u"Runs under a service manager until SIGTERM");
  // Both modes take the same options, so serve() reads them without asking which mode was chosen.
  for (ICommandLineModeCtor* mode : {console.get(), service.get()}) {
    // A null pointer closes the list of short names; a further name goes before it.
    const char16_t* shortNames[] = {u"g", nullptr};
    mode->addOption(u"greeting", shortNames, 0, u"TEXT", u"What to say; the settings keep it");
    mode->addSwitch(u"on-thread", nullptr, u"Runs the service on a thread of its own");
  }
  return line;
}

// `parsed` may be null, when parsing gave no result; the mode is then empty. For `help console`
// the mode is help and its first argument, console, names the mode to explain.
void print_help(ICommandLine& line, const char* program, IParsedCommandLine* parsed) {
  WString mode = parsed ? parsed->modeName() : WString();
  if (mode == kCLI_Mode_help && !parsed->arguments().empty()) mode = parsed->arguments().front();
  FormattedOutputStream out(console()->out());
  line.printHelp(out, program, mode);
  out.flush();
}

/// What is wrong with words that the parser took, in the language of the messages; empty if nothing is.
WString mistake_in(IParsedCommandLine& parsed) {
  WString mistake;
  if (!parsed.arguments().empty()) {
    // With no mode recognised, the stray word is reported as an unknown mode; after a mode, as in
    // `console extra`, it is an unexpected argument. Only the first such word is named.
    const char* key = parsed.modeName().empty() ? "IDS_CLI_UNKNOWN_MODE" : "IDS_CLI_UNEXPECTED_ARGUMENT";
    string_printf(mistake, load_vorn_wstring(key).c_str(), parsed.arguments().front().c_str());
    return mistake;
  }
  for (const char16_t* option : {u"settings", u"greeting"}) {
    CommandLineTexts values;
    // The option was given, yet no value came with it.
    if (parsed.getValues(option, values) && values.empty()) {
      string_printf(mistake, load_vorn_wstring("IDS_CLI_OPTION_NEEDS_VALUE").c_str(), option);
      return mistake;
    }
  }
  return mistake;
}

/// Greets when it has started, then waits until it is stopped.
class Greeter final : public ImplementsOwned<Greeter, IServiceApplication> {
 public:
  explicit Greeter(WString greeting) : greeting_(std::move(greeting)) {}

  const WString& serviceName() override { return name_; }
  const WString& displayName() override { return name_; }

  void run() override {
    host()->reportRunning();
    print(console()->out(), greeting_);
    std::unique_lock lock(mutex_);
    // The wait releases the mutex, so stop() can take it. The flag is tested before sleeping and
    // after each wake-up, so a stop that came early is not missed and a spurious wake-up does not
    // end the run.
    changed_.wait(lock, [this] { return stopping_; });
  }

  // Comes on another thread, while run() waits.
  uint32_t stop() override {
    const std::lock_guard lock(mutex_);
    // Set under the mutex, so the change can't fall between run()'s test of the flag and its
    // sleep. Nothing clears it again: a Greeter serves for one run.
    stopping_ = true;
    changed_.notify_all();
    return 1;
  }

  void attachHost(IServiceHost* host) override {
    const std::lock_guard lock(mutex_);
    host_ = host;
  }
  void detachHost(IServiceHost* /*host*/) override {
    const std::lock_guard lock(mutex_);
    host_ = nullptr;
  }

 private:
  // Copies the pointer under the lock and lets the caller use the copy without it, so a call to
  // the host never holds the mutex. run() doesn't test the result, so a host has to be attached
  // before it starts.
  InterfacePtr<IServiceHost> host() {
    const std::lock_guard lock(mutex_);
    return host_;
  }

  // A member because serviceName() and displayName() return references to it.
  const WString name_ = u"Greeter";
  const WString greeting_;
  // Guards host_ and stopping_; the two strings are const and are read without it.
  std::mutex mutex_;
  std::condition_variable changed_;
  InterfacePtr<IServiceHost> host_;
  bool stopping_ = false;
};

/// The source of the greeter's settings in its profile.
constexpr GUID kSettings = "0c1f6a52-3d47-4e8b-9a65-2f08d7c4b1e3"_guid;

// The default is greeter.prf in the user's data folder; a value given with `settings` replaces it.
URL settings_file(IParsedCommandLine& parsed) {
  WString path = get_data_folder(kUserDataFolder) + u"greeter.prf";
  parsed.getValue(u"settings", path);
  return URL(u"file", path.c_str());
}

/// Takes the greeting from the command line into the settings, or from the settings.
WString greeting(IParsedCommandLine& parsed, IProfile& settings) {
  // Stands when neither the command line nor the profile has a greeting. A run with `--greeting
  // Hi` stores Hi, and a later run without the option reads it back.
  WString text = u"Hello!";
  if (parsed.getValue(u"greeting", text)) {
    settings.setValue(u"Greeter/Greeting", kSettings, Value(text));
    // Saved at once, because serve() keeps the profile open until the service has stopped.
    settings.save();
  } else {
    settings.readValue(u"Greeter/Greeting", text);
  }
  return text;
}

/// Writes what the library reports to its technological log to standard error, a line each.
class TechLog final : public Implements<TechLog, ITechLogHandler> {
 public:
  void write(const Exception& exception, const WString& /*extra*/) override {
    print(console()->err(), u"tech log: " + exception.descr());
  }
};

// The category marks the class as a handler of the technological log; no code here makes a TechLog
// itself.
const ClassEntry<TechLog> kTechLogClass{"5d7c2e90-4b1a-4f63-8e05-b9a3d61f7c24"_guid,
                                        {.categories = {ITechLogHandler::kIid}}};

// constinit has the module initialized at compile time, so it is ready for callers that run before
// main().
SCOM_Module& vorn::this_module() noexcept {
  static constinit SCOM_Module module{"host_programs"};
  return module;
}

void serve(IParsedCommandLine& parsed) {
  const URL file = settings_file(parsed);
  InterfacePtr<IProfile> settings;
  try {
    settings = open_specific_profile(file, kSettings);
  } catch (const ProfileSrcException&) {
    WString complaint;
    string_printf(complaint, load_vorn_wstring("IDS_SETTINGS_UNREADABLE").c_str(), file.fullPathName().c_str());
    // Replaces the profile's own error with a message that names the file, which main() then
    // prints.
    throw Exception(complaint);
  }
  // Lives on this stack frame, and run_service() gets a bare pointer to it, so serve() must not
  // return while the service runs.
  Greeter greeter(greeting(parsed, *settings));
  const bool asService = parsed.modeName() == u"service";
  if (!parsed.hasFlag(u"on-thread")) {
    run_service(&greeter, asService);
    return;
  }
  const SharedPtr<Thread> thread = create_thread([&] { run_service(&greeter, asService); });
  thread->start();
  // The thread's lambda refers to locals of this function; the join keeps them alive until it has
  // finished.
  thread->join();
}

int main(int argc, char** argv) {
  // Declared outside the try block, so the interface pointers inside are released before the
  // process ends and the handler can still print to the console.
  Process process{&this_module()};
  try {
    process.init();
    const InterfacePtr<ICommandLine> line = define_command_line();
    InterfacePtr<IParsedCommandLine> parsed;
    line->parse(parsed, argc, argv);
    // Help is answered before version and before the check for mistakes, so a line with a stray
    // word still gets help if it asks for it. Without a parse result the help is printed too, but
    // the exit code tells of failure.
    if (!parsed || parsed->hasFlag(u"help") || parsed->modeName() == kCLI_Mode_help) {
      print_help(*line, argv[0], parsed.get());
      return parsed ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (parsed->hasFlag(u"version")) {
      print(console()->out(), Version::getCurrentVersion().toString());
      return EXIT_SUCCESS;
    }
    if (const WString mistake = mistake_in(*parsed); !mistake.empty()) {
      print(console()->err(), mistake);
      return EXIT_FAILURE;
    }
    serve(*parsed);
    print(console()->out(), u"Goodbye.");
  } catch (const Exception& error) {
    print(console()->err(), error.descr());
    return EXIT_FAILURE;
  }
}
