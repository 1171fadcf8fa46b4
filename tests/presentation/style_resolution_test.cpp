/*
 * Feeds hand-built styles to the presentation service and checks how references to style items
 * turn into concrete colours, fonts, borders and lines. A search begins at the style passed in,
 * tries its nested style before its parent, then goes on to the current style and the standard
 * style, and ends in a fixed fallback value. Further tests cover a replaceable source of colour
 * numbers and the lookup of item descriptions along the same chain. The service keeps its current
 * style and provider between calls, so tests that set them clear them before they finish.
 */
#include <vorn/presentation/borders_lines.h>
#include <vorn/presentation/constants.h>
#include <vorn/presentation/style.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/scom/class_map.h>

#include "presentation/style_doubles.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

// Negative ids without a GUID, in the same form as the standard items used below, such as -1 and
// -20. The standard style has no colour for kInk, kPaper or kUnknown, so they reach the fallback
// unless a test style defines them.
const CompositeID kInk(-101);
const CompositeID kPaper(-102);
const CompositeID kFace(-103);
const CompositeID kFrame(-104);
const CompositeID kRule(-105);
const CompositeID kUnknown(-999);

class StyleResolutionTest : public ProcessTest {
 protected:
  // Without a style, the search starts at the current one. The result is a COLORREF, with red in
  // the lowest byte: 0x0000FF is red, and 0xFF0000 would be blue.
  COLORREF rgb(const Color& color, IOxStyle* style = nullptr, const CompositeID* autoItem = nullptr) {
    return service.getColorRGB(color, style, autoItem);
  }

  ISystemPresentation& service = *get_system_presentation();
  // Not installed in the service: it takes part when a test passes it as the start style.
  InterfacePtr<FakeStyle> style = make<FakeStyle>();
};

TEST_F(StyleResolutionTest, StandardStyleAnswersBelowTheStyleSet) {
  const CompositeID formBack(-1);
  EXPECT_EQ(rgb(Color(formBack)), 0xEBFAFCu);
  // The same id must give a new number straight after the variant changes, so an answer from the
  // earlier variant may not be reused.
  service.setStandardStyleVariant(16);
  EXPECT_EQ(rgb(Color(formBack)), 0xFFFFFFu);

  style->colors[formBack] = absolute_color(0x112233);
  service.setStyle(style.get());
  EXPECT_EQ(rgb(Color(formBack)), 0x112233u);
  EXPECT_EQ(rgb(Color(kUnknown)), 0xFF00FFu);
  // The current style has no entry for -2, so the answer has to match the one obtained by starting
  // at the standard style itself.
  EXPECT_EQ(rgb(Color(CompositeID(-2))), rgb(Color(CompositeID(-2)), service.getStandardStyle().get()));
  service.setStyle(nullptr);

  Color standard(formBack);
  EXPECT_TRUE(service.getStandardColor(standard));
  EXPECT_EQ(standard.kind, Color::Absolute);
  // A colour that is not a style item has no standard counterpart: the call returns false and
  // leaves the argument as it was.
  Color web119 = web(119);
  EXPECT_FALSE(service.getStandardColor(web119));
  EXPECT_EQ(web119, web(119));
}

TEST_F(StyleResolutionTest, UnknownItemsFallBackToFixedValues) {
  Color color(kUnknown);
  service.resolveColor(color, style.get(), nullptr);
  EXPECT_EQ(color, absolute_color(0xFF00FF));

  Font font(kUnknown);
  // An unknown item discards what the reference carried as well: the scale of 150 is gone and the
  // result equals a default Font.
  font.scale = 150;
  service.resolveFont(font, style.get(), nullptr);
  EXPECT_EQ(font, Font());

  OxBorder border(kUnknown);
  // The masked width of 3 is dropped too. Overrides count when the item is found; otherwise the
  // border becomes a default absolute one with an empty mask.
  border.mask = kBorderWidth;
  border.descr.width = 3;
  service.resolveBorder(border, style.get());
  EXPECT_EQ(border.kind, kBorderAbsolute);
  EXPECT_EQ(border.descr, BorderDescr());
  EXPECT_EQ(border.mask, 0u);

  OxLine line(kBorderStyleItem, kUnknown, {.type = 1, .thickness = 2, .classID = kControlBorderClassId, .gap = 4}, 7);
  service.resolveLine(line, style.get());
  EXPECT_EQ(line.kind, kBorderAbsolute);
  EXPECT_EQ(line.descr, LineDescr());
}

