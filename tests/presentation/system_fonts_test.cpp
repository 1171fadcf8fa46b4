/*
 * Checks how the presentation service names, parses and resolves fonts, and how it replaces font
 * names from a substitute list. For parsing and resolving, a fake style supplies the named items
 * and the fonts behind them. The substitute tests put their own list in place through an override
 * before the first question, because the service reads the list once and then answers from what it
 * kept. The count of reads shows where reading stopped and that it was not repeated.
 */
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <vorn/presentation/system_fonts.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/resources/texts.h>

#include "platform/fonts.h"
#include "presentation/style_doubles.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

/// A substitute list given entry by entry, which counts how often it is read.
class ListedSubstitutes final : public platform::FontSource {
 public:
  struct Entry {
    std::u16string name;
    std::u16string data;
    platform::FontSubstituteRead read = platform::FontSubstituteRead::Found;
  };

  explicit ListedSubstitutes(std::vector<Entry> entries) : entries_(std::move(entries)) {}

  platform::FontSubstituteRead substituteAt(uint32_t index, halvo::String<char16_t>& name,
                                            halvo::String<char16_t>& data) const override {
    // Counted before the bounds check, so the call that gets End counts too. Atomic because
    // questions may come from several threads at once.
    reads.fetch_add(1, std::memory_order_relaxed);
    if (index >= entries_.size()) return platform::FontSubstituteRead::End;
    name = entries_[index].name;
    data = entries_[index].data;
    return entries_[index].read;
  }

  mutable std::atomic<int> reads = 0;

 private:
  std::vector<Entry> entries_;
};

class SystemFontsTest : public ProcessTest {
 protected:
  // Bases are built before members, so ProcessTest is ready when this reference is taken.
  ISystemPresentation& service = *get_system_presentation();
};

TEST_F(SystemFontsTest, NamesAndPresentationsOfTheFiveFonts) {
  EXPECT_EQ(service.getWindowsFontName(0, 0), u"DefaultGUIFont");
  EXPECT_EQ(service.getWindowsFontName(4, 1), u"СистемныйШрифт");
  EXPECT_EQ(service.getWindowsFontName(5, 0), u"");
  // Fonts are numbered 0 to 4; a number outside that range gives an empty name.
  EXPECT_EQ(service.getWindowsFontName(-1, 1), u"");
  EXPECT_EQ(service.getWindowsFontPresentation(1), load_own_wstring("IDS_OEM_FIXED_FONT"));
  // Without this check, two empty strings would satisfy the comparison above.
  EXPECT_NE(service.getWindowsFontPresentation(1), u"");
  EXPECT_EQ(service.getWindowsFontPresentation(5), u"");
}

TEST_F(SystemFontsTest, ParsesWindowsFontsAndStyleFontItems) {
  CompositeID id(99);
  EXPECT_TRUE(service.parseFontName(Font::WindowsFont, u"defaultguifont", id, nullptr));
  EXPECT_EQ(id, CompositeID(0));
  EXPECT_TRUE(service.parseFontName(Font::WindowsFont, u"СистемныйШрифт", id, nullptr));
  EXPECT_EQ(id, CompositeID(4));
  EXPECT_FALSE(service.parseFontName(Font::WindowsFont, u"System", id, nullptr));
  EXPECT_FALSE(service.parseFontName(Font::Absolute, u"SystemFont", id, nullptr));

  const auto style = make<FakeStyle>();
  style->description = make<FakeDescription>(std::vector<OxStyleItem>{
      item(CompositeID(-20), u"TextFont", u"ШрифтТекста", kFontStyleEntry),
      item(CompositeID(-1), u"FormBackColor", u"ЦветФонаФормы", kColorStyleEntry),
      item(CompositeID(-30), u"Frame", u"Рамка", kBorderStyleEntry),
  });
  EXPECT_TRUE(service.parseFontName(Font::StyleItem, u"шрифттекста", id, style.get()));
  EXPECT_EQ(id, CompositeID(-20));
  // The style has this name, but as a colour entry. A failed parse leaves the id as it was.
  EXPECT_FALSE(service.parseFontName(Font::StyleItem, u"FormBackColor", id, style.get()));
  EXPECT_EQ(id, CompositeID(-20));
  EXPECT_TRUE(service.parseBorderName(kBorderStyleItem, u"frame", id, style.get()));
  EXPECT_EQ(id, CompositeID(-30));
  EXPECT_FALSE(service.parseBorderName(kBorderStyleItem, u"TextFont", id, style.get()));
  EXPECT_FALSE(service.parseBorderName(kBorderAbsolute, u"Frame", id, style.get()));
  EXPECT_EQ(id, CompositeID(-30));
}

