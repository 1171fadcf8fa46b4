#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include <vorn/base/io/url.h>
#include <vorn/presentation/system_presentation.h>
#include <vorn/text/characters.h>

#include "formatted/fmt_text.h"

namespace vorn::fmt {
namespace {

using View = std::u16string_view;

enum class TokenKind { Text, TagName, TagEnd, Close, Argument, NewLine, End };

/// Cuts mark-up into tokens: text, and in a tag its name and arguments. Each token is a slice of the input.
class Tokenizer {
 public:
  explicit Tokenizer(View text) noexcept : text_(text) {}

  TokenKind next() {
    if (ended_) return TokenKind::End;
    const TokenKind kind = inTag_ ? argument() : textToken();
    inTag_ = kind == TokenKind::TagName || kind == TokenKind::Argument;
    ended_ = kind == TokenKind::End;
    return kind;
  }

  View token() const noexcept { return text_.substr(begin_, end_ - begin_); }

  /// A '/' before the '>' of this tag belongs to its argument.
  void keepSlash() noexcept { keepSlash_ = true; }
  /// The arguments of this tag end at white space.
  void splitAtSpace() noexcept { splitAtSpace_ = true; }

 private:
  bool atEnd() const noexcept { return cursor_ == text_.size(); }
  bool at(char16_t unit) const noexcept { return !atEnd() && text_[cursor_] == unit; }
  bool atSpace() const noexcept { return !atEnd() && is_space(text_[cursor_]); }
  bool nextIs(char16_t unit) const noexcept { return cursor_ + 1 < text_.size() && text_[cursor_ + 1] == unit; }
  void skipSpace() noexcept {
    while (atSpace()) ++cursor_;
  }
  void consume(char16_t unit) noexcept {
    if (at(unit)) ++cursor_;
  }

  TokenKind produce(TokenKind kind, size_t begin, size_t end) noexcept {
    begin_ = begin;
    end_ = end;
    return kind;
  }

  TokenKind textToken() {
    size_t begin = cursor_;
    for (;;) {
      const bool collected = cursor_ > begin;
      if (atEnd()) return collected ? produce(TokenKind::Text, begin, cursor_) : TokenKind::End;
      const char16_t unit = text_[cursor_];
      if (unit == u'\n') {
        if (collected) return produce(TokenKind::Text, begin, cursor_);
        ++cursor_;
        return TokenKind::NewLine;
      }
      if (unit == u'<' || unit == u'>') {
        if (collected) return produce(TokenKind::Text, begin, cursor_);
        if (nextIs(unit)) {
          // A doubled bracket is one literal bracket: the token starts at the second.
          begin = ++cursor_;
        } else if (unit == u'<') {
          ++cursor_;
          return tagName();
        }
      }
      ++cursor_;
    }
  }

  TokenKind tagName() {
    keepSlash_ = false;
    splitAtSpace_ = false;
    skipSpace();
    const size_t begin = cursor_;
    while (!atEnd() && !atSpace() && !at(u'>')) ++cursor_;
    if ((atEnd() || at(u'>')) && cursor_ > begin && text_[cursor_ - 1] == u'/') {
      if (cursor_ - begin == 1) {
        consume(u'>');
        return produce(TokenKind::Close, begin, begin + 1);
      }
      --cursor_;  // The slash ends the tag, and may close its level.
    }
    return produce(TokenKind::TagName, begin, cursor_);
  }

  TokenKind argument() {
    skipSpace();
    const size_t begin = cursor_;
    while (!atEnd() && !at(u'>') && !(splitAtSpace_ && atSpace())) ++cursor_;
    size_t end = cursor_;
    const bool atClose = atEnd() || at(u'>');
    bool trimmed = false;
    if (!splitAtSpace_ && at(u'>')) {
      for (; end > begin && is_space(text_[end - 1]); --end) trimmed = true;
    }
    if (atClose && !trimmed && end > begin && text_[end - 1] == u'/') {
      if (end - begin == 1) {
        consume(u'>');
        return produce(keepSlash_ ? TokenKind::TagEnd : TokenKind::Close, begin, end);
      }
      if (!keepSlash_) cursor_ = --end;
    }
    if (end > begin) return produce(TokenKind::Argument, begin, end);
    consume(u'>');
    return produce(TokenKind::TagEnd, begin, begin);
  }

