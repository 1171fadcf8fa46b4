#include <QFile>
#include <QTextStream>
#include <string>

#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/files/file_streams.h>

#include "comparison.h"
#include "support/scratch_folder.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr char kLines[] = "lines.txt";
constexpr char kSmall[] = "small.txt";

std::string lines_of_text() {
  constexpr size_t kSize = 100'000'000;
  std::string text;
  for (size_t line = 0; text.size() < kSize; ++line) {
    text += std::to_string(line);
    text +=
        line % 3 == 0 ? ";Поступление товаров на склад;1250.00\r\n" : ";Goods received at the main warehouse;75.50\r\n";
  }
  return text;
}

const test::ScratchFolder& inputs() {
  static const test::ScratchFolder folder;
  if (!folder.has(kLines)) {
    folder.write(kLines, lines_of_text());
    folder.write(kSmall, "text");
  }
  return folder;
}

QString peer_path(const char* name) { return QString::fromStdString(inputs().path(name)); }

void read_lines_ours(benchmark::State& state) {
  const test::TestProcess process;
  const URL url = inputs().url(kLines);
  for (auto _ : state) {
    InputFileStream in;
    in.open(url, kUTF8Encoding, true, nullptr);
    while (!in.eof()) benchmark::DoNotOptimize(in.readLine());
  }
}

void read_lines_peer(benchmark::State& state) {
  const QString path = peer_path(kLines);
  for (auto _ : state) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QTextStream in(&file);
    while (!in.atEnd()) benchmark::DoNotOptimize(in.readLine());
  }
}

void open_close_ours(benchmark::State& state) {
  const test::TestProcess process;
  const URL url = inputs().url(kSmall);
  for (auto _ : state) benchmark::DoNotOptimize(file_system().openURL(url, kOpenRead | kShareRead));
}

void open_close_peer(benchmark::State& state) {
  const QString path = peer_path(kSmall);
  for (auto _ : state) {
    QFile file(path);
    benchmark::DoNotOptimize(file.open(QIODevice::ReadOnly));
  }
}

const Comparison kReadLines{"file/read-lines", 1.0, read_lines_ours, read_lines_peer};
const Comparison kOpenClose{"file/open-close", 1.5, open_close_ours, open_close_peer};

}  // namespace
}  // namespace vorn::bench
