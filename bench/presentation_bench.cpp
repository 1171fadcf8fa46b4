/*
 * Times work on colours, fonts, shortcuts and styles against Qt, or against plain maps where style
 * lookup is concerned. The two sides of a pair handle the same number of items per iteration and
 * report it through SetItemsProcessed, so their rates can be set side by side. Results end in a
 * value given to DoNotOptimize, which keeps the work from being dropped. Functions that create
 * style objects or fetch the presentation service declare a TestProcess first, so it is destroyed
 * after everything that follows it.
 */
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QKeySequence>
#include <QString>
#include <array>
#include <map>
#include <unordered_map>
#include <vector>

#include <vorn/base/io/file.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/presentation/color_models.h>
#include <vorn/presentation/font.h>
#include <vorn/presentation/shortcut.h>
#include <vorn/presentation/standard_style.h>
#include <vorn/presentation/style.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/scom/instances.h>

#include "comparison.h"
#include "support/files.h"
#include "support/test_process.h"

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
      // Each colour makes two round trips, through HSV and through HSL. The unsigned sum may wrap,
      // as its value is not checked.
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
      // A COLORREF has red in its lowest byte and blue in its third: 0x3779B1 is red 0xB1, green
      // 0x79, blue 0x37. colour() leaves the top byte clear, so the last shift needs no mask.
      const QColor rgb = QColor::fromRgb(c & 0xFF, (c >> 8) & 0xFF, c >> 16);
      // QRgb orders its channels differently and includes alpha, so this sum cannot be compared
      // with the one from models_ours.
      sum += rgb.toHsv().toRgb().rgb() + rgb.toHsl().toRgb().rgb();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kColours);
}

// Makes a varied but repeatable font: heights run from 100 to 149 and the weight alternates. Even
// numbers give a font from its description alone, odd ones a style item with an id and a mask of
// three fields. So 2 has height 102 and weight 400, while 3 is a style item with height 103 and
// weight 700.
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
    // The same file object serves for writing and reading, so it goes back to the first font
    // before the second stream opens.
    file->seek(0, SeekOrigin::Begin);
    ListInStream in(static_cast<IFile*>(file.get()));
    Font read;
    // The loop must ask for exactly as many fonts as were written. One object takes them all, so
    // each font replaces the one before.
    for (int i = 0; i < kFonts; ++i) read.deserialize(in);
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations() * kFonts);
}

