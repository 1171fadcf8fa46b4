#pragma once

#include <cstddef>
#include <cstdint>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

namespace vorn {

/// How a word must occur. Any other value finds nothing.
enum StringMatchMode : int32_t {
  /// As any substring; the occurrences of one word don't overlap.
  kMatchAnywhere = 0,
  /// At the start of a run of units of the class of its first unit: letters, spaces, digits or the rest. A number
  /// also matches behind further zeros: 12 and 012 match in 0012, 012 doesn't in 12.
  kMatchWordStart = 1,
};

/// Where a word was found, in units of the text searched, end exclusive.
struct MatchRange {
  size_t start = 0;
  size_t end = 0;

  friend bool operator==(const MatchRange&, const MatchRange&) = default;
};

/// What a search finds.
enum StringSearchResult : int32_t { kNoWordFound = 0, kSomeWordsFound = 1, kAllWordsFound = 2 };

/// Up to 32 words to find, and which of them were found so far. A state never changes; a search makes a successor.
/// Any thread may search a state.
struct VORN_API IStringSearchState : IUnknown {
  static constexpr GUID kIid = "98d5296c-73a6-4ebb-8dfc-4f672296dde0"_guid;

  /// Searches one text, plain or mark-up (then only its text runs, and positions are those of the parsed text).
  /// Each output may be null. `next` receives a state that has found what this one had and what this text has;
  /// `ranges` every occurrence, and `highlighted` the text as mark-up with the found places in bold and the colour of
  /// a style item. Both are emptied first; `ranges` is left sorted and merged when `highlighted` is asked for.
  virtual StringSearchResult search(const WString& text, bool formatted, InterfacePtr<IStringSearchState>* next,
                                    WString* highlighted, halvo::Vector<MatchRange>* ranges) = 0;
  /// What the state has found so far.
  virtual StringSearchResult result() = 0;
};

/// The words of `text`, split at spaces and tabs. Empty words are dropped, the rest lower-cased when case is
/// ignored, sorted, and cut to the first 32.
VORN_API InterfacePtr<IStringSearchState> begin_string_search(const WString& text, StringMatchMode mode,
                                                              bool ignoreCase);
VORN_API InterfacePtr<IStringSearchState> begin_string_search(const halvo::Vector<WString>& words, StringMatchMode mode,
                                                              bool ignoreCase);

}  // namespace vorn
