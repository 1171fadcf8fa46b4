/*
 * Implements the string functions of the global context and the readers that turn script arguments
 * into the types these functions take. Texts are taken with text_of(), so a value without one
 * counts as an empty string. Script positions count from 1 and the searches here from 0, so
 * str_find() converts both ways. StrTemplate runs in a TemplateFiller, which reads the template
 * character by character and remembers the highest parameter used. Wrong positions and parameter
 * numbers end in exceptions, while an Array that can't be made gives an empty Value.
 */
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include <vorn/collections/array.h>
#include <vorn/errors/exceptions.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/locale/collator.h>
#include <vorn/objects/enumerations/basic_values.h>
#include <vorn/scom/scom_process.h>
#include <vorn/script/arguments.h>
#include <vorn/text/characters.h>
#include <vorn/text/number_text.h>
#include <vorn/text/split.h>
#include <vorn/threads/current.h>

#include "functions/global_functions.h"
#include "resources/own_texts.h"

namespace vorn::global {
namespace {

using View = std::u16string_view;

/// The search directions of StrFind.
constexpr int32_t kFromBegin = 0;
constexpr int32_t kFromEnd = 1;

/// StrTemplate's parameters are numbered from 1 to this.
constexpr uint32_t kTemplateParameters = 10;

int64_t integer_of(const Numeric& number) { return static_cast<int64_t>(number); }

/// Positions are unsigned as the searches take them: a negative one lies past every end.
size_t search_position(int32_t position) { return static_cast<size_t>(static_cast<int64_t>(position)); }

// A failed search becomes -1, which str_find() turns into 0 by adding 1.
int32_t found_or_fail(size_t found) { return found == View::npos ? -1 : static_cast<int32_t>(found); }

/// The position of the `entry`-th occurrence, which don't overlap, or -1. A negative `entry` runs until a search fails.
int32_t find_entry(View text, View searched, int32_t direction, int32_t start, int32_t entry) {
  // Searching for ab in ababab with entry 2: forwards from 0 it is found at 0, then sought from 2
  // and found at 2; backwards from 5 it is found at 4, then sought from 2 and found at 2.
  const auto length = static_cast<int32_t>(searched.size());
  int32_t position = start;
  for (int32_t round = 1; entry < 0 || round <= entry; ++round) {
    if (direction == kFromBegin) {
      if (round > 1) position += length;
      position = found_or_fail(text.find(searched, search_position(position)));
    } else {
      if (round > 1) {
        // With fewer characters in front than the searched text has, no further match fits. Going
        // on would make position negative, which search_position() turns into a huge one, and the
        // search would start at the end again.
        if (position < length) return -1;
        position -= length;
      }
      position = found_or_fail(text.rfind(searched, search_position(position)));
    }
    if (position < 0) return -1;
  }
  return position;
}

[[noreturn]] void template_parameter_wrong(size_t position) {
  WString text = load_own_wstring("IDS_TEMPLATE_PARAM_WRONG");
  string_ui64to(position, text);
  throw ContextException(std::move(text));
}

/// Reads StrTemplate's template and substitutes the parameters.
class TemplateFiller {
 public:
  explicit TemplateFiller(const Arguments& args) : args_(args) {}

  WString fill(View pattern) {
    for (size_t at = 0; at < pattern.size(); ++at) take(pattern[at], at);
    // A reference may still be open at the end. The template a%1 has %1 left, which is substituted
    // now; a% has a lone percent sign, which is an error at position 2.
    if (!reference_.empty()) {
      if (reference_.size() == 1) template_parameter_wrong(pattern.size());
      substitute(pattern.size());
    }
    return std::move(result_);
  }

  uint32_t highestReferenced() const { return highest_; }

 private:
  bool pendingPercent() const { return reference_ == u"%"; }

  // reference_ is the state: empty between references, otherwise what has been read of one, as %,
  // %1, %( or %(1. In %(1)2 the bracket ends the reference, so parameter 1 is followed by the
  // digit 2, while %12 would ask for parameter 12. Two percent signs in a row give one.
  void take(char16_t unit, size_t at) {
    switch (unit) {
      case u'%':
        if (pendingPercent()) {
          reference_.clear();
          result_.push_back(u'%');
        } else {
          if (!reference_.empty()) substitute(at);
          reference_.assign(u"%");
        }
        return;
      case u'(':
        if (pendingPercent()) {
          reference_.push_back(u'(');
        } else {
          if (!reference_.empty()) substitute(at);
          result_.push_back(u'(');
        }
        return;
      case u')':
        if (reference_.size() >= 3 && reference_[0] == u'%' && reference_[1] == u'(') {
          reference_.push_back(u')');
          substitute(at);
        } else {
          if (!reference_.empty()) substitute(at);
          result_.push_back(u')');
        }
        return;
      default:
        if (is_digit(unit)) {
          (reference_.empty() ? result_ : reference_).push_back(unit);
          return;
        }
        if (reference_.size() == 1) template_parameter_wrong(at);
        if (!reference_.empty()) substitute(at);
        result_.push_back(unit);
    }
  }

