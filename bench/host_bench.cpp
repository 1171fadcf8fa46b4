/*
 * Times host services against peers doing comparable work: command-line parsing, console writes,
 * profile reads, saves and loads, configuration lookup, checksums and cached address answers. A
 * Comparison ties a body for this library to one for Boost, Qt, inih, zlib or plain standard code.
 * Input is prepared ahead of the timed loop or with the timer paused, and bodies that need library
 * services first make a TestProcess, which must outlive the objects taken from it. The growth
 * comparisons instead run the same library code at two sizes, so they show how cost rises with the
 * number of folders or names.
 */
#include <QSettings>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <random>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/program_options.hpp>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <ini.h>
#include <strings.h>
#include <unistd.h>
#include <zlib.h>

#include <tsu/utf8.h>
#include <vorn/host/bytes/checksum.h>
#include <vorn/host/console/console.h>
#include <vorn/host/network/network.h>
#include <vorn/host/programs/command_line.h>
#include <vorn/host/settings/config_files.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>
#include <vorn/values/value.h>

#include "comparison.h"
#include "support/scratch_folder.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

// At most ten, since parse_ours makes a mode's name by adding its number to the character '0'.
constexpr int kModes = 10;
// The last option of each mode is a switch, so indexes 4, 9, 14 and so on take no value.
constexpr int kOptionsPerMode = 5;

std::string option_name(int index) { return "option" + std::to_string(index); }

/// A mode, its command, three options (one of them a switch) and two arguments.
const std::vector<std::string>& words() {
  // Mode 3 owns options 15 to 19, and 19 is its switch. Option 16 gets its value after an equals
  // sign and 17 as the next word, so both spellings are parsed.
  static const std::vector<std::string> line = {
      "mode3",     "run",       "--" + option_name(16) + "=a", "--" + option_name(17), "b", "--" + option_name(19),
      "first.txt", "second.txt"};
  return line;
}

// The modes, commands and options are defined once, so a timed pass covers only parsing and
// releasing the result. An option's number is mode * 5 + option, which keeps the names unique
// across modes and equal to the peer's.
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