TEST_F(StyleResolutionTest, AutoColoursBecomeTheirItemOrBlack) {
  Color automatic(Color::AutoColor, CompositeID());
  // With the invalid id as the auto item there is nothing to refer to, so the colour becomes
  // black, not the 0xFF00FF of an unknown item.
  service.resolveColor(automatic, style.get(), &kInvalidOxStyleEntryId);
  EXPECT_EQ(automatic, absolute_color(0));

  automatic = Color(Color::AutoColor, CompositeID());
  // resolveAutoColor replaces just the automatic colour. An unknown item stays behind as a
  // reference, and the fallback appears once resolveColor follows it.
  service.resolveAutoColor(automatic, style.get(), &kUnknown);
  EXPECT_EQ(automatic, Color(kUnknown));
  service.resolveColor(automatic, style.get(), &kUnknown);
  EXPECT_EQ(automatic, absolute_color(0xFF00FF));

  // Two steps: kPaper refers to kInk, which holds web(119). resolveAutoColor stops at the
  // reference to kInk, while resolveColor goes on to web(119) and keeps it as a web colour,
  // without turning it into a number.
  style->colors[kPaper] = Color(kInk);
  style->colors[kInk] = web(119);
  automatic = Color(Color::AutoColor, CompositeID());
  service.resolveAutoColor(automatic, style.get(), &kPaper);
  EXPECT_EQ(automatic, Color(kInk));
  service.resolveColor(automatic, style.get(), &kPaper);
  EXPECT_EQ(automatic, web(119));

  Color absolute = absolute_color(5);
  service.resolveAutoColor(absolute, style.get(), &kPaper);
  EXPECT_EQ(absolute, absolute_color(5));
}

TEST_F(StyleResolutionTest, AutoFontsKeepWhatTheyFix) {
  Font automatic(Font::AutoFont, 0);
  automatic.mask = kFontWeight;
  automatic.logFont.lfWeight = 700;
  // The auto item is unknown here, so the font turns into a reference to item -20. The weight of
  // 700 fixed by the mask survives, and the scale bit joins the mask.
  service.resolveAutoFont(automatic, style.get(), &kUnknown);
  EXPECT_EQ(automatic.kind, Font::StyleItem);
  EXPECT_EQ(automatic.id, CompositeID(-20));
  EXPECT_EQ(automatic.mask, kFontWeight | kFontScale);
  EXPECT_EQ(automatic.logFont.lfWeight, 700);

  Font face(Font::WindowsFont, Font::ANSIFixedFont);
  face.logFont.lfHeight = 90;
  style->fonts[CompositeID(-20)] = face;
  // Merges both sides: the face and the height of 90 come from the item, while the weight of 700
  // stays because the mask marks it as fixed by the referrer.
  service.resolveFont(automatic, style.get(), &kUnknown);
  EXPECT_EQ(automatic.kind, Font::WindowsFont);
  EXPECT_EQ(automatic.id, CompositeID(Font::ANSIFixedFont));
  EXPECT_EQ(automatic.logFont.lfWeight, 700);
  EXPECT_EQ(automatic.logFont.lfHeight, 90);
}

TEST_F(StyleResolutionTest, FontScalesMultiplyAndWrap) {
  Font found(Font::WindowsFont, Font::SystemFont);
  found.scale = 200;
  style->fonts[kFace] = found;
  Font font(kFace);
  font.scale = 150;
  service.resolveFont(font, style.get(), nullptr);
  // Scales are percentages and multiply: 200 * 150 / 100 = 300.
  EXPECT_EQ(font.scale, 300);
  EXPECT_EQ(font.mask, kFontScale);

  found.scale = 65536;
  style->fonts[kFace] = found;
  font = Font(kFace);
  font.scale = 65537;
  service.resolveFont(font, style.get(), nullptr);
  // The product wraps in 32 unsigned bits before the division: 65536 * 65537 is 2^32 + 65536,
  // which leaves 65536, and 65536 / 100 gives 655. Widening the multiplication would change this
  // result.
  EXPECT_EQ(font.scale, static_cast<int32_t>(65536u * 65537u) / 100);
}