  /// Appends the parameter that the pending reference names, and empties it.
  void substitute(size_t at) {
    // Both views look into reference_, so it may be cleared only after the number has been taken.
    const View reference = reference_;
    View number;
    if (reference.size() >= 2 && reference[0] == u'%' && reference[1] != u'(') {
      number = reference.substr(1);
    } else if (reference.size() >= 4 && reference.starts_with(u"%(") && reference.back() == u')') {
      number = reference.substr(2, reference.size() - 3);
    }
    const uint32_t parameter = parameterNumber(number);
    // Without a readable number the value is 0, so an unclosed %(1 fails here as %0 and %11 do.
    if (parameter < 1 || parameter > kTemplateParameters) template_parameter_wrong(at);
    highest_ = std::max(highest_, parameter);
    // Argument 0 is the template, which makes parameter n the argument n. One that wasn't passed
    // gives an empty text.
    result_.append(parameter < args_.size() ? text_of(*args_[parameter]) : WString());
    reference_.clear();
  }

  /// 0 for a text without a number. The number wraps as an unsigned 32-bit value.
  static uint32_t parameterNumber(View text) {
    size_t at = 0;
    while (at < text.size() && is_space(text[at])) ++at;
    uint32_t number = 0;
    for (; at < text.size() && is_ascii_digit(text[at]); ++at) number = number * 10 + (text[at] - u'0');
    return number;
  }