  const View text_;
  size_t cursor_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool keepSlash_ = false;
  bool splitAtSpace_ = false;
  bool inTag_ = false;
  bool ended_ = false;
};

/// An optional '-', then decimal digits of any script. Computed wide and held within 32 bits.
struct Number {
  explicit Number(View text) {
    size_t at = 0;
    const bool negative = !text.empty() && text.front() == u'-';
    if (negative) ++at;
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (int value = 0; at < text.size() && (value = digit(text[at])) >= 0; ++at) {
      magnitude = std::min(magnitude * 10 + value, kLimit);
      hasDigits = true;
    }
    value = saturate(negative ? -magnitude : magnitude);
    percent = at < text.size() && text[at] == u'%';
  }

  static int32_t saturate(int64_t wide) noexcept {
    return static_cast<int32_t>(
        std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  }

  int32_t value = 0;
  bool hasDigits = false;
  bool percent = false;
};

int ascii_xdigit(char16_t unit) noexcept { return is_ascii(unit) ? xdigit(static_cast<char>(unit)) : -1; }

/// Six hexadecimal digits after an optional '#', further units ignored, or else a colour name.
bool parse_color(View text, Color& color) {
  const View hex = text.starts_with(u'#') ? text.substr(1) : text;
  if (hex.size() >= 6 && std::all_of(hex.begin(), hex.begin() + 6, [](char16_t u) { return ascii_xdigit(u) >= 0; })) {
    int32_t channels[3];
    for (size_t at = 0; at < 3; ++at) channels[at] = ascii_xdigit(hex[2 * at]) * 16 + ascii_xdigit(hex[2 * at + 1]);
    color = Color(Color::Absolute, CompositeID(channels[0] + channels[1] * 256 + channels[2] * 65536));
    return true;
  }
  ISystemPresentation* service = get_system_presentation();
  return service && service->parseColor(WString(text), color, nullptr);
}

class Parser;
using Handler = void (Parser::*)();

struct Keyword {
  View name;
  uint32_t value;
};

constexpr Keyword kDecorations[] = {{u"nohyperunderline", kFmtNoHyperUnderline},
                                    {u"nohyperunderlinehover", kFmtNoHyperUnderlineHover},
                                    {u"hyperlinkdotted", kFmtHyperlinkDotted},
                                    {u"textellipsis", kFmtTextEllipsis}};
constexpr Keyword kAlignments[] = {{u"baseline", kFmtBaseline},
                                   {u"center", kFmtCenter},
                                   {u"top", kFmtTop},
                                   {u"centerh", kFmtCenterH},
                                   {u"bottom", kFmtBottom}};

template <size_t N>
const Keyword* find_keyword(const Keyword (&table)[N], View name) {
  const auto found = std::find_if(std::begin(table), std::end(table), [&](const Keyword& k) { return k.name == name; });
  return found == std::end(table) ? nullptr : found;
}

/// Applies the tokens to a text under construction, with a stack of records that the open tags derived.
class Parser {
 public:
  Parser(View markup, FmtText& text, bool literalAmpersands)
      : tokens_(markup), text_(text), current_(text.runs.front().attributes), literalAmpersands_(literalAmpersands) {}

  void run() {
    TokenKind kind = tokens_.next();
    while (kind != TokenKind::End) {
      switch (kind) {
        case TokenKind::Text:
          text_.appendText(tokens_.token(), current_, literalAmpersands_);
          break;
        case TokenKind::TagName:
          kind = applyTag();
          continue;
        case TokenKind::Close:
          if (current_->parent) {
            current_ = Record(current_->parent);
            text_.addRun(current_);
          }
          break;
        case TokenKind::NewLine:
          text_.addInline(FmtRunType::LineBreak, current_);
          text_.addRun(current_);
          break;
        default:
          break;
      }
      kind = tokens_.next();
    }
  }

