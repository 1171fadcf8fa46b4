/*
 * Checks the native border and line structures below the script layer: their stored list form,
 * equality, hash and difference bits. One rule runs through the tests: an absolute border is
 * described by its own type, width and class, while a style item is described by its id and by the
 * parts its mask marks as overridden. Reading starts from an existing structure, so what an older
 * record lacks keeps a default or earlier value.
 */
#include <climits>

#include <gtest/gtest.h>

#include <vorn/presentation/border.h>

#include "support/list_storage.h"

namespace vorn {
namespace {

using test::deserialize_from;
using test::on_one_line;
using test::serialized;

constexpr GUID kOtherClass = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"_guid;

// The second parameter sets the state before reading, which lets a test see which members a record
// leaves untouched.
template <class Value>
Value read(std::u16string_view text, Value value = {}) {
  deserialize_from(text, value);
  return value;
}

TEST(BorderTest, ListFormsRoundTrip) {
  const OxBorder border(kBorderAbsolute, CompositeID(), {2, 3, kOtherClass}, 0);
  EXPECT_EQ(on_one_line(serialized(border)), u"{3,0,{0},2,3,0,0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}");
  EXPECT_EQ(read<OxBorder>(serialized(border)), border);
  const OxLine line(kBorderStyleItem, CompositeID(-7), {1, -1, kOtherClass, 5}, kLineGap | kBorderWidth);
  // The width -1 is written as an unsigned number, 4294967295, and must come back as -1. The mask
  // 6 joins the width and gap bits, and the gap 5 comes last.
  EXPECT_EQ(on_one_line(serialized(line)), u"{4,1,{-7},1,4294967295,6,5}");
  const OxLine back = read<OxLine>(serialized(line));
  EXPECT_EQ(back, line);
  EXPECT_EQ(back.descr.thickness, -1);
  // This record carries no class, so reading yields the control border class instead of
  // kOtherClass, and the lines still compare equal.
  EXPECT_EQ(back.descr.classID, kControlBorderClassId);
}

TEST(BorderTest, ReadsOlderVersions) {
  // Version 1 stores the id as a bare number and has no class, so the control border class is
  // filled in.
  const OxBorder v1 = read<OxBorder>(u"{1,0,5,4,2,0}");
  EXPECT_EQ(v1.kind, kBorderAbsolute);
  EXPECT_EQ(v1.id, CompositeID(5));
  EXPECT_EQ(v1.descr.type, 4);
  EXPECT_EQ(v1.descr.classID, kControlBorderClassId);
  // Version 0 has one more number between type and width, here 1, which must be skipped to get
  // width 2 and mask 3. The trailing text is ignored.
  const OxBorder v0 = read<OxBorder>(u"{0,1,5,4,1,2,3,\"later\"}");
  EXPECT_EQ(v0.kind, kBorderStyleItem);
  EXPECT_EQ(v0.descr.width, 2);
  EXPECT_EQ(v0.mask, 3U);
  EXPECT_EQ(read<OxBorder>(u"{2,0,1,6,9,0,0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}").descr.classID, kOtherClass);
  OxLine keepsGap;
  keepsGap.descr.gap = 11;
  // Line version 3 has no gap field, so the 11 set beforehand survives.
  EXPECT_EQ(read<OxLine>(u"{3,0,{0},1,2,0,0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}", keepsGap).descr.gap, 11);
}

TEST(BorderTest, EqualityOfClassesAndMasks) {
  const OxBorder nullClass(BorderDescr{1, 2, kNullGuid});
  const OxBorder control(BorderDescr{1, 2, kControlBorderClassId});
  // For borders a null class counts as the control border class. For lines the two differ.
  EXPECT_EQ(nullClass, control);
  EXPECT_NE(OxLine(0, {}, {1, 2, kNullGuid, 0}, 0), OxLine(0, {}, {1, 2, kControlBorderClassId, 0}, 0));
  // Between absolute borders, id and mask play no part.
  EXPECT_EQ(OxBorder(0, CompositeID(1), {1, 2, {}}, 0), OxBorder(0, CompositeID(2), {1, 2, {}}, 7));
  // For style items, widths 2 and 9 do not matter because the mask covers the type alone, but the
  // masks themselves must agree.
  EXPECT_EQ(OxBorder(1, CompositeID(1), {1, 2, {}}, kBorderType), OxBorder(1, CompositeID(1), {1, 9, {}}, kBorderType));
  EXPECT_NE(OxBorder(1, CompositeID(1), {1, 2, {}}, kBorderType), OxBorder(1, CompositeID(1), {1, 2, {}}, 0));
  EXPECT_NE(OxLine(1, CompositeID(1), {1, 2, {}, 3}, kLineGap), OxLine(1, CompositeID(1), {1, 2, {}, 4}, kLineGap));
}

TEST(BorderTest, HashesWrap) {
  EXPECT_EQ(OxBorder(BorderDescr{3, 1, {}}).hash(), (3 * 4) ^ (1 << 17));
  // The product exceeds 32 bits and must wrap to 0xFFFFFFFC, that is -4, so it has to be computed
  // unsigned to avoid signed overflow.
  EXPECT_EQ(OxBorder(BorderDescr{INT32_MAX, 0, {}}).hash(), static_cast<int32_t>(uint32_t{INT32_MAX} * 4));
  EXPECT_EQ(OxLine(0, {}, {1, 2, {}, 3}, 0).hash(), (((3 << 8) ^ 2) << 17) ^ 4);
  const OxLine item(1, CompositeID(-2), {1, 2, {}, 3}, kBorderType | kLineGap);
  // Here too the id wraps: -2 times 4 becomes 0xFFFFFFF8. The 5 is the mask, with the type and gap
  // bits.
  const uint32_t expected = (uint32_t(-2) * 4) ^ (5U << 7) ^ 1 ^ (1U << 9) ^ (3U << 29);
  EXPECT_EQ(static_cast<uint32_t>(item.hash()), expected);
}

TEST(BorderTest, Differences) {
  const OxBorder absolute(BorderDescr{1, 2, {}});
  EXPECT_EQ(borders_diff(absolute, OxBorder(1, {}, {}, 0)), 0x183U);
  // Types agree at 1 and widths 5 and 2 do not, so the width bit alone joins the 0x180 that a
  // change of kind brings.
  EXPECT_EQ(borders_diff(OxBorder(1, CompositeID(3), {1, 5, {}}, kBorderType), absolute), 0x180U | kBorderWidth);
  EXPECT_EQ(borders_diff(absolute, OxBorder(0, CompositeID(4), {1, 2, kOtherClass}, 0)), 0x100U);
  // The gaps 3 and 4 differ. The type bit is reported too, although both types are 1, because just
  // one mask contains it.
  EXPECT_EQ(lines_diff(OxLine(1, {}, {1, 2, {}, 3}, kLineGap), OxLine(1, {}, {1, 2, {}, 4}, kLineGap | kBorderType)),
            kLineGap | kBorderType);
  EXPECT_EQ(lines_diff(OxLine(), OxLine(1, {}, {}, 0)), 0x187U);
}

}  // namespace
}  // namespace vorn