TEST_F(StyleResolutionTest, ReferencesGoOnThroughTheRestOfTheChain) {
  const auto parent = make<FakeStyle>();
  parent->colors[kPaper] = web(143);
  style->parent = parent;
  style->colors[kInk] = Color(kPaper);
  // kInk leads to kPaper, which the style itself lacks; the search goes on to the parent and finds
  // web(143), white.
  EXPECT_EQ(rgb(Color(kInk), style.get()), 0xFFFFFFu);

  // The item refers to itself: nothing below the style knows it.
  style->colors[kPaper] = Color(kPaper);
  EXPECT_EQ(rgb(Color(kPaper), style.get()), 0xFFFFFFu);
  // With the parent emptied, the self-reference has nowhere left to go. It must end in the
  // fallback colour and not loop.
  parent->colors.clear();
  EXPECT_EQ(rgb(Color(kPaper), style.get()), 0xFF00FFu);
}

TEST_F(StyleResolutionTest, NestedStylesComeBeforeTheParent) {
  const auto outer = make<FakeNestedStyle>();
  const auto inner = make<FakeStyle>();
  const auto parent = make<FakeStyle>();
  outer->inner = inner;
  outer->own.parent = parent;
  inner->colors[kInk] = web(1);
  parent->colors[kInk] = web(2);
  parent->colors[kPaper] = web(3);
  // Both the nested style and the parent define kInk, and the nested one wins with web(1). kPaper
  // is known to the parent alone, so missing it in the nested style must not end the search.
  EXPECT_EQ(rgb(Color(kInk), outer.get()), 0xFFF8F0u);
  EXPECT_EQ(rgb(Color(kPaper), outer.get()), 0xFFFF00u);
}

TEST_F(StyleResolutionTest, CyclesOfParentsAndNestedStylesEnd) {
  const auto a = make<FakeNestedStyle>();
  const auto b = make<FakeNestedStyle>();
  // Each style is both parent and nested style of the other, so a walk that does not remember
  // where it has been would go round for ever.
  a->own.parent = b;
  b->own.parent = a;
  a->inner = b;
  b->inner = a;
  b->own.colors[kPaper] = web(3);
  EXPECT_EQ(rgb(Color(kInk), a.get()), 0xFF00FFu);
  // Stopping at the ring must not cost a hit: kPaper sits in the second style and is still found
  // from the first.
  EXPECT_EQ(rgb(Color(kPaper), a.get()), 0xFFFF00u);
  OxStyleEntryInfo info;
  EXPECT_FALSE(service.getStyleItemInfo(CompositeID(1, "e0e0e0e0-0000-4000-8000-000000000001"_guid), info, a.get()));
  CompositeID id;
  EXPECT_FALSE(service.findStyleItem(u"Nothing", id, info, a.get()));
  // Neither style has a description, so the result is the very object returned without a start
  // style.
  EXPECT_EQ(service.getStyleDescription(a.get()), service.getStyleDescription(nullptr));
  // Breaks the ring of counted references. Once a lets go of b, the local pointer is the last one
  // holding b, and destroying b releases a in turn.
  a->inner = nullptr;
  a->own.parent = nullptr;
}

TEST_F(StyleResolutionTest, CurrentStyleServesWhenTheStartStyleLacksTheItem) {
  const auto current = make<FakeStyle>();
  current->colors[kInk] = web(119);
  service.setStyle(current.get());
  EXPECT_EQ(rgb(Color(kInk)), 0x0000FFu);
  // The start style is empty, so the search moves on to the current style before it reaches the
  // standard one.
  EXPECT_EQ(rgb(Color(kInk), style.get()), 0x0000FFu);

  const auto provider = make<FakeProvider>();
  service.setProvider(provider.get());
  // A provider replaces the style set on the service even when it offers none: kInk, found a
  // moment ago, now gives the fallback.
  EXPECT_EQ(rgb(Color(kInk)), 0xFF00FFu);
  // The style is put in after setProvider, so the service has to ask the provider again at lookup
  // and cannot keep the earlier null.
  provider->style = current;
  EXPECT_EQ(rgb(Color(kInk)), 0x0000FFu);
  service.setProvider(nullptr);
  service.setStyle(nullptr);
}