 private:
  struct Tag {
    View name;
    Handler handler;
  };

  /// Runs the tag's handler; the token after the tag is the parser's next.
  TokenKind applyTag() {
    static constexpr Tag kTags[] = {
        {u"b", &Parser::fontStyle<kFontWeight>},
        {u"i", &Parser::fontStyle<kFontItalic>},
        {u"u", &Parser::fontStyle<kFontUnderline>},
        {u"s", &Parser::fontStyle<kFontStrikeOut>},
        {u"font", &Parser::face},
        {u"fontstyle", &Parser::fontStyleItem},
        {u"fontsize", &Parser::fontSize},
        {u"color", &Parser::color<&FmtAttributes::textColor>},
        {u"colorstyle", &Parser::colorStyleItem<&FmtAttributes::textColor>},
        {u"bgcolor", &Parser::color<&FmtAttributes::backColor>},
        {u"bgcolorstyle", &Parser::colorStyleItem<&FmtAttributes::backColor>},
        {u"link", &Parser::link},
        {u"decorstyle", &Parser::decoration},
        {u"wrap", &Parser::wrap},
        {u"img", &Parser::picture},
        {u"lineheight", &Parser::lineHeight},
        {u"lineseparator", &Parser::lineSeparator},
        {u"tab", &Parser::tab},
        {u"imgvalign", &Parser::imageAlignment},
        {u"quote", &Parser::quote},
    };
    const View name = tokens_.token();
    pending_.reset();
    const auto tag = std::find_if(std::begin(kTags), std::end(kTags), [&](const Tag& t) { return t.name == name; });
    (this->*(tag == std::end(kTags) ? &Parser::unchanged : tag->handler))();
    text_.addRun(current_);
    return pending_ ? *pending_ : tokens_.next();
  }

  /// The tag's argument, if the next token is one; otherwise that token is kept for the parser.
  std::optional<View> argument() {
    if (pending_) return std::nullopt;
    const TokenKind kind = tokens_.next();
    if (kind == TokenKind::Argument) return tokens_.token();
    pending_ = kind;
    return std::nullopt;
  }

  FmtAttributes& push() {
    current_ = derive(current_);
    return *current_;
  }

  /// A tag of another name opens a level that changes nothing.
  void unchanged() { push(); }

  template <uint32_t kMask>
  void fontStyle() {
    Font& font = push().font;
    if constexpr (kMask == kFontWeight) font.logFont.lfWeight = 700;
    if constexpr (kMask == kFontItalic) font.logFont.lfItalic = 1;
    if constexpr (kMask == kFontUnderline) font.logFont.lfUnderline = 1;
    if constexpr (kMask == kFontStrikeOut) font.logFont.lfStrikeOut = 1;
    font.mask |= kMask;
  }

  void face() {
    Font& font = push().font;
    if (const auto name = argument()) {
      font.logFont.setFaceName(WString(*name));
      font.mask |= kFontFaceName;
    }
  }

  void fontStyleItem() {
    Font& font = push().font;
    CompositeID id;
    if (const auto text = argument(); text && from_string(WString(*text), id)) {
      font.kind = Font::StyleItem;
      font.id = id;
    }
  }

  void fontSize() {
    Font& font = push().font;
    const auto text = argument();
    if (!text) return;
    const Number number(*text);
    if (!number.hasDigits || number.value == 0) return;
    if (number.percent) {
      if (number.value > 0) {
        font.scale = Number::saturate(int64_t{font.scale} * number.value / 100);
        font.mask |= kFontScale;
      }
    } else {
      font.logFont.lfHeight = number.value > 0 ? Number::saturate(int64_t{number.value} * 10) : number.value;
      font.mask |= kFontHeight;
    }
  }

  template <Color FmtAttributes::*kField>
  void color() {
    FmtAttributes& record = push();
    if (const auto text = argument()) parse_color(*text, record.*kField);
  }

