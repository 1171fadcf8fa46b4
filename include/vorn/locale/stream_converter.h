#pragma once

#include <cstddef>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/strings.h>

namespace vorn {

/// What the two directions of piecewise conversion have in common.
///
/// A stream converter remembers where the last piece ended. Copies share that state, so one thread at a time may use
/// a converter and its copies. The constructors throw ConverterException (BadName) for an encoding that ICU doesn't
/// know, and take an empty or null name for the system code page.
class VORN_API StreamConverter {
 public:
  /// ICU's canonical name of the encoding.
  const WString& name() const noexcept;

  /// The text U+FEFF when a stream in this encoding may begin with it and the converter doesn't deal with that itself;
  /// otherwise null.
  const char16_t* signature() const noexcept;

  /// Forgets the stream so far.
  void reset() noexcept;

 protected:
  struct State;

  explicit StreamConverter(std::u16string_view encoding);
  StreamConverter(const StreamConverter& other) noexcept;
  StreamConverter& operator=(const StreamConverter& other) noexcept;
  ~StreamConverter();

  State& state() const noexcept { return *state_; }

 private:
  SharedPtr<State> state_;
};

/// Decodes bytes piece by piece; a piece may end inside a character. Invalid bytes become substitution characters.
class VORN_API StreamConverterToUnicode : public StreamConverter {
 public:
  explicit StreamConverterToUnicode(std::u16string_view encoding) : StreamConverter(encoding) {}
  explicit StreamConverterToUnicode(const char16_t* encoding = nullptr) : StreamConverter(WString::viewOf(encoding)) {}

  /// Converts `length` bytes at `*source` into at most `capacity` units at `*target`, and advances both pointers.
  /// Gives false when the target is full and there is more to write, even if every byte was taken: call again with
  /// more room. Throws ConverterException (BadData) when ICU gives up.
  ///
  /// A null `source` ends the stream; that throws BadData, and resets the converter, when a character is incomplete.
  bool widen(const char** source, size_t length, char16_t** target, size_t capacity);

  /// Ends the stream like widen() without a source, but writes a substitution for an incomplete character.
  bool flushSubstituting(char16_t** target, size_t capacity);

  /// The bytes held back until the rest of their character arrives.
  size_t pending() const noexcept;
};

/// Encodes text piece by piece; a piece may end inside a surrogate pair. Characters that the encoding lacks become "?".
/// "UTF-16" and "UTF-32" are written little-endian, with no byte-order mark unless the caller sends signature().
class VORN_API StreamConverterFromUnicode : public StreamConverter {
 public:
  explicit StreamConverterFromUnicode(std::u16string_view encoding);
  explicit StreamConverterFromUnicode(const char16_t* encoding = nullptr)
      : StreamConverterFromUnicode(WString::viewOf(encoding)) {}

  /// Converts `length` units at `*source` into at most `capacity` bytes at `*target`, and advances both pointers.
  /// Gives false when the target is full and there is more to write, even if every unit was taken: call again with
  /// more room. A null `source` ends the stream. Throws ConverterException (BadData) when ICU gives up.
  bool narrow(const char16_t** source, size_t length, char** target, size_t capacity);

  /// The most bytes that one UTF-16 unit can become.
  size_t maxCharSize() const noexcept;

  /// The units held back until the rest of their character arrives.
  size_t pending() const noexcept;
};

}  // namespace vorn