TEST_F(StyleResolutionTest, FramesTakeTheReferrersMaskedAttributesAndClass) {
  constexpr GUID kDotted = "0d0e1f20-3142-4536-8798-a9bacbdcedfe"_guid;
  style->lines[kRule] =
      OxLine(kBorderAbsolute, CompositeID(), {.type = 2, .thickness = 3, .classID = kDotted, .gap = 4}, 0x11);
  // The mask names the type alone, so type 7 comes from the referrer, and thickness 3 and gap 4
  // from the item. The class is the referrer's although no mask bit was set for it, and the
  // resulting mask is the item's 0x11.
  OxLine line(kBorderStyleItem, kRule, {.type = 7, .thickness = 8, .classID = kNullGuid, .gap = 9}, kBorderType);
  service.resolveLine(line, style.get());
  EXPECT_EQ(line.kind, kBorderAbsolute);
  EXPECT_EQ(line.descr, (LineDescr{.type = 7, .thickness = 3, .classID = kNullGuid, .gap = 4}));
  EXPECT_EQ(line.mask, 0x11u);

  style->borders[kFrame] = OxBorder(BorderDescr{.type = 2, .width = 3, .classID = kDotted});
  OxBorder border(kFrame);
  border.mask = kBorderWidth;
  border.descr = {.type = 5, .width = 1, .classID = kControlBorderClassId};
  BorderDescr descr;
  // Width 1 comes from the mask, type 2 from the item, and the class from the referrer again. The
  // call fills descr and leaves border as a reference, unlike resolveBorder.
  service.getBorderDescr(border, style.get(), descr);
  EXPECT_EQ(descr, (BorderDescr{.type = 2, .width = 1, .classID = kControlBorderClassId}));
  EXPECT_EQ(border.kind, kBorderStyleItem);

  LineDescr untouched{.type = 42};
  // An unknown item still writes the out value: type 42 gives way to a default LineDescr.
  service.getLineDescr(OxLine(kBorderStyleItem, kUnknown, {}, 0), style.get(), untouched);
  EXPECT_EQ(untouched, LineDescr());
}

TEST_F(StyleResolutionTest, NumbersOfEveryKindOfColour) {
  EXPECT_EQ(rgb(absolute_color(0x123456)), 0x123456u);
  EXPECT_EQ(rgb(windows(13)), 0x316AC5u);
  EXPECT_EQ(rgb(windows(-1)), 0x1E74F1u);
  EXPECT_EQ(rgb(windows(-2)), 0x8BA7E5u);
  EXPECT_EQ(rgb(windows(26)), 0x000080u);
  // Windows indexes 25 and 29, like web(0) below, answer 0, the number of black, and not the
  // 0xFF00FF of an unknown style item.
  EXPECT_EQ(rgb(windows(25)), 0u);
  EXPECT_EQ(rgb(windows(29)), 0u);
  EXPECT_EQ(rgb(web(119)), 0x0000FFu);
  EXPECT_EQ(rgb(web(0)), 0u);
  style->colors[kInk] = windows(5);
  EXPECT_EQ(rgb(Color(kInk), style.get()), 0xFFFFFFu);
}

// The answer depends on the kind of colour alone, so the two numbers show both that this object
// was asked and that it received the colour still untranslated.
class TwoTone final : public Implements<TwoTone, IColorRGBProvider> {
 public:
  COLORREF getColorRGB(const Color& color, IOxStyle*, const CompositeID*) override {
    return color.kind == Color::Absolute ? 0x111111 : 0x222222;
  }
};

class TwoToneFactory final : public Implements<TwoToneFactory, IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** out) override {
    return create_class_object<TwoTone>(outer, iid, out);
  }
  HRESULT LockServer(bool) override { return S_OK; }
};

TEST_F(StyleResolutionTest, ARegisteredColourSourceAnswersInstead) {
  // The pointer made here ends with the statement, so the registrar has to keep a reference of its
  // own for the factory to serve later calls.
  registrar().registerClass(kColorRGBProviderClsid, make<TwoToneFactory>().get(), ClassKind::PerRequest, "tests");
  // Registering the class is not enough: the built-in answer stays until the class also joins the
  // category. The next call then switches over, so an earlier failed search may not be remembered.
  EXPECT_EQ(rgb(absolute_color(0x123456)), 0x123456u);
  registrar().registerCategory(kColorRGBProviderClsid, kColorRGBProviderCategory);
  EXPECT_EQ(rgb(absolute_color(0x123456)), 0x111111u);
  EXPECT_EQ(rgb(web(119)), 0x222222u);
}

