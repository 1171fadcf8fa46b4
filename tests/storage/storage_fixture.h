#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/scom/instances.h>
#include <vorn/storage/storage_file.h>

#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/test_process.h"

namespace vorn::test {

/// A process, a folder for host files, and handles on them. Every storage file that a test names through path() is
/// walked by the independent reader at the end of the test, which must agree with the library.
class StorageTest : public testing::Test {
 public:
  /// A handle of the 64-bit format; nothing is opened yet.
  static InterfacePtr<IStorageFile> handle();
  /// An element's content, written whole or read whole.
  static void put(IStorageFile* storage, const WString& name, std::string_view bytes);
  static std::string get(IStorageFile* storage, const WString& name);
  static std::vector<WString> names(IStorageFile* storage, const char16_t* mask = u"*");

 protected:
  void TearDown() override;

  /// A disk file of the scratch folder, opened through the file-system service.
  InterfacePtr<IFileEx> host(std::string_view name, int32_t mode = kOpenReadWrite | kOpenKeep | kShareReadWrite);
  /// A handle on a new storage in the named file.
  InterfacePtr<IStorageFile> fresh(std::string_view name, uint64_t blockSize = 512, uint32_t flags = 0);

  /// Path of a file that the reader checks at the end.
  std::string path(std::string_view name);
  /// Leaves a file that a test damages on purpose to itself.
  void unchecked(std::string_view name);
  uint64_t fileSize(std::string_view name) const;

  const TestProcess process_;
  const ScratchFolder folder_;

 private:
  std::vector<std::string> written_;
  std::vector<std::string> unchecked_;
};

/// What the reader finds in a storage file: each element's name and bytes, in directory order.
struct ReaderListing {
  bool ok = false;
  std::string error;
  std::vector<std::pair<std::string, std::string>> elements;
};

ReaderListing read_with_reader(const std::string& path, std::string_view format = "oxstg64", size_t prefix = 0);

/// Grows an element's bytes to `length` as a storage grows an element: with the fill text, started again at each
/// 10240 bytes of growth.
void grow_with_fill(std::string& bytes, uint64_t length);

/// Puts an element and a model of one through the same random reads, writes, seeks and cuts: gaps that a write or a
/// longer length leaves must read as the fill text. Returns the first difference in words, or nothing.
std::string compare_with_element_model(IFileEx* file, uint32_t seed, int steps);

}  // namespace vorn::test
