#include <string_view>

#include <vorn/presentation/system_presentation.h>
#include <vorn/text/number_text.h>
#include <vorn/values/term.h>

#include "formatted/fmt_text.h"

namespace vorn::fmt {
namespace {

using View = std::u16string_view;

constexpr View kCloseTag = u"</>";

constexpr View kDecorationNames[] = {u"nohyperunderline", u"nohyperunderlinehover", u"hyperlinkdotted",
                                     u"textellipsis"};
constexpr View kAlignmentNames[] = {u"baseline", u"center", u"top", u"centerh", u"bottom"};

/// Appends `text`, and in place of each of `special` what `replace` appends for it.
template <class Replace>
void append_replacing(WString& out, View text, View special, Replace&& replace) {
  for (size_t from = 0;;) {
    const size_t at = text.find_first_of(special, from);
    out.append(text.substr(from, at - from));
    if (at == View::npos) return;
    replace(text[at]);
    from = at + 1;
  }
}

void append_hex_byte(WString& out, uint32_t byte) {
  constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  out.push_back(kDigits[(byte >> 4) & 0xF]);
  out.push_back(kDigits[byte & 0xF]);
}

/// Writes the opening tags of records and counts them.
class TagWriter {
 public:
  TagWriter(const FmtText& text, WString& out) : text_(text), out_(out) {}

  void open(const FmtAttributes& record) {
    for (uint32_t level = 0; level < record.quoteLevel; ++level) tag(u"<quote>");
    if (const WString* target = text_.linkOf(record)) {
      // A '>' would end the tag early.
      out_.append(u"<link ");
      append_replacing(out_, target->view(), u">", [&](char16_t) { out_.append(u"%3E"); });
      tag(u">");
    }
    openFont(record.font);
    openColor(record.textColor, u"color");
    openColor(record.backColor, u"bgcolor");
    for (size_t bit = 0; bit < std::size(kDecorationNames); ++bit) {
      if (record.flags & (1u << bit)) keyword(u"decorstyle", kDecorationNames[bit]);
    }
    if (record.flags & kFmtWrapByWord) {
      tag(u"<wrap word>");
    } else if (record.flags & kFmtWrapByLetter) {
      tag(u"<wrap letter>");
    }
    if (record.lineHeight != 100) number(u"<lineheight ", static_cast<int32_t>(record.lineHeight), u"%>");
    if (record.imageVAlign >= 1 && record.imageVAlign < std::size(kAlignmentNames)) {
      keyword(u"imgvalign", kAlignmentNames[record.imageVAlign]);
    }
  }

  void closeAll() {
    for (; open_ > 0; --open_) out_.append(kCloseTag);
  }

 private:
  void tag(View text) {
    out_.append(text);
    ++open_;
  }

  void keyword(View name, View value) {
    out_.push_back(u'<');
    out_.append(name);
    out_.push_back(u' ');
    out_.append(value);
    tag(u">");
  }

  void number(View prefix, int32_t value, View suffix) {
    out_.append(prefix);
    string_ito(value, out_);
    tag(suffix);
  }

  void openFont(const Font& font) {
    if (font.mask & kFontFaceName) {
      out_.append(u"<font ");
      append_replacing(out_, font.logFont.faceName(), u">", [](char16_t) {});
      tag(u">");
    } else if (font.kind == Font::StyleItem) {
      out_.append(u"<fontstyle ");
      out_.append(to_string(font.id));
      tag(u">");
    }
    const LOGFONTW& log = font.logFont;
    if ((font.mask & kFontWeight) && log.lfWeight == 700) tag(u"<b>");
    if ((font.mask & kFontItalic) && log.lfItalic) tag(u"<i>");
    if ((font.mask & kFontUnderline) && log.lfUnderline) tag(u"<u>");
    if ((font.mask & kFontStrikeOut) && log.lfStrikeOut) tag(u"<s>");
    if (font.mask & kFontHeight) number(u"<fontsize ", log.lfHeight > 0 ? log.lfHeight / 10 : log.lfHeight, u">");
    if (font.scale != 100) number(u"<fontsize ", font.scale, u"%>");
  }

  void openColor(const Color& color, View name) {
    switch (color.kind) {
      case Color::Absolute: {
        out_.push_back(u'<');
        out_.append(name);
        out_.append(u" #");
        const auto rgb = static_cast<uint32_t>(color.id.id());
        for (const uint32_t shift : {0u, 8u, 16u}) append_hex_byte(out_, rgb >> shift);
        tag(u">");
        break;
      }
      case Color::WebColor: {
        ISystemPresentation* service = get_system_presentation();
        if (WString colorName; service && service->getColorName(color, kEnglish, colorName, nullptr)) {
          keyword(name, colorName.view());
        }
        break;
      }
      case Color::StyleItem:
        out_.push_back(u'<');
        out_.append(name);
        out_.append(u"style ");
        out_.append(to_string(color.id));
        tag(u">");
        break;
      default:  // Windows and automatic colours are what a reader assumes anyway.
        break;
    }
  }

  const FmtText& text_;
  WString& out_;
  size_t open_ = 0;
};

void write_content(const FmtRun& run, uint64_t from, uint64_t to, WString& out) {
  switch (run.type) {
    case FmtRunType::Text:
      append_replacing(out, run.text.view().substr(from, to - from), u"<>", [&](char16_t unit) {
        out.push_back(unit);
        out.push_back(unit);
      });
      break;
    case FmtRunType::Picture: {
      const OxPicture& picture = *run.picture;
      out.append(u"<img ");
      out.append(picture.kind == OxPicture::Library ? to_string(picture.id) : picture.url.content());
      if (picture.hasCell) {
        out.push_back(u' ');
        string_ito(picture.cell.x, out);
      }
      out.append(u"/>");
      break;
    }
    case FmtRunType::Tab:
      out.append(u"<tab>");
      break;
    case FmtRunType::LineBreak:
      out.push_back(u'\n');
      break;
    case FmtRunType::LineSeparator:
      out.append(u"<lineseparator>");
      break;
  }
}

}  // namespace

void write_markup(const FmtText& text, const Span& span, WString& out) {
  TagWriter tags(text, out);
  const FmtAttributes* written = nullptr;
  for (size_t at = span.startRun; at <= span.endRun; ++at) {
    const FmtRun& run = text.runs[at];
    const uint64_t from = at == span.startRun ? span.startOffset : 0;
    const uint64_t to = at == span.endRun ? span.endOffset : run.length;
    if (from >= to) continue;
    if (run.attributes.get() != written) {
      tags.closeAll();
      written = run.attributes.get();
      tags.open(*written);
    }
    write_content(run, from, to, out);
  }
  tags.closeAll();
}

}  // namespace vorn::fmt
