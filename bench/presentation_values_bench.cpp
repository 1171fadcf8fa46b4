/*
 * Times presentation values in the way a script handles them: making a colour and reading its
 * components, and storing and restoring an array of 100,000 fonts. Our side goes through run-time
 * types, numbered properties and named methods. The Qt side wraps QColor and QFont in QVariant, so
 * it too works through a general value type.
 */
#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QVariant>
#include <QVariantList>

#include <vorn/presentation/script_values.h>

#include "comparison.h"
#include "support/list_storage.h"
#include "support/script.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr int kStoredFonts = 100'000;

// A colour from each iteration's number, as a script makes it, and its components read back by index.
void color_ours(benchmark::State& state) {
  const test::TestProcess process;
  const InterfacePtr<IType> type = Type(kOxColorTypeId).getIType();
  // A script holds its numbers in variables: the bytes are made once.
  std::vector<Value> bytes;
  for (int32_t byte = 0; byte < 256; ++byte) bytes.emplace_back(byte);
  // The arguments are set to addresses of elements in bytes, so that vector must not grow from
  // here on.
  Arguments args(3);
  Value component;
  uint32_t n = 0;
  for (auto _ : state) {
    // The three low bytes of the counter become the three components: 0x010203 gives 3, 2 and 1.
    // The top byte is ignored, so the colours repeat after 2^24 iterations.
    args[0] = &bytes[n & 0xFF];
    args[1] = &bytes[n >> 8 & 0xFF];
    args[2] = &bytes[n >> 16 & 0xFF];
    const InterfacePtr<IContext_> color = query<IContext_>(type->ctor(args));
    for (int32_t prop = 0; prop < 3; ++prop) color->getPropVal(prop, component);
    benchmark::DoNotOptimize(component);
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}

void color_qt(benchmark::State& state) {
  uint32_t n = 0;
  for (auto _ : state) {
    const QVariant value = QVariant::fromValue(QColor(n & 0xFF, n >> 8 & 0xFF, n >> 16 & 0xFF));
    const QColor color = qvariant_cast<QColor>(value);
    benchmark::DoNotOptimize(color.red() + color.green() + color.blue());
    ++n;
  }
  state.SetItemsProcessed(state.iterations());
}

void font_store_ours(benchmark::State& state) {
  const test::TestProcess process;
  const Value array = test::construct(u"Array");
  for (int i = 0; i < kStoredFonts; ++i) {
    // Follows the pattern of the Qt list: number 7 has size 12 and true as its third argument,
    // where font_store_qt makes a bold font of 12 points.
    test::call_method(array, u"Add", {test::construct(u"Font", {u"Arial", 10 + i % 5, i % 2 != 0, false, true})});
  }
  for (auto _ : state) {
    // Each iteration writes the whole array to fresh bytes and builds a new value from those bytes
    // alone.
    const std::string bytes = test::write_binary([&](IOutPersistenceStorage* out) { array.serialize(out); });
    Value read;
    test::read_binary(bytes, [&](IInPersistenceStorage* in) { GenericValue::deserialize(in, read); });
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations() * kStoredFonts);
}

void font_store_qt(benchmark::State& state) {
  QVariantList fonts;
  for (int i = 0; i < kStoredFonts; ++i) {
    QFont font(QStringLiteral("Arial"), 10 + i % 5, i % 2 == 0 ? QFont::Normal : QFont::Bold);
    font.setUnderline(true);
    fonts.push_back(QVariant::fromValue(font));
  }
  for (auto _ : state) {
    QByteArray bytes;
    {
      // The writer's scope closes before the reader opens the same array of bytes.
      QDataStream out(&bytes, QIODevice::WriteOnly);
      out << fonts;
    }
    QDataStream in(bytes);
    QVariantList read;
    in >> read;
    benchmark::DoNotOptimize(read);
  }
  state.SetItemsProcessed(state.iterations() * kStoredFonts);
}

const Comparison kColor{"script/color", 2.0, color_ours, color_qt};
const Comparison kFontStore{"script/font-store", 1.5, font_store_ours, font_store_qt};

}  // namespace
}  // namespace vorn::bench