TEST_F(SystemFontsTest, WindowsFontsBecomeAbsoluteFromTheirStockDescriptions) {
  Font font;
  service.resolveFontToAbsolute(font, nullptr, nullptr);
  EXPECT_EQ(font.kind, Font::Absolute);
  EXPECT_EQ(font.logFont.lfHeight, 83);
  EXPECT_EQ(font.logFont.faceName(), u"Sans");

  Font bold(Font::WindowsFont, Font::SystemFont);
  // The mask marks only the height as the font's own, so the weight of 700 has to come from the
  // stock description.
  bold.mask = kFontHeight;
  bold.logFont.lfHeight = 100;
  service.resolveFontToAbsolute(bold, nullptr, nullptr);
  EXPECT_EQ(bold.kind, Font::Absolute);
  EXPECT_EQ(bold.logFont.lfWeight, 700);

  Font unknown(Font::WindowsFont, 5);
  service.resolveFontToAbsolute(unknown, nullptr, nullptr);
  EXPECT_EQ(unknown.kind, Font::WindowsFont);

  const auto style = make<FakeStyle>();
  style->fonts[CompositeID(-20)] = Font(Font::WindowsFont, Font::OEMFixedFont);
  Font item(CompositeID(-20));
  // Takes two steps in one call: item -20 leads through the style to a Windows font, which then
  // becomes absolute.
  service.resolveFontToAbsolute(item, style.get(), nullptr);
  EXPECT_EQ(item.kind, Font::Absolute);
  EXPECT_EQ(item.logFont.faceName(), u"Monospace");
  EXPECT_EQ(item.logFont.lfCharSet, 255);
}

TEST_F(SystemFontsTest, SubstitutesComeFromTheListReadOnce) {
  const ListedSubstitutes list({
      {u"Helv", u"MS Sans Serif"},
      {u"Arial CYR,204", u"Arial,0"},
      {u"Arial CYR,0", u"Tahoma"},
      {u",Tms Rmn", std::u16string(u"Times\0Roman", 11)},
      {u"Long", std::u16string(51, u'x')},
      {std::u16string(100, u'n'), u"Too long a name"},
      {u"Short", u"Enough"},
  });
  // Declared after the list, so the override ends before the list it refers to.
  const platform::FontSourceOverride source(list);
  EXPECT_EQ(service.getFontSubstitute(u"Helv"), u"MS Sans Serif");
  EXPECT_EQ(service.getFontSubstitute(u"helv"), u"helv");
  // Both sides are cut at the comma: "Arial CYR,204" is found as "Arial CYR", and "Arial,0" gives
  // "Arial". The later "Arial CYR,0" comes down to the same name, but the first entry wins, so
  // Tahoma is not given.
  EXPECT_EQ(service.getFontSubstitute(u"Arial CYR"), u"Arial");
  // An empty part before the comma is skipped in the name, and the data ends at its first null: 5
  // of the 11 characters remain.
  EXPECT_EQ(service.getFontSubstitute(u"Tms Rmn"), u"Times");
  // A replacement of 51 characters is too long, so the name comes back unchanged. Such an entry is
  // passed over without ending the list, as the answer for Short shows.
  EXPECT_EQ(service.getFontSubstitute(u"Long"), u"Long");
  EXPECT_EQ(service.getFontSubstitute(u"Short"), u"Enough");
  // Seven entries and the End make 8 reads, however many questions were asked.
  EXPECT_EQ(list.reads, 8);

  service.setCompatibilityVersion(80309, false);
  EXPECT_EQ(service.getFontSubstitute(u"Helv"), u"Helv");
}

TEST_F(SystemFontsTest, AFailedReadEndsTheList) {
  const ListedSubstitutes list({
      {u"Helv", u"MS Sans Serif"},
      {u"Broken", u"", platform::FontSubstituteRead::Failed},
      {u"Later", u"Never read"},
  });
  const platform::FontSourceOverride source(list);
  EXPECT_EQ(service.getFontSubstitute(u"Later"), u"Later");
  EXPECT_EQ(service.getFontSubstitute(u"Helv"), u"MS Sans Serif");
  // Helv and the failed entry make 2 reads. What came before the failure stays in use, and no End
  // is asked for.
  EXPECT_EQ(list.reads, 2);
}

TEST_F(SystemFontsTest, ManyThreadsAskForTheFirstSubstituteAtOnce) {
  const ListedSubstitutes list(std::vector<ListedSubstitutes::Entry>{{u"Helv", u"MS Sans Serif"}});
  const platform::FontSourceOverride source(list);
  std::vector<std::thread> threads;
  std::atomic<int> wrong = 0;
  for (int thread = 0; thread < 8; ++thread) {
    threads.emplace_back([&] {
      // Uses the fixture's reference, since a thread without a process gets no service of its own.
      if (service.getFontSubstitute(u"Helv") != u"MS Sans Serif") wrong.fetch_add(1);
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  // One entry and the End make 2, so a single pass over the list served all eight threads.
  EXPECT_EQ(list.reads, 2);
}

}  // namespace
}  // namespace vorn::test
