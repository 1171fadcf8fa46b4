/*
 * Writes lists with embedded binary parts in three forms and reads them back: a binary list
 * stream, text with base64, and a packed file that keeps the list first and the parts after it. A
 * test usually produces bytes through stored_bytes, compares them with the expected layout, and
 * opens them again with open_storage. Items and parts share one cursor, so they must be read in
 * the order of the list. Much of the rest concerns release: dropping a part ends it, and dropping
 * the last reference to a storage writes what is pending, which may fail.
 */
#include <thread>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/files/temp_file.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/events.h>
#include <vorn/streams/compression.h>

#include "support/list_storage.h"
#include "support/own_temp_folder.h"
#include "support/raised.h"
#include "support/storages.h"

namespace vorn::test {
namespace {

using namespace std::string_literals;
using enum StorageForm;

// The UTF-8 byte order mark that text lists start with.
const std::string kMark = "\xEF\xBB\xBF";

void put_part(IOutPersistenceStorage& storage, std::string_view bytes) {
  // The part is released at the end of this statement, which ends it before the next item is put.
  write_bytes(storage.binaryPartFile().get(), bytes);
}

std::string next_part(IInPersistenceStorage& storage) { return read_rest(storage.binaryPartFile().get()); }

/// The list {7, part, part, ..., 8}.
auto list_of(std::vector<std::string> parts) {
  // The parts move into the returned function, so it may run after the caller's vector is gone.
  return [parts = std::move(parts)](IOutPersistenceStorage& storage) {
    storage.listStream()->putBeginOfList();
    storage.listStream()->put(7);
    for (const std::string& part : parts) put_part(storage, part);
    storage.listStream()->put(8);
    storage.listStream()->putEndOfList();
  };
}

InterfacePtr<IInPersistenceStorage> at_first_part(InterfacePtr<IInPersistenceStorage> storage) {
  // Takes the opening and the 7 that list_of writes, leaving the cursor on the first part.
  storage->listStream()->getBeginOfList();
  EXPECT_EQ(storage->listStream()->next<int32_t>(), 7);
  return storage;
}

class EveryStorageForm : public TempFolderTest, public testing::WithParamInterface<StorageForm> {};
INSTANTIATE_TEST_SUITE_P(, EveryStorageForm, testing::Values(Binary, Text, Packed));

TEST_P(EveryStorageForm, PartsOfAnySizeReadBackBetweenTheOtherItems) {
  const std::vector<std::string> parts = {"ab", "", random_bytes(3 << 20), "c"};
  // Reads return at most 999 bytes, so the 3 MiB part arrives in thousands of pieces and a reader
  // that trusts a single read would lose data.
  const auto source =
      make<FaultyFile>(make<ModelFile>(stored_bytes(GetParam(), list_of(parts))), Faults{.maxRead = 999});
  const auto storage = at_first_part(open_storage(GetParam(), source.get()));

  std::vector<InterfacePtr<IFileEx>> files;
  for (size_t i = 0; i < parts.size() - 1; ++i) files.push_back(storage->binaryPartFile());
  EXPECT_EQ(read_rest(storage->forwardOnlyBinFile().get()), "c");
  EXPECT_EQ(storage->listStream()->next<int32_t>(), 8);
  // Read only after the storage has gone past them, so each part file must keep its own content
  // and position.
  for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(read_rest(files[i].get()) == parts[i]) << i;
}

TEST_P(EveryStorageForm, AWriteThatFailsAtAnyCallReachesTheCaller) {
  // Around the size of the buffer, so that the end of a part, which a release writes, is once what overflows it.
  for (size_t size = 8180; size < 8194; ++size) {
    const auto write = [&](IOutPersistenceStorage& storage) {
      storage.listStream()->putBeginOfList();
      auto first = storage.binaryPartFile();
      write_bytes(first.get(), std::string(size, 'x'));
      // In the binary form a part is written straight into the list, so the first must end before
      // the second begins. The other forms have to cope with two parts open at once.
      if (GetParam() == Binary) first.reset();
      auto second = storage.binaryPartFile();
      first = nullptr;
      second = nullptr;
      storage.listStream()->putEndOfList();
    };
    // Fails the first call to the file, then the second, and so on, until a run needs fewer calls
    // than that and finishes without a failure.
    for (uint64_t call = 0;; ++call) {
      const auto file = make<FaultyFile>(make<ModelFile>(), Faults{.failAt = call});
      bool raised = false;
      try {
        write_storage(GetParam(), file.get(), write);
      } catch (const Exception&) {
        raised = true;
      }
      // Raised exactly when the file failed: an error swallowed in a release would show up here.
      ASSERT_EQ(raised, file->hasFailed()) << size << " bytes, call " << call;
      // Only this test still refers to the file, so the failed storage has let go of it.
      ASSERT_EQ(file->refcount(), 1);
      if (!raised) break;
    }
  }
}

using BinaryStorage = TempFolderTest;

TEST_F(BinaryStorage, APartIsAListOfItsWrites) {
  const std::string bytes = stored_bytes(Binary, [](IOutPersistenceStorage& storage) {
    const auto part = storage.binaryPartFile();
    for (const char* piece : {"abc", "", "defgh"}) write_bytes(part.get(), piece);
  });
  // The part is a nested list that starts with a 0 and holds one item per write, the empty one
  // included; reading joins them.
  EXPECT_EQ(bytes, write_binary([](ListOutStream& out) {
              out.putBeginOfList();
              out.put(0);
              for (const std::string_view piece : {"abc", "", "defgh"}) out.put(piece);
              out.putEndOfList();
            }));
  EXPECT_EQ(next_part(*open_storage(Binary, bytes)), "abcdefgh");
  EXPECT_EQ(read_rest(open_storage(Binary, bytes)->forwardOnlyBinFile().get(), 2), "abcdefgh");
}

TEST_F(BinaryStorage, AForwardOnlyPartIsSkippedByItsRelease) {
  const std::string bytes = stored_bytes(Binary, list_of({"unread", "half read"}));
  const auto storage = at_first_part(open_storage(Binary, bytes));
  // The returned part is dropped unread, and its release moves the list past "unread".
  storage->forwardOnlyBinFile();

  ForwardOnlyBinFileHolder holder(storage.get());
  holder.closeForwardOnlyBinFile();
  char piece[4];
  EXPECT_EQ(holder.file()->read(piece, 0), 0);
  // The bytes are in the array before the string copies them, because both arguments are evaluated
  // before the constructor runs. Closing then skips the rest of the part, so 8 comes next.
  EXPECT_EQ(std::string(piece, holder.file()->read(piece, 4)), "half");
  holder.closeForwardOnlyBinFile();
  EXPECT_EQ(storage->listStream()->next<int32_t>(), 8);

  // Cut inside the first part. Reading reports it, but the release, which also tries to skip to
  // the end, must stay silent.
  const auto cut = at_first_part(open_storage(Binary, bytes.substr(0, 7)));
  auto part = cut->forwardOnlyBinFile();
  EXPECT_THROW(part->read(piece, 4), ListStreamException);
  EXPECT_NO_THROW(part.reset());
}

TEST_F(BinaryStorage, APartIsAReadOnlyRangeThatOutlivesTheStorage) {
  const auto part = [] {
    const auto storage = at_first_part(open_storage(Binary, stored_bytes(Binary, list_of({"xx", "abcd"}))));
    storage->binaryPartFile();
    return storage->binaryPartFile();
  }();
  EXPECT_EQ(part->seek(3, SeekOrigin::Begin), 3);
  // Seeking before the start stops at 0, while seeking past the end is allowed: 4 + 10 = 14, where
  // nothing is left to read.
  EXPECT_EQ(part->seek(-5, SeekOrigin::Current), 0);
  EXPECT_EQ(read_rest(part.get()), "abcd");
  EXPECT_EQ(part->seek(10, SeekOrigin::End), 14);
  EXPECT_EQ(read_rest(part.get()), "");
  EXPECT_EQ(reason_raised<FileException>([&] { write_bytes(part.get(), "x"); }), FileError::Access);
  EXPECT_EQ(reason_raised<FileException>([&] { part->setEOF(); }), FileError::Access);
}

// Stands in for the technological log and counts the exceptions reported to it, which is how an
// error that cannot be raised becomes visible.
struct CountingTechLog final : ImplementsAggregatable<CountingTechLog, ITechLogService> {
  void createEvent(TechLogEvent** event, const char16_t*, uint32_t, bool) override { *event = nullptr; }
  void commitEvent(TechLogEvent*, uint32_t, TechLogResult*) override {}
  void completeEvent(TechLogResult*) override {}
  void writeException(const Exception&, uint32_t, const char16_t*, uint32_t) override { ++exceptions; }

