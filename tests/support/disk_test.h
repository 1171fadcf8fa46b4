#pragma once

#include <filesystem>
#include <set>
#include <string>

#include <gmock/gmock.h>

#include <tsu/utf8.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/errors/file_exception.h>
#include <vorn/resources/texts.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/scratch_folder.h"

namespace vorn::test {

/// Gives each test a running process and an empty folder, which it fills and inspects through the standard library.
class DiskTest : public ProcessTest {
 protected:
  using Names = std::set<std::string>;

  WString path(std::u16string_view name) const { return tsu::from_utf8(root.native()) + u'/' + name; }
  URL url(std::u16string_view name, std::u16string_view scheme = u"file") const { return {scheme, path(name)}; }

  void put(std::string_view name, std::string_view bytes = {}) const { scratch.write(name, bytes); }

  /// Everything in the folder and below it.
  Names tree() const {
    Names names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      names.insert(entry.path().lexically_relative(root));
    }
    return names;
  }

  template <class Interface = ILockableFile>
  InterfacePtr<Interface> open(std::string_view name, int32_t mode) {
    return query<Interface>(files.openURL(scratch.url(name), mode).get());
  }

  static FileError failureOf(auto action) { return reason_raised<FileException>(action).value_or(FileError::None); }

  FileError failureToOpen(std::string_view name, int32_t mode) {
    return failureOf([&] { open(name, mode); });
  }

  const ScratchFolder scratch;
  const std::filesystem::path root = scratch.path();
  IFileSystem& files = file_system();
};

/// Matches an action that raises FileException with that reason.
inline auto fails_with(FileError reason) {
  return testing::Throws<FileException>(testing::Property(&FileException::reason, reason));
}

/// The same, with the text of `detailKey` as its detail.
inline auto fails_with(FileError reason, const char* detailKey) {
  return testing::Throws<FileException>(
      testing::AllOf(testing::Property(&FileException::reason, reason),
                     testing::Property(&FileException::detail, load_own_wstring(detailKey))));
}

/// The URL texts of all entries of a search.
inline std::set<WString> urls_of(const InterfacePtr<IFileStat>& found) {
  std::set<WString> urls;
  for (bool more = found != nullptr; more; more = found->next()) urls.insert(found->url().normalize().content());
  return urls;
}

}  // namespace vorn::test
