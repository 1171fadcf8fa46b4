#include <algorithm>
#include <optional>
#include <string>

#include <halvo/set.h>
#include <halvo/vector.h>
#include <tsu/immortal.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/files/file_streams.h>
#include <vorn/files/localization.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/text/search.h>
#include <vorn/text/widen.h>

#include "resources/icu_bundle.h"

namespace vorn {
namespace {

using Keys = halvo::Set<CString>;

struct BundleRecord {
  CString name;
  Keys stringKeys{};
  Keys binaryKeys{};
};

struct Recording {
  URL folder;
  WString suffix;
  halvo::Vector<BundleRecord> bundles{};
};

bool is_translatable(std::string_view binaryKey) {
  constexpr std::string_view kExtensions[] = {".f", ".lf", ".txt", ".html"};
  return std::ranges::any_of(kExtensions, [&](std::string_view extension) { return binaryKey.ends_with(extension); });
}

class Recorder final : public ResourceFallbackListener {
 public:
  /// Nothing turns the mode off.
  void reset(std::optional<Recording> recording) {
    const ExclusiveLock lock(mutex_);
    recording_ = std::move(recording);
    set_resource_fallback_listener(recording_ ? this : nullptr);
  }

  bool isOn() {
    const ExclusiveLock lock(mutex_);
    return recording_.has_value();
  }

  /// A copy, because writing it out may look texts up.
  std::optional<Recording> snapshot() {
    const ExclusiveLock lock(mutex_);
    return recording_;
  }

  void onStringFallback(const char* bundleName, const char* key) override {
    record(bundleName, &BundleRecord::stringKeys, key);
  }

  void onBinaryFallback(const char* bundleName, const char* key) override {
    if (is_translatable(key)) record(bundleName, &BundleRecord::binaryKeys, key);
  }

 private:
  void record(const char* bundleName, Keys BundleRecord::*keys, const char* key) {
    const ExclusiveLock lock(mutex_);
    if (!recording_) return;
    halvo::Vector<BundleRecord>& bundles = recording_->bundles;
    auto found = std::ranges::find(bundles, bundleName, &BundleRecord::name);
    if (found == bundles.end()) found = bundles.insert(found, {bundleName});
    ((*found).*keys).insert(key);
  }

  IMutexImpl mutex_;
  std::optional<Recording> recording_;
};

Recorder& recorder() {
  static tsu::Immortal<Recorder> instance;
  return *instance;
}

/// Writes the source file of one bundle.
class BundleDump {
 public:
  BundleDump(const Recording& recording, const BundleRecord& bundle)
      : recording_(recording),
        bundle_(bundle),
        name_(widen(bundle.name)),
        base_(open_icu_bundle(bundle.name.c_str(), kBaseLanguage)) {}

  void write() {
    const URL url = recording_.folder.combinePath(URL(name_ + u"_" + recording_.suffix + u".rcb"));
    out_.open(url, kUTF8Encoding, true, kWindowsLineSeparator);
    out_ << recording_.suffix << u"\n{\n";
    if (!bundle_.stringKeys.empty()) writeStrings();
    if (!bundle_.binaryKeys.empty()) writeBinaries();
    out_ << u"\n}";
    out_.close();
  }

 private:
  static constexpr std::u16string_view kIndent = u"    ";

  void writeHeading(std::u16string_view title) {
    constexpr size_t kRuleLength = 76;
    out_ << kIndent << std::u16string(kRuleLength, u'/') << u'\n' << kIndent << u"// " << title << u'\n';
  }

  void writeEntry(std::string_view key, std::u16string_view type, std::u16string_view value) {
    out_ << kIndent << widen(key) << u':' << type << u"{\"" << value << u"\"}\n";
  }

  void writeStrings() {
    writeHeading(u"Strings");
    for (const CString& key : bundle_.stringKeys) {
      UErrorCode status = U_ZERO_ERROR;
      int32_t length = 0;
      const char16_t* found = ures_getStringByKey(base_.getAlias(), key.c_str(), &length, &status);
      WString text = U_SUCCESS(status) ? WString(found, static_cast<size_t>(length)) : WString();
      replace_all(text, u"\n", u"\\u000A");
      replace_all(text, u"\"", u"\\u0022");
      writeEntry(key, u"string", text);
    }
  }

  void writeBinaries() {
    const URL folder = recording_.folder.combinePath(URL(name_));
    file_system().createDirectory(folder);
    writeHeading(u"Forms");
    for (const CString& key : bundle_.binaryKeys) {
      UErrorCode status = U_ZERO_ERROR;
      int32_t size = 0;
      const IcuBundle resource(ures_getByKey(base_.getAlias(), key.c_str(), nullptr, &status));
      const uint8_t* bytes = ures_getBinary(resource.getAlias(), &size, &status);
      if (U_FAILURE(status)) continue;
      writeEntry(key, u"import", name_ + u"/" + widen(key));
      file_system().openURL(folder.combinePath(URL(widen(key))), kOpenWrite)->write(bytes, static_cast<size_t>(size));
    }
  }

  const Recording& recording_;
  const BundleRecord& bundle_;
  const WString name_;
  const IcuBundle base_;
  OutputFileStream out_;
};

}  // namespace

void init_localization_mode(const URL& folder, const WString& suffix) {
  recorder().reset(Recording{folder, widen(narrow(suffix))});
}

bool localization_mode() { return recorder().isOn(); }

void dump_resources() {
  const std::optional<Recording> recording = recorder().snapshot();
  if (!recording) return;
  if (IFileSystem& files = file_system(); files.exists(recording->folder)) {
    files.remove(recording->folder, u"*");
  } else {
    files.createDirectory(recording->folder);
  }
  for (const BundleRecord& bundle : recording->bundles) BundleDump(*recording, bundle).write();
  recorder().reset(std::nullopt);
}

}  // namespace vorn