// There are no modes on this side: the fifty options form one flat set, and words that belong to
// no option, such as "mode3", "run" and "first.txt", are gathered under "words".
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
  // Redirects the descriptor itself, so both stdio and direct writes reach the pipe. Pending stdio
  // text is flushed first, or it would end up in the pipe. The first write end is closed after
  // dup2, which leaves standard output as the only writer; otherwise the drainer would never see
  // the end of its input.
  DrainedOutput() {
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    dup2(ends[1], STDOUT_FILENO);
    close(ends[1]);
    // Reads until read returns zero at the end of the input or a negative value on error. Without
    // this thread the pipe would fill up and the writer would block.
    drainer_ = std::thread([in = ends[0]] {
      char bytes[65536];
      while (read(in, bytes, sizeof bytes) > 0) {
      }
      close(in);
    });
  }
  ~DrainedOutput() {
    // Restoring standard output closes the pipe's last write end, so the drainer's read returns
    // zero and the thread ends. Joining before that would wait forever. Stdio isn't flushed here,
    // so writers must flush before the object goes.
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
    // The inner block ends the process while output is still redirected, so whatever it may write
    // on the way out goes into the pipe too.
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

namespace vorn::bench {
namespace {

constexpr int kFolders = 100;
constexpr int kValuesPerFolder = 100;
constexpr GUID kBenchSource = "8d2e6a41-0c3b-4f7a-9e15-2b6c8d0f4a01"_guid;

std::string setting_name(const char* prefix, int index) { return prefix + std::to_string(index); }

/// The paths of the profile's values, written in the letter case given.
std::vector<WString> setting_paths(bool mixedCase) {
  // Folders vary slowest and the order is the same for both letter cases, so one index names the
  // same value in both lists: 205 is "section2/key5" or "SeCtIoN2/KeY5".
  std::vector<WString> paths;
  for (int folder = 0; folder < kFolders; ++folder) {
    for (int value = 0; value < kValuesPerFolder; ++value) {
      std::string path = setting_name(mixedCase ? "SeCtIoN" : "section", folder) + "/" +
                         setting_name(mixedCase ? "KeY" : "key", value);
      paths.push_back(tsu::from_utf8(path));
    }
  }
  return paths;
}

InterfacePtr<IProfile> filled_profile() {
  auto profile = create_instance<IProfile>(kProfileBaseClsid);
  for (const WString& path : setting_paths(false)) profile->setValue(path, kBenchSource, Value(path));
  return profile;
}

// The profile holds lower-case paths and is asked in mixed case, so a read finds its value only if
// letter case is ignored.
void profile_read_ours(benchmark::State& state) {
  const test::TestProcess process;
  const auto profile = filled_profile();
  const std::vector<WString> paths = setting_paths(true);
  size_t next = 0;
  WString value;
  for (auto _ : state) {
    benchmark::DoNotOptimize(profile->readValue(paths[next], value));
    next = next + 1 == paths.size() ? 0 : next + 1;
  }
}

// A ptree compares names by exact case, so this side asks with the spelling it stored. The path
// objects are built ahead of the loop, which keeps their construction out of the timing.
void profile_read_peer(benchmark::State& state) {
  boost::property_tree::ptree tree;
  std::vector<boost::property_tree::ptree::path_type> paths;
  for (const WString& path : setting_paths(false)) {
    const std::string text(tsu::to_utf8(path).view());
    // A ptree splits paths at a dot by default, so '/' has to be named.
    tree.put(boost::property_tree::ptree::path_type(text, '/'), text);
    paths.emplace_back(text, '/');
  }
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tree.get_optional<std::string>(paths[next]));
    next = next + 1 == paths.size() ? 0 : next + 1;
  }
}

const Comparison kProfileRead{"profile/read", 1.0, profile_read_ours, profile_read_peer};

// One pass saves the 10,000 values and loads them into a second profile. The source is given its
// file before init attaches it, and the filled profile stays attached throughout, so save() can be
// repeated.
void profile_save_load_ours(benchmark::State& state) {
  const test::TestProcess process;
  const test::ScratchFolder folder;
  const URL file = folder.url("bench.prf");
  const auto source = create_instance<IProfileSrc>(kFileProfileSrcClsid);
  source->setPath(WString(file.content()));
  const auto profile = filled_profile();
  profile->init(source.get(), kBenchSource);
  for (auto _ : state) {
    profile->save();
    const auto loaded = open_specific_profile(file, kBenchSource);
    benchmark::DoNotOptimize(loaded->getFolderCount());
    // Detaching keeps the loaded profile from saving when it is released, so a pass holds one save
    // and not two.
    loaded->detachSource(kBenchSource);
  }
}

void profile_save_load_peer(benchmark::State& state) {
  const test::ScratchFolder folder;
  const QString file = QString::fromStdString(folder.path("bench.ini").string());
  std::vector<std::pair<QString, QString>> settings;
  for (const WString& path : setting_paths(false)) {
    const QString text = QString::fromUtf16(path.c_str(), static_cast<qsizetype>(path.length()));
    settings.emplace_back(text, text);
  }
  for (auto _ : state) {
    {
      QSettings written(file, QSettings::IniFormat);
      for (const auto& [key, value] : settings) written.setValue(key, value);
      // Writes the settings out now; the block then ends the writer before a second QSettings
      // reads the same file.
      written.sync();
    }
    const QSettings read(file, QSettings::IniFormat);
    benchmark::DoNotOptimize(read.allKeys().size());
  }
}

const Comparison kProfileSaveLoad{"profile/save-load", 1.5, profile_save_load_ours, profile_save_load_peer};

constexpr int kLargeFolderValues = 1'000'000;

std::string large_value(int index) { return "value of " + std::to_string(index); }

/// A loaded profile of the file, which letting go doesn't save.
void load_without_saving(const URL& file) {
  const auto loaded = open_specific_profile(file, kBenchSource);
  benchmark::DoNotOptimize(loaded->getFolderCount());
  loaded->detachSource(kBenchSource);
}

/// Saves the paths and their texts into a profile file of the folder.
URL saved_profile(const test::ScratchFolder& folder, const std::vector<std::pair<WString, WString>>& values) {
  // The values must be saved before the source is detached, since a detached profile no longer
  // writes to the file. Callers keep the folder for as long as they load the file.
  const URL file = folder.url("bench.prf");
  const auto profile = open_specific_profile(file, kBenchSource);
  for (const auto& [path, text] : values) profile->setValue(path, kBenchSource, Value(text));
  profile->save();
  profile->detachSource(kBenchSource);
  return file;
}

// The million values go into the one folder "large", starting with "large/key0" and its text
// "value of 0", so the load is about a long run of values rather than many folders.
void profile_read_large_ours(benchmark::State& state) {
  const test::TestProcess process;
  const test::ScratchFolder folder;
  std::vector<std::pair<WString, WString>> values;
  for (int index = 0; index < kLargeFolderValues; ++index) {
    values.emplace_back(tsu::from_utf8("large/" + setting_name("key", index)), tsu::from_utf8(large_value(index)));
  }
  const URL file = saved_profile(folder, values);
  for (auto _ : state) load_without_saving(file);
}

void profile_read_large_peer(benchmark::State& state) {
  const test::ScratchFolder folder;
  std::string text = "[large]\r\n";
  for (int index = 0; index < kLargeFolderValues; ++index) {
    text += setting_name("key", index) + "=" + large_value(index) + "\r\n";
  }
  folder.write("bench.ini", text);
  const std::string path = folder.path("bench.ini").string();
  for (auto _ : state) {
    boost::property_tree::ptree tree;
    boost::property_tree::ini_parser::read_ini(path, tree);
    benchmark::DoNotOptimize(tree.size());
  }
}

const Comparison kProfileReadLarge{"profile/read-large", 1.0, profile_read_large_ours, profile_read_large_peer};

constexpr int kGrowthFolders = 8000;
// The largest index used is 127,999, which just fits. An index of more than six digits would make
// the padding length in folder_values and shuffled_names wrap round to a huge count.
constexpr size_t kNameDigits = 6;
// Quadratic work would cost 16 * 16 = 256 times as much at the larger size, far from the 16 of
// linear work.
constexpr int kGrowth = 16;

/// One value in each of `folders` folders, whose names have the same length at every size.
std::vector<std::pair<WString, WString>> folder_values(int folders) {
  std::vector<std::pair<WString, WString>> values;
  for (int index = 0; index < folders; ++index) {
    std::string name = std::to_string(index);
    name = "folder" + std::string(kNameDigits - name.size(), '0') + name;
    values.emplace_back(tsu::from_utf8(name + "/value"), tsu::from_utf8(name));
  }
  return values;
}

// Each pass starts from an empty profile, so each setValue has to make its folder. Releasing the
// full profile falls within the timed pass too.
void set_into_new_folders(benchmark::State& state, int folders) {
  const test::TestProcess process;
  const std::vector<std::pair<WString, WString>> values = folder_values(folders);
  for (auto _ : state) {
    const auto profile = create_instance<IProfile>(kProfileBaseClsid);
    for (const auto& [path, text] : values) profile->setValue(path, kBenchSource, Value(text));
    benchmark::DoNotOptimize(profile->getFolderCount());
  }
}

void load_folders(benchmark::State& state, int folders) {
  const test::TestProcess process;
  const test::ScratchFolder folder;
  const URL file = saved_profile(folder, folder_values(folders));
  for (auto _ : state) load_without_saving(file);
}

// Each peer is the same work at a sixteenth of the size, so that linear growth gives 16.
const Comparison kProfileNewFolderGrowth{
    "profile/new-folder-growth16", 20.0,
    [](benchmark::State& state) { set_into_new_folders(state, kGrowthFolders * kGrowth); },
    [](benchmark::State& state) { set_into_new_folders(state, kGrowthFolders); }};
const Comparison kProfileLoadFoldersGrowth{
    "profile/load-folders-growth16", 20.0,
    [](benchmark::State& state) { load_folders(state, kGrowthFolders * kGrowth); },
    [](benchmark::State& state) { load_folders(state, kGrowthFolders); }};

constexpr int kRemovedNames = 2000;

/// `names` names of the same length, in an order that is neither that of their making nor its reverse.
std::vector<WString> shuffled_names(const char* prefix, int names) {
  std::vector<WString> made;
  for (int index = 0; index < names; ++index) {
    std::string digits = std::to_string(index);
    made.push_back(tsu::from_utf8(prefix + std::string(kNameDigits - digits.size(), '0') + digits));
  }
  // The fixed seed gives the same order in each run. As remove_names asks for equal counts, its
  // values and folders are shuffled alike.
  std::mt19937 random(7);
  std::ranges::shuffle(made, random);
  return made;
}

/// Fills one folder with `names` values and as many folders, then takes them all out again: half the values by name
/// and the other half from the front, and every folder by name.
void remove_names(benchmark::State& state, int names) {
  const test::TestProcess process;
  const std::vector<WString> values = shuffled_names("value", names);
  const std::vector<WString> folders = shuffled_names("folder", names);
  for (auto _ : state) {
    // Filling happens with the timer stopped, as removal has to begin from a full profile in each
    // pass.
    state.PauseTiming();
    const auto profile = create_instance<IProfile>(kProfileBaseClsid);
    for (const WString& name : values) profile->setValue(name, kBenchSource, Value(true));
    for (const WString& name : folders) profile->createFolder(name, kBenchSource);
    state.ResumeTiming();
    // With 2,000 names, the first 1,000 of the shuffled list go by name; the loop after this one
    // takes whatever is at index 0 until the count is zero.
    for (size_t index = 0; index < values.size() / 2; ++index) profile->deleteValue(values[index]);
    while (profile->getValueCount() != 0) profile->deleteValueAt(0);
    for (const WString& name : folders) profile->deleteFolder(name);
    if (profile->getFolderCount() != 0) state.SkipWithError("A folder was left.");
  }
}

const Comparison kProfileRemoveGrowth{"profile/remove-growth16", 20.0,
                                      [](benchmark::State& state) { remove_names(state, kRemovedNames * kGrowth); },
                                      [](benchmark::State& state) { remove_names(state, kRemovedNames); }};

constexpr int kConfigKeys = 1000;

std::string config_text() {
  std::string text;
  for (int key = 0; key < kConfigKeys; ++key)
    text += setting_name("Key", key) + " = value of " + std::to_string(key) + "\r\n";
  return text;
}

void config_read_ours(benchmark::State& state) {
  const test::TestProcess process;
  const test::ScratchFolder folder;
  folder.write("conf.cfg", config_text());
  // Points the process's own profile at the scratch folder, so the lookup reads the file written
  // above. This has to precede the first lookup.
  current_service<IProfile>()->setValue(kPropDirConf, kProfileSrcNull,
                                        Value(WString(folder.url().fullPathName()) + u"/"));
  // The last key in the file, so a search from the top has to pass the other 999.
  const WString key = tsu::from_utf8(setting_name("Key", kConfigKeys - 1));
  for (auto _ : state)
    benchmark::DoNotOptimize(get_config_file_data(kPropConfFileName, key.c_str(), &process.process()));
}

void config_read_peer(benchmark::State& state) {
  const test::ScratchFolder folder;
  folder.write("conf.cfg", config_text());
  const std::string path = folder.path("conf.cfg").string();
  struct Search {
    std::string key = setting_name("Key", kConfigKeys - 1);
    std::string value;
  };
  for (auto _ : state) {
    Search search;
    // The lambda captures nothing, as inih takes a plain function pointer, so the search travels
    // through the user pointer. A match returns zero, which inih counts as an error; whether
    // parsing stops there depends on how the library was built. The result of ini_parse is ignored
    // because a match would show up in it as a failure.
    ini_parse(
        path.c_str(),
        [](void* user, const char*, const char* name, const char* value) {
          auto& found = *static_cast<Search*>(user);
          if (strcasecmp(name, found.key.c_str()) != 0) return 1;
          found.value = value;
          return 0;
        },
        &search);
    benchmark::DoNotOptimize(search.value);
  }
}

const Comparison kConfigRead{"config/read", 1.0, config_read_ours, config_read_peer};

constexpr size_t kChecksumBytes = 256u << 20;
// Must divide kChecksumBytes, or the loops would sum more than that: 256 MiB makes 4,096 blocks of
// 64 KiB.
constexpr size_t kChecksumBlock = 64u << 10;

/// One block of varied bytes, summed over and over to make up the whole run.
const std::vector<char>& checksum_block() {
  static const std::vector<char> block = [] {
    std::vector<char> bytes(kChecksumBlock);
    // Since 131 * 256 is a multiple of 256, the product alone would repeat every 256 bytes. The
    // shifted term breaks that: byte 0 is 0, but byte 256 is 2.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 7));
    return bytes;
  }();
  return block;
}

void checksum_ours(benchmark::State& state) {
  const std::vector<char>& block = checksum_block();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (size_t done = 0; done < kChecksumBytes; done += kChecksumBlock) {
      // The sum so far is passed back in, so the 4,096 calls form one running checksum.
      sum = get_crc_32(block.data(), static_cast<int32_t>(block.size()), sum, false);
    }
    benchmark::DoNotOptimize(sum);
  }
}