  template <Color FmtAttributes::*kField>
  void colorStyleItem() {
    FmtAttributes& record = push();
    CompositeID id;
    if (const auto text = argument(); text && from_string(WString(*text), id)) record.*kField = Color(id);
  }

  void link() {
    text_.links.emplace_back();
    FmtAttributes& record = push();
    record.linkIndex = static_cast<int64_t>(text_.links.size() - 1);
    tokens_.keepSlash();
    if (const auto target = argument()) text_.links.back() = WString(*target);
    // A target written again inside itself or right after itself keeps its entry.
    const FmtAttributes* earlier = current_->parent.get();
    if (!sameLink(earlier)) earlier = previousRunRecord();
    if (sameLink(earlier)) {
      record.linkIndex = earlier->linkIndex;
      text_.links.pop_back();
    }
  }

  bool sameLink(const FmtAttributes* record) const {
    const WString* target = record ? text_.linkOf(*record) : nullptr;
    return target && target != &text_.links.back() && *target == text_.links.back();
  }

  const FmtAttributes* previousRunRecord() const {
    size_t last = text_.runs.size() - 1;
    if (text_.runs[last].type == FmtRunType::Text && text_.runs[last].text.empty()) {
      if (last == 0) return nullptr;
      --last;
    }
    return text_.runs[last].attributes.get();
  }

  void decoration() {
    FmtAttributes& record = push();
    if (const auto text = argument()) {
      if (const Keyword* keyword = find_keyword(kDecorations, *text)) record.flags |= keyword->value;
    }
  }

  void wrap() {
    FmtAttributes& record = push();
    const auto text = argument();
    if (text == View(u"word")) record.flags = (record.flags | kFmtWrapByWord) & ~kFmtWrapByLetter;
    if (text == View(u"letter")) record.flags = (record.flags | kFmtWrapByLetter) & ~kFmtWrapByWord;
  }

  void picture() {
    text_.addInline(FmtRunType::Picture, current_);
    OxPicture& picture = *(text_.runs.back().picture = Picture::make());
    tokens_.splitAtSpace();
    if (const auto source = argument()) {
      CompositeID id;
      if (from_string(WString(*source), id)) {
        picture.kind = OxPicture::Library;
        picture.id = id;
      } else {
        picture.kind = OxPicture::AtUrl;
        picture.url = URL(WString(*source));
      }
    }
    if (const auto cell = argument()) {
      const Number number(*cell);
      if (number.hasDigits && number.value >= 0) {
        picture.hasCell = true;
        picture.cell = Point{number.value, 0};
      }
    }
    // The rest of the tag, up to its end; a closing slash here closes no level.
    TokenKind kind = pending_ ? *pending_ : tokens_.next();
    while (kind != TokenKind::TagEnd && kind != TokenKind::Close && kind != TokenKind::End) kind = tokens_.next();
    pending_.reset();
    if (kind == TokenKind::End) pending_ = kind;
  }

  void lineHeight() {
    FmtAttributes& record = push();
    if (const auto text = argument()) {
      const Number number(*text);
      if (number.hasDigits && number.percent && number.value > 0) record.lineHeight = number.value;
    }
  }

  void lineSeparator() {
    text_.addInline(FmtRunType::LineSeparator, current_);
    tokens_.keepSlash();
  }

  void tab() { text_.addInline(FmtRunType::Tab, current_); }

  void imageAlignment() {
    FmtAttributes& record = push();
    if (const auto text = argument()) {
      if (const Keyword* keyword = find_keyword(kAlignments, *text)) record.imageVAlign = keyword->value;
    }
  }

  void quote() { ++push().quoteLevel; }

  Tokenizer tokens_;
  FmtText& text_;
  Record current_;
  const bool literalAmpersands_;
  /// The token that a handler read and did not use.
  std::optional<TokenKind> pending_;
};

}  // namespace

InterfacePtr<FmtText> parse_markup(View markup, bool literalAmpersands) {
  auto text = make<FmtText>();
  text->addRun(Record::make());
  Parser(markup, *text, literalAmpersands).run();
  text->dropTrailingEmptyRun();
  text->finish();
  return text;
}

}  // namespace vorn::fmt
