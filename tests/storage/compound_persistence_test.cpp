/*
 * Writes a list stream with two binary parts through the compound output adapter, looks at the
 * resulting storage elements directly, and reads everything back through the input adapter. List
 * values and parts are interleaved, and the reader has to ask for them in the order in which they
 * were written. A second test checks that the output adapter refuses a file that cannot seek.
 */
#include <string>

#include <gmock/gmock.h>

#include <vorn/base/io/persistence.h>
#include <vorn/errors/exceptions.h>
#include <vorn/storage/compound_persistence.h>
#include <vorn/streams/memory_file.h>

#include "storage_fixture.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;

using CompoundForm = StorageTest;

void write_part(IOutPersistenceStorage* storage, std::string_view bytes) {
  const auto part = storage->binaryPartFile();
  write_bytes(part.get(), bytes);
  part->flush();
}

TEST_F(CompoundForm, KeepsTheListAndEachBinaryPartInElements) {
  // Stays open for the whole test and is read again later, so it needs read access and sharing
  // with the second handle opened on the same file.
  const auto file = host("value", kOpenReadWrite | kOpenTruncate | kShareReadWrite);
  unchecked("value");
  {
    // Both interfaces belong to one object: the adapter opens and closes the file, the storage
    // takes the content. The close comes after the end of the list, before anything reads the
    // file.
    const auto out = create_instance<ICompoundStreamAdapter>(kCompoundOutPersistenceStorageClsid);
    out->open(file.get());
    const auto storage = query<IOutPersistenceStorage>(out);
    ListOutStream& list = *storage->listStream();
    list.putBeginOfList();
    list.put(std::u16string_view(u"picture"));
    write_part(storage.get(), "first part");
    list.put(int32_t{7});
    write_part(storage.get(), std::string(5000, 'x'));
    list.putEndOfList();
    out->close();
  }
  const auto elements = create_instance<IStorageFile>(kStorage32FileClsid);
  elements->open(host("value").get(), 0);
  // The list goes into $Stream$, and the parts are numbered from 1 in the order of their creation.
  EXPECT_THAT(names(elements.get()), ElementsAre(u"$Stream$", u"f0000000001", u"f0000000002"));
  EXPECT_EQ(get(elements.get(), u"f0000000001"), "first part");
  elements->close();

  const auto in = create_instance<ICompoundStreamAdapter>(kCompoundInPersistenceStorageClsid);
  in->open(file.get());
  const auto storage = query<IInPersistenceStorage>(in);
  ListInStream& list = *storage->listStream();
  list.getBeginOfList();
  WString name;
  list.get(name);
  EXPECT_EQ(name, u"picture");
  EXPECT_EQ(read_rest(storage->binaryPartFile().get()), "first part");
  EXPECT_EQ(list.next<int32_t>(), 7);
  // The second part is fetched through the forward-only call, which continues the same sequence of
  // parts as binaryPartFile.
  EXPECT_EQ(read_rest(storage->forwardOnlyBinFile().get()), std::string(5000, 'x'));
  list.getEndOfList();
  EXPECT_TRUE(read_with_reader(path("value"), "oxstg").ok);
}

TEST_F(CompoundForm, RefusesAFileWithoutRandomAccess) {
  const auto out = create_instance<ICompoundStreamAdapter>(kCompoundOutPersistenceStorageClsid);
  const auto plain = make<ModelFile>();
  const InterfacePtr<IFile> forward = make<FaultyFile>(plain, Faults{.seekable = false});
  EXPECT_TRUE(raised<IllegalArgumentException>([&] { out->open(forward.get()); }));
}

}  // namespace
}  // namespace vorn::test
