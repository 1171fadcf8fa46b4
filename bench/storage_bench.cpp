/*
 * Times the storage file format against SQLite, and against itself at two sizes. The directory
 * benchmarks create many small elements, read them in shuffled order and list them; the element
 * benchmarks write two large elements in turns and read them back. The growth benchmarks pair one
 * function with itself at sixteen times the size or depth, to show how the cost rises. Except in
 * the nested writes, which keep one storage open, each pass starts from an emptied or new file.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>

#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/scom/instances.h>
#include <vorn/storage/storage_file.h>
#include <vorn/storage/storage_scheme.h>

#include "comparison.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr int kElements = 20'000;
constexpr size_t kElementSize = 1024;
constexpr size_t kPiece = 64 << 10;
// 134217728 bytes, or 2048 pieces of kPiece. The peer's SQL spells the same number out for
// zeroblob, so the two must change together.
constexpr size_t kLargeElement = 128 << 20;

// Pads the number to six digits, so that names sort as their numbers do: 42 gives "element000042".
// The number may have six digits at most, because the length of the padding is an unsigned
// subtraction.
std::string element_name(int i) {
  std::string name = std::to_string(i);
  return "element" + std::string(6 - name.size(), '0') + name;
}

// SQLITE_ROW and SQLITE_DONE are the good results of a step, so one check serves steps and other
// calls alike. Any other result ends the process, so that a failed call cannot pass for a fast
// one.
void check(int result) {
  if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) std::abort();
}

WString wide(const std::string& text) {
  WString name;
  // One char becomes one UTF-16 unit, which is right for ASCII only, as the element names are.
  for (const char c : text) name.push_back(static_cast<char16_t>(c));
  return name;
}

std::vector<int> shuffled() {
  std::vector<int> order(kElements);
  for (int i = 0; i < kElements; ++i) order[i] = i;
  // The fixed seed gives both sides the same reading order.
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  return order;
}

void directory_ours(benchmark::State& state) {
  const test::TestProcess process;
  const test::ScratchFolder folder;
  const std::string bytes(kElementSize, 'e');
  const std::vector<int> order = shuffled();
  std::string read(kElementSize, '\0');
  for (auto _ : state) {
    const auto host =
        query<IFileEx>(current_file_system_service()->openURL(folder.url("s"), kOpenReadWrite | kOpenTruncate));
    const auto storage = create_instance<IStorageFile>(kStorage64FileClsid);
    storage->create(host.get(), kStorageCreate | kStorageCached | kStorageNoLocks, 4096);
    for (int i = 0; i < kElements; ++i) {
      // The element's pointer is a temporary, released at the end of the statement, before the
      // next element is opened.
      storage->openElement(wide(element_name(i)), kOpenWrite | kOpenTruncate)->write(bytes.data(), bytes.size());
    }
    for (const int i : order) {
      benchmark::DoNotOptimize(storage->openElement(wide(element_name(i)), kOpenRead)->read(read.data(), read.size()));
    }
    benchmark::DoNotOptimize(storage->list(u"*").size());
  }
}

/// A new database with a journal and syncs off, locked for this connection alone, and the given tables.
sqlite3* open_peer(const test::ScratchFolder& folder, const char* schema) {
  const std::string path = folder.path("peer.db").string();
  // Without this the second pass would find the table already there, and CREATE TABLE would fail.
  // The result is ignored, since the first pass has no file to remove. The caller must have closed
  // the previous connection by now.
  std::remove(path.c_str());
  sqlite3* db = nullptr;
  check(sqlite3_open(path.c_str(), &db));
  check(sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr,
                     nullptr, nullptr));
  check(sqlite3_exec(db, schema, nullptr, nullptr, nullptr));
  return db;
}

void directory_peer(benchmark::State& state) {
  const test::ScratchFolder folder;
  const std::string bytes(kElementSize, 'e');
  const std::vector<int> order = shuffled();
  for (auto _ : state) {
    // WITHOUT ROWID keeps the data in the tree of the primary key itself, so finding a row by name
    // takes one search instead of two.
    sqlite3* db = open_peer(folder, "CREATE TABLE e(name TEXT PRIMARY KEY COLLATE NOCASE, data BLOB) WITHOUT ROWID;");
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO e VALUES(?, ?)", -1, &insert, nullptr));
    for (int i = 0; i < kElements; ++i) {
      const std::string name = element_name(i);
      // SQLite copies the name, which dies at the end of this turn of the loop. The bytes below
      // outlive the statement and are bound without a copy.
      sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(insert, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
      check(sqlite3_step(insert));
      // A statement must be reset before it can be bound again.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT data FROM e WHERE name = ?", -1, &select, nullptr));
    for (const int i : order) {
      const std::string name = element_name(i);
      sqlite3_bind_text(select, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      check(sqlite3_step(select));
      benchmark::DoNotOptimize(sqlite3_column_bytes(select, 0));
      sqlite3_reset(select);
    }
    sqlite3_finalize(select);
    sqlite3_stmt* all = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT name, length(data) FROM e ORDER BY name", -1, &all, nullptr));
    while (sqlite3_step(all) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(all, 1));
    sqlite3_finalize(all);
    sqlite3_close(db);
  }
}

void element_io_ours(benchmark::State& state) {
  const test::TestProcess process;
  const test::ScratchFolder folder;
  IFileSystem& files = *current_file_system_service();
  const auto scheme = create_instance<IStorageScheme>(kStorage64SchemeClsid);
  // The elements are opened through the file system by URLs under the mounted root, so the scheme
  // is registered first.
  files.registerScheme(scheme);
  const std::string piece = test::random_bytes(kPiece);
  std::string read(kPiece, '\0');
  for (auto _ : state) {
    folder.write("s", "");
    const URL root = scheme->mountURL(folder.url("s").content(), kOpenReadWrite | kOpenKeep, 4096);
    {
      // The block releases both writers before the elements are opened for reading. Writing in
      // turns, a piece of one and then a piece of the other, makes the two elements grow side by
      // side.
      const InterfacePtr<IFile> elements[] = {files.openURL(URL(root.content() + u"one"), kOpenWrite),
                                              files.openURL(URL(root.content() + u"two"), kOpenWrite)};
      for (size_t done = 0; done < kLargeElement; done += kPiece) {
        for (const auto& element : elements) element->write(piece.data(), piece.size());
      }
      for (const auto& element : elements) element->flush();
    }
    for (const char16_t* name : {u"one", u"two"}) {
      const auto element = files.openURL(URL(root.content() + name), kOpenRead);
      while (element->read(read.data(), read.size()) > 0) benchmark::DoNotOptimize(read.data());
    }
    // Every element pointer has been released by now; the next pass empties the same file and
    // mounts it again.
    scheme->unmount(root);
  }
}

void element_io_peer(benchmark::State& state) {
  const test::ScratchFolder folder;
  const std::string piece = test::random_bytes(kPiece);
  std::string read(kPiece, '\0');
  for (auto _ : state) {
    // sqlite3_blob_write cannot change the size of a blob, so the rows are first made at full size
    // with zeroblob.
    sqlite3* db = open_peer(folder,
                            "CREATE TABLE e(id INTEGER PRIMARY KEY, data BLOB);"
                            "INSERT INTO e VALUES(1, zeroblob(134217728)), (2, zeroblob(134217728));");
    sqlite3_blob* blobs[2] = {};
    for (int i = 0; i < 2; ++i) check(sqlite3_blob_open(db, "main", "e", "data", i + 1, 1, &blobs[i]));
    for (size_t done = 0; done < kLargeElement; done += kPiece) {
      for (sqlite3_blob* blob : blobs) {
        check(sqlite3_blob_write(blob, piece.data(), static_cast<int>(kPiece), static_cast<int>(done)));
      }
    }
    for (sqlite3_blob* blob : blobs) {
      for (size_t done = 0; done < kLargeElement; done += kPiece) {
        check(sqlite3_blob_read(blob, read.data(), static_cast<int>(kPiece), static_cast<int>(done)));
        benchmark::DoNotOptimize(read.data());
      }
      // An open blob handle would keep sqlite3_close from closing the connection.
      sqlite3_blob_close(blob);
    }
    sqlite3_close(db);
  }
}

/// A storage on a disk file with `count` empty elements, created in the order of `order`.
InterfacePtr<IStorageFile> storage_of(const test::ScratchFolder& folder, const std::vector<int>& order) {
  const auto host =
      query<IFileEx>(current_file_system_service()->openURL(folder.url("s"), kOpenReadWrite | kOpenTruncate));
  auto storage = create_instance<IStorageFile>(kStorage64FileClsid);
  storage->create(host.get(), kStorageCreate | kStorageCached, 512);
  // Nothing is written and the pointer goes at once, so the element stays empty.
  for (const int i : order) storage->openElement(wide(element_name(i)), kOpenWrite);
  return storage;
}

std::vector<int> scattered(int count) {
  std::vector<int> order(count);
  for (int i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  return order;
}

/// Creates `count` elements in scattered name order.
void create_scattered(benchmark::State& state, int count) {
  const test::TestProcess process;
  const test::ScratchFolder folder;
  const std::vector<int> order = scattered(count);
  // The storage is released at the end of the statement, so its release is timed together with the
  // creation.
  for (auto _ : state) benchmark::DoNotOptimize(storage_of(folder, order).get());
}

/// Removes `count` elements one by one, from the first name on.
void remove_from_first(benchmark::State& state, int count) {
  const test::TestProcess process;
  const test::ScratchFolder folder;
  const std::vector<int> order = scattered(count);
  for (auto _ : state) {
    // Building the storage is not timed; releasing it at the end of the pass is.
    state.PauseTiming();
    const auto storage = storage_of(folder, order);
    state.ResumeTiming();
    // The padded names sort by number, so each call removes the name that is first at that moment.
    for (int i = 0; i < count; ++i) storage->remove(wide(element_name(i)).c_str());
  }
}

// At sixteen times the size, linear work takes 16 times as long and quadratic work 256 times.
constexpr int kGrowthElements = 1000;

// Each peer is the same work at a sixteenth of the size.
void create_16n(benchmark::State& state) { create_scattered(state, 16 * kGrowthElements); }
void create_n(benchmark::State& state) { create_scattered(state, kGrowthElements); }
void remove_16n(benchmark::State& state) { remove_from_first(state, 16 * kGrowthElements); }
void remove_n(benchmark::State& state) { remove_from_first(state, kGrowthElements); }

constexpr int kNestingLevels = 16;
constexpr int kNestedWrites = 8;
constexpr size_t kNestedElement = 4096;
constexpr size_t kNestedPiece = 64;

/// Writes at scattered places of an element that lies in a storage nested `levels` deep: the storage on disk holds one
/// in its element "inner", which holds the next, down to the one that holds the element written.
void write_nested(benchmark::State& state, int levels) {
  const test::TestProcess process;
  const test::ScratchFolder folder;
  const auto host =
      query<IFileEx>(current_file_system_service()->openURL(folder.url("s"), kOpenReadWrite | kOpenTruncate));
  std::vector<InterfacePtr<IStorageFile>> storages;
  std::vector<InterfacePtr<IFileEx>> elements;
  storages.push_back(create_instance<IStorageFile>(kStorage64FileClsid));
  storages.back()->create(host.get(), kStorageCreate | kStorageCached, 512);
  // elements[k] lies in storages[k] and hosts storages[k + 1]. Sixteen levels make fifteen "inner"
  // elements; with one level the loop does not run, and the storage on disk holds the written
  // element itself.
  for (int level = 1; level < levels; ++level) {
    elements.push_back(query<IFileEx>(storages.back()->openElement(u"inner", kOpenReadWrite | kOpenKeep)));
    storages.push_back(create_instance<IStorageFile>(kStorage64FileClsid));
    storages.back()->create(elements.back().get(), 0, 512);
  }
  IStorageFile& deepest = *storages.back();
  const std::string bytes = test::random_bytes(kNestedElement);
  deepest.openElement(u"e", kOpenWrite | kOpenTruncate)->write(bytes.data(), bytes.size());
  // Made once outside the loop, so later passes go on to new places. The fixed seed gives both
  // depths the same sequence.
  std::mt19937 places(9);
  for (auto _ : state) {
    // Opened and released in each pass, so both are timed along with the eight writes.
    const auto element = query<IFileEx>(deepest.openElement(u"e", kOpenReadWrite | kShareReadWrite));
    for (int i = 0; i < kNestedWrites; ++i) {
      // The places run from 0 to 4031, so a write of 64 bytes ends at 4095 at the latest and does
      // not make the element grow.
      element->seek(static_cast<int64_t>(places() % (kNestedElement - kNestedPiece)), SeekOrigin::Begin);
      element->write(bytes.data(), kNestedPiece);
    }
  }
}

// The same writes sixteen levels down and one.
void write_nested_16n(benchmark::State& state) { write_nested(state, kNestingLevels); }
void write_nested_n(benchmark::State& state) { write_nested(state, 1); }

const Comparison kDirectory{"storage/directory", 1.5, directory_ours, directory_peer};
const Comparison kElementIO{"storage/element-io", 1.0, element_io_ours, element_io_peer};
const Comparison kCreateGrowth{"storage-directory/create-scattered-growth16", 20.0, create_16n, create_n};
const Comparison kRemoveGrowth{"storage-directory/remove-first-growth16", 20.0, remove_16n, remove_n};
const Comparison kNestedGrowth{"storage-nesting/write-growth16", 20.0, write_nested_16n, write_nested_n};

}  // namespace
}  // namespace vorn::bench
