#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QKeySequence>
#include <QString>
#include <array>

#include <vorn/base/io/file.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/presentation/color_models.h>
#include <vorn/presentation/font.h>
#include <vorn/presentation/shortcut.h>

#include "comparison.h"
#include "support/files.h"

namespace vorn::bench {
namespace {

constexpr uint32_t kColours = 1024;
constexpr int kFonts = 1000;

/// Colours spread over the cube.
COLORREF colour(uint32_t i) { return (i * 2654435761U) & 0xFFFFFF; }

void models_ours(benchmark::State& state) {
  uint32_t sum = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i < kColours; ++i) {
      const RGB_Color rgb(colour(i));
      sum += COLORREF(RGB_Color(HSV_Color(rgb))) + COLORREF(RGB_Color(HSL_Color(rgb)));
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kColours);
}

void models_qt(benchmark::State& state) {
  uint32_t sum = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i < kColours; ++i) {
      const COLORREF c = colour(i);
      const QColor rgb = QColor::fromRgb(c & 0xFF, (c >> 8) & 0xFF, c >> 16);
      sum += rgb.toHsv().toRgb().rgb() + rgb.toHsl().toRgb().rgb();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kColours);
}

Font font_number(int i) {
  OxLogFont lf(100 + i % 50, 0, 0, 0, i % 2 == 0 ? 400 : 700, 0, 1, 0, 204, 0, 0, 0, 0x22, u"Arial");
  if (i % 2 == 0) return Font(lf, true, 100);
  return Font(Font::StyleItem, lf, true, 100, CompositeID(-5), kFontHeight | kFontWeight | kFontFaceName);
}

void store_ours(benchmark::State& state) {
  std::vector<Font> fonts;
  for (int i = 0; i < kFonts; ++i) fonts.push_back(font_number(i));
  for (auto _ : state) {
    const auto file = make<test::ModelFile>();
    {
      ListOutStream out(static_cast<IFile*>(file.get()));
      for (const Font& font : fonts) font.serialize(out);
      out.close();
    }
    file->seek(0, SeekOrigin::Begin);
    ListInStream in(static_cast<IFile*>(file.get()));
    Font read;
    for (int i = 0; i < kFonts; ++i) read.deserialize(in);
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations() * kFonts);
}

void store_qt(benchmark::State& state) {
  std::vector<QFont> fonts;
  for (int i = 0; i < kFonts; ++i) {
    QFont font(QStringLiteral("Arial"), 10 + i % 5, i % 2 == 0 ? QFont::Normal : QFont::Bold);
    font.setUnderline(true);
    fonts.push_back(font);
  }
  for (auto _ : state) {
    QByteArray bytes;
    {
      QDataStream out(&bytes, QIODevice::WriteOnly);
      for (const QFont& font : fonts) out << font;
    }
    QDataStream in(bytes);
    QFont read;
    for (int i = 0; i < kFonts; ++i) in >> read;
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations() * kFonts);
}

constexpr std::array<const char16_t*, 4> kShortcuts = {u"Ctrl+Shift+F5", u"Alt+Del", u"Ctrl+A", u"Shift+Page Down"};

void text_ours(benchmark::State& state) {
  std::array<WString, kShortcuts.size()> texts;
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = kShortcuts[i];
  size_t length = 0;
  for (auto _ : state) {
    for (const WString& text : texts) length += short_cut_from_presentation(text).getPresentation().size();
  }
  benchmark::DoNotOptimize(length);
  state.SetItemsProcessed(state.iterations() * kShortcuts.size());
}

void text_qt(benchmark::State& state) {
  std::array<QString, kShortcuts.size()> texts;
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = QString::fromUtf16(kShortcuts[i]).replace(u' ', QString());
  qsizetype length = 0;
  for (auto _ : state) {
    for (const QString& text : texts) {
      length += QKeySequence::fromString(text, QKeySequence::PortableText).toString(QKeySequence::PortableText).size();
    }
  }
  benchmark::DoNotOptimize(length);
  state.SetItemsProcessed(state.iterations() * kShortcuts.size());
}

const Comparison kModels{"colour/models", 1.0, models_ours, models_qt};
const Comparison kStore{"font/store", 1.0, store_ours, store_qt};
const Comparison kText{"shortcut/text", 0.5, text_ours, text_qt};

}  // namespace
}  // namespace vorn::bench
