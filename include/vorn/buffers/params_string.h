#pragma once

#include <string_view>

#include <halvo/map.h>
#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/strings.h>
#include <vorn/text/compare.h>

// Parameter strings, such as `Width=16; Title="a ""b"""; Mark='x;y'`.
//
// A name consists of letters, digits and '_'. A value runs to the next white space or ';' unless it stands in
// quotation marks or apostrophes, inside which that mark is doubled. White space around the parts is ignored.

namespace vorn {

/// A parameter string parsed for lookup by name, in any case. Of a repeated name the first counts.
///
/// Parsing stops quietly where a pair begins with neither a letter nor '_'. Any other fault leaves the object
/// without text and parameters.
class VORN_API ParamsWString {
 public:
  ParamsWString(const char16_t* text = nullptr);
  ParamsWString(const WString& text);
  ParamsWString(const ParamsWString&) = default;
  ParamsWString& operator=(const ParamsWString&) = default;
  virtual ~ParamsWString();

  WString paramsString() const { return text_; }
  size_t paramsCount() const noexcept { return parameters_.size(); }

  /// Empty when the name is absent or null.
  WString param(const WString& name) const;
  /// False, with `value` emptied, when the name is absent or null.
  bool param(const WString& name, WString& value) const;

  /// Replaces the content of `out` with the names as first spelled, sorted without regard to case.
  void names(halvo::Vector<WString>& out) const;

 private:
  bool parseParams();

  halvo::Map<WString, WString, OrderNocase> parameters_;
  WString text_;
};

/// Walks the pairs of a parameter string in order, repeated names included. It is more lenient than ParamsWString:
/// a name may begin with a digit, and the end of the text closes a quoted value.
class VORN_API ParamsIterator {
 public:
  /// The text is not copied and must outlive the iterator.
  explicit ParamsIterator(const char16_t* text) : rest_(WString::viewOf(text)) {}

  /// Reads the next pair. False at the end, and at a malformed pair.
  bool next();
  const WString& name() const noexcept { return name_; }
  const WString& value() const noexcept { return value_; }

 private:
  std::u16string_view rest_;
  WString name_;
  WString value_;
};

}  // namespace vorn
