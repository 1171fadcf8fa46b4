#include <algorithm>
#include <optional>

#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/io_exception.h>
#include <vorn/files/file_streams.h>
#include <vorn/host/settings/config_files.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>
#include <vorn/text/split.h>

namespace vorn {
namespace {

constexpr char16_t kConfLocationKey[] = u"ConfLocation";

/// A folder setting of the process settings profile, when it is there.
std::optional<WString> folder_setting(IProfile& settings, const char16_t* key) {
  WString folder;
  if (!settings.readValue(key, folder)) return std::nullopt;
  return folder;
}

URL folder_url(const WString& folder) { return URL(u"file", folder); }

/// The file of that name in the folder, or nothing.
std::optional<URL> find_in(IFileSystem& files, const WString& folder, const char16_t* fileName) {
  const InterfacePtr<IFileStat> found = files.findFile(folder_url(folder), fileName);
  if (!found) return std::nullopt;
  return found->url();
}

std::optional<WString> read_setting(const URL& file, const char16_t* key) {
  WString value;
  if (!read_setting_from_file(file, key, value)) return std::nullopt;
  return value;
}

}  // namespace

bool read_setting_from_file(const URL& file, const WString& key, WString& value) {
  try {
    // A pipe or a device would keep the reader waiting, or give no end: only a regular file is read.
    const InterfacePtr<IFile> opened = file_system().openURL(file, kOpenRead | kShareRead | kOpenRegularOnly);
    const auto seekable = query<IFileEx>(opened);
    if (seekable) seekable->seek(0, SeekOrigin::Begin);
    InputFileStream in;
    in.open(opened.get(), kUTF8Encoding, true, nullptr);
    while (!in.eof()) {
      const WString line = in.readLine();
      if (line.empty() && in.eof()) break;
      const size_t equals = line.find(u'=');
      if (equals == WString::npos) continue;
      if (!equal_nocase(trim_view(line.view().substr(0, equals)), key.view())) continue;
      value = WString(line.view().substr(equals + 1));
      return true;
    }
  } catch (const FileException&) {
  } catch (const IOException&) {
    // A file that can't be read has no settings.
  }
  return false;
}

WString get_config_file_data(const char16_t* fileName, const char16_t* key, SCOM_Process* process) {
  IProfile* settings = get_service<IProfile>(process);
  IFileSystem* files = file_system_service_of(process);
  if (!settings || !files) return WString();

  const std::optional<WString> conf = folder_setting(*settings, kPropDirConf);
  std::optional<URL> candidate;
  if (conf) candidate = find_in(*files, *conf, fileName);
  if (candidate) {
    if (auto value = read_setting(*candidate, key)) return std::move(*value);
  }
  if (const auto additional = folder_setting(*settings, kPropDirConfAdditional)) {
    // The same file need not be read again: it gave nothing the first time.
    if (auto found = find_in(*files, *additional, fileName)) {
      candidate = std::move(found);
      if (auto value = read_setting(*candidate, key)) return std::move(*value);
    }
  }
  if (!conf || !candidate) return WString();
  const std::optional<WString> location = read_setting(*candidate, kConfLocationKey);
  if (!location || location->empty()) return WString();
  if (const auto found = find_in(*files, *location, fileName)) {
    if (auto value = read_setting(*found, key)) return std::move(*value);
  }
  return WString();
}

void get_config_file_URL(const char16_t* mask, SCOM_Process* process, bool firstOnly, halvo::Vector<URL>& out) {
  IProfile* settings = get_service<IProfile>(process);
  IFileSystem* files = file_system_service_of(process);
  if (!settings || !files) return;

  std::vector<WString> folders;
  const auto add = [&folders](std::optional<WString> folder) {
    // Folders are the same only when their texts are.
    if (folder && std::ranges::find(folders, *folder) == folders.end()) folders.push_back(std::move(*folder));
  };
  const std::optional<WString> conf = folder_setting(*settings, kPropDirConf);
  std::optional<WString> location;
  if (conf) {
    WString file = *conf;
    file += kPropConfFileName;
    location = read_setting(URL(u"file", file), kConfLocationKey);
    if (location && location->empty()) location.reset();
  }
  add(conf);
  add(folder_setting(*settings, kPropDirConfAdditional));
  add(std::move(location));
  add(folder_setting(*settings, kPropDirConfCommon));

  for (const WString& folder : folders) {
    const InterfacePtr<IFileStat> found = files->findFile(folder_url(folder), mask);
    if (!found) continue;
    out.push_back(found->url());
    if (firstOnly) return;
    while (found->next()) out.push_back(found->url());
  }
}

}  // namespace vorn
