#include <tsu/utf8.h>
#include <vorn/host/settings/config_files.h>
#include <vorn/host/settings/directory_settings.h>
#include <vorn/text/compare.h>
#include <vorn/text/split.h>

#include "fuzzer.h"
#include "support/scratch_folder.h"
#include "support/test_process.h"

namespace vorn {
namespace {

/// The lines of the text, split at CR LF, LF and CR.
std::vector<std::u16string_view> lines_of(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of(u"\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::u16string_view::npos) break;
    text.remove_prefix(end + (text.substr(end).starts_with(u"\r\n") ? 2 : 1));
  }
  return lines;
}

/// The first value of `key` in the text, read as simply as can be.
std::optional<WString> model(std::u16string_view text, std::u16string_view key) {
  for (const std::u16string_view line : lines_of(text)) {
    const size_t equals = line.find(u'=');
    if (equals != std::u16string_view::npos && equal_nocase(trim_view(line.substr(0, equals)), key)) {
      return WString(line.substr(equals + 1));
    }
  }
  return std::nullopt;
}

}  // namespace
}  // namespace vorn

/// Valid UTF-8 reads as the model reads it, for each key of the text and for one that it lacks, and "location.cfg"
/// the same way.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  static const test::ScratchFolder folder;
  const std::string_view bytes = fuzz::as_bytes(data, size);
  folder.write("c.cfg", bytes);
  folder.write("location.cfg", bytes);

  std::u16string_view text;
  const WString decoded = tsu::from_utf8(bytes);
  const bool wellFormed = tsu::to_utf8(decoded).view() == bytes;
  text = decoded.view();
  if (text.starts_with(u"\uFEFF")) text.remove_prefix(1);

  std::vector<WString> keys{WString(u"location"), WString(u"no such key")};
  for (const std::u16string_view line : lines_of(text)) keys.emplace_back(trim_view(line.substr(0, line.find(u'='))));
  for (const WString& key : keys) {
    WString value(u"untouched");
    const bool found = read_setting_from_file(folder.url("c.cfg"), key, value);
    if (!wellFormed) continue;
    const std::optional<WString> expected = model(text, key);
    fuzz::require(found == expected.has_value());
    fuzz::require(value == (expected ? *expected : WString(u"untouched")));
  }
  WString location(u"untouched");
  fuzz::require(read_location_cfg(folder.url(), location));
  if (wellFormed) fuzz::require(location == model(text, u"location").value_or(WString(u"untouched")));
  return 0;
}
