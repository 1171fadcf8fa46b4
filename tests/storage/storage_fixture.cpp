/*
 * Backs the storage tests with a fixture, a model of one element and a bridge to an external
 * reader. Files named through path() are collected in written_, and TearDown() compares what the
 * reader finds in them with what the library lists, element by element. The model check stands
 * apart from that: it drives an open element and an in-memory copy through the same random steps
 * and stops at the first difference.
 */
#include "storage_fixture.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

#include <tsu/utf8.h>
#include <vorn/base/strings.h>

namespace vorn::test {
namespace {

/// What an element must hold: gaps that a write or a longer length leaves read as the fill text.
class ElementModel {
 public:
  std::string bytes;
  uint64_t position = 0;

  // The gap is filled before the resize, which would pad it with zeros. With 3 bytes and position
  // 5, writing "ab" adds "<-" and then "ab", for 7 bytes.
  void write(std::string_view data) {
    grow_with_fill(bytes, position);
    if (bytes.size() < position + data.size()) bytes.resize(position + data.size());
    bytes.replace(position, data.size(), data);
    position += data.size();
  }
  std::string read(size_t count) {
    // A position past the end is legal after a seek, but substr() would throw there. The position
    // stays where it is.
    if (position >= bytes.size()) return {};
    std::string piece = bytes.substr(position, count);
    position += piece.size();
    return piece;
  }
  void setEOF() {
    // Only one of the two steps acts: the fill when the position lies past the end, the resize
    // when it lies before it.
    grow_with_fill(bytes, position);
    bytes.resize(position);
  }
};

}  // namespace

void grow_with_fill(std::string& bytes, uint64_t length) {
  static constexpr std::string_view kFill = "<-UNINITIALIZED->";
  while (bytes.size() < length) {
    // The text restarts at the old length, not at a multiple of 17, so the size of each growth
    // matters: two growths by 5 give "<-UNI<-UNI", a single one by 10 gives "<-UNINITIA".
    const size_t piece = std::min<uint64_t>(length - bytes.size(), 10240);
    for (size_t i = 0; i < piece; ++i) bytes.push_back(kFill[i % kFill.size()]);
  }
}

// The model starts empty at position 0, so the file must too. Of ten choices three read, three
// write, three seek and one cuts or extends.
std::string compare_with_element_model(IFileEx* file, uint32_t seed, int steps) {
  ElementModel model;
  std::mt19937 random(seed);
  constexpr size_t kScales[] = {4, 300, 9000, 40000};
  for (int step = 0; step < steps; ++step) {
    const size_t count = 1 + random() % kScales[random() % std::size(kScales)];
    const auto choice = random() % 10;
    if (choice < 3) {
      std::string bytes(count, '\0');
      // Shrinks the buffer to what was read, so that a short read at the end compares equal to the
      // model's shorter piece.
      bytes.resize(read_fully(file, bytes.data(), count));
      const uint64_t at = model.position;
      const std::string expected = model.read(count);
      if (bytes != expected) {
        return "read of " + std::to_string(count) + " at " + std::to_string(at) + " in step " + std::to_string(step) +
               " gave " + std::to_string(bytes.size()) + " bytes for " + std::to_string(expected.size()) + " of " +
               std::to_string(model.bytes.size());
      }
    } else if (choice < 6) {
      const std::string bytes = random_bytes(count, seed + step);
      write_bytes(file, bytes);
      model.write(bytes);
    } else if (choice < 9) {
      // Up to 1999 bytes past the end, so that later writes and setEOF() leave gaps. The added
      // 2000 also keeps the divisor above zero while the element is empty.
      model.position = random() % (model.bytes.size() + 2000);
      file->seek(static_cast<int64_t>(model.position), SeekOrigin::Begin);
    } else {
      file->setEOF();
      model.setEOF();
    }
    // Checked after each step, so that a wrong position is reported where it arises and not by a
    // later read.
    if (file->seek(0, SeekOrigin::Current) != model.position) return "position at step " + std::to_string(step);
  }
  file->flush();
  // Reads the whole element once more, as the random reads may have missed some bytes.
  file->seek(0, SeekOrigin::Begin);
  return read_rest(file) == model.bytes ? "" : "the final contents differ";
}

// Runs while folder_ still exists, for members are destroyed after it.
void StorageTest::TearDown() {
  for (const std::string& file : written_) {
    // A test may name a path without making the file.
    if (!std::filesystem::exists(file) || std::ranges::count(unchecked_, file) > 0) continue;
    const ReaderListing listing = read_with_reader(file);
    EXPECT_TRUE(listing.ok) << file << ": " << listing.error;
    if (!listing.ok) continue;
    const auto storage = handle();
    const URL url(u"file", tsu::from_utf8(file));
    storage->open(query<IFileEx>(current_file_system_service()->openURL(url, kOpenRead | kShareReadWrite)).get(),
                  kStorageNoLocks);
    std::vector<std::pair<std::string, std::string>> elements;
    for (const StorageElementInfo& info : storage->list(u"*")) {
      elements.emplace_back(tsu::to_utf8(info.name), get(storage.get(), info.name));
    }
    // Compares vectors, so the order of the elements counts as well as their names and bytes.
    EXPECT_EQ(listing.elements, elements) << file;
  }
}

InterfacePtr<IFileEx> StorageTest::host(std::string_view name, int32_t mode) {
  // Called for its effect: it enters the file in written_, so storages made by fresh() are checked
  // too.
  path(name);
  return query<IFileEx>(current_file_system_service()->openURL(folder_.url(name), mode));
}

InterfacePtr<IStorageFile> StorageTest::handle() { return create_instance<IStorageFile>(kStorage64FileClsid); }

InterfacePtr<IStorageFile> StorageTest::fresh(std::string_view name, uint64_t blockSize, uint32_t flags) {
  auto storage = handle();
  storage->create(host(name, kOpenReadWrite | kOpenTruncate | kShareReadWrite).get(), flags | kStorageCreate,
                  blockSize);
  return storage;
}

// Must store the same string as path() does, since TearDown() compares the two. It may be called
// before or after the file is named.
void StorageTest::unchecked(std::string_view name) { unchecked_.push_back(folder_.path(name).string()); }

std::string StorageTest::path(std::string_view name) {
  std::string file = folder_.path(name).string();
  if (std::find(written_.begin(), written_.end(), file) == written_.end()) written_.push_back(file);
  return file;
}

uint64_t StorageTest::fileSize(std::string_view name) const { return std::filesystem::file_size(folder_.path(name)); }

void StorageTest::put(IStorageFile* storage, const WString& name, std::string_view bytes) {
  const auto file = storage->openElement(name, kOpenWrite | kOpenTruncate);
  write_bytes(file.get(), bytes);
  file->flush();
}

// Shares writing, so it can read an element that another handle still holds open to write.
std::string StorageTest::get(IStorageFile* storage, const WString& name) {
  return read_rest(storage->openElement(name, kOpenRead | kShareReadWrite).get());
}

std::vector<WString> StorageTest::names(IStorageFile* storage, const char16_t* mask) {
  std::vector<WString> result;
  for (const StorageElementInfo& info : storage->list(mask)) result.push_back(info.name);
  return result;
}

ReaderListing read_with_reader(const std::string& path, std::string_view format, size_t prefix) {
  const std::string command = std::string("python3 ") + STORAGE_READER + " --format " + std::string(format) +
                              " --prefix " + std::to_string(prefix) + " '" + path + "' 2>&1";
  // The deleter closes the pipe if reading throws. On the normal path release() gives it up, so
  // that pclose() runs once and its status can be kept.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  ReaderListing listing;
  std::string output;
  std::array<char, 4096> buffer;
  while (const size_t count = fread(buffer.data(), 1, buffer.size(), pipe.get())) output.append(buffer.data(), count);
  const int status = pclose(pipe.release());
  listing.ok = status == 0;
  // Standard error is merged into the output, so this holds the reader's own message.
  if (!listing.ok) listing.error = output;
  // One line per element: the name in UTF-8, a tab, the bytes in hexadecimal.
  for (size_t start = 0; listing.ok && start < output.size();) {
    const size_t end = output.find('\n', start);
    const std::string line = output.substr(start, end - start);
    start = end == std::string::npos ? output.size() : end + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::string bytes;
    // Takes two digits at a time: "6869" gives "hi", and nothing after the tab gives an empty
    // element.
    for (size_t i = tab + 1; i + 1 < line.size(); i += 2)
      bytes.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
    listing.elements.emplace_back(line.substr(0, tab), bytes);
  }
  return listing;
}

}  // namespace vorn::test
