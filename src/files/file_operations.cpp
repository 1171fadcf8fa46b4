#include <algorithm>
#include <iterator>

#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/calendar/date.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/file_operations.h>
#include <vorn/locale/current_formats.h>
#include <vorn/numeric/numeric.h>
#include <vorn/resources/texts.h>
#include <vorn/streams/buffered_file.h>
#include <vorn/text/search.h>
#include <vorn/threads/thread.h>

namespace vorn {
namespace {

/// The result of `action`; false, null or 0 if a file fails it.
auto or_nothing(auto action) -> decltype(action()) {
  try {
    return action();
  } catch (const FileException&) {
    return {};
  }
}

/// Keeps as much of `size` bytes as the file turns out to have.
template <class Ch>
void read_text(IFile* file, uint64_t size, tsu::BasicString<Ch>& text) {
  tsu::BasicString<Ch> content;
  content.resize(size / sizeof(Ch));
  content.resize(read_fully(file, content.data(), content.size() * sizeof(Ch)) / sizeof(Ch));
  text = std::move(content);
}

template <class Ch>
bool read_text(const URL& url, tsu::BasicString<Ch>& text, Date* date) {
  text.clear();
  return or_nothing([&] {
    const InterfacePtr<IFileStat> status = file_system().findFile(url);
    const InterfacePtr<IFile> file = status ? file_system().openURL(url, kOpenRead | kShareRead) : nullptr;
    if (!file) return false;
    if (date) *date = status->modificationTime();
    read_text(file.get(), status->size(), text);
    return true;
  });
}

bool keep_trying(auto action) {
  constexpr int kAttempts = 10;
  constexpr uint32_t kPauseMs = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    try {
      action();
      return true;
    } catch (const FileException& failure) {
      if (failure.reason() == FileError::DeviceFull) throw;
    }
    Thread::sleep(kPauseMs);
  }
  return false;
}

}  // namespace

InterfacePtr<IFileStat> get_file_stat(const URL& url) {
  return or_nothing([&] { return file_system().findFile(url); });
}

bool file_exists(const URL& url, const char16_t* mask) {
  return or_nothing([&] { return file_system().findFile(url, mask) != nullptr; });
}

bool get_file_date(const URL& url, Date& date) {
  const InterfacePtr<IFileStat> status = get_file_stat(url);
  return status && or_nothing([&] {
           date = status->modificationTime();
           return true;
         });
}

uint64_t get_file_size(const URL& url) {
  const InterfacePtr<IFileStat> status = get_file_stat(url);
  return status ? or_nothing([&] { return status->size(); }) : 0;
}

uint64_t get_total_files_size(const halvo::Vector<URL>& urls) {
  uint64_t total = 0;
  for (const URL& url : urls) total += get_file_size(url);
  return total;
}

bool get_text_from_file(const URL& url, CString& text, Date* date) { return read_text(url, text, date); }

bool get_text_from_file(const URL& url, WString& text, Date* date) { return read_text(url, text, date); }

bool get_text_from_file(InterfacePtr<IFileEx> file, WString& text) {
  text.clear();
  if (!file) return false;
  return or_nothing([&] {
    const uint64_t position = file->seek(0, SeekOrigin::Current);
    const uint64_t size = file->seek(0, SeekOrigin::End);
    if (size == 0) return true;
    file->seek(0, SeekOrigin::Begin);
    read_text(file.get(), size, text);
    file->seek(static_cast<int64_t>(position), SeekOrigin::Begin);
    return true;
  });
}

bool move_file_with_wait(const URL& from, const URL& to) {
  return keep_trying([&] { file_system().move(from, to); });
}

bool remove_file_with_wait(const URL& url) {
  return keep_trying([&] { file_system().remove(url); });
}

bool create_file_if_not_exist(const URL& url) {
  return file_exists(url) || or_nothing([&] { return file_system().openURL(url, kOpenWrite | kOpenKeep) != nullptr; });
}

InterfacePtr<IFile> create_buffered_file_for(const URL& url, size_t bufferSize, int32_t mode) {
  InterfacePtr<IFile> file = file_system().openURL(url, mode);
  if (bufferSize == 0) return file;
  return create_buffered_file(file.get(), bufferSize);
}

InterfacePtr<IFile> create_buffered_file_for_read(const URL& url, size_t bufferSize) {
  return create_buffered_file_for(url, bufferSize, kOpenRead | kShareRead);
}

InterfacePtr<IFile> create_buffered_file_for_write(const URL& url, size_t bufferSize) {
  return create_buffered_file_for(url, bufferSize, kOpenWrite | kOpenTruncate);
}

void find_files_by_mask(const URL& folder, const char16_t* mask, halvo::Vector<URL>& out) {
  const InterfacePtr<IFileStat> entry = file_system().findFile(folder, mask);
  if (!entry) return;
  do {
    if ((entry->attributes() & kAttributeFolder) == 0) out.push_back(entry->url());
  } while (entry->next());
}

WString file_size_to_str(uint64_t bytes) {
  constexpr const char* kUnitKeys[] = {"IDS_SIZEFMT_B", "IDS_SIZEFMT_K", "IDS_SIZEFMT_M", "IDS_SIZEFMT_G"};
  const Numeric step(1024);
  Numeric amount(bytes);
  size_t unit = 0;
  for (; amount > step && unit + 1 < std::size(kUnitKeys); ++unit) amount = amount / step;
  WString text = load_own_wstring(kUnitKeys[unit]);
  replace_all(text, u"%d", current_numeric_format().format(amount.round(1)));
  return text;
}

WString to_long_path(std::u16string_view path) {
  const bool isShare = path.starts_with(u"//");
  WString result = isShare ? u"\\\\?\\UNC\\" : u"\\\\?\\";
  result += path.substr(isShare ? 2 : 0);
  std::ranges::replace(result, u'/', u'\\');
  return result;
}

}  // namespace vorn
