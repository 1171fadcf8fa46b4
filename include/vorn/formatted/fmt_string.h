#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>
#include <vorn/presentation/color.h>
#include <vorn/presentation/font.h>
#include <vorn/presentation/picture.h>

// Formatted text: a sequence of runs, each a piece of text or one inline object, with shared attribute records. A
// text is built from mark-up (see docs/formats/formatted_text.md) or from plain text and never changes afterwards:
// every edit builds a new text that shares the unchanged records and pictures. Texts, iterators and ranges hold no
// lock; a built text may be read from any number of threads at once.

namespace vorn {

struct IFmtStringIterator;
struct IFmtStringRange;

/// Bits of FmtAttributes::flags.
enum FmtFlags : uint32_t {
  kFmtNoHyperUnderline = 0x1,
  kFmtNoHyperUnderlineHover = 0x2,
  kFmtHyperlinkDotted = 0x4,
  kFmtTextEllipsis = 0x8,
  kFmtWrapByWord = 0x10,
  kFmtWrapByLetter = 0x20,
};

/// Vertical alignment of pictures.
enum FmtImageVAlign : uint32_t { kFmtBaseline = 0, kFmtCenter = 1, kFmtTop = 2, kFmtCenterH = 3, kFmtBottom = 4 };

/// The attributes of a run, shared by every run made under one tag and by the texts built from one another.
struct VORN_API FmtAttributes : Refcountable<FmtAttributes> {
  /// The automatic font and colours, no link, plain wrapping, line height 100%.
  FmtAttributes() noexcept;
  /// Copies every field but the count and the parent.
  FmtAttributes(const FmtAttributes& other) noexcept;
  FmtAttributes& operator=(const FmtAttributes&) = delete;
  /// Releases the chain of parents in a loop, however long it is.
  ~FmtAttributes();

  /// Record equality: font, colours, link target (each looked up in its own text's `links`), flags, line height and
  /// quote level; the picture alignment takes no part.
  static bool equal(const FmtAttributes& a, const WString* aLink, const FmtAttributes& b, const WString* bLink);

  /// Of its mask, only face, height, weight, italic, underline, strike-out and scale are used.
  Font font;
  Color textColor;
  Color backColor;
  /// Into the text's links; -1 for none.
  int64_t linkIndex = -1;
  /// FmtFlags.
  uint32_t flags = 0;
  /// In percent.
  uint32_t lineHeight = 100;
  /// FmtImageVAlign.
  uint32_t imageVAlign = kFmtBaseline;
  uint32_t quoteLevel = 0;
  /// The record this one was derived from, while a text is being built; no record of a built text has one.
  SharedPtr<FmtAttributes> parent;
};

enum class FmtRunType : uint32_t { Text = 0, Picture = 1, Tab = 2, LineBreak = 3, LineSeparator = 4 };

/// Where a text search begins, and how it compares.
struct FmtSearchOptions {
  uint64_t position = 0;
  bool caseSensitive = false;
};

/// A span of positions, end exclusive.
struct FmtBounds {
  uint64_t start = 0;
  uint64_t end = 0;

  friend bool operator==(const FmtBounds&, const FmtBounds&) = default;
};

/// What `IFmtString::resolve` passes fonts, colours and pictures through; each may be changed in place. Called for
/// each run in order: the font, the text colour, the background colour, then, for a picture, the picture.
struct IFmtStringResolver {
  virtual void resolvePicture(OxPicture& picture) = 0;
  virtual void resolveColor(Color& color) = 0;
  virtual void resolveFont(Font& font) = 0;

 protected:
  ~IFmtStringResolver() = default;
};

/// A formatted text. Positions count the UTF-16 units of its text runs and one for each inline object.
struct VORN_API IFmtString : IUnknown {
  static constexpr GUID kIid = "3d0a2859-f24e-48ab-929f-14aef4194edf"_guid;

