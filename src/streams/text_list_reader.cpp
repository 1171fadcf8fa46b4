/*
 * Reads a text list item by item from an IReader: values and braced lists, separated by commas.
 * The flag expectComma_ links the calls: it is set after a value or a closed list, and the next
 * item then has to begin with a comma. The typed getters share getItem(), which takes that comma,
 * parses, and sets the flag again. Skipping walks the same grammar with the same flag, while
 * TokenSkipper consumes the tokens and can record them.
 */
#include <vorn/base/com/implements.h>
#include <vorn/base/io/file.h>
#include <vorn/buffers/base64.h>
#include <vorn/numeric/numeric.h>
#include <vorn/text/stream_text.h>

#include "streams/list_encodings.h"

namespace vorn {
namespace {

/// Consumes the tokens of a list without parsing them, and records them if asked to.
class TokenSkipper {
 public:
  TokenSkipper(IReader* reader, WString* saved) : reader_(reader), saved_(saved) {}

  void record(char16_t unit) {
    if (saved_) saved_->push_back(unit);
  }

  /// Returns the unit after the white space. Space in front of a nested list's end isn't recorded.
  char16_t skipSpaces(bool nested) {
    if (!saved_) return skip_spaces(reader_);
    // The length before the spaces is kept so that they can be cut off again: "{ }" is recorded as
    // "{}".
    const size_t length = saved_->size();
    const char16_t next = skip_and_save_spaces(reader_, *saved_);
    if (nested && next == u'}') saved_->resize(length);
    return next;
  }

  void skipString() {
    constexpr int kEscapeLength = 5;  // A reverse solidus and four digits.
    take();
    while (!atEnd(reader_->peek())) {
      // A quote ends the string unless another quote or a reverse solidus follows. Thus "a""b" is
      // one token, and so is "a"\0041b", where the quote before the reverse solidus belongs to the
      // escape and the string goes on after the digits.
      if (take() != u'"') continue;
      const char16_t next = reader_->peek();
      if (next == u'"') {
        take();
      } else if (next == u'\\') {
        // The check for the end stops an escape that the input cuts short.
        for (int i = 0; i < kEscapeLength && !reader_->eof(); ++i) take();
      } else {
        return;
      }
    }
  }

  void skipBareToken() {
    // The delimiter is left for the caller. The token may be empty, as between the braces of "{}",
    // and spaces in front of a comma count as part of it.
    for (char16_t next = reader_->peek(); next != u',' && next != u'}' && !atEnd(next); next = reader_->peek()) take();
  }

 private:
  // The peeked value alone doesn't settle that the input has ended, so eof() has to confirm it.
  bool atEnd(char16_t peeked) { return peeked == IReader::kEnd && reader_->eof(); }

  char16_t take() {
    const char16_t unit = reader_->read();
    record(unit);
    return unit;
  }

  IReader* reader_;
  WString* saved_;
};

class TextListInStream final : public Implements<TextListInStream, IListInStream, IListInStreamReinit> {
 public:
  // The reader is kept as a plain pointer and must outlive its use here.
  explicit TextListInStream(IReader* reader) : reader_(reader) {}

  void reinit(IReader* reader) override {
    reader_ = reader;
    // The first item of the new reader has no comma in front of it.
    expectComma_ = false;
  }

  bool getComma() override {
    if (!is_comma(reader_)) return false;
    reader_->read();
    // A comma taken here counts as the separator, so the next getter doesn't ask for a second one.
    expectComma_ = false;
    return true;
  }

  void getBeginOfList() override {
    // This also leaves expectComma_ false, as the first item inside the list needs.
    takeSeparator();
    require_well_formed(get_begin_of_list(reader_));
  }

  void getEndOfList() override {
    require_well_formed(get_end_of_list(reader_));
    // The closed list is itself an item of the list around it.
    expectComma_ = true;
  }

  void skipListContent() override { skip({reader_, nullptr}); }
  void skipAndSaveListContent(WString& saved) override { skip({reader_, &saved}); }

  void getObject(ListStreamObject* object) override {
    getItem([&] { return object->readText(reader_); });
  }
  void get(IFileEx* file) override { get(static_cast<IFile*>(file)); }
  void get(IFile* file) override {
    getItem([&] { return decode_base64(reader_, file); });
  }
  void get(Numeric& value) override {
    getItem([&] { return value.fromStream(reader_); });
  }
  void get(CString& bytes) override {
    getItem([&] {
      bytes.clear();
      return decode_base64(reader_, bytes);
    });
  }
  void get(void* bytes, size_t count) override {
    getItem([&] { return decode_base64(reader_, bytes, count); });
  }
  void get(char16_t* buffer, size_t size) override { getToken(buffer, size); }
  void get(WString& text) override { getToken(text); }
  void get(GUID& value) override { getToken(value); }
  void get(char16_t& value) override { getToken(value); }
  void get(double& value) override { getToken(value); }
  void get(float& value) override { getToken(value); }
  void get(uint64_t& value) override { getToken(value); }
  void get(uint32_t& value) override { getToken(value); }
  void get(uint16_t& value) override { getToken(value); }
  void get(uint8_t& value) override { getToken(value); }
  void get(int64_t& value) override { getToken(value); }
  void get(int32_t& value) override { getToken(value); }
  void get(int16_t& value) override { getToken(value); }
  void get(int8_t& value) override { getToken(value); }
  void get(bool& value) override { getToken(value); }

 private:
  void takeSeparator() {
    if (expectComma_) require_well_formed(get_comma(reader_));
    expectComma_ = false;
  }

  void getItem(auto read) {
    takeSeparator();
    require_well_formed(read());
    // Set after the item has proved well formed; an item that fails doesn't count as read.
    expectComma_ = true;
  }

  void getToken(auto&... target) {
    getItem([&] { return from_stream(reader_, target...); });
  }

  /// Counts the open lists instead of recursing, since the input decides how deep they go.
  void skip(TokenSkipper tokens) {
    // Ends at depth 0 when no comma follows an item, and leaves the brace of the surrounding list
    // unread. From "1,{2}}" it records "1,{2}": the depth goes to 1 at the inner brace and back to
    // 0 at its end, and the last brace remains for getEndOfList().
    for (size_t depth = 0;;) {
      if (!expectComma_) {
        if (skipItemOrEnterList(tokens, depth > 0)) ++depth;
      } else if (getComma()) {
        tokens.record(u',');
      } else if (depth > 0) {
        getEndOfList();
        tokens.record(u'}');
        --depth;
      } else {
        return;
      }
    }
  }

  /// True when it has entered a list.
  bool skipItemOrEnterList(TokenSkipper& tokens, bool nested) {
    switch (tokens.skipSpaces(nested)) {
      case u'{':
        getBeginOfList();
        tokens.record(u'{');
        return true;
      case u'"':
        tokens.skipString();
        break;
      default:
        tokens.skipBareToken();
    }
    // An empty token counts as an item too, which lets skip() go on to the closing brace of an
    // empty list.
    expectComma_ = true;
    return false;
  }

  IReader* reader_;
  bool expectComma_ = false;
};

}  // namespace

InterfacePtr<IListInStream> create_text_list_reader(IReader* reader) { return make<TextListInStream>(reader); }

}  // namespace vorn
