/*
 * Checks two small containers: a bag that keeps values under integer keys and carries an
 * identifier, and a holder that shares ownership of one object at a time.
 */
#include <vorn/objects/holders.h>
#include <vorn/scom/instances.h>

#include "support/files.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

using HoldersTest = ProcessTest;

TEST_F(HoldersTest, TheBagKeepsOneValueForEachKey) {
  const auto bag = create_instance<IValueBag>(kValueBagClsid);
  EXPECT_EQ(bag->getGUID(), kNullGuid);
  // The 9 shows that a failed get leaves its output untouched.
  Value out = 9;
  EXPECT_FALSE(bag->get(1, out));
  EXPECT_TRUE(out.equals(9));
  bag->set(1, Value(u"a"));
  // A second set under the same key replaces the first value.
  bag->set(1, Value(u"b"));
  bag->set(-5, Value(2));
  EXPECT_TRUE(bag->get(1, out));
  EXPECT_TRUE(out.equals(u"b"));
  EXPECT_TRUE(bag->get(-5, out));
  EXPECT_TRUE(out.equals(2));
  constexpr GUID kId = "12345678-9abc-4def-8123-456789abcdef"_guid;
  bag->setGUID(kId);
  EXPECT_EQ(bag->getGUID(), kId);
  EXPECT_FALSE(Type(kValueBagTypeId).hasCtor(0));
}

TEST_F(HoldersTest, TheHolderReleasesWhatItHeldBefore) {
  const auto holder = create_instance<IObjectHolder>(kObjectHolderClsid);
  EXPECT_EQ(holder->held(), nullptr);
  const auto first = make<FaultyFile>(make<ModelFile>());
  holder->attach(first->asUnknown());
  EXPECT_EQ(holder->held(), first->asUnknown());
  // One reference belongs to the local variable and one to the holder; attaching null gives up the
  // latter.
  EXPECT_EQ(first->refcount(), 2);
  holder->attach(nullptr);
  EXPECT_EQ(first->refcount(), 1);
  EXPECT_EQ(holder->held(), nullptr);
}

}  // namespace
}  // namespace vorn::test