  virtual uint64_t getLength() = 0;
  virtual uint64_t getLinkCount() = 0;
  /// Throws std::out_of_range "invalid vector<T> subscript" for an index not below the count.
  virtual const WString* getLink(uint64_t index) = 0;
  /// Appends the mark-up of the whole text; `out` is not cleared.
  virtual void toMarkup(WString& out) = 0;
  /// At the first run.
  virtual InterfacePtr<IFmtStringIterator> begin() = 0;
  /// The span between two positions in either order, each limited to the length. An end on a run boundary lies at
  /// the end of the run before it.
  virtual InterfacePtr<IFmtStringRange> getRange(uint64_t a, uint64_t b) = 0;
  /// The word around a position, or with `wholeLine` its line and the break that ends it. A position outside the
  /// text gives the empty range at its start.
  virtual InterfacePtr<IFmtStringRange> getWordRange(uint64_t position, bool wholeLine) = 0;
  /// The first occurrence at or after `options.position`, within adjacent text runs; null when there is none.
  virtual InterfacePtr<IFmtStringRange> find(const WString& pattern, const FmtSearchOptions& options) = 0;
  /// A copy whose fonts, colours and pictures went through `resolver`; this very text for a null one. The pictures
  /// that the resolver sees are the new text's own copies.
  virtual InterfacePtr<IFmtString> resolve(IFmtStringResolver* resolver) = 0;
};

/// A cursor over the runs of one text, which it keeps alive.
struct VORN_API IFmtStringIterator : IUnknown {
  static constexpr GUID kIid = "676eabab-338e-44c0-8970-4d7d8947eb6c"_guid;

  virtual FmtRunType getType() = 0;
  /// Valid while the text lives.
  virtual const FmtAttributes* getAttributes() = 0;
  /// Empty for every run but a text run.
  virtual const WString* getText() = 0;
  /// Raises IllegalStateException unless the run is a picture.
  virtual const OxPicture& getPicture() = 0;
  /// Appends the run alone as mark-up, its tags opened before it and closed after it.
  virtual void toMarkup(WString& out) = 0;
  /// The whole current run.
  virtual InterfacePtr<IFmtStringRange> getRange() = 0;
  virtual InterfacePtr<IFmtStringIterator> clone() = 0;
  /// False, without moving, at the last run.
  virtual bool next() = 0;
  virtual bool isLast() = 0;
};

/// A span of one text, which it keeps alive. The edits build new texts; the range's own text stays as it is.
struct VORN_API IFmtStringRange : IUnknown {
  static constexpr GUID kIid = "a4e1ad46-dabf-4463-a8c7-6db5298ba9cd"_guid;

  virtual FmtBounds getBounds() = 0;
  /// A new text of what lies inside.
  virtual InterfacePtr<IFmtString> copy() = 0;
  /// Appends the mark-up of the span.
  virtual void toMarkup(WString& out) = 0;
  /// The span replaced by the runs of `other`, which must be a text made by this library, else
  /// IllegalArgumentException. With `keepAttributes` they take the attributes of the span's start. An empty span
  /// gives this text itself; an empty `other` removes the span.
  virtual InterfacePtr<IFmtString> replaceWith(IFmtString* other, bool keepAttributes) = 0;
  /// The span with the given attributes; each pointer may be null, and a negative `quoteLevel` keeps the level. An
  /// empty `link` removes the link. An empty span, or nothing to change, gives this text itself.
  virtual InterfacePtr<IFmtString> applyAttributes(const Font* font, const Color* textColor, const Color* backColor,
                                                   const WString* link, int32_t quoteLevel) = 0;
  /// The span replaced by one text run with the attributes of its start. An empty span gives this text itself (text
  /// is never inserted at a point); an empty `text` removes the span.
  virtual InterfacePtr<IFmtString> replaceWithText(const WString& text) = 0;
};

/// Parses mark-up; nothing is ever rejected. With `literalAmpersands` false, "&&" stands for '&' and '&' underlines
/// the character after it.
///
/// A level closes only with "</>", or with "/>" at the end of its tag, as in "<b/>". There are no named closing
/// tags: "</b>" is a tag of the unknown name "/b", which opens one more level, so `<b>bold</b> plain` leaves
/// " plain" bold; write `<b>bold</> plain`.
VORN_API InterfacePtr<IFmtString> create_fmt_string(const WString& markup, bool literalAmpersands);
/// A text without tags; each '\n' becomes a line break. Ampersands as in create_fmt_string().
VORN_API InterfacePtr<IFmtString> create_simple_fmt_string(const WString& text, bool literalAmpersands);
/// Content equality: how equal text is split into runs, and empty text runs, don't matter. Raises
/// IllegalArgumentException for a null text.
VORN_API bool is_equal_fmt_strings(IFmtString* a, IFmtString* b);

}  // namespace vorn
