#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <vorn/base/io/file_system.h>
#include <vorn/errors/file_exception.h>
#include <vorn/scom/instances.h>
#include <vorn/storage/storage_exception.h>
#include <vorn/storage/storage_file.h>
#include <vorn/storage/storage_scheme.h>
#include <vorn/text/compare.h>

#include "fuzzer.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/test_process.h"

// The input: a byte that picks the format, a byte that gives the length of a mask, the mask, then the host file. The
// prefixed format expects the host to begin with "PFX". The first elements listed are also opened as storages.

namespace vorn::fuzz {
namespace {

constexpr size_t kMaxMask = 8;
constexpr int kMaxFound = 64;
constexpr size_t kMaxInner = 2;

struct Kind {
  GUID handle;
  GUID scheme;
};

constexpr Kind kKinds[] = {
    {kStorage64FileClsid, kStorage64SchemeClsid},
    {kStorage32FileClsid, kStorage32SchemeClsid},
    {kStorage3264FileClsid, kStorage3264SchemeClsid},
};

/// Any failure that a damaged file may cause; anything else is a finding.
template <class Action>
void tolerate(Action action) {
  try {
    action();
  } catch (const StorageException&) {
  } catch (const FileException&) {
  }
}

void with_prefix(IUnknown* object, const test::ScratchFolder& folder) {
  if (const auto prefixed = query<IStoragePrefix>(object)) prefixed->setPrefixURL(folder.url("prefix"));
}

/// A storage in an element of the input, of the kind that the element's name picks: its writes are changes of the
/// storage outside, which must keep what they wrote.
void exercise_inner(IStorageFile* outer, const WString& name, const test::ScratchFolder& folder) {
  const Kind& kind = kKinds[name.size() % std::size(kKinds)];
  tolerate([&] {
    const auto element = query<IFileEx>(outer->openElement(name, kOpenReadWrite | kOpenKeep));
    const auto inner = create_instance<IStorageFile>(kind.handle);
    with_prefix(inner.get(), folder);
    try {
      inner->create(element.get(), 0, 64);
    } catch (const StorageException&) {
      return;
    }
    for (const StorageElementInfo& info : inner->list(u"*")) {
      tolerate([&] { require(test::read_rest(inner->openElement(info.name, kOpenRead).get()).size() == info.size); });
    }
    {
      const auto file = inner->openElement(u"inside", kOpenReadWrite | kOpenTruncate);
      test::write_bytes(file.get(), "inner bytes");
      file->flush();
    }
    require(test::read_rest(inner->openElement(u"inside", kOpenRead).get()) == "inner bytes");
    inner->remove(u"inside");
  });
}

void exercise_handle(const Kind& kind, const WString& mask, std::string_view host, const test::ScratchFolder& folder) {
  const auto file = make<test::ModelFile>(host);
  const auto storage = create_instance<IStorageFile>(kind.handle);
  with_prefix(storage.get(), folder);
  try {
    storage->open(file.get(), kStorageNoLocks);
  } catch (const StorageException&) {
    return;
  }
  tolerate([&] {
    const halvo::Vector<StorageElementInfo> listed = storage->list(mask.c_str());
    for (const StorageElementInfo& info : listed) {
      require(info.size <= host.size());
      tolerate([&] {
        const size_t read = test::read_rest(storage->openElement(info.name, kOpenRead).get()).size();
        // A damaged directory may hold a name twice; an open finds one of them.
        require(std::any_of(listed.begin(), listed.end(), [&](const StorageElementInfo& other) {
          return compare_nocase(other.name, info.name) == 0 && other.size == read;
        }));
      });
    }
    // After the reads: a storage made in an empty element changes its size.
    for (size_t i = 0; i < std::min(listed.size(), kMaxInner); ++i)
      exercise_inner(storage.get(), listed[i].name, folder);
  });
  tolerate([&] { storage->list(u"*"); });
  tolerate([&] {
    const auto element = storage->openElement(u"new", kOpenReadWrite | kOpenKeep);
    test::write_bytes(element.get(), "appended");
    element->flush();
  });
  tolerate([&] { storage->remove(mask.c_str()); });
  tolerate([&] {
    const auto copy = make<test::ModelFile>();
    storage->copyTo(copy.get(), 64);
    require(copy->bytes.size() <= 2 * host.size() + 100000);
  });
  tolerate([&] { storage->close(); });
}

void exercise_scheme(const Kind& kind, const WString& mask, std::string_view host, const test::ScratchFolder& folder) {
  const auto scheme = create_instance<IStorageScheme>(kind.scheme);
  with_prefix(scheme.get(), folder);
  const auto file = make<test::ModelFile>(host);
  URL root;
  try {
    root = scheme->mountFile(file.get(), 512, true);
  } catch (const StorageException&) {
    return;
  }
  tolerate([&] {
    auto found = scheme->findFile(root, mask.c_str());
    for (int i = 0; found && i < kMaxFound; ++i) {
      tolerate([&] { require(test::read_rest(scheme->openURL(found->url(), kOpenRead).get()).size() <= host.size()); });
      if (!found->next()) break;
    }
  });
  scheme->unmount(root);
}

}  // namespace
}  // namespace vorn::fuzz

/// Whatever block size a header gives, the work stays within the memory of a small file's storage.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static char limit[] = "-rss_limit_mb=512";
  arguments.push_back(limit);
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size() - 1);
  *argv = arguments.data();
  return 0;
}

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  static const test::ScratchFolder folder;
  static const bool prefixWritten = (folder.write("prefix", "PFX"), true);
  static_cast<void>(prefixWritten);
  if (size < 2) return 0;
  const fuzz::Kind& kind = fuzz::kKinds[data[0] % std::size(fuzz::kKinds)];
  const size_t maskLength = std::min({size_t{data[1]}, fuzz::kMaxMask, size - 2});
  WString mask;
  for (size_t i = 0; i < maskLength; ++i) mask.push_back(data[2 + i]);
  const std::string_view host = fuzz::as_bytes(data + 2 + maskLength, size - 2 - maskLength);
  fuzz::exercise_handle(kind, mask, host, folder);
  fuzz::exercise_scheme(kind, mask, host, folder);
  return 0;
}
