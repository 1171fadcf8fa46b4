/*
 * Parses templates with numbered parameters, such as "%1" or "%(1)", and fills them with values.
 * The parser splits a template into a head and a list of references, each with the literal text
 * that follows it. Filling then only joins these pieces, so one parsed template can be filled many
 * times. Parsing checks the references against the declared parameter count, and filling checks
 * the number of values against the same count.
 */
#include <algorithm>
#include <span>
#include <utility>

#include <halvo/vector.h>
#include <vorn/errors/exception_class.h>
#include <vorn/patterns/string_template.h>
#include <vorn/text/characters.h>
#include <vorn/text/number_text.h>

namespace vorn {
namespace {

using enum StringTemplateError;

WString describe_template_error(StringTemplateError error, size_t position) {
  constexpr const char* kKeys[] = {"IDS_TEMPLATE_PARAM_WRONG", "IDS_TEMPLATE_PARAMS_NOTENOUGH",
                                   "IDS_TEMPLATE_PARAMS_TOOMANY"};
  WString text = error_code_text(static_cast<uint32_t>(error), kKeys);
  // The other errors are thrown without a position.
  if (error == WrongParameter) string_ui64to(position, text);
  return text;
}

struct Reference {
  size_t parameter;  ///< Counted from 0.
  WString textAfter{};
};

// With two parameters, "Hi %1, %2!" gives the head "Hi " and the references {0, ", "} and {1,
// "!"}.
struct ParsedTemplate {
  size_t parameterCount = 0;
  WString head{};
  halvo::Vector<Reference> references{};
};

class TemplateParser {
 public:
  TemplateParser(std::u16string_view text, size_t parameterCount) : text_(text), parsed_{parameterCount} {}

  // Callable only on an expiring parser, because the result is moved out of it.
  ParsedTemplate parse() && {
    while (position_ < text_.size()) {
      if (!skip(u'%')) {
        literal() += text_[position_++];
      } else if (skip(u'%')) {
        literal() += u'%';
      } else {
        parsed_.references.push_back({readParameter()});
      }
    }
    if (!usesEveryParameter()) throw StringTemplateException(TooManyParameters);
    return std::move(parsed_);
  }

 private:
  // Literal text goes to the head until there is a reference, and then behind the latest one.
  WString& literal() { return parsed_.references.empty() ? parsed_.head : parsed_.references.back().textAfter; }

  bool skip(char16_t unit) {
    if (position_ == text_.size() || text_[position_] != unit) return false;
    ++position_;
    return true;
  }

  size_t readParameter() {
    // Parentheses separate a number from digits that follow it: "%12" means parameter 12, but
    // "%(1)2" means parameter 1 and then the text "2".
    const bool enclosed = skip(u'(');
    const uint32_t number = readNumber();
    // The position is the one behind the digits: 3 for "%(1x".
    if (number == 0 || (enclosed && !skip(u')'))) throw StringTemplateException(WrongParameter, position_);
    if (number > parsed_.parameterCount) throw StringTemplateException(NotEnoughParameters);
    return number - 1;
  }

  /// Digits of every script belong to the number, but only the leading ASCII ones give its value.
  uint32_t readNumber() {
    WString digits;
    while (position_ < text_.size() && is_digit(text_[position_])) digits += text_[position_++];
    return string_toul(digits.c_str());
  }

  bool usesEveryParameter() const {
    // Fewer references than parameters can't cover them all. Enough references may still repeat:
    // "%1 %1" with two parameters passes this test and fails the one below.
    if (parsed_.references.size() < parsed_.parameterCount) return false;
    halvo::Vector<bool> used(parsed_.parameterCount);
    for (const Reference& reference : parsed_.references) used[reference.parameter] = true;
    return std::find(used.begin(), used.end(), false) == used.end();
  }

  std::u16string_view text_;
  size_t position_ = 0;
  ParsedTemplate parsed_;
};

class StringTemplate final : public ImplementsAggregatable<StringTemplate, IStringTemplate> {
 public:
  void parse(std::u16string_view text, size_t parameterCount) override {
    // If parsing throws, nothing is assigned and the previous template stays in use.
    parsed_ = TemplateParser(text, parameterCount).parse();
  }

  WString fill(const WString& value) override { return fillWith({&value, 1}); }
  WString fill(const halvo::Vector<WString>& values) override { return fillWith(values); }

 private:
  WString fillWith(std::span<const WString> values) const {
    if (values.size() > parsed_.parameterCount) throw StringTemplateException(TooManyParameters);
    if (values.size() < parsed_.parameterCount) throw StringTemplateException(NotEnoughParameters);

    WString text = parsed_.head;
    // The equal counts keep each index in range. Values are inserted as they are, so a "%" in one
    // of them has no special meaning.
    for (const auto& [parameter, textAfter] : parsed_.references) text.append(values[parameter]).append(textAfter);
    return text;
  }

  ParsedTemplate parsed_;
};

const ClassEntry<StringTemplate> kStringTemplateClass{kStringTemplateClsid};
const ExceptionClass<StringTemplateException> kStringTemplateExceptionClass;

}  // namespace

StringTemplateException::StringTemplateException(Error error, size_t position)
    : CodedException(error, describe_template_error(error, position)) {}

}  // namespace vorn
