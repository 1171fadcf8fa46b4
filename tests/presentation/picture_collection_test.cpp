/*
 * Checks the picture collection service: registering, lookup by id and by name, resolving
 * references, the proxy in front of it and the standard set of a new process. Pictures are
 * registered under an id, a list keeps the order of registration, and getPicture, getInfo and
 * resolve go from an id to the data. The compatibility version of the process can redirect one
 * such lookup, and the proxy answers for the process of the calling thread.
 */
#include <thread>

#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/presentation/picture_collection.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/instances.h>

#include "support/process_test.h"

namespace vorn {
namespace {

// Registers pictures in the service of a process that already holds the standard ones, so tests
// address their own from index before onward.
class PictureCollectionTest : public test::ProcessTest {
 protected:
  // Each picture gets cell (2, 3) and no transparent pixel, which the resolving test reads back.
  void add(const CompositeID& id, const char16_t* english, const char16_t* russian, const char16_t* url,
           uint32_t flags = 0) {
    service->registerPicture(id, english, russian, make_resource_text("IDS_PICTURE_TEST"), URL(url), true, Point{2, 3},
                             false, kLastPixel, flags);
  }

  InterfacePtr<IOxPictureColService> service = get_picture_col_service();
  // Must stay below service: members are initialized in the order of declaration, and this one
  // calls through that pointer.
  uint32_t before = service->count();
};

TEST_F(PictureCollectionTest, ARepeatedIdIsListedTwiceAndLookedUpAsTheLater) {
  const CompositeID id(-9001);
  add(id, u"TestPicture", u"ТестоваяКартинка", u"oxres://first", 1);
  add(id, u"TestPictureAgain", u"ТестоваяКартинкаСнова", u"oxres://second", 6);
  ASSERT_EQ(service->count(), before + 2);
  EXPECT_EQ(service->idAt(before), id);
  EXPECT_EQ(service->idAt(before + 1), id);
  // An index past the end, even UINT32_MAX, gives the null id instead of failing.
  EXPECT_EQ(service->idAt(before + 2), kNullCompositeID);
  EXPECT_EQ(service->idAt(UINT32_MAX), kNullCompositeID);

  OxPicture picture;
  service->getPicture(id, picture);
  EXPECT_EQ(picture.kind, OxPicture::AtUrl);
  EXPECT_EQ(picture.url.content(), u"oxres://second");
  PictureInfo info;
  ASSERT_TRUE(service->getInfo(id, info));
  EXPECT_EQ(info.names[0], u"TestPictureAgain");
  EXPECT_EQ(info.flags, 6u);
  EXPECT_STREQ(info.description.key, "IDS_PICTURE_TEST");

  CompositeID found;
  // The earlier name still leads to the id, although getInfo now gives the later names. This
  // lookup ignores case, unlike get_picture_id_by_code below.
  EXPECT_TRUE(service->findByName(u"testpicture", found));
  EXPECT_EQ(found, id);
  EXPECT_TRUE(service->findByName(u"ТЕСТОВАЯКАРТИНКАСНОВА", found));
  EXPECT_EQ(get_picture_id_by_code(service.get(), u"testpicture"), kNullCompositeID);
  // Names are read through the id, so those of the earlier registration are gone.
  EXPECT_EQ(get_picture_id_by_code(service.get(), u"ТестоваяКартинка"), kNullCompositeID);
  EXPECT_EQ(get_picture_id_by_code(service.get(), u"ТестоваяКартинкаСнова"), id);
}

TEST_F(PictureCollectionTest, NamesAndUnknownIds) {
  const CompositeID id("1f2e3d4c-5b6a-4978-8695-a4b3c2d1e0f9"_guid);
  add(id, u"Guided", u"СГуидом", u"oxres://guided");
  // An empty UTF-16 name begins with a zero unit, so its first byte already ends the narrow
  // string.
  EXPECT_STREQ(reinterpret_cast<const char*>(service->name(id, 2)), "");
  EXPECT_EQ(std::u16string_view(service->name(id, 1)), u"СГуидом");
  // Language indexes 0 to 3 exist, and a language without a name gives an empty string, as for 2
  // above. A null pointer means a bad index or an unknown id.
  EXPECT_EQ(service->name(id, 4), nullptr);
  EXPECT_EQ(service->name(id, -1), nullptr);

  const CompositeID unknown(7, "1f2e3d4c-5b6a-4978-8695-a4b3c2d1e0f9"_guid);
  EXPECT_EQ(service->name(unknown, 0), nullptr);
  OxPicture picture(URL(u"file:///kept.png"));
  // For an unknown id only the kind is reset; the URL that was there stays, so callers must look
  // at the kind first.
  service->getPicture(unknown, picture);
  EXPECT_EQ(picture.kind, OxPicture::Empty);
  EXPECT_EQ(picture.url.content(), u"file:///kept.png");
  PictureInfo info;
  info.flags = 42;
  // A failed getInfo or findByName leaves its output as it was, which the preset 42 and 5 show.
  EXPECT_FALSE(service->getInfo(unknown, info));
  EXPECT_EQ(info.flags, 42u);
  CompositeID found(5);
  EXPECT_FALSE(service->findByName(u"Nothing", found));
  EXPECT_EQ(found, CompositeID(5));
}

TEST_F(PictureCollectionTest, OldApplicationsSeeTheEarlierPictures) {
  const CompositeID asked("97c5a6d5-47ed-43f9-8c8c-10e9903c23d2"_guid);
  add(asked, u"NewPicture", u"НоваяКартинка", u"oxres://new");
  add(CompositeID(-5), u"OldPicture", u"СтараяКартинка", u"oxres://old");
  const struct {
    int32_t version;
    const char16_t* url;
  } cases[] = {{80316, u"oxres://old"},
               {80317, u"oxres://new"},
               {1, u"oxres://old"},
               {kDefaultCompatibilityVersion, u"oxres://new"}};
  // The switch lies between 80316 and 80317: below it the asked GUID yields the picture of id -5,
  // from it on its own. The -5 registered here comes later than the standard ones and so replaces
  // them in lookups.
  for (const auto& c : cases) {
    set_compatibility_version(process(), c.version);
    OxPicture picture;
    service->getPicture(asked, picture);
    EXPECT_EQ(picture.url.content(), c.url) << c.version;
  }
}

TEST_F(PictureCollectionTest, ResolvesLibraryReferencesToBarePictures) {
  const CompositeID id(-9002);
  add(id, u"Resolved", u"Разрешенная", u"oxres://resolved");
  // The result carries the data of the picture but neither the id nor the library kind, so it can
  // be used without the collection.
  const OxPicture resolved = service->resolve({OxPicture::Library, id});
  EXPECT_EQ(resolved.kind, OxPicture::AtUrl);
  EXPECT_EQ(resolved.url.content(), u"oxres://resolved");
  EXPECT_TRUE(resolved.hasCell);
  EXPECT_EQ(resolved.cell.x, 2);
  EXPECT_EQ(resolved.cell.y, 3);
  EXPECT_FALSE(resolved.hasPixel);
  EXPECT_EQ(resolved.id, kNullCompositeID);
  EXPECT_EQ(resolved.data, nullptr);
  // Only a library reference is looked up: with kind Empty even a known id gives an empty picture.
  EXPECT_EQ(service->resolve({OxPicture::Empty, id}).kind, OxPicture::Empty);
  EXPECT_EQ(service->resolve({OxPicture::Library, CompositeID(-9003)}).kind, OxPicture::Empty);
}

TEST_F(PictureCollectionTest, TheProxyForwardsAndIsEmptyWithoutAProcess) {
  add(CompositeID(-9004), u"Proxied", u"ЧерезПосредника", u"oxres://proxied");
  const auto proxy = create_instance<IOxPictureCol>(kPictureColProxyClsid);
  ASSERT_TRUE(proxy);
  EXPECT_EQ(proxy->count(), service->count());
  CompositeID found;
  EXPECT_TRUE(proxy->findByName(u"PROXIED", found));
  EXPECT_EQ(found, CompositeID(-9004));
  EXPECT_EQ(proxy->resolve({OxPicture::Library, found}).url.content(), u"oxres://proxied");
  // The cast gives both pointers the same type, which the braced list needs.
  for (IOxPictureCol* collection : {static_cast<IOxPictureCol*>(service.get()), proxy.get()}) {
    EXPECT_EQ(collection->collectionGuid(), kPictureCollectionGuid);
    EXPECT_EQ(collection->version(), null_object_version());
  }

  // A new thread belongs to no process, so the same proxy that worked above now finds no service
  // and gives empty answers. Joining at once keeps the captured locals alive while the thread uses
  // them.
  std::thread([&] {
    EXPECT_EQ(get_picture_col_service(), nullptr);
    EXPECT_EQ(proxy->count(), 0u);
    EXPECT_EQ(proxy->name(found, 0), nullptr);
    EXPECT_EQ(proxy->idAt(0), kNullCompositeID);
    CompositeID none;
    EXPECT_FALSE(proxy->findByName(u"Proxied", none));
    PictureInfo info;
    EXPECT_FALSE(proxy->getInfo(found, info));
    OxPicture picture(URL(u"oxres://kept"));
    proxy->getPicture(found, picture);
    EXPECT_EQ(picture.kind, OxPicture::Empty);
    EXPECT_EQ(proxy->resolve({OxPicture::Library, found}).kind, OxPicture::Empty);
    // The GUID of the collection is constant and needs no service.
    EXPECT_EQ(proxy->collectionGuid(), kPictureCollectionGuid);
  }).join();
}

TEST_F(PictureCollectionTest, AProcessStartsWithTheStandardPictures) {
  ASSERT_EQ(before, 100u);
  EXPECT_EQ(service->idAt(99), CompositeID(-5));
  // Id -5 is registered twice in the standard set, at 85 and at 99, and a lookup gives the one at
  // 99.
  EXPECT_EQ(service->idAt(85), CompositeID(-5));

  CompositeID russian;
  CompositeID english;
  ASSERT_TRUE(service->findByName(u"ДобавитьЭлементСписка", russian));
  ASSERT_TRUE(service->findByName(u"addlistitem", english));
  EXPECT_EQ(russian, english);
  EXPECT_FALSE(russian.emptyUUID());
  EXPECT_EQ(service->idAt(0), russian);
  const CompositeID refresh = get_picture_id_by_code(service.get(), u"Refresh");
  EXPECT_EQ(refresh, service->idAt(10));
  EXPECT_FALSE(refresh.emptyUUID());
  // The lookup by code is exact about case, while findByName took lower-case names above.
  EXPECT_EQ(get_picture_id_by_code(service.get(), u"refresh"), kNullCompositeID);
  EXPECT_EQ(get_picture_id_by_code(service.get(), u"Обновить"), refresh);

  CompositeID print;
  ASSERT_TRUE(service->findByName(u"print", print));
  EXPECT_EQ(print, CompositeID(-13));
  OxPicture picture;
  service->getPicture(print, picture);
  EXPECT_EQ(picture.kind, OxPicture::AtUrl);
  EXPECT_EQ(picture.url.content(), URL(u"oxres", u"vorn/tbglfile.zip").content());
  EXPECT_TRUE(picture.hasCell);
  EXPECT_EQ(picture.cell.x, 5);
  EXPECT_EQ(picture.cell.y, 0);
  EXPECT_TRUE(picture.hasPixel);
  EXPECT_EQ(picture.pixel.x, -1);
  // A hasPixel that is true with the pixel (-1, -1) is a real setting here, not a missing one;
  // compare hasPixel false with kLastPixel in add.
  EXPECT_EQ(picture.pixel.y, -1);

  CompositeID history;
  ASSERT_TRUE(service->findByName(u"History", history));
  PictureInfo info;
  ASSERT_TRUE(service->getInfo(history, info));
  EXPECT_EQ(info.names[1], u"История");
  EXPECT_TRUE(info.names[2].empty());
  EXPECT_TRUE(info.names[3].empty());
  EXPECT_FALSE(info.description.literal);
  EXPECT_STREQ(info.description.module, kOwnModuleName);
  EXPECT_STREQ(info.description.key, "IDS_PICTURE_HISTORYSEARCH_DESCR");
  EXPECT_FALSE(resolve_resource_text(info.description).empty());
  EXPECT_EQ(info.flags, 0u);

  // Old applications see the input-field calendar under the calendar's GUID.
  set_compatibility_version(process(), 80316);
  service->getPicture(CompositeID("97c5a6d5-47ed-43f9-8c8c-10e9903c23d2"_guid), picture);
  EXPECT_EQ(picture.url.content(), URL(u"oxres", u"vorn/edtButtons.zip").content());
  EXPECT_EQ(picture.cell.x, 1);
}

TEST(StandardPicturesTest, AProcessWithoutACollectionGetsNone) {
  const test::TestProcess testProcess;
  // The test has a process of its own, because taking the service away would spoil a shared one.
  // Registering the standard pictures then throws instead of silently doing nothing.
  ASSERT_TRUE(testProcess.process().revokeService(kPictureColServiceClsid));
  EXPECT_THROW(register_standard_pictures(testProcess.process()), IllegalStateException);
}

}  // namespace
}  // namespace vorn
