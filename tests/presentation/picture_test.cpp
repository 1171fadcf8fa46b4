/*
 * Checks the picture structure and its byte data: equality, hashing, moves, the stored records of
 * versions 0 to 4, file type guesses and the life of the bytes. The helpers build an absolute
 * picture over a copied file, send it through a storage and read its bytes back. Tests that store
 * pictures with bytes run in a process; the rest do without one.
 */
#include <gtest/gtest.h>

#include <vorn/base/io/file.h>
#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception_object.h>
#include <vorn/presentation/picture.h>
#include <vorn/scom/instances.h>

#include "support/allocation_watch.h"
#include "support/files.h"
#include "support/list_storage.h"
#include "support/process_test.h"
#include "support/storages.h"

namespace vorn {
namespace {

using test::StorageForm;

constexpr GUID kSomeGuid = "5f1d2c4e-0a9b-4c3d-8e7f-112233445566"_guid;

OxPicture with_attributes(const char16_t* attributes) {
  OxPicture picture{CompositeID(4)};
  picture.attributes = attributes;
  return picture;
}

// The kind is set by hand, since data alone doesn't make a picture absolute.
OxPicture absolute(std::string_view bytes) {
  OxPicture picture;
  picture.kind = OxPicture::Absolute;
  picture.data = create_ox_picture_with_copy_file(make<test::ModelFile>(bytes).get());
  return picture;
}

OxPicture round_trip(StorageForm form, const OxPicture& picture) {
  const std::string stored =
      test::stored_bytes(form, [&](IOutPersistenceStorage& storage) { to_storage(&storage, picture); });
  OxPicture read;
  from_storage(test::open_storage(form, stored).get(), read);
  return read;
}

// Needs a picture with data, and reads a missing file as no bytes.
std::string bytes_of(const OxPicture& picture) {
  const InterfacePtr<IFileEx> file = picture.data->getFile();
  return file ? test::read_rest(file.get()) : std::string();
}

TEST(PictureTest, EqualityOfTheFieldsThatCount) {
  OxPicture a(URL(u"file:///a.png"));
  // With kind Empty the URL and attributes no longer count, so the picture equals a new one.
  a.kind = OxPicture::Empty;
  a.attributes = u"A=1";
  EXPECT_EQ(a, OxPicture());

  OxPicture p{CompositeID(4)};
  OxPicture q{CompositeID(4)};
  q.pixel = {3, 3};
  // The pixels differ, but they count only once hasPixel is set, as the next check shows.
  EXPECT_EQ(p, q);
  p.hasPixel = q.hasPixel = true;
  EXPECT_NE(p, q);
  EXPECT_NE(OxPicture{CompositeID(4)}, OxPicture{CompositeID(4, kSomeGuid)});
  EXPECT_EQ(OxPicture(URL(u"file:///a.png")), OxPicture(URL(u"file:///a.png")));

  const struct {
    const char16_t* a;
    const char16_t* b;
    bool equal;
  } cases[] = {
      {u"A=1;b=X", u"b=x; a=1", true}, {u"A=1", u"", false},    {u"A=1", u"A=1;B=2", false},
      {u"A=1", u"B=1", false},         {u"A=1", u"a=2", false}, {u"", u"", true},
  };
  // Attributes are compared as a set of names and values: order, case and the blank after a
  // semicolon make no difference, but a missing name or another value does.
  for (const auto& c : cases) EXPECT_EQ(with_attributes(c.a) == with_attributes(c.b), c.equal);
}

TEST(PictureTest, Hashes) {
  // The kind takes the top two bits, and for a library picture the id, shifted right by two, fills
  // the others. Id -4 is 0xFFFFFFFC, which gives 0x3FFFFFFF and, with kind 1, 0x7FFFFFFF. A URL
  // isn't hashed, so pictures that differ only there collide.
  EXPECT_EQ(hash_OxPicture(OxPicture()), 0);
  EXPECT_EQ(hash_OxPicture(OxPicture(URL(u"file:///a.png"))), INT32_MIN);
  EXPECT_EQ(hash_OxPicture(OxPicture{CompositeID(-4)}), static_cast<int32_t>(0x40000000 | (uint32_t(-4) >> 2)));
  EXPECT_EQ(hash_OxPicture(OxPicture{CompositeID(3, kSomeGuid)}),
            static_cast<int32_t>(0x40000000 | ((kSomeGuid.Data1 * 5 + 3) >> 2)));
}

TEST(PictureTest, AMoveTakesTheBytesAndAttributesAndCopiesTheRest) {
  OxPicture source = absolute("bytes");
  source.id = CompositeID(5);
  source.url = URL(u"file:///a.png");
  source.attributes = u"A=1";
  IOxPicture* const bytes = source.data.get();
  const OxPicture moved(std::move(source));
  OxPicture assigned;
  // Moving from the emptied source a second time is intended: it shows that assignment also copies
  // kind, id and URL, and that an absolute picture may be left without data.
  assigned = std::move(source);
  for (const OxPicture* left : {&source, &assigned}) {
    EXPECT_EQ(left->kind, OxPicture::Absolute);
    EXPECT_EQ(left->id, CompositeID(5));
    EXPECT_EQ(left->url.content(), u"file:///a.png");
    EXPECT_FALSE(left->data);
    EXPECT_TRUE(left->attributes.empty());
  }
  EXPECT_EQ(moved.data.get(), bytes);
  EXPECT_EQ(moved.attributes, u"A=1");
}

TEST(PictureTest, RecordsOfOlderVersionsKeepWhatTheyLack) {
  OxPicture target = with_attributes(u"K=v");
  target.hasCell = true;
  target.cell = {5, 6};
  // A version 3 record ends with the cell, so reading replaces the id, pixel and cell but keeps
  // the old attributes. The target isn't reset before reading.
  test::read_text(u"{3,1,{7},\"\",1,2,0,1,0,0,8,9}",
                  [&](IInPersistenceStorage* storage) { from_storage(storage, target); });
  EXPECT_EQ(target.id, CompositeID(7));
  EXPECT_EQ(target.cell, Point(8, 9));
  EXPECT_EQ(target.pixel, Point(1, 2));
  EXPECT_EQ(target.attributes, u"K=v");

  // Version 0 writes the id as a bare number and stops before the cell, so (8, 9) stays from the
  // previous read.
  test::read_text(u"{0,1,12,\"\",1,2,1}", [&](IInPersistenceStorage* storage) { from_storage(storage, target); });
  EXPECT_EQ(target.id, CompositeID(12));
  EXPECT_TRUE(target.hasCell);
  EXPECT_EQ(target.cell, Point(8, 9));
}

TEST(PictureTest, RecordsOfLibraryPicturesRoundTrip) {
  OxPicture picture{CompositeID(9)};
  picture.hasCell = true;
  picture.cell = {2, 0};
  picture.attributes = u"A=1";
  const WString text = test::write_text([&](IOutPersistenceStorage* storage) { to_storage(storage, picture); });
  // The last three items are the cell (2, 0) and the attributes, which older records lack. The id
  // is written without a GUID and must read back with an empty one.
  EXPECT_EQ(test::on_one_line(text), u"{4,1,{9},\"\",-1,-1,0,1,0,0,2,0,\"A=1\"}");
  OxPicture read;
  test::read_text(text, [&](IInPersistenceStorage* storage) { from_storage(storage, read); });
  EXPECT_EQ(read, picture);
  EXPECT_TRUE(read.id.emptyUUID());
}

TEST(PictureTest, FileTypeGuesses) {
  // Column two is the guess from two bytes, four the one from up to four bytes. Literals with zero
  // bytes need an explicit length, or the string_view would end at the first zero.
  const struct {
    std::string_view bytes;
    const char16_t* two;
    const char16_t* four;
  } cases[] = {
      {"GIF8", u"", u".gif"},          {"\x89PNG", u".png", u".png"},
      {"\xFF\xD8", u".jpg", u".jpg"},  {"BM", u".bmp", u".bmp"},
      {{"\0\0\1\0", 4}, u"", u".ico"}, {{"\0\0\2\0", 4}, u"", u".cur"},
      {{"\0\0\1", 3}, u"", u""},       {"B", u"", u""},
  };
  for (const auto& c : cases) {
    const auto file = make<test::ModelFile>(c.bytes);
    file->seek(0, SeekOrigin::End);
    file->seek(0, SeekOrigin::Begin);
    EXPECT_EQ(determine_pic_file_extension(file.get()), c.two);
    // A guess must put the position back, because the next reader, here the second guess, starts
    // from it.
    EXPECT_EQ(file->seek(0, SeekOrigin::Current), 0U);
    EXPECT_EQ(determine_pic_file_extension_ext(file.get()), c.four);
    EXPECT_EQ(file->seek(0, SeekOrigin::Current), 0U);
  }
  EXPECT_EQ(determine_pic_file_extension_ext(nullptr), u"");
}

TEST(PictureTest, DirectDataLiesOverTheRestOfTheFile) {
  const std::string bytes = test::random_bytes(1000);
  const auto file = make<test::ModelFile>(bytes);
  file->seek(100, SeekOrigin::Begin);
  // The data begins at the current position of the file and runs to its end: 900 of the 1000
  // bytes, from offset 100. The position of the file itself doesn't move.
  const InterfacePtr<IOxPicture> data = create_ox_picture_direct(static_cast<IFile*>(file.get()));
  EXPECT_EQ(file->seek(0, SeekOrigin::Current), 100U);
  EXPECT_EQ(test::read_rest(data->getFile().get()), bytes.substr(100));
  EXPECT_NE(*data->guid(), kNullGuid);

  // A start beyond the end gives an empty window, not an error or a negative length.
  file->seek(2000, SeekOrigin::Begin);
  const InterfacePtr<IOxPicture> beyond = create_ox_picture_direct(file.get());
  const InterfacePtr<IFileEx> window = beyond->getFile();
  EXPECT_EQ(window->seek(0, SeekOrigin::End), 0U);
  EXPECT_EQ(test::read_rest(window.get()), "");
}

/// A text storage whose binary parts hold the same bytes.
class PartStorage final : public ImplementsOwned<PartStorage, IInPersistenceStorage> {
 public:
  // Keeps only a reference and a view, so the stream and the bytes must outlive the storage.
  PartStorage(ListInStream& stream, std::string_view part) : stream_(stream), part_(part) {}

