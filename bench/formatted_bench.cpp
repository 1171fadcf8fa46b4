#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdlib>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <vorn/formatted/fmt_string.h>
#include <vorn/formatted/formatted_string.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

using benchmark::DoNotOptimize;
using benchmark::State;

constexpr int kParseTags = 50'000;
constexpr int kHighlightMatches = 5'000;
constexpr int kFindOccurrences = 1'000;
constexpr std::u16string_view kWords[] = {u"alpha", u"beta", u"gamma"};

/// Pieces of 20 units, each with one tag: 1 MB of mark-up. The XML form closes its tags by name.
std::u16string tagged_text(bool asXml) {
  std::u16string text = asXml ? u"<r>" : u"";
  for (int piece = 0; piece < kParseTags; ++piece) {
    const bool bold = piece % 2 == 0;
    text += bold ? u"<b>abcd" : u"<i>abcd";
    text += asXml ? (bold ? u"</b>" : u"</i>") : u"</>";
    text += u"efghijklm ";
  }
  if (asXml) text += u"</r>";
  return text;
}

std::string utf8(std::u16string_view text) {
  std::string out;
  for (const char16_t unit : text) out += static_cast<char>(unit);  // The texts are ASCII.
  return out;
}

void parse_write_ours(State& state) {
  const WString markup(tagged_text(false));
  for (auto _ : state) {
    WString written;
    create_fmt_string(markup, true)->toMarkup(written);
    DoNotOptimize(written);
  }
}

void parse_write_peer(State& state) {
  const std::string xml = utf8(tagged_text(true));
  for (auto _ : state) {
    xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8", 0);
    xmlChar* written = nullptr;
    int size = 0;
    xmlDocDumpMemory(document, &written, &size);
    DoNotOptimize(written);
    xmlFree(written);
    xmlFreeDoc(document);
  }
}

/// 100 KB of mark-up, 5000 pieces of 20 units with a tag and one of the words each; the HTML form names its tags.
std::u16string highlight_text(bool asHtml) {
  std::u16string text;
  for (int piece = 0; piece < kHighlightMatches; ++piece) {
    std::u16string part = asHtml ? u"<b>ab</b> " : u"<b>ab</> ";
    part += kWords[piece % std::size(kWords)];
    part.resize(part.size() + (asHtml ? 21 : 20) - std::min<size_t>(part.size(), asHtml ? 21 : 20), u' ');
    text += part;
  }
  return text;
}

void highlight_ours(State& state) {
  const test::TestProcess process;
  const WString markup(highlight_text(false));
  const halvo::Vector<WString> words(std::begin(kWords), std::end(kWords));
  for (auto _ : state) {
    WString out;
    DoNotOptimize(highlight_formatted_string(markup, words, out, false, true));
    DoNotOptimize(out);
  }
}

QGuiApplication& gui() {
  static int argc = 1;
  static char name[] = "formatted_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* const application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return *application;
}

void highlight_peer(State& state) {
  gui();
  const std::u16string html = highlight_text(true);
  const QString source(reinterpret_cast<const QChar*>(html.data()), static_cast<qsizetype>(html.size()));
  QTextCharFormat marked;
  marked.setFontWeight(QFont::Bold);
  marked.setForeground(QColor(0x80, 0x00, 0x00));
  for (auto _ : state) {
    QTextDocument document;
    document.setHtml(source);
    const QString plain = document.toPlainText();
    QTextCursor cursor(&document);
    for (const std::u16string_view word : kWords) {
      const QString needle(reinterpret_cast<const QChar*>(word.data()), static_cast<qsizetype>(word.size()));
      for (qsizetype at = plain.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
           at = plain.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
        cursor.setPosition(static_cast<int>(at));
        cursor.setPosition(static_cast<int>(at + needle.size()), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(marked);
      }
    }
    DoNotOptimize(document.toHtml());
  }
}

/// Each occurrence of "ab" runs across two runs of a different record, so that the whole text is one stretch of text
/// runs, as long as it is.
WString find_markup(int occurrences) {
  std::u16string markup;
  for (int i = 0; i < occurrences; ++i) markup += u"<b>xa</>by ";
  return WString(markup);
}

/// Finds every occurrence in turn, each search starting where the last one ended.
template <int Scale>
void find_each(State& state) {
  const test::TestProcess process;
  const InterfacePtr<IFmtString> text = create_fmt_string(find_markup(kFindOccurrences * Scale), true);
  const WString pattern(u"ab");
  for (auto _ : state) {
    FmtSearchOptions options{.position = 0, .caseSensitive = true};
    int found = 0;
    for (auto range = text->find(pattern, options); range; range = text->find(pattern, options)) {
      options.position = range->getBounds().end;
      ++found;
    }
    if (found != kFindOccurrences * Scale) state.SkipWithError("An occurrence was missed.");
  }
}

const Comparison kParseWrite{"markup/parse-write", 1.0, parse_write_ours, parse_write_peer};
const Comparison kHighlight{"markup/highlight", 1.0, highlight_ours, highlight_peer};
// The peer is the same work at a sixteenth of the size.
const Comparison kFindEach{"formatted-find/each-growth16", 20.0, find_each<16>, find_each<1>};

}  // namespace
}  // namespace vorn::bench