void checksum_peer(benchmark::State& state) {
  const std::vector<char>& block = checksum_block();
  for (auto _ : state) {
    uLong sum = 0;
    for (size_t done = 0; done < kChecksumBytes; done += kChecksumBlock) {
      sum = crc32(sum, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size()));
    }
    benchmark::DoNotOptimize(sum);
  }
}

// The module's sum ORs in each byte sign-extended, so it is not linear and runs a byte at a time.
const Comparison kChecksum{"crc/checksum", 9.0, checksum_ours, checksum_peer};

}  // namespace
}  // namespace vorn::bench

namespace vorn::bench {
namespace {

constexpr int kCachedAddresses = 100;

/// Numeric IPv6 addresses, which resolve without a name server, with their letters in the case asked for.
std::vector<std::string> cached_addresses(bool upper) {
  std::vector<std::string> addresses;
  for (int index = 0; index < kCachedAddresses; ++index) {
    char text[32];
    // Index 26 gives "FD00::AB1A:C0DE" or "fd00::ab1a:c0de", 15 characters and the terminator.
    std::snprintf(text, sizeof text, upper ? "FD00::AB%02X:C0DE" : "fd00::ab%02x:c0de", index);
    addresses.emplace_back(text);
  }
  return addresses;
}

void local_cached_ours(benchmark::State& state) {
  const test::TestProcess process;
  auto* service = current_service<INetworkAddressService>();
  std::vector<WString> asked;
  // Asks for each address in lower case ahead of the loop, so the timed questions, the same
  // addresses in upper case, can be answered from what the service kept.
  for (const std::string& address : cached_addresses(false))
    service->addrBelongsToThisComputer2(tsu::from_utf8(address));
  for (const std::string& address : cached_addresses(true)) asked.push_back(tsu::from_utf8(address));
  size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(service->addrBelongsToThisComputer2(asked[next]));
    next = next + 1 == asked.size() ? 0 : next + 1;
  }
}

// A pass copies the key, lowers its letters and looks it up under a shared lock, as a cache open
// to several threads would. The stored answers are false throughout; only the cost of finding them
// matters.
void local_cached_peer(benchmark::State& state) {
  std::map<std::string, bool> answers;
  std::shared_mutex lock;
  for (const std::string& address : cached_addresses(false)) answers.emplace(address, false);
  const std::vector<std::string> asked = cached_addresses(true);
  size_t next = 0;
  for (auto _ : state) {
    std::string key = asked[next];
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::shared_lock reading(lock);
    const auto found = answers.find(key);
    benchmark::DoNotOptimize(found != answers.end() && found->second);
    next = next + 1 == asked.size() ? 0 : next + 1;
  }
}

const Comparison kLocalCached{"net/local-cached", 1.0, local_cached_ours, local_cached_peer};

}  // namespace
}  // namespace vorn::bench