void store_qt(benchmark::State& state) {
  std::vector<QFont> fonts;
  for (int i = 0; i < kFonts; ++i) {
    // Weights alternate as in font_number, and sizes run from 10 to 14 points.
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
  // The texts are converted before timing, so the loop measures only parsing and printing.
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = kShortcuts[i];
  size_t length = 0;
  for (auto _ : state) {
    // Each text is parsed into a shortcut and printed again; the length only gives the result a
    // use.
    for (const WString& text : texts) length += short_cut_from_presentation(text).getPresentation().size();
  }
  benchmark::DoNotOptimize(length);
  state.SetItemsProcessed(state.iterations() * kShortcuts.size());
}

void text_qt(benchmark::State& state) {
  std::array<QString, kShortcuts.size()> texts;
  // Spaces are taken out before Qt sees the text: "Shift+Page Down" becomes "Shift+PageDown". The
  // other three have none.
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

constexpr int32_t kStyleVariants[] = {1, 2, 4, 8, 16, 32};

/// The ids of the standard items of each kind, and the aliases.
struct StandardIds {
  std::vector<int32_t> colours;
  std::vector<int32_t> fonts;

  // Collects the ids by walking the style's own description, so the lists follow whatever entries
  // it has. Entries that are neither colours nor fonts are passed over.
  explicit StandardIds(IOxStyle& style) {
    IOxStyleDescription* description = style.getDescription();
    for (uint32_t index = 0; index < description->entriesCount(); ++index) {
      const CompositeID& id = description->getEntryIdAt(index);
      OxStyleEntryInfo info;
      description->getEntryInfo(id, info);
      if (info.kind == kColorStyleEntry) colours.push_back(id.id());
      if (info.kind == kFontStyleEntry) fonts.push_back(id.id());
    }
    // The 13 numbers from 0 to 12 go into both lists, as each is looked up as a colour and as a
    // font.
    for (int32_t alias = 0; alias <= 12; ++alias) {
      colours.push_back(alias);
      fonts.push_back(alias);
    }
  }

  // The number of lookups in one iteration, since every id is asked for under each of the six
  // variants. With 20 colour ids and 15 font ids it would be 6 * 35 = 210.
  int64_t lookups() const { return static_cast<int64_t>(std::size(kStyleVariants) * (colours.size() + fonts.size())); }
};

void standard_style_ours(benchmark::State& state) {
  const test::TestProcess process;
  const InterfacePtr<IOxStyle> style = create_instance<IOxStyle>(kStandardStyleClsid);
  const InterfacePtr<IStandardStyleVariant> variant = query<IStandardStyleVariant>(style);
  const StandardIds ids(*style);
  uint32_t sum = 0;
  for (auto _ : state) {
    for (const int32_t number : kStyleVariants) {
      // The variant is a state of the style object, so it has to be set before the lookups that
      // depend on it.
      variant->setVariant(static_cast<uint32_t>(number));
      Color color;
      for (const int32_t id : ids.colours) {
        style->getColor(CompositeID(id), color);
        sum += static_cast<uint32_t>(color.id.id());
      }
      Font font;
      for (const int32_t id : ids.fonts) {
        style->getFont(CompositeID(id), font);
        sum += static_cast<uint32_t>(font.logFont.lfHeight);
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * ids.lookups());
}

/// One map for each layer of values, holding what differs from the layer below.
template <class T>
struct LayeredMaps {
  struct Layer {
    std::map<int32_t, T> values;
    // Points into the layers vector of the same LayeredMaps. Resizing that vector after linking
    // would leave the pointer dangling, and a copy of the whole structure would still point into
    // the original. Moving the vector keeps its elements in place.
    const Layer* below = nullptr;
  };
  std::vector<Layer> layers;

  // Returns the value from the nearest layer that has the id, going downwards from the given one,
  // or null when none has it. The pointer leads into the map and lasts as long as its entry.
  const T* find(size_t layer, int32_t id) const {
    for (const Layer* at = &layers[layer]; at; at = at->below) {
      if (const auto found = at->values.find(id); found != at->values.end()) return &found->second;
    }
    return nullptr;
  }
};

// Builds one layer per variant, in the order given, so a variant's place in the list is its layer
// number. A value is stored only if it differs from what the layers below yield. If an item is 5
// in the first two variants and 7 in the third, layer 0 holds 5, layer 1 nothing and layer 2 holds
// 7; a search from layer 1 falls through to 5.
template <class T, class Read>
LayeredMaps<T> copy_layers(const std::vector<int32_t>& ids, std::initializer_list<int32_t> variants, Read read) {
  LayeredMaps<T> maps;
  // All layers are made before the first link, so the addresses taken in the loop stay valid.
  maps.layers.resize(variants.size());
  size_t layer = 0;
  for (const int32_t variant : variants) {
    if (layer > 0) maps.layers[layer].below = &maps.layers[layer - 1];
    for (const int32_t id : ids) {
      T value;
      // An id that cannot be read adds nothing to this layer, so a search for it goes on to the
      // layers below.
      if (!read(variant, id, value)) continue;
      const T* below = layer > 0 ? maps.find(layer - 1, id) : nullptr;
      if (!below || !(*below == value)) maps.layers[layer].values.emplace(id, value);
    }
    ++layer;
  }
  return maps;
}

// Gives the place of the variant's values in the list 1, 2, 8, 32 that standard_style_maps passes
// for colours. Variants 2 and 4 share layer 1, and 8 and 16 share layer 2. The test for 32 has to
// come before the one for 8 and above. A change to that list needs a matching change here.
size_t colour_layer_of(int32_t variant) {
  return variant == 2 || variant == 4 ? 1 : variant == 32 ? 3 : variant >= 8 ? 2 : 0;
}
// The same for fonts, whose list is 1, 16, 32: the variants 1, 2, 4 and 8 all use layer 0.
size_t font_layer_of(int32_t variant) { return variant == 16 ? 1 : variant == 32 ? 2 : 0; }

void standard_style_maps(benchmark::State& state) {
  const test::TestProcess process;
  const InterfacePtr<IOxStyle> style = create_instance<IOxStyle>(kStandardStyleClsid);
  const StandardIds ids(*style);
  // The same values, copied once; aliases stand in the maps as the style items they name.
  const InterfacePtr<IStandardStyleCatalogue> catalogue = get_standard_style_catalogue();
  const auto colours = copy_layers<Color>(ids.colours, {1, 2, 8, 32}, [&](int32_t variant, int32_t id, Color& out) {
    return catalogue->getColor(variant, CompositeID(id), out);
  });
  const auto fonts = copy_layers<Font>(ids.fonts, {1, 16, 32}, [&](int32_t variant, int32_t id, Font& out) {
    return catalogue->getFont(variant, CompositeID(id), out);
  });
  uint32_t sum = 0;
  for (auto _ : state) {
    for (const int32_t number : kStyleVariants) {
      const size_t colourLayer = colour_layer_of(number);
      Color color;
      for (const int32_t id : ids.colours) {
        // When no layer has the id, the colour found before it stays and is added once more.
        if (const Color* found = colours.find(colourLayer, id)) color = *found;
        sum += static_cast<uint32_t>(color.id.id());
      }
      const size_t fontLayer = font_layer_of(number);
      Font font;
      for (const int32_t id : ids.fonts) {
        if (const Font* found = fonts.find(fontLayer, id)) font = *found;
        sum += static_cast<uint32_t>(font.logFont.lfHeight);
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * ids.lookups());
}

// Names in both languages and other letter case, and the two absolute forms.
constexpr std::array<const char16_t*, 12> kColourTexts = {
    u"Red",           u"cornflowerblue", u"Бирюзовый", u"ТЕМНОСИНИЙ",  u"ButtonFace", u"ТекстОкна",
    u"LIGHTSEAGREEN", u"#1e90ff",        u"#A0522D",   u"255, 128, 0", u"12 34 56",   u"Gold",
};
// As many named and hex colours in the peer's spelling.
constexpr std::array<const char16_t*, kColourTexts.size()> kQtColourTexts = {
    u"red",  u"cornflowerblue", u"turquoise", u"darkblue", u"LightSeaGreen", u"navy",
    u"gold", u"#1e90ff",        u"#A0522D",   u"#ff8000",  u"#0c2238",       u"Silver",
};

void parse_ours(benchmark::State& state) {
  const test::TestProcess process;
  ISystemPresentation& service = *get_system_presentation();
  std::array<WString, kColourTexts.size()> texts;
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = kColourTexts[i];
  int32_t sum = 0;
  for (auto _ : state) {
    for (const WString& text : texts) {
      // A new colour for each text, so nothing carries over from the text parsed before.
      Color color;
      service.parseColor(text, color, nullptr);
      sum += color.id.id();
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * texts.size());
}

void parse_qt(benchmark::State& state) {
  std::array<QString, kQtColourTexts.size()> texts;
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = QString::fromUtf16(kQtColourTexts[i]);
  QRgb sum = 0;
  for (auto _ : state) {
    for (const QString& text : texts) sum += QColor::fromString(text).rgb();
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * texts.size());
}

// A style with a nested style and a parent whose parent is the standard style; each holds one of the items.
constexpr std::array<int32_t, 4> kItems = {-1001, -1002, -1003, -1};

void resolve_ours(benchmark::State& state) {
  const test::TestProcess process;
  ISystemPresentation& service = *get_system_presentation();
  const auto top = create_instance<IStyleEdit>(kStyleWrapperClsid);
  const auto inner = create_instance<IStyleEdit>(kStyleClsid);
  const auto parent = create_instance<IStyleEdit>(kStyleClsid);
  // The three items set here use three kinds of colour, a web colour, an absolute one and a
  // Windows one, so the loop also covers turning each kind into RGB.
  top->setColor(CompositeID(kItems[0]), Color(Color::WebColor, CompositeID(3)));
  inner->setColor(CompositeID(kItems[1]), Color(Color::Absolute, CompositeID(0x123456)));
  parent->setColor(CompositeID(kItems[2]), Color(Color::WindowsColor, CompositeID(13)));
  // Links the chain from top to parent to standard style, with the inner style attached to the top
  // one. It is all in place before timing, so the loop measures lookups alone.
  parent->setParentStyle(service.getStandardStyle().get());
  top->setParentStyle(query<IOxStyle>(parent).get());
  query<IOxNestedStyle>(top)->setInnerStyle(query<IOxStyle>(inner).get());
  const auto style = query<IOxStyle>(top);
  COLORREF sum = 0;
  for (auto _ : state) {
    for (const int32_t item : kItems) sum += service.getColorRGB(Color(CompositeID(item)), style.get(), nullptr);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kItems.size());
}

void resolve_maps(benchmark::State& state) {
  std::array<std::unordered_map<int32_t, COLORREF>, 4> layers;
  // Gives the four items the values 0, 0x100, 0x200 and 0x300, one in each map.
  for (size_t layer = 0; layer < layers.size(); ++layer) layers[layer][kItems[layer]] = 0x100 * layer;
  COLORREF sum = 0;
  for (auto _ : state) {
    for (const int32_t item : kItems) {
      for (const auto& layer : layers) {
        const auto found = layer.find(item);
        if (found == layer.end()) continue;
        sum += found->second;
        // The first map with the item wins. The items are found in the first, second, third and
        // fourth map in turn, so one iteration makes 1 + 2 + 3 + 4 = 10 searches.
        break;
      }
    }
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * kItems.size());
}

const Comparison kModels{"colour/models", 1.0, models_ours, models_qt};
const Comparison kStore{"font/store", 1.0, store_ours, store_qt};
const Comparison kText{"shortcut/text", 0.5, text_ours, text_qt};
const Comparison kParse{"colour/parse", 1.0, parse_ours, parse_qt};
const Comparison kResolve{"style/resolve", 2.0, resolve_ours, resolve_maps};
const Comparison kStandardStyle{"style/standard", 1.0, standard_style_ours, standard_style_maps};

}  // namespace
}  // namespace vorn::bench
