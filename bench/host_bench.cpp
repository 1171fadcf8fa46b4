#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <boost/program_options.hpp>
#include <unistd.h>

#include <vorn/host/command_line.h>
#include <vorn/host/console.h>
#include <vorn/scom/instances.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr int kModes = 10;
constexpr int kOptionsPerMode = 5;

std::string option_name(int index) { return "option" + std::to_string(index); }

/// A mode, its command, three options (one of them a switch) and two arguments.
const std::vector<std::string>& words() {
  static const std::vector<std::string> line = {
      "mode3",     "run",       "--" + option_name(16) + "=a", "--" + option_name(17), "b", "--" + option_name(19),
      "first.txt", "second.txt"};
  return line;
}

void parse_ours(benchmark::State& state) {
  const test::TestProcess process;
  const auto line = create_instance<ICommandLine>(kCommandLineClsid);
  const auto ctor = query<ICommandLineCtor>(line);
  for (int mode = 0; mode < kModes; ++mode) {
    InterfacePtr<ICommandLineModeCtor> definer;
    ctor->addMode(definer, WString(u"mode") + static_cast<char16_t>(u'0' + mode), CommandLineNames{}, u"");
    InterfacePtr<ICommandLineCommandCtor> command;
    definer->addCommand(command, u"run", nullptr, u"");
    for (int option = 0; option < kOptionsPerMode; ++option) {
      const int index = mode * kOptionsPerMode + option;
      const std::string ascii = option_name(index);
      const std::u16string name(ascii.begin(), ascii.end());
      if (option == kOptionsPerMode - 1) {
        definer->addSwitch(name.c_str(), nullptr, u"");
      } else {
        definer->addOption(name.c_str(), nullptr, 0, nullptr, u"");
      }
    }
  }
  std::vector<std::u16string> texts;
  for (const std::string& word : words()) texts.emplace_back(word.begin(), word.end());
  CommandLineNames views(texts.begin(), texts.end());
  for (auto _ : state) {
    InterfacePtr<IParsedCommandLine> parsed;
    line->parse(parsed, views);
    benchmark::DoNotOptimize(parsed.get());
  }
}

void parse_peer(benchmark::State& state) {
  namespace po = boost::program_options;
  po::options_description options;
  for (int index = 0; index < kModes * kOptionsPerMode; ++index) {
    if (index % kOptionsPerMode == kOptionsPerMode - 1) {
      options.add_options()(option_name(index).c_str(), "");
    } else {
      options.add_options()(option_name(index).c_str(), po::value<std::vector<std::string>>(), "");
    }
  }
  options.add_options()("words", po::value<std::vector<std::string>>(), "");
  po::positional_options_description positional;
  positional.add("words", -1);
  for (auto _ : state) {
    po::variables_map values;
    po::store(po::command_line_parser(words()).options(options).positional(positional).run(), values);
    benchmark::DoNotOptimize(values.size());
  }
}

const Comparison kParse{"cli/parse", 0.7, parse_ours, parse_peer};

constexpr size_t kLineLength = 80;

/// Standard output goes into a pipe that a thread drains, for as long as the object lives.
class DrainedOutput {
 public:
  DrainedOutput() {
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    drainer_ = std::thread([in = ends[0]] {
      char bytes[65536];
      while (read(in, bytes, sizeof bytes) > 0) {
      }
      close(in);
    });
  }
  ~DrainedOutput() {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    drainer_.join();
  }

 private:
  int saved_ = -1;
  std::thread drainer_;
};

void write_ours(benchmark::State& state) {
  const DrainedOutput output;
  {
    const test::TestProcess process;
    IWriter* const out = current_service<IConsoleService>()->threadConsole()->out();
    const std::u16string line = std::u16string(kLineLength - 1, u'x') + u'\n';
    for (auto _ : state) out->write(line.data(), line.size());
    out->flush();
  }
}

void write_peer(benchmark::State& state) {
  const DrainedOutput output;
  const std::string line = std::string(kLineLength - 1, 'x') + "\r\n";
  for (auto _ : state) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
}

const Comparison kWrite{"console/write", 1.2, write_ours, write_peer};

}  // namespace
}  // namespace vorn::bench
