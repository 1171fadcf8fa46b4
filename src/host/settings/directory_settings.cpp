#include <array>
#include <optional>

#include <tsu/utf8.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/errors/exception.h>
#include <vorn/files/file_streams.h>
#include <vorn/host/settings/config_files.h>
#include <vorn/host/settings/directory_settings.h>
#include <vorn/host/settings/profile.h>
#include <vorn/locale/bool_format.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/locale_exception.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/folders.h>
#include <vorn/scom/instances.h>
#include <vorn/script/circular_references.h>
#include <vorn/text/compare.h>
#include <vorn/values/value.h>

#include "platform/files/folders.h"

namespace vorn {
namespace {

constexpr char16_t kMakerFolder[] = u"Mirq/";
constexpr char16_t kCurrentFolder[] = u"mirqox";
constexpr char16_t kOlderFolder[] = u"Mirqox2";
constexpr char16_t kNextFolder[] = u"mirqox3";
constexpr char16_t kLocationFile[] = u"location.cfg";
constexpr char16_t kLocationKey[] = u"location";
constexpr char16_t kDatabaseList[] = u"oxib.lst";
constexpr char16_t kConfFolder[] = u"conf/";
constexpr char16_t kBrandingFolder[] = u"common/";

WString with_separator(WString path) {
  if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
  return path;
}

WString joined(const WString& folder, std::u16string_view name) {
  WString path = with_separator(folder);
  path += name;
  return path;
}

URL file_url(const WString& path) { return URL(u"file", path); }

bool folder_exists(IFileSystem& files, const WString& path) {
  const InterfacePtr<IFileStat> found = files.findFile(file_url(path));
  return found && (found->attributes() & kAttributeFolder);
}

/// Writes a redirection from `from` to `to`; a failure leaves the folder as it is.
void point(const WString& from, const WString& to) {
  try {
    write_location_cfg(file_url(with_separator(from)), file_url(to));
  } catch (const Exception&) {
    // The folder that was chosen is used all the same.
  }
}

void create_folder(IFileSystem& files, const WString& path) {
  try {
    files.createDirectory(file_url(path));
  } catch (const Exception&) {
    // As above.
  }
}

void put(IProfile& settings, const char16_t* key, const Value& value) {
  settings.setValue(key, kProfileSrcNull, value);
}

/// "common/" beside the folder that `location` names, cut after its last separator.
WString branding_folder(const WString& location) {
  if (location.empty()) return WString();
  const size_t cut = location.view().find_last_of(u"/\\");
  WString folder =
      cut == std::u16string_view::npos ? with_separator(location) : WString(location.view().substr(0, cut + 1));
  folder += kBrandingFolder;
  return folder;
}

class DirectorySettingsCallback final
    : public ImplementsAggregatable<DirectorySettingsCallback, IProcessStartCallback> {
 public:
  void onProcessStart(SCOM_Process* process) override { init_directory_settings(process); }
};

const ClassEntry<DirectorySettingsCallback> kDirectorySettingsCallbackClass{
    kDirectorySettingsCallbackClsid, {.categories = {IProcessStartCallback::kIid}}};

}  // namespace

WString get_special_folder(int32_t kind) {
  std::string folder;
  switch (kind) {
    case kUserDataFolder:
      folder = platform::user_folder(platform::UserFolder::Config);
      break;
    case kLocalDataFolder:
      folder = platform::user_folder(platform::UserFolder::Data);
      break;
    case kCommonDataFolder:
      folder = platform::user_folder(platform::UserFolder::CommonConfig);
      break;
    default:
      folder = platform::home_folder();
      break;
  }
  if (folder.empty()) {
    const std::string home = platform::home_folder();
    if (!home.empty()) folder = home + "/Application Data";
  }
  return with_separator(tsu::from_utf8(folder));
}

WString get_data_folder(int32_t kind) {
  IFileSystem& files = file_system();
  const WString maker = get_special_folder(kind) + kMakerFolder;
  const WString current = maker + kCurrentFolder;
  const WString older = maker + kOlderFolder;
  const bool hasCurrent = folder_exists(files, current);
  const bool hasOlder = folder_exists(files, older);
  WString chosen = current;
  if (!hasCurrent) {
    create_folder(files, current);
    if (hasOlder) {
      point(current, older);
      chosen = older;
    }
  } else if (WString location; read_location_cfg(file_url(with_separator(current)), location)) {
    if (!location.empty()) chosen = location;
  } else if (files.findFile(file_url(joined(current, kDatabaseList)))) {
    chosen = hasOlder ? older : maker + kNextFolder;
    if (!hasOlder) create_folder(files, chosen);
    point(current, chosen);
  }
  return with_separator(chosen);
}

bool read_location_cfg(const URL& folder, WString& location) {
  const URL file = file_url(joined(folder.fullPathName(), kLocationFile));
  if (!file_system().findFile(file)) return false;
  read_setting_from_file(file, kLocationKey, location);
  return true;
}

void write_location_cfg(const URL& folder, const URL& target) {
  const InterfacePtr<IFile> file =
      file_system().openURL(file_url(joined(folder.fullPathName(), kLocationFile)), kOpenWrite);
  OutputFileStream out;
  out.open(file.get(), kUTF8Encoding, true, kWindowsLineSeparator);
  out << kLocationKey << u"=" << target.fullPathName();
  out.close();
  file->flush();
}

void init_app_data_settings(SCOM_Process* process) {
  IProfile* settings = get_service<IProfile>(process);
  if (!settings) return;
  put(*settings, u"Dir/AppData", Value(get_data_folder(kUserDataFolder)));
  put(*settings, u"Dir/LocalAppData", Value(get_data_folder(kLocalDataFolder)));
  put(*settings, u"Dir/CommonAppData", Value(get_data_folder(kCommonDataFolder)));
}

void init_directory_settings(SCOM_Process* process) {
  init_app_data_settings(process);
  IProfile* settings = get_service<IProfile>(process);
  if (!settings) return;
  const WString bin = get_bin_dir();
  put(*settings, kPropDirBin, Value(bin));
  put(*settings, u"Dir/Tmp", Value(get_temp_dir()));
  put(*settings, u"Dir/Documents", Value(get_documents_path()));
  put(*settings, kPropDirConf, Value(bin + kConfFolder));
  put(*settings, u"Dir/Branding",
      Value(branding_folder(get_config_file_data(kPropConfFileName, u"ConfLocation", process))));
  if (equal_nocase(get_config_file_data(kPropConfFileName, u"EnableCheckScriptCircularRefs", process), u"true")) {
    set_usecheck_circular_reference(CheckDestination::BothReactions);
  }
  put(*settings, kPropDirConfAdditional, Value(get_data_folder(kLocalDataFolder) + kConfFolder));
  put(*settings, kPropDirConfCommon, Value(get_data_folder(kCommonDataFolder) + kConfFolder));
  put(*settings, u"CurrentDesignAlias", Value(0));
  put(*settings, kPropIsHiddenMode, Value(false));
}

void init_resource_language(SCOM_Process* process) {
  WString name = get_config_file_data(kPropConfFileName, u"SystemLanguage", process);
  if (name.empty()) {
    halvo::Vector<URL> found;
    get_config_file_URL(u"*.res", process, true, found);
    if (!found.empty()) name = found.front().file();
  }
  if (name.empty() || equal_nocase(name, u"System")) return;
  const std::optional<Locale> locale = find_locale_entry(name.view());
  if (!locale) return;
  try {
    process->setResourceLocale(*locale);
    process->setBoolFormat(BoolFormat(*locale));
  } catch (const LocaleException&) {
    // The process keeps the language it had.
  }
}

WString get_documents_path() {
  return with_separator(tsu::from_utf8(platform::user_folder(platform::UserFolder::Documents)));
}

WString get_homedir_path() { return tsu::from_utf8(platform::home_folder()); }

void set_component_directory() {}

}  // namespace vorn