  const Arguments& args_;
  WString result_;
  WString reference_;
  uint32_t highest_ = 0;
};

/// How many of StrTemplate's parameters are given: the number of the last that isn't Undefined.
uint32_t given_parameters(const Arguments& args) {
  // Goes from the back, so an Undefined in the middle still counts: for the values a, Undefined, c
  // the answer is 3. At least the template has to be in args, or size() - 1 would wrap.
  for (size_t parameter = std::min<size_t>(kTemplateParameters, args.size() - 1); parameter > 0; --parameter) {
    if (args[parameter]->type().getTypeCode() != TypeCode::Undefined) return static_cast<uint32_t>(parameter);
  }
  return 0;
}

/// The searched text of StrStartsWith and StrEndsWith, which may not be empty.
WString searched_text(const GenericValue& searched) {
  WString text = text_of(searched);
  if (text.empty()) parameter_value_mismatch(1);
  return text;
}

}  // namespace

WString text_of(const GenericValue& value) {
  WString text;
  static_cast<void>(value.getString(text));
  return text;
}

Value str_find_and_highlight(Arguments& args) {
  if (args.size() != 2) return {};
  const WString markup = read_argument<HighlightedText>(args, 0).markup;
  const halvo::Vector<WString> words = read_argument<HighlightedWords>(args, 1).words;
  WString highlighted;
  if (!highlight_formatted_string(markup, words, highlighted, true, false)) return {};
  return Value(create_formatted_string(highlighted));
}

bool str_find(GenericValue* result, Arguments& args) {
  const WString text = text_of(*args[0]);
  const WString searched = text_of(*args[1]);
  const int32_t direction = read_argument<Enumerated<kSearchDirectionTypeId>>(args, 2);
  const auto length = static_cast<int64_t>(text.size());

  int32_t start = direction == kFromEnd ? static_cast<int32_t>(length - 1) : 0;
  if (const auto given = read_argument<std::optional<Converted<Numeric>>>(args, 3)) {
    start = static_cast<int32_t>(integer_of(*given) - 1);
  }
  // An empty text has no valid position, so the check is left out for it.
  if (!text.empty() && (start < 0 || start >= length)) parameter_value_mismatch(3);

  const auto entry =
      static_cast<int32_t>(static_cast<uint64_t>(integer_of(read_argument<Converted<Numeric>>(args, 4))));
  if (entry == 0) parameter_value_mismatch(4);

  // A direction of neither kind finds nothing and leaves the result as it is.
  if (direction != kFromBegin && direction != kFromEnd) return true;
  // An empty searched text doesn't go to find_entry(), whose steps are as long as that text and
  // would stand still. It gives 1 for the first entry, otherwise the start: StartIndex 3 with
  // entry 2 gives 3.
  const int32_t found =
      searched.empty() ? (entry == 1 ? 1 : start + 1) : find_entry(text, searched, direction, start, entry) + 1;
  if (result) result->assign(Value(found));
  return true;
}

WString str_template(Arguments& args) {
  TemplateFiller filler(args);
  WString result = filler.fill(text_of(*args[0]));
  // Can be checked only after filling. The highest number used is compared with the last one
  // given, so the template %2 with two values passes although the first isn't used, while %1 with
  // two values is an error.
  if (filler.highestReferenced() < given_parameters(args)) {
    throw ContextException(load_own_wstring("IDS_TEMPLATE_PARAMS_TOOMANY"));
  }
  return result;
}

int32_t str_compare(const GenericValue& first, const GenericValue& second) {
  SCOM_Process* process = current_process();
  const Collator collator(process ? process->getLocale() : Locale());
  return collator.compareNocase(text_of(first), text_of(second));
}

bool str_starts_with(const GenericValue& text, const GenericValue& searched) {
  const WString prefix = searched_text(searched);
  return text_of(text).view().starts_with(prefix.view());
}

bool str_ends_with(const GenericValue& text, const GenericValue& searched) {
  const WString suffix = searched_text(searched);
  return text_of(text).view().ends_with(suffix.view());
}

Value str_split(const GenericValue& text, const GenericValue& separators, Converted<bool> blanks) {
  const InterfacePtr<IValueArray> array = create_value_array();
  if (!array) return {};
  uint64_t count = 0;
  for (const WString& piece : string_split(text_of(text), text_of(separators))) {
    // count goes up only with an insertion, so dropped blanks leave no gap: of the pieces a,
    // empty, b the two that stay get indexes 0 and 1.
    if (blanks || !piece.empty()) array->insert(count++, Value(piece));
  }
  return Value(array);
}

WString str_concat(const StringElements& strings, const GenericValue& separator) {
  IValueCollection* elements = strings.elements.get();
  const WString between = text_of(separator);
  WString result;
  const uint64_t count = elements->count();
  for (uint64_t index = 0; index < count; ++index) {
    // An element without a text still gets its separator: a, such an element and b joined by a
    // comma give a,,b.
    if (index > 0) result.append(between);
    result.append(text_of(elements->get(index)));
  }
  return result;
}

}  // namespace vorn::global

namespace vorn {

global::HighlightedText ArgumentReader<global::HighlightedText>::read(const Arguments& args, size_t index) {
  const GenericValue& text = *args[index];
  global::HighlightedText result;
  if (text.type().getTypeCode() == TypeCode::String) {
    result.markup = global::text_of(text);
    // Plain text is encoded so that characters in it aren't taken for mark-up.
    encode_to_formatted_string(result.markup);
  } else {
    read_argument<Object<IFormattedStringValue>>(args, index)->getText(result.markup);
  }
  return result;
}

global::HighlightedWords ArgumentReader<global::HighlightedWords>::read(const Arguments& args, size_t index) {
  const GenericValue& words = *args[index];
  if (words.type().getTypeCode() == TypeCode::String) {
    const halvo::Vector<WString> pieces = string_tokenize(global::text_of(words), u" \t");
    return {{pieces.begin(), pieces.end()}};
  }
  // A FixedArray is refused here, though StrConcat takes one.
  if (words.type().getCLSID() != kArrayTypeId) parameter_type_mismatch(index);
  global::HighlightedWords result;
  const InterfacePtr<IValueArray> array = query_value_array(words.getIValue());
  const uint64_t count = array ? array->count() : 0;
  for (uint64_t at = 0; at < count; ++at) {
    if (WString word; array->get(at).getString(word)) result.words.push_back(std::move(word));
  }
  return result;
}

global::StringElements ArgumentReader<global::StringElements>::read(const Arguments& args, size_t index) {
  const InterfacePtr<IValue> value = args[index]->getIValue();
  // The Array is tried first and the FixedArray second. A value that is neither ends in the error,
  // so str_concat() can use the elements without a null check.
  InterfacePtr<IValueCollection> elements = query_value_array(value);
  if (!elements) elements = query_fixed_array_value(value);
  if (!elements) parameter_type_mismatch(index);
  return {std::move(elements)};
}

}  // namespace vorn
