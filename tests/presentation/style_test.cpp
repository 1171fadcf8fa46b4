/*
 * Checks the real style classes: the map of values behind BaseStyle, the wrapper that holds an
 * inner style, and the descriptions made by create_ox_style_description. Most tests build small
 * local subclasses directly, while the one that creates objects by class id runs on the
 * ProcessTest fixture. Values come from the object asked, whereas a description may come from an
 * inner style or be merged with a parent's items. Several tests fill the out argument beforehand,
 * because whether a call overwrites it is part of the contract.
 */
#include <vector>

#include <gtest/gtest.h>

#include <vorn/presentation/constants.h>
#include <vorn/presentation/style.h>
#include <vorn/scom/instances.h>

#include "support/process_test.h"

namespace vorn {
namespace {

constexpr GUID kItemGuid = "2c9e5a10-7b41-4d63-9f2e-81a04b6c3d57"_guid;
// Red sits in the lowest byte, so 0x0000FF is red.
constexpr Color kRed = absolute_color(0x0000FF);
constexpr Color kGreen = absolute_color(0x00FF00);

// These share the number 5 and differ in the GUID alone, so as keys they are two separate entries.
const CompositeID kFive{5};
const CompositeID kFiveWithGuid{5, kItemGuid};

Font arial(int32_t height) {
  OxLogFont logFont;
  logFont.lfHeight = height;
  logFont.setFaceName(u"Arial");
  return Font(logFont, true, 100);
}

class Style final : public Implements<Style, BaseStyle> {
 public:
  Style() = default;
  // Hands the other style's state to the base, which gives the copy test a second object that
  // starts from the entries of the first.
  explicit Style(const BaseStyle& other) : Implements(other) {}
};
class Wrapper final : public Implements<Wrapper, BaseStyleWrapper> {};

OxStyleEntryInfo item(const char16_t* name, int32_t kind = kColorStyleEntry) {
  // One name serves both languages; the fields left out, such as description and flag, keep their
  // defaults.
  return {.englishName = name, .russianName = name, .kind = kind};
}

std::vector<CompositeID> ids_of(IOxStyleDescription& description) {
  std::vector<CompositeID> ids;
  // Copies the ids in index order, so comparing the result checks the order as well as the
  // content.
  for (uint32_t index = 0; index < description.entriesCount(); ++index) ids.push_back(description.getEntryIdAt(index));
  return ids;
}

TEST(StyleTest, ValueOfAnotherKindIsKeptAndReadsAsTheDefaultOfTheKindAsked) {
  InterfacePtr<Style> style = make<Style>();
  style->setColor(kFive, kRed);
  // The id already holds a colour, and setting a font does not replace it. To change the kind of
  // an entry, it would have to be removed first.
  style->setFont(kFive, arial(100));

  Color color;
  ASSERT_TRUE(style->getColor(kFive, color));
  EXPECT_EQ(color, kRed);
  Font font = arial(120);
  // True means that the id exists, not that it holds a font. The out value is overwritten with a
  // default Font, so the height of 120 is lost.
  ASSERT_TRUE(style->getFont(kFive, font));
  EXPECT_EQ(font, Font());
  // Starts as a reference to item 3, to show that the default border replaces the kind and the id
  // as well.
  OxBorder border(CompositeID(3));
  ASSERT_TRUE(style->getBorder(kFive, border));
  EXPECT_EQ(border.kind, kBorderAbsolute);
  EXPECT_EQ(border.id, CompositeID());
}

TEST(StyleTest, AbsentIdReadsFalseAndLeavesTheOutValue) {
  InterfacePtr<Style> style = make<Style>();
  // Filled with values other than the defaults, so that a reset on a miss would show.
  OxLine line(kBorderStyleItem, CompositeID(9), {.type = 2, .thickness = 3}, kBorderWidth);
  const OxLine before = line;
  EXPECT_FALSE(style->getLine(kFive, line));
  EXPECT_EQ(line, before);

  style->setColor(kFive, kRed);
  style->setFont(CompositeID(6), arial(100));
  // Removing an absent id reports false and disturbs nothing; kFive is still there to be removed
  // on the next line.
  EXPECT_FALSE(style->removeEntry(CompositeID(7)));
  EXPECT_TRUE(style->removeEntry(kFive));
  Color color = kGreen;
  EXPECT_FALSE(style->getColor(kFive, color));
  EXPECT_EQ(color, kGreen);

  style->removeAll();
  Font font;
  EXPECT_FALSE(style->getFont(CompositeID(6), font));
}

TEST(StyleTest, IdsWithAndWithoutGuidAreDistinct) {
  InterfacePtr<Style> style = make<Style>();
  style->setColor(kFive, kRed);
  style->setColor(kFiveWithGuid, kGreen);
  Color color;
  ASSERT_TRUE(style->getColor(CompositeID(5), color));
  EXPECT_EQ(color, kRed);
  ASSERT_TRUE(style->getColor(CompositeID(5, kItemGuid), color));
  EXPECT_EQ(color, kGreen);
}

TEST(StyleTest, CopySharesEntriesButNotTheMap) {
  InterfacePtr<Style> original = make<Style>();
  original->setColor(kFive, kRed);
  original->setColor(CompositeID(6), kRed);
  // The cast picks the constructor that takes a BaseStyle. From here on both styles point at the
  // same entries, but each has its own map of them.
  InterfacePtr<Style> copy = make<Style>(static_cast<const BaseStyle&>(*original));

  // Writes into the shared entry, so the original reads green as well. The next two calls add and
  // remove keys in the copy's own map, which the original does not notice: it lacks 7 and keeps 6.
  copy->setColor(kFive, kGreen);
  copy->setColor(CompositeID(7), kGreen);
  EXPECT_TRUE(copy->removeEntry(CompositeID(6)));

  Color color;
  ASSERT_TRUE(original->getColor(kFive, color));
  EXPECT_EQ(color, kGreen);
  EXPECT_FALSE(original->getColor(CompositeID(7), color));
  EXPECT_TRUE(original->getColor(CompositeID(6), color));
}

TEST(StyleTest, MovedFromStyleIsEmpty) {
  InterfacePtr<Style> source = make<Style>();
  InterfacePtr<Style> parent = make<Style>();
  source->setColor(kFive, kRed);
  source->setParentStyle(parent.get());
  InterfacePtr<Style> target = make<Style>();
  // The casts select the move assignment of BaseStyle, which carries over the entries and the
  // parent. The source must remain usable and answer as an empty style with no parent.
  static_cast<BaseStyle&>(*target) = std::move(static_cast<BaseStyle&>(*source));

  Color color;
  EXPECT_FALSE(source->getColor(kFive, color));
  EXPECT_EQ(source->getParentStyle(), nullptr);
  EXPECT_TRUE(target->getColor(kFive, color));
  EXPECT_EQ(target->getParentStyle(), parent.get());
}

TEST(StyleTest, ParentAndDescriptionAreHeldAndCleared) {
  InterfacePtr<Style> style = make<Style>();
  InterfacePtr<Style> parent = make<Style>();
  InterfacePtr<IOxStyleDescription> description = create_ox_style_description({}, nullptr);
  style->setParentStyle(parent.get());
  style->setStyleDescription(description.get());
  EXPECT_EQ(style->getParentStyle(), parent.get());
  EXPECT_EQ(style->getDescription(), description.get());

  // The style's own references keep them alive.
  IOxStyle* held = parent.get();
  parent = nullptr;
  // AddRef returns the new count: one reference held by the style plus the one just added. The
  // Release below restores the balance, so that clearing the parent can free it.
  EXPECT_EQ(held->AddRef(), 2u);
  held->Release();

  style->setParentStyle(nullptr);
  style->setStyleDescription(nullptr);
  EXPECT_EQ(style->getParentStyle(), nullptr);
  EXPECT_EQ(style->getDescription(), nullptr);
}

TEST(StyleTest, WrapperDescriptionIsItsOwnElseTheInnerOnes) {
  InterfacePtr<Wrapper> wrapper = make<Wrapper>();
  EXPECT_EQ(wrapper->getDescription(), nullptr);

  InterfacePtr<Style> inner = make<Style>();
  InterfacePtr<IOxStyleDescription> innerDescription = create_ox_style_description({}, nullptr);
  inner->setStyleDescription(innerDescription.get());
  wrapper->setInnerStyle(inner.get());
  EXPECT_EQ(wrapper->getInnerStyle(), inner.get());
  // The wrapper has no description yet, so the question passes to the inner style.
  EXPECT_EQ(wrapper->getDescription(), innerDescription.get());

  InterfacePtr<IOxStyleDescription> own = create_ox_style_description({}, nullptr);
  // A description of its own takes precedence, although the inner style still has one.
  wrapper->setStyleDescription(own.get());
  EXPECT_EQ(wrapper->getDescription(), own.get());

  // The inner style's values are not the wrapper's.
  inner->setColor(kFive, kRed);
  Color color;
  EXPECT_FALSE(wrapper->getColor(kFive, color));
}

TEST(StyleTest, WrappersNestedInACircleEndTheirDescriptionChain) {
  InterfacePtr<Wrapper> first = make<Wrapper>();
  InterfacePtr<Wrapper> second = make<Wrapper>();
  InterfacePtr<Wrapper> third = make<Wrapper>();
  // Closes a ring: first, second, third and back to first. None has a description, so the search
  // along the inner links has to notice the return and answer null.
  first->setInnerStyle(second.get());
  second->setInnerStyle(third.get());
  third->setInnerStyle(first.get());
  EXPECT_EQ(first->getDescription(), nullptr);
  EXPECT_EQ(third->getDescription(), nullptr);

  InterfacePtr<IOxStyleDescription> description = create_ox_style_description({}, nullptr);
  third->setStyleDescription(description.get());
  // Two links away: first asks second, which asks third. The ring does not stop a description from
  // being found on the way.
  EXPECT_EQ(first->getDescription(), description.get());
  EXPECT_EQ(second->getDescription(), description.get());

  // Opens the ring again; otherwise the wrappers would hold each other and outlive the local
  // pointers.
  third->setInnerStyle(nullptr);
}

using StyleClassTest = test::ProcessTest;

TEST_F(StyleClassTest, ClassesAnswerTheirInterfaces) {
  InterfacePtr<IStyleEdit> style = create_instance<IStyleEdit>(kStyleClsid);
  ASSERT_NE(style, nullptr);
  EXPECT_NE(query<IOxStyle>(style), nullptr);
  // A plain style must not claim to be nested, since callers can tell the two apart by this query.
  EXPECT_EQ(query<IOxNestedStyle>(style), nullptr);

  InterfacePtr<IOxNestedStyle> wrapper = create_instance<IOxNestedStyle>(kStyleWrapperClsid);
  ASSERT_NE(wrapper, nullptr);
  InterfacePtr<IStyleEdit> edit = query<IStyleEdit>(wrapper);
  ASSERT_NE(edit, nullptr);
  // Written through one interface and read through another: both must reach the same object and
  // its own map.
  edit->setColor(kFive, kRed);
  Color color;
  EXPECT_TRUE(query<IOxStyle>(wrapper)->getColor(kFive, color));
  EXPECT_EQ(color, kRed);

  InterfacePtr<IOxStyleDescription> description = create_instance<IOxStyleDescription>(kStyleDescriptionClsid);
  ASSERT_NE(description, nullptr);
  // An instance created by class id starts with no items.
  EXPECT_EQ(description->entriesCount(), 0u);
  EXPECT_EQ(query<IOxStyle>(description), nullptr);
}

TEST(StyleDescriptionTest, EmptyDescriptionAnswersTheInvalidIdPastTheEnd) {
  InterfacePtr<IOxStyleDescription> description = create_ox_style_description({}, nullptr);
  EXPECT_EQ(description->entriesCount(), 0u);
  // Even an empty description returns a valid reference, to an id made of INT32_MIN and an empty
  // GUID. Callers recognise the end by that id or by the count.
  EXPECT_EQ(description->getEntryIdAt(0), kInvalidOxStyleEntryId);
  EXPECT_EQ(description->getEntryIdAt(0).id(), INT32_MIN);
  EXPECT_TRUE(description->getEntryIdAt(0).emptyUUID());
}

TEST(StyleDescriptionTest, ParentItemsComeFirstAndTheFirstRecordOfAnIdWins) {
  const CompositeID a(1), b(2), c(3);
  const std::vector<OxStyleItem> parentItems{{a, item(u"A")}, {b, item(u"B")}};
  InterfacePtr<IOxStyleDescription> parent = create_ox_style_description(parentItems, nullptr);
  const std::vector<OxStyleItem> items{{b, item(u"OtherB")}, {c, item(u"C")}, {c, item(u"OtherC")}};
  InterfacePtr<IOxStyleDescription> description = create_ox_style_description(items, parent.get());

  // The parent gives a and b. Of the three own items, b is already taken and the second c repeats
  // the first, so just one c is added, at the end.
  EXPECT_EQ(ids_of(*description), (std::vector{a, b, c}));
  OxStyleEntryInfo info;
  ASSERT_TRUE(description->getEntryInfo(b, info));
  // The parent's record stays in force here, which is the reverse of the service's
  // getStyleDescription, where the style's own record wins.
  EXPECT_EQ(info.englishName, u"B");
  ASSERT_TRUE(description->getEntryInfo(c, info));
  EXPECT_EQ(info.englishName, u"C");
  EXPECT_TRUE(description->existEntry(a));

  info.englishName = u"kept";
  // A miss returns false and leaves the earlier contents of info in place.
  EXPECT_FALSE(description->getEntryInfo(CompositeID(4), info));
  EXPECT_EQ(info.englishName, u"kept");
  EXPECT_FALSE(description->existEntry(CompositeID(1, kItemGuid)));
}

TEST(StyleDescriptionTest, IdsWithAndWithoutGuidAreTwoItems) {
  const std::vector<OxStyleItem> items{{CompositeID(7), item(u"Plain")}, {CompositeID(7, kItemGuid), item(u"Own")}};
  InterfacePtr<IOxStyleDescription> description = create_ox_style_description(items, nullptr);
  EXPECT_EQ(description->entriesCount(), 2u);
  OxStyleEntryInfo info;
  ASSERT_TRUE(description->getEntryInfo(CompositeID(7, kItemGuid), info));
  EXPECT_EQ(info.englishName, u"Own");
}

/// Lists ids of which it knows nothing.
class ForgetfulDescription final : public Implements<ForgetfulDescription, IOxStyleDescription> {
 public:
  uint32_t entriesCount() override { return 1; }
  const CompositeID& getEntryIdAt(uint32_t) override { return id_; }
  bool getEntryInfo(const CompositeID&, OxStyleEntryInfo&) override { return false; }
  // Claims that the item exists while getEntryInfo denies it; the next test depends on this
  // contradiction.
  bool existEntry(const CompositeID&) override { return true; }

 private:
  CompositeID id_{11};
};

TEST(StyleDescriptionTest, ParentItemWithoutRecordGetsTheDefaultRecord) {
  InterfacePtr<ForgetfulDescription> parent = make<ForgetfulDescription>();
  // The parent has already taken id 11, so this record is not used, even though the parent has
  // none to give.
  const std::vector<OxStyleItem> items{{CompositeID(11), item(u"Eleven", kFontStyleEntry)}};
  InterfacePtr<IOxStyleDescription> description = create_ox_style_description(items, parent.get());
  ASSERT_EQ(description->entriesCount(), 1u);
  // Filled with a name and the line kind, so that anything left unwritten would show. The lookup
  // succeeds and replaces them with an empty name and the colour kind of a default record.
  OxStyleEntryInfo info = item(u"x", kLineStyleEntry);
  ASSERT_TRUE(description->getEntryInfo(CompositeID(11), info));
  EXPECT_TRUE(info.englishName.empty());
  EXPECT_TRUE(info.description.literal);
  EXPECT_TRUE(info.description.text.empty());
  EXPECT_EQ(info.kind, kColorStyleEntry);
  EXPECT_EQ(info.flag, 0);
}

}  // namespace
}  // namespace vorn
