#pragma once

#include <atomic>
#include <compare>
#include <cstdint>

#include <vorn/base/strings.h>

namespace vorn {

/// What the interned texts that are equal ignoring case have in common.
template <class Ch>
struct cstring_data_nocase {
  /// The place in the order of `compare_nocase`. It grows as other texts are interned.
  std::atomic<uint32_t> rank;
  int32_t hash;
};

/// One interned text. It stays where it is until the module is unloaded.
template <class Ch>
struct cstring_data {
  /// The place in the order of `compare`. It grows as other texts are interned.
  std::atomic<uint32_t> rank;
  int32_t hash;
  cstring_data_nocase<Ch>* nocase;
  tsu::BasicString<Ch> text;
};

/// An interned, immutable string: one pointer into a process-wide table that holds each distinct text once. Comparing
/// and hashing never look at the text and take no lock, and agree with <vorn/text/compare.h>. Thread-safe.
///
/// The table never shrinks and a new text costs time in proportion to its size, so intern names, not data.
template <class Ch>
class VORN_API basic_cstring {
 public:
  using String = tsu::BasicString<Ch>;

  basic_cstring() noexcept : data_(empty_data()) {}
  explicit basic_cstring(const Ch* text) : data_(intern(text)) {}
  /// A new record shares the block of `text`.
  explicit basic_cstring(const String& text) : data_(intern(text)) {}

  const cstring_data<Ch>& record() const noexcept { return *data_; }
  const String& str() const noexcept { return data_->text; }
  const Ch* c_str() const noexcept { return str().c_str(); }
  size_t length() const noexcept { return str().length(); }
  bool empty() const noexcept { return str().empty(); }

  int32_t hash() const noexcept { return data_->hash; }
  int32_t hashNocase() const noexcept { return data_->nocase->hash; }

  /// These return -1, 0 or 1.
  int compare(basic_cstring other) const noexcept { return compare(data_, other.data_); }
  int compareNocase(basic_cstring other) const noexcept { return compare(data_->nocase, other.data_->nocase); }

  bool operator==(const basic_cstring&) const noexcept = default;
  std::strong_ordering operator<=>(const basic_cstring& other) const noexcept { return compare(other) <=> 0; }

 private:
  static const cstring_data<Ch>* empty_data() noexcept;
  static const cstring_data<Ch>* intern(const Ch* text);
  static const cstring_data<Ch>* intern(const String& text);
  static int compare(const cstring_data<Ch>* a, const cstring_data<Ch>* b) noexcept;
  static int compare(const cstring_data_nocase<Ch>* a, const cstring_data_nocase<Ch>* b) noexcept;

  const cstring_data<Ch>* data_;
};

extern template class basic_cstring<char>;
extern template class basic_cstring<char16_t>;

}  // namespace vorn

template <class Ch>
struct std::hash<vorn::basic_cstring<Ch>> {
  size_t operator()(vorn::basic_cstring<Ch> text) const noexcept { return static_cast<uint32_t>(text.hash()); }
};
