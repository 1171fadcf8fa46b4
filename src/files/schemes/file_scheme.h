#pragma once

#include "files/schemes/local_grammar.h"

namespace vorn {

/// The handler of "file": the path of a URL is a path of the operating system.
class FileScheme final : public Implements<FileScheme, LocalGrammar, IFileRename> {
 public:
  FileScheme() : Implements(kFileScheme) {}

  InterfacePtr<IFile> openURL(const URL& url, int32_t mode) override;
  /// Without a mask, the last segment of a broken URL such as file:///d/*.txt serves as one. So it does in remove().
  InterfacePtr<IFileStat> findFile(const URL& url, const char16_t* mask) override;
  void createDirectory(const URL& url) override;
  void remove(const URL& url, const char16_t* mask) override;
  void copy(const URL& from, const URL& to) override;
  void move(const URL& from, const URL& to) override;
  void rename(const URL& from, const URL& to) override;
};

}  // namespace vorn