TEST_F(StyleResolutionTest, AvailabilityOfStyleItems) {
  const CompositeID custom(4, "c0c0c0c0-0000-4000-8000-000000000001"_guid);
  style->description = make<FakeDescription>(std::vector<OxStyleItem>{item(custom, u"Ink", u"Чернила", 0)});
  // Colours that are not style items are available without a start style; a style item needs a
  // description that lists it somewhere along the chain.
  EXPECT_TRUE(service.isColorAvailable(web(1), nullptr));
  EXPECT_FALSE(service.isColorAvailable(Color(custom), nullptr));
  EXPECT_TRUE(service.isColorAvailable(Color(custom), style.get()));
  // Same GUID, other number: both halves of the id must match.
  EXPECT_FALSE(service.isColorAvailable(Color(CompositeID(5, custom.uuid())), style.get()));
}

TEST_F(StyleResolutionTest, FindsItemsAlongTheChainsByNameAndId) {
  const CompositeID mine(1, "b1b1b1b1-0000-4000-8000-000000000001"_guid);
  const CompositeID theirs(2, "b1b1b1b1-0000-4000-8000-000000000002"_guid);
  const auto current = make<FakeStyle>();
  current->description = make<FakeDescription>(std::vector<OxStyleItem>{item(theirs, u"Theirs", u"Их", 1)});
  style->description = make<FakeDescription>(std::vector<OxStyleItem>{item(mine, u"Mine", u"Мой", 0)});
  service.setStyle(current.get());

  CompositeID id;
  OxStyleEntryInfo info;
  // Names match regardless of case and in Russian too: the upper-case form finds the second name
  // of the record. The start style does not have it, so the search continues into the current
  // style.
  EXPECT_TRUE(service.findStyleItem(u"ИХ", id, info, style.get()));
  EXPECT_EQ(id, theirs);
  EXPECT_EQ(info.kind, 1);
  EXPECT_TRUE(service.getStyleItemInfo(mine, info, style.get()));
  EXPECT_EQ(info.englishName, u"Mine");
  // Without a start style the search begins at the current one, and the items of style are out of
  // reach.
  EXPECT_FALSE(service.getStyleItemInfo(mine, info, nullptr));
  EXPECT_FALSE(service.findStyleItem(u"Mine", id, info, nullptr));
  service.setStyle(nullptr);
}

TEST_F(StyleResolutionTest, DescriptionOfAllItemsAStyleOffers) {
  const InterfacePtr<IOxStyleDescription> standard = service.getStyleDescription(nullptr);
  // A style that adds no items gets the standard description itself, not a merged copy. The same
  // holds when its own description is the standard one.
  EXPECT_EQ(service.getStyleDescription(style.get()), standard);
  style->description = standard;
  EXPECT_EQ(service.getStyleDescription(style.get()), standard);

  const CompositeID mine(1, "d1d1d1d1-0000-4000-8000-000000000001"_guid);
  const auto parent = make<FakeStyle>();
  parent->description = make<FakeDescription>(std::vector<OxStyleItem>{item(mine, u"Parent", u"Родитель", 0)});
  style->description = make<FakeDescription>(
      std::vector<OxStyleItem>{item(mine, u"Mine", u"Мой", 0), item(CompositeID(7), u"Seven", u"Семь", 1)});
  style->parent = parent;
  const InterfacePtr<IOxStyleDescription> all = service.getStyleDescription(style.get());
  ASSERT_NE(all, standard);
  const uint32_t standardCount = standard ? standard->entriesCount() : 0;
  // Four sources of records, two new ids: the parent and the style both list mine, which counts
  // once, and item 7 is the second. Standard items come first, so mine sits at index
  // standardCount.
  ASSERT_EQ(all->entriesCount(), standardCount + 2);
  EXPECT_EQ(all->getEntryIdAt(standardCount), mine);
  OxStyleEntryInfo info;
  ASSERT_TRUE(all->getEntryInfo(mine, info));
  // For an id listed twice, the style's record beats its parent's.
  EXPECT_EQ(info.englishName, u"Mine");
}

}  // namespace
}  // namespace vorn::test
