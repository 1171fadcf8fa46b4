#pragma once

#include <memory>
#include <string_view>

#include <tsu/export.h>

namespace vorn {

class IcuConverter;

/// Tells whether texts can be written in an encoding without loss.
class VORN_API EncodingTester {
 public:
  /// Throws ConverterException (BadName) for a name that is empty or that ICU doesn't know.
  explicit EncodingTester(std::u16string_view encoding);
  ~EncodingTester();

  /// Whether the encoding has every character of `text`.
  bool performTest(std::u16string_view text);

 private:
  std::unique_ptr<IcuConverter> converter_;
};

}  // namespace vorn