  std::atomic<int> exceptions = 0;
};
const ServiceEntry<CountingTechLog, ITechLogService> kTechLogClass{"5e0b7c1d-3a52-4f86-9d41-b7c2e8a6f013"_guid};

TEST_F(BinaryStorage, TheLastReleaseRaisesAFailedCloseUnlessAnotherExceptionIsUnderWay) {
  const auto doomed = [] {
    auto adapter = create_stream_adapter(kOutPersistenceStorageClsid);
    adapter->open(make<FaultyFile>(make<ModelFile>(), Faults{.failAt = 0}).get());
    return adapter;
  };
  EXPECT_THROW(doomed(), FileException);
  // The adapter is released first, but the storage pointer still keeps the object alive. The
  // failure comes with the last release, whichever interface it goes through.
  EXPECT_THROW({ const auto storage = query<IOutPersistenceStorage>(doomed()); }, FileException);
  // A second exception during unwinding would end the program, so the failed close is only logged
  // and "first" gets through.
  EXPECT_THROW(
      {
        const auto adapter = doomed();
        throw std::runtime_error("first");
      },
      std::runtime_error);
  // All three failures are logged, also the two that were raised.
  EXPECT_EQ(static_cast<CountingTechLog*>(current_tech_log_service())->exceptions, 3);
}

TEST_F(BinaryStorage, OutlastsAURLThatCannotBeOpenedAndKeepsItsFlag) {
  const URL url = create_temp_file_name();
  const auto adapter = create_stream_adapter(kOutPersistenceStorageClsid);
  const auto storage = query<IOutPersistenceStorage>(adapter);
  EXPECT_FALSE(storage->flag());
  storage->setFlag(true);
  adapter->open(url);
  // The failed open must leave the earlier file in place: the 2 put afterwards is read back from
  // the first URL.
  EXPECT_THROW(adapter->open(scratch.url("missing/file")), FileException);
  storage->listStream()->put(2);
  adapter->close();
  // The flag belongs to the storage, not to the open file, so it was accepted before the open and
  // survives the close.
  EXPECT_TRUE(storage->flag());
  EXPECT_EQ(storage->listStream(), nullptr);

  const auto input = create_stream_adapter(kInPersistenceStorageClsid);
  input->open(url);
  EXPECT_THROW(input->open(scratch.url("missing/file")), FileException);
  EXPECT_EQ(query<IInPersistenceStorage>(input)->listStream()->next<int32_t>(), 2);
}

using TextStorage = TempFolderTest;

TEST_F(TextStorage, PartsStandInTheListAsBase64) {
  EXPECT_EQ(stored_bytes(Text, list_of({"ABC", ""})), kMark + "{7,\r\n{#base64:QUJD},\r\n{#base64:},8}");
}

TEST_F(TextStorage, TheEncodersLineBreaksGainACarriageReturn) {
  // Three zero bytes give four digits "A", so a line of 64 stands for 48 bytes. 51 bytes make 68
  // digits: a full line, the break and "AAAA". The break has two carriage returns, and the reader
  // must skip it.
  const std::string line = std::string(64, 'A') + "\r\r\n";
  const std::pair<size_t, std::string> cases[] = {{48, line.substr(0, 64)}, {51, line + "AAAA"}, {96, line + line}};
  for (const auto& [size, digits] : cases) {
    const std::string zeros(size, '\0');
    const std::string bytes = stored_bytes(Text, [&](IOutPersistenceStorage& storage) { put_part(storage, zeros); });
    EXPECT_EQ(bytes, kMark + "{#base64:" + digits + "}");
    EXPECT_EQ(next_part(*open_storage(Text, bytes)), zeros);
  }
}

TEST_F(TextStorage, ReopensItsOwnURL) {
  const auto adapter = create_stream_adapter(kTextOutPersistenceStorageClsid);
  // The second number is shorter, so digits left over from 100 would be noticed.
  for (const int32_t number : {100, 2}) {
    adapter->open(scratch.url("stored"));
    query<IOutPersistenceStorage>(adapter)->listStream()->put(number);
  }
  adapter->close();
  EXPECT_EQ(scratch.read("stored"), kMark + "2");
}

TEST_F(TextStorage, TheLastReleaseWritesAPendingPart) {
  const auto file = make<ModelFile>();
  auto adapter = create_stream_adapter(kTextOutPersistenceStorageClsid);
  // Before a file is open there is nowhere to put a part, and null is returned.
  EXPECT_EQ(query<IOutPersistenceStorage>(adapter)->binaryPartFile(), nullptr);
  adapter->open(file.get());
  put_part(*query<IOutPersistenceStorage>(adapter), "A");
  adapter.reset();
  EXPECT_EQ(file->bytes, kMark + "{#base64:QQ==}");
}

TEST_F(TextStorage, ReadsTheOlderDataForm) {
  // The digits are those of base64, but the lowest bits come first: Q, U, J, D are 16, 20, 9, 3,
  // and 16 + (20 << 6) + (9 << 12) + (3 << 18) = 0x0C9510, stored as 10 95 0C. An incomplete
  // group, a stray character after whole groups and anything after the padding are ignored.
  const std::pair<std::string, std::string> cases[] = {
      {"{#data:QUJD}", "\x10\x95\x0C"},
      {"{#data:QQ==}", "\x10"},
      {"{#data:QUJ=}", "\x10\x95"},
      {"{#data:QUJDQU}", "\x10\x95\x0C"},
      {"{#data:QUJD!}", "\x10\x95\x0C"},
      {"{#data:QQ==A}", "\x10"},
      {"{#data:Q===}", ""},
      {"{#data:" + std::string(4000, '/') + "}", std::string(3000, '\xFF')},
  };
  for (const auto& [text, bytes] : cases) EXPECT_EQ(next_part(*open_storage(Text, text)), bytes) << text;
}

TEST_F(TextStorage, RefusesMalformedParts) {
  for (const char* text :
       {"{#base64abc:QQ==}", "{#file:f1}", "{#base64", "{#base64:QQ}", "{#base64:QQ==", "{#data:!A}"}) {
    EXPECT_THROW(next_part(*open_storage(Text, text)), ListStreamException) << text;
  }
}

using PackedStorage = TempFolderTest;

// An eight-byte length and the bytes. Passing the length separately makes it possible to write one
// that does not match.
std::string block(const std::string& bytes, uint64_t length) {
  return std::string(reinterpret_cast<const char*>(&length), sizeof length) + bytes;
}
std::string block(const std::string& bytes) { return block(bytes, bytes.size()); }

// Chosen so that its sixteen bytes in memory run from 1 to 16; the first three fields are stored
// with their low byte first.
constexpr GUID kZstdFilterClsid = "04030201-0605-0807-090a-0b0c0d0e0f10"_guid;

struct ZstdFilter final : Implements<ZstdFilter, IFileFilter> {
  const GUID& classId() override { return kZstdFilterClsid; }
  InterfacePtr<IFile> wrapOutput(IFile* target) override { return make_zstd_output_stream_file(target); }
  InterfacePtr<IFile> wrapInput(IFile* source) override { return make_zstd_input_stream_file(source); }
};
const ClassEntry<ZstdFilter> kZstdFilterClass{kZstdFilterClsid};

TEST_F(PackedStorage, TheListIsFollowedByTheNumberedParts) {
  // In the list each part is only a number. The parts follow as a four-byte number and a block,
  // and the header \1\1 says that no filter is used.
  EXPECT_EQ(stored_bytes(Packed, list_of({"ab", ""})),
            "\1\1" + block(kMark + "{7,\r\n{0},\r\n{1},8}") + "\0\0\0\0"s + block("ab") + "\1\0\0\0"s + block(""));
}

TEST_F(PackedStorage, TheHeaderNamesTheFilterAndTheSupplierGivesTheFiles) {
  struct Supplier final : ImplementsOwned<Supplier, IFileFactory> {
    // Hands the storage a file to fill and remembers it, so the test can look at the content after
    // the part was dropped.
    InterfacePtr<IFileEx> createFile() override { return last = make<ModelFile>(); }
    InterfacePtr<ModelFile> last;
  } supplier;

  const auto file = make<ModelFile>();
  auto output = create_instance<IPackedOutPersistenceStorage>(kPackedOutPersistenceStorageClsid);
  output->open(file.get(), make<ZstdFilter>().get());
  list_of({std::string(100000, 'x')})(*output);
  output.reset();
  // The header of a filtered file is \2\1 and the filter's identifier, from which the reader
  // creates the same filter without being told.
  EXPECT_THAT(file->bytes, testing::StartsWith("\2\1\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20"));
  EXPECT_LT(file->bytes.size(), 1000);

  const auto input = create_instance<IPackedInPersistenceStorage>(kPackedInPersistenceStorageClsid);
  InterfacePtr<IFileFilter> filter;
  input->open(filter, make<ModelFile>(file->bytes).get(), &supplier);
  EXPECT_EQ(filter->classId(), kZstdFilterClsid);
  at_first_part(input)->binaryPartFile();
  EXPECT_EQ(supplier.last->bytes, std::string(100000, 'x'));

  // No header, an unknown one, a filter that nobody registered, and an identifier cut one byte
  // short. Opening does not raise but clears the filter left from before; the error comes when the
  // list is asked for.
  for (const std::string& unknown : {""s, "\3\1"s, "\2\1" + std::string(40, 'x'), file->bytes.substr(0, 17)}) {
    input->open(filter, make<ModelFile>(unknown).get(), nullptr);
    EXPECT_EQ(filter, nullptr);
    EXPECT_THROW(input->listStream(), ListStreamException);
  }
}

TEST_F(PackedStorage, PartsAreSkippedForwardOnlyAndLengthsAreNotTrusted) {
  // Without seeking, the unwanted parts have to be read through, and the outcome must be the same.
  for (const bool seekable : {true, false}) {
    const auto open = [&](const std::string& list, const std::string& parts) {
      const auto file = make<ModelFile>("\1\1" + block(list) + parts);
      return open_storage(Packed, make<FaultyFile>(file, Faults{.seekable = seekable}).get());
    };
    const std::string zero = "\0\0\0\0"s;
    const std::string rest = "\1\0\0\0"s + block("one") + "\2\0\0\0"s + block("two");

    // The list asks for part 1 first, so part 0 is passed over on the way, and there is no going
    // back to it afterwards.
    const auto storage = open("{1},{0}", zero + block(std::string(20000, 'x')) + rest);
    EXPECT_EQ(next_part(*storage), "one");
    EXPECT_THROW(next_part(*storage), ListStreamException);
    EXPECT_THROW(next_part(*open("{3}", rest)), ListStreamException);
    // A length beyond the end, one that overflows a signed position when added, and -12: the
    // number and the length take 4 + 8 = 12 bytes, so a skip by -12 would return to the same
    // header forever.
    for (const uint64_t length : {uint64_t{1000}, uint64_t{INT64_MAX}, static_cast<uint64_t>(-12)}) {
      EXPECT_THROW(next_part(*open("{1}", zero + block("", length) + rest)), ListStreamException) << length;
    }
  }
}

TEST_F(PackedStorage, AFileCutAnywhereRaises) {
  const std::string whole = stored_bytes(Packed, list_of({"abc"}));
  for (size_t size = 0; size < whole.size(); ++size) {
    // The error may come from the header, the list or the part, depending on the cut, but its type
    // is the same.
    EXPECT_THROW(next_part(*at_first_part(open_storage(Packed, whole.substr(0, size)))), ListStreamException) << size;
  }
}

using SerializeGuard = TempFolderTest;

TEST_F(SerializeGuard, HearsOnlyItsOwnThreadAndOnlyWhileItLives) {
  struct Handler final : ImplementsOwned<Handler, ISerializeErrorHandler> {
    void onSerializeError(IValue* value) override { heard.push_back(value); }
    // Held as plain addresses, since the value fired here is not an IValue and must not be used as
    // one.
    std::vector<void*> heard;
  } handler;
  const auto value = make<ModelFile>();
  const auto fire = [&] { get_event_service(&process())->fire(kSerializeErrorEvent, nullptr, value->asUnknown()); };

  auto guard = create_serialize_guard(&handler);
  // Fired three times: on this thread, on another one, and after the guard is gone. Only the first
  // may be heard.
  fire();
  std::thread(fire).join();
  guard.reset();
  fire();
  EXPECT_THAT(handler.heard, testing::ElementsAre(value->asUnknown()));
}

}  // namespace
}  // namespace vorn::test
