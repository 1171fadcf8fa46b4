#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/presentation/constants.h>
#include <vorn/presentation/standard_style.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>

#include "support/process_test.h"

namespace vorn {
namespace {

constexpr GUID kOwnGuid = "6b0f3e2a-51c4-4d8e-a7f9-30c2d1e4b865"_guid;

class StandardStyleTest : public test::ProcessTest {
 protected:
  InterfacePtr<IStandardStyleCatalogue> catalogue = get_standard_style_catalogue();

  /// The colour number, or -1 when the catalogue has none.
  int64_t colorNumber(int32_t variant, int32_t id) const {
    Color color(Color::WebColor, CompositeID(7));
    if (!catalogue->getColor(variant, CompositeID(id), color)) return -1;
    EXPECT_EQ(color.kind, Color::Absolute);
    return color.id.id();
  }
};

struct LayeredColor {
  int32_t id;
  int32_t variant;
  uint32_t number;
};

TEST_F(StandardStyleTest, ColorsComeFromTheVariantsLayerOrTheOneBelow) {
  ASSERT_NE(catalogue, nullptr);
  const LayeredColor cases[] = {
      {-1, 1, 0xD8E5EA},   {-1, 2, 0xEBFAFC},   {-1, 4, 0xEBFAFC},  {-1, 8, 0xFFFFFF},   {-1, 16, 0xFFFFFF},
      {-1, 32, 0xFFFFFF},  {-1, 0, 0xD8E5EA},   {-1, 3, 0xD8E5EA},  {-21, 1, 0x000000},  {-21, 2, 0x044359},
      {-21, 16, 0x4D4D4D}, {-21, 32, 0x429600}, {-44, 1, 0x1FCCFA}, {-44, 4, 0x1FCCFA},  {-44, 16, 0x1FCCFA},
      {-44, 32, 0x1FCCFA}, {-14, 32, 0xC26A53}, {-22, 8, 0xA0A0A0}, {-36, 16, 0x4D4D4D}, {-47, 2, 0x00E1FF},
      {-23, 2, 0xD9FAFF},  {-35, 32, 0xFAFAFA},
  };
  for (const LayeredColor& c : cases) {
    EXPECT_EQ(colorNumber(c.variant, c.id), c.number) << "id " << c.id << ", variant " << c.variant;
  }
}

TEST_F(StandardStyleTest, UnknownIdsAndIdsWithGuidAreNotThere) {
  for (const CompositeID id : {CompositeID(-2), CompositeID(-18), CompositeID(-20), CompositeID(-48), CompositeID(13),
                               CompositeID(-1, kOwnGuid), CompositeID(2, kOwnGuid)}) {
    Color color(Color::WebColor, CompositeID(7));
    EXPECT_FALSE(catalogue->getColor(2, id, color)) << id.id();
    EXPECT_EQ(color, Color(Color::WebColor, CompositeID(7)));
  }
  Font font(Font::AutoFont, 0);
  EXPECT_FALSE(catalogue->getFont(16, CompositeID(-20, kOwnGuid), font));
  EXPECT_FALSE(catalogue->getFont(16, CompositeID(-1), font));
  EXPECT_EQ(font.kind, Font::AutoFont);
  OxBorder border;
  EXPECT_FALSE(catalogue->getBorder(1, CompositeID(-18, kOwnGuid), border));
  EXPECT_FALSE(catalogue->getBorder(1, CompositeID(13), border));
}

Font windows_font(int32_t height, uint32_t mask) {
  Font font;
  font.logFont.lfHeight = height;
  font.mask = mask;
  return font;
}

Font arial(int32_t height) {
  OxLogFont logFont;
  logFont.lfHeight = height;
  logFont.lfWeight = 400;
  logFont.lfPitchAndFamily = 0x22;
  logFont.setFaceName(u"Arial");
  return Font(logFont, true, 100);
}

TEST_F(StandardStyleTest, FontsComeFromTheVariantsLayerOrTheOneBelow) {
  struct Case {
    int32_t id;
    int32_t variant;
    Font expected;
  };
  const Case cases[] = {
      {-31, 2, Font()},
      {-31, 8, Font()},
      {-31, 16, arial(100)},
      {-31, 32, windows_font(83, kFontHeight)},
      {-30, 1, windows_font(60, kFontHeight)},
      {-30, 16, arial(80)},
      {-33, 32, windows_font(150, kFontHeight)},
      {-20, 1, Font()},
      {-20, 16, Font()},
      {-20, 32, Font()},
  };
  for (const Case& c : cases) {
    Font font(Font::AutoFont, 0);
    ASSERT_TRUE(catalogue->getFont(c.variant, CompositeID(c.id), font)) << c.id;
    EXPECT_EQ(font, c.expected) << "id " << c.id << ", variant " << c.variant;
    EXPECT_EQ(font.logFont.lfHeight, c.expected.logFont.lfHeight);
    EXPECT_EQ(font.logFont.lfWeight, 400);
    EXPECT_EQ(font.mask, c.expected.mask);
  }
}

TEST_F(StandardStyleTest, AliasesNameTheItemOfTheVariant) {
  Color color;
  ASSERT_TRUE(catalogue->getColor(2, CompositeID(6), color));
  EXPECT_EQ(color, Color(CompositeID(-7)));
  ASSERT_TRUE(catalogue->getColor(8, CompositeID(6), color));
  EXPECT_EQ(color, Color(CompositeID(-35)));
  ASSERT_TRUE(catalogue->getColor(2, CompositeID(2), color));
  EXPECT_EQ(color, Color(CompositeID(-20)));
  ASSERT_TRUE(catalogue->getColor(32, CompositeID(12), color));
  EXPECT_EQ(color, Color(CompositeID(-22)));

  Font font;
  ASSERT_TRUE(catalogue->getFont(8, CompositeID(5), font));
  EXPECT_EQ(font, Font(CompositeID(-20)));
  ASSERT_TRUE(catalogue->getFont(16, CompositeID(5), font));
  EXPECT_EQ(font, Font(CompositeID(-31)));
  EXPECT_EQ(font.kind, Font::StyleItem);
  EXPECT_EQ(font.logFont.lfWeight, 400);

  // Borders keep the base aliases whatever the variant.
  OxBorder border;
  ASSERT_TRUE(catalogue->getBorder(32, CompositeID(6), border));
  EXPECT_EQ(border.kind, kBorderStyleItem);
  EXPECT_EQ(border.id, CompositeID(-7));
}

TEST_F(StandardStyleTest, ControlBorderIsTheSingleBorderOfWidthOne) {
  OxBorder border(CompositeID(3));
  ASSERT_TRUE(catalogue->getBorder(16, CompositeID(-18), border));
  EXPECT_EQ(border.kind, kBorderAbsolute);
  EXPECT_EQ(border.id, CompositeID());
  EXPECT_EQ(border.descr, (BorderDescr{.type = 1, .width = 1, .classID = kControlBorderClassId}));
  EXPECT_EQ(border.mask, 0u);
}

TEST_F(StandardStyleTest, DescriptionListsTheItemsInOrderWithTexts) {
  InterfacePtr<IOxStyleDescription> description = catalogue->getDescription(nullptr);
  ASSERT_EQ(description->entriesCount(), 34u);
  EXPECT_EQ(description->getEntryIdAt(0), CompositeID(-1));
  EXPECT_EQ(description->getEntryIdAt(18), CompositeID(-18));
  EXPECT_EQ(description->getEntryIdAt(33), CompositeID(-47));

  OxStyleEntryInfo info;
  ASSERT_TRUE(description->getEntryInfo(CompositeID(-18), info));
  EXPECT_EQ(info.englishName, u"ControlBorder");
  EXPECT_EQ(info.russianName, u"РамкаЭлементаУправления");
  EXPECT_EQ(info.kind, kBorderStyleEntry);
  EXPECT_EQ(info.classID, kControlBorderClassId);
  EXPECT_EQ(info.flag, 1);

  // Every item has a text of its own in both languages.
  for (const char* locale : {"en_US", "ru_RU"}) {
    useLocale(std::u16string(locale, locale + 5));
    std::vector<WString> texts;
    for (uint32_t index = 0; index < description->entriesCount(); ++index) {
      ASSERT_TRUE(description->getEntryInfo(description->getEntryIdAt(index), info));
      EXPECT_FALSE(info.description.literal);
      texts.push_back(resolve_resource_text(info.description));
      EXPECT_FALSE(texts.back().empty()) << index;
      if (info.kind == kColorStyleEntry) {
        EXPECT_EQ(info.classID, kNullGuid);
      }
    }
    std::ranges::sort(texts);
    EXPECT_EQ(std::ranges::adjacent_find(texts), texts.end()) << locale;
  }
  useLocale(u"ru_RU");
  ASSERT_TRUE(description->getEntryInfo(CompositeID(-20), info));
  EXPECT_EQ(resolve_resource_text(info.description), u"Шрифт текста");
}

TEST_F(StandardStyleTest, DescriptionWithParentPutsTheParentsItemsFirst) {
  const std::vector<OxStyleItem> own{
      {CompositeID(-1), {.englishName = u"Background", .russianName = u"Фон"}},
      {CompositeID(1, kOwnGuid), {.englishName = u"Mine", .russianName = u"Мой"}},
  };
  InterfacePtr<IOxStyleDescription> parent = create_ox_style_description(own, nullptr);
  InterfacePtr<IOxStyleDescription> description = catalogue->getDescription(parent.get());
  ASSERT_EQ(description->entriesCount(), 35u);
  EXPECT_EQ(description->getEntryIdAt(0), CompositeID(-1));
  EXPECT_EQ(description->getEntryIdAt(1), CompositeID(1, kOwnGuid));
  EXPECT_EQ(description->getEntryIdAt(2), CompositeID(-3));
  OxStyleEntryInfo info;
  ASSERT_TRUE(description->getEntryInfo(CompositeID(-1), info));
  EXPECT_EQ(info.englishName, u"Background");
  EXPECT_NE(description, catalogue->getDescription(nullptr));
}

TEST_F(StandardStyleTest, CatalogueIsOneObjectAndStylesCanBeAggregated) {
  EXPECT_EQ(get_standard_style_catalogue(), catalogue);

  InterfacePtr<IOxStyle> outer = create_instance<IOxStyle>(kStandardStyleClsid);
  InterfacePtr<IUnknown> inner;
  ASSERT_TRUE(process().createAggregated(kStandardStyleClsid, outer.get(), inner.put()));
  void* variant = nullptr;
  ASSERT_EQ(inner->QueryInterface(IStandardStyleVariant::kIid, &variant), S_OK);
  InterfacePtr<IStandardStyleVariant>::adopt(static_cast<IStandardStyleVariant*>(variant)).reset();
}

TEST_F(StandardStyleTest, StyleOfItsOwnVariantReadsThatLayer) {
  InterfacePtr<IOxStyle> style = create_instance<IOxStyle>(kStandardStyleClsid);
  ASSERT_NE(style, nullptr);
  InterfacePtr<IStandardStyleVariant> variant = query<IStandardStyleVariant>(style);
  ASSERT_NE(variant, nullptr);
  EXPECT_EQ(variant->getVariant(), 0u);

  variant->setVariant(32);
  EXPECT_EQ(variant->getVariant(), 32u);
  Color color;
  ASSERT_TRUE(style->getColor(CompositeID(-21), color));
  EXPECT_EQ(color, absolute_color(0x429600));
  Font font;
  ASSERT_TRUE(style->getFont(CompositeID(-31), font));
  EXPECT_EQ(font, windows_font(83, kFontHeight));
  OxBorder border;
  EXPECT_TRUE(style->getBorder(CompositeID(-18), border));
  OxLine line;
  EXPECT_FALSE(style->getLine(CompositeID(-18), line));
  EXPECT_EQ(style->getParentStyle(), nullptr);
  EXPECT_EQ(style->getDescription(), catalogue->getDescription(nullptr).get());

  variant->setVariant(1);
  ASSERT_TRUE(style->getColor(CompositeID(-21), color));
  EXPECT_EQ(color, absolute_color(0x000000));
}

TEST_F(StandardStyleTest, StyleWithoutVariantFollowsTheService) {
  InterfacePtr<IOxStyle> style = create_instance<IOxStyle>(kStandardStyleClsid);
  ISystemPresentation* service = get_system_presentation();
  ASSERT_NE(service, nullptr);
  service->setStandardStyleVariant(2);
  Color color;
  ASSERT_TRUE(style->getColor(CompositeID(-1), color));
  EXPECT_EQ(color, absolute_color(0xEBFAFC));
  service->setStandardStyleVariant(16);
  ASSERT_TRUE(style->getColor(CompositeID(-1), color));
  EXPECT_EQ(color, absolute_color(0xFFFFFF));

  // A variant of its own wins over the service's.
  query<IStandardStyleVariant>(style)->setVariant(1);
  ASSERT_TRUE(style->getColor(CompositeID(-1), color));
  EXPECT_EQ(color, absolute_color(0xD8E5EA));
}

TEST_F(StandardStyleTest, StyleFollowingTheServiceReadsVariantTwoWithoutOne) {
  InterfacePtr<IOxStyle> style = create_instance<IOxStyle>(kStandardStyleClsid);
  ASSERT_NE(style, nullptr);
  Color color;
  std::thread([&] { ASSERT_TRUE(style->getColor(CompositeID(-1), color)); }).join();
  EXPECT_EQ(color, absolute_color(0xEBFAFC));
}

TEST_F(StandardStyleTest, VariantChangesWhileOtherThreadsRead) {
  InterfacePtr<IOxStyle> style = create_instance<IOxStyle>(kStandardStyleClsid);
  InterfacePtr<IStandardStyleVariant> variant = query<IStandardStyleVariant>(style);
  variant->setVariant(2);
  std::vector<std::thread> readers;
  std::atomic<int> wrong = 0;
  for (int reader = 0; reader < 4; ++reader) {
    readers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        Color color;
        style->getColor(CompositeID(-1), color);
        if (color != absolute_color(0xEBFAFC) && color != absolute_color(0xFFFFFF)) ++wrong;
      }
    });
  }
  for (int i = 0; i < 2000; ++i) variant->setVariant(i % 2 == 0 ? 16 : 2);
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_F(StandardStyleTest, NoStyleIsMadeOnAThreadWithoutProcess) {
  std::thread([&] {
    EXPECT_EQ(get_standard_style_catalogue(), nullptr);
    void* style = &style;
    EXPECT_FALSE(process().createInstance(kStandardStyleClsid, IOxStyle::kIid, &style));
    EXPECT_EQ(style, nullptr);
  }).join();
}

}  // namespace
}  // namespace vorn
