/*
 * Splits a text into fields at delimiters and collects them as tokens, with support for quoted
 * fields. The tokenizer alternates between reading a field and skipping the delimiter behind it
 * until the text ends. Each field read stops at a delimiter or at the end, which is what the skip
 * relies on. Broken quoting ends the work with a StringTokenizerException.
 */
#include <utility>

#include <vorn/errors/exception_class.h>
#include <vorn/patterns/string_tokenizer.h>
#include <vorn/text/characters.h>
#include <vorn/text/number_text.h>
#include <vorn/text/search.h>
#include <vorn/text/split.h>

namespace vorn {
namespace {

using enum StringTokenizerError;

WString describe_tokenizer_error(StringTokenizerError error, size_t position) {
  constexpr const char* kKeys[] = {"IDS_ERR_STRING_UTILS_MISSED_DELIM", "IDS_ERR_STRING_UTILS_MISSED_CLOSE_QUOTATION",
                                   "IDS_ERR_STRING_UTILS_UNEXPECTED_QUOTATION"};
  WString text = error_code_text(static_cast<uint32_t>(error), kKeys);
  // An unexpected quotation is thrown without a position, so its text is left as it is.
  if (error != UnexpectedQuotation) replace(text, u"%d", string_ui64to(position));
  return text;
}

/// Reads the fields of one text. It keeps copies, since the texts may be among the tokens that are being added to.
class FieldReader {
 public:
  FieldReader(WString text, WString delimiters, WString quotes)
      : text_(std::move(text)), delimiters_(std::move(delimiters)), quotes_(std::move(quotes)) {}

  /// Reads up to the next delimiter or the end.
  WString readField() {
    skipSpace();
    // The end must be tested first, since atQuote reads the current unit.
    return !atEnd() && atQuote() ? readQuoted() : readPlain();
  }

  /// False at the end of the text.
  bool skipDelimiter() { return position_++ < text_.size(); }

 private:
  bool atEnd() const { return position_ == text_.size(); }
  char16_t unit() const { return text_[position_]; }
  // White space never delimits or quotes, even if it is listed: with the delimiters " ,", the text
  // "a b,c" gives "a b" and "c".
  bool atOneOf(const WString& units) const { return units.find(unit()) != WString::npos && !is_space(unit()); }
  bool atQuote() const { return atOneOf(quotes_); }
  // A unit that is both a quote and a delimiter counts as a quote.
  bool atFieldEnd() const { return atEnd() || (atOneOf(delimiters_) && !atQuote()); }

  WString readPlain() {
    const size_t start = position_;
    for (; !atFieldEnd(); ++position_) {
      if (atQuote()) throw StringTokenizerException(UnexpectedQuotation);
    }
    return trim(text_.view().substr(start, position_ - start));
  }

  // Text between quotes isn't trimmed. For "a""b" with its quotes, the first pass takes a, the
  // quote at 3 is added and reopens the field, and the second pass takes b, which gives a"b.
  WString readQuoted() {
    const size_t opening = position_;
    WString field;
    for (;;) {
      const size_t start = position_ + 1;
      // Only the kind of quote that opened the field closes it, also after it was reopened by
      // another kind.
      const size_t closing = text_.find(text_[opening], start);
      if (closing == WString::npos) throw StringTokenizerException(MissedCloseQuotation, opening);
      field.append(text_, start, closing - start);

      position_ = closing + 1;
      skipSpace();
      if (atFieldEnd()) return field;
      if (!atQuote()) throw StringTokenizerException(MissedDelimiter, position_);
      field += unit();  // Any quote here, not only a doubled one, is text and reopens the field.
    }
  }

  void skipSpace() {
    while (!atEnd() && is_space(unit())) ++position_;
  }

  const WString text_;
  const WString delimiters_;
  const WString quotes_;
  size_t position_ = 0;
};

class StringTokenizer final : public ImplementsAggregatable<StringTokenizer, IStringTokenizer> {
 public:
  // New tokens are added behind those of earlier calls. An empty text still gives one empty token,
  // and "a," gives "a" and an empty one. Fields read before an exception stay in the list.
  void tokenize(const WString& text, const WString& delimiters, const WString& quotes) override {
    FieldReader reader(text, delimiters, quotes);
    do {
      tokens_.push_back(reader.readField());
    } while (reader.skipDelimiter());
  }

  // The reference is to the live list, which later calls of tokenize extend.
  const halvo::Vector<WString>& tokens() override { return tokens_; }

 private:
  halvo::Vector<WString> tokens_;
};

const ClassEntry<StringTokenizer> kStringTokenizerClass{kStringTokenizerClsid};
const ExceptionClass<StringTokenizerException> kStringTokenizerExceptionClass;

}  // namespace

StringTokenizerException::StringTokenizerException(Error error, size_t position)
    : CodedException(error, describe_tokenizer_error(error, position)) {}

}  // namespace vorn