  ListInStream* listStream() override { return &stream_; }
  InterfacePtr<IFileEx> binaryPartFile() override { return make<test::ModelFile>(part_); }
  InterfacePtr<IFile> forwardOnlyBinFile() override { return binaryPartFile(); }

 private:
  ListInStream& stream_;
  std::string_view part_;
};

TEST(PictureTest, OldAbsoluteRecordsAreReadWithoutAProcess) {
  for (const std::u16string_view record :
       {u"{0,3,0,\"\",-1,-1,1,{}}", u"{1,3,0,\"\",-1,-1,1,{},0}", u"{2,3,0,\"\",-1,-1,1,{},0}"}) {
    OxPicture picture;
    // In these three versions the list holds just a placeholder where the bytes belong, and they
    // come from the binary part of the storage.
    test::read_text(record, [&](ListInStream& in) {
      PartStorage storage(in, "BM-bytes");
      from_storage(&storage, picture);
    });
    EXPECT_EQ(picture.kind, OxPicture::Absolute);
    ASSERT_TRUE(picture.data);
    EXPECT_EQ(bytes_of(picture), "BM-bytes");
  }
}

using PictureStorageTest = test::ProcessTest;

TEST_F(PictureStorageTest, LargeAbsolutePicturesAreCopiedToDisk) {
  const std::string bytes = test::random_bytes(200000);
  const OxPicture picture = absolute(bytes);
  for (const StorageForm form : {StorageForm::Binary, StorageForm::Text}) {
    const OxPicture read = round_trip(form, picture);
    EXPECT_EQ(read, picture);
    // Operator == compares the bytes, so the picture read back is equal. equalOxPicture refuses it
    // because its data is another object with another GUID; a plain copy, which shares the data,
    // passes below.
    EXPECT_FALSE(equalOxPicture(read, picture));
    EXPECT_EQ(bytes_of(read), bytes);
    EXPECT_EQ(read.data->getFile()->url().scheme(), u"file");
    EXPECT_NE(*read.data->guid(), *picture.data->guid());
  }
  const OxPicture small = absolute(bytes.substr(0, 1000));
  EXPECT_NE(small.data->getFile()->url().scheme(), u"file");
  EXPECT_NE(small, picture);
  OxPicture copy = small;
  EXPECT_TRUE(equalOxPicture(copy, small));
  EXPECT_EQ(hash_OxPicture(copy), hash_OxPicture(small));
}

TEST_F(PictureStorageTest, APictureWithoutBytesStoresAnEmptyPart) {
  OxPicture empty;
  empty.kind = OxPicture::Absolute;
  const OxPicture read = round_trip(StorageForm::Binary, empty);
  ASSERT_TRUE(read.data);
  EXPECT_EQ(bytes_of(read), "");
  // A picture without data reads back as one with data of zero bytes, and the two aren't equal.
  EXPECT_NE(read, empty);
}

TEST_F(PictureStorageTest, TheDataObjectStoresItself) {
  const std::string bytes = test::random_bytes(3000);
  const OxPicture picture = absolute(bytes);
  // Leave the shared position elsewhere, as a reader would.
  test::read_rest(picture.data->getFile().get());
  const auto persistent = query<IPersistentObject>(picture.data);
  const std::string stored =
      test::stored_bytes(StorageForm::Binary, [&](IOutPersistenceStorage& storage) { persistent->write(&storage); });
  const auto read = create_instance<IPersistentObject>(kOxPictureDataClsid);
  ASSERT_TRUE(read);
  read->read(test::open_storage(StorageForm::Binary, stored).get());
  EXPECT_EQ(test::read_rest(query<IOxPicture>(read)->getFile().get()), bytes);
}

TEST_F(PictureStorageTest, FailedAllocationsLeakNothing) {
  const std::string bytes = test::random_bytes(5000);
  uint64_t failAt = 0;
  // Each round lets a later allocation fail, until a round finishes with none failing. The
  // pictures are destroyed on leaving the try block, before the balance is read, and the random
  // bytes were allocated before the watch started.
  for (;; ++failAt) {
    test::AllocationWatch watch(failAt);
    try {
      const OxPicture read = round_trip(StorageForm::Binary, absolute(bytes));
      EXPECT_EQ(bytes_of(read), bytes);
    } catch (const std::bad_alloc&) {
    }
    EXPECT_EQ(watch.balance(), 0) << failAt;
    if (!watch.hasFailed()) break;
  }
  // Guards the test itself: a watch that never made an allocation fail would end the loop in its
  // first round.
  EXPECT_GT(failAt, 10U);
}

}  // namespace
}  // namespace vorn
