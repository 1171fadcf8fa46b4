#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

// List streams: items grouped into nested lists, stored as text or as tagged bytes (see docs/formats/).
//
// Neither encoding describes itself: reader and writer agree on the sequence of calls. A stored record is one list,
// which brackets itself, and which a reader ends by skipping whatever later versions have added. A record that may
// change its form begins with the version of the form:
//
//     constexpr uint32_t kFormVersion = 2;  // raised with each change of the record's form
//
//     ListOutStream out(writer);                      ListInStream in(reader);
//     out.putVersionedRecord(kFormVersion, [&] {      in.getVersionedRecord([&](uint32_t version) {
//       out.put(name);                                  in.get(name);
//     });                                             });
//     out.close();

namespace vorn {

namespace detail {

/// Calls `body` between `open` and `close`, and gives what it returns. Should it throw, `close` isn't called.
template <class Body>
auto bracketed(auto open, Body& body, auto close) -> std::invoke_result_t<Body&> {
  open();
  if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
    body();
    close();
  } else {
    auto result = body();
    close();
    return result;
  }
}

}  // namespace detail

class Numeric;
struct IFile;
struct IFileEx;
struct IListInStream;
struct IListOutStream;
struct IReader;
struct IWriter;

/// An object that writes and reads itself as one list item. The text encoding calls the first two operations and
/// the binary encoding the last two.
class ListStreamObject {
 public:
  virtual void writeText(IWriter* out) = 0;
  /// Leaves `in` just after the object's text; false when that text doesn't stand there.
  virtual bool readText(IReader* in) = 0;
  virtual void writeList(IListOutStream* out) = 0;
  virtual void readList(IListInStream* in) = 0;

 protected:
  ~ListStreamObject() = default;
};

/// Writes a list stream. It raises nothing of its own and doesn't check that lists are balanced.
struct IListOutStream : IUnknown {
  static constexpr GUID kIid = "0ff0ac06-3ccb-4d9b-8a8b-6d1564e7b446"_guid;

  virtual void putBeginOfList() = 0;
  virtual void putEndOfList() = 0;
  virtual void putObject(ListStreamObject* object) = 0;
  virtual void put(IFileEx* file) = 0;
  /// Puts the bytes from the file's position to its end.
  virtual void put(IFile* file) = 0;
  virtual void put(const Numeric& value) = 0;
  virtual void put(std::string_view bytes) = 0;
  virtual void put(const void* bytes, size_t count) = 0;
  /// In the text encoding a NUL among the `count` units ends the string.
  virtual void put(const char16_t* text, size_t count) = 0;
  virtual void put(const char16_t* text) = 0;
  virtual void put(std::u16string_view text) = 0;
  virtual void put(const GUID& value) = 0;
  /// Puts the unit's code as a number.
  virtual void put(char16_t value) = 0;
  virtual void put(double value) = 0;
  virtual void put(float value) = 0;
  virtual void put(uint64_t value) = 0;
  virtual void put(uint32_t value) = 0;
  virtual void put(uint16_t value) = 0;
  virtual void put(uint8_t value) = 0;
  virtual void put(int64_t value) = 0;
  virtual void put(int32_t value) = 0;
  virtual void put(int16_t value) = 0;
  virtual void put(int8_t value) = 0;
  virtual void put(bool value) = 0;
  virtual void flush() = 0;
  /// Flushes and lets go of the target; nothing may be written afterwards.
  virtual void close() = 0;

  /// Writes one record: a list around what `body` puts. Gives what `body` returns.
  template <class Body>
  auto putRecord(Body&& body) {
    return detail::bracketed([this] { putBeginOfList(); }, body, [this] { putEndOfList(); });
  }

  /// Writes one record that begins with `formVersion`, followed by what `body` puts.
  template <class Body>
  auto putVersionedRecord(uint32_t formVersion, Body&& body) {
    return putRecord([&] {
      put(formVersion);
      return body();
    });
  }

  /// Would otherwise be stored as `true`.
  void put(const char*) = delete;
};

/// Reads a list stream and never reads ahead of what it is asked for. Input that doesn't fit the operation raises
/// ListStreamException, after which the position is undefined.
struct IListInStream : IUnknown {
  static constexpr GUID kIid = "21feb5e4-80b6-4a8a-a50a-2ea9140f47a4"_guid;

  /// Whether another item follows the one just read. Ask once for each item: the text encoding consumes the comma,
  /// while the binary one leaves it to the next get().
  virtual bool getComma() = 0;
  virtual void getBeginOfList() = 0;
  virtual void getEndOfList() = 0;
  /// Skips the rest of the current list, up to but not including its end.
  virtual void skipListContent() = 0;
  /// As skipListContent(), appending a text form of what it skips to `saved`.
  virtual void skipAndSaveListContent(WString& saved) = 0;
  virtual void getObject(ListStreamObject* object) = 0;
  virtual void get(IFileEx* file) = 0;
  /// Writes the item's bytes at the file's position.
  virtual void get(IFile* file) = 0;
  virtual void get(Numeric& value) = 0;
  virtual void get(CString& bytes) = 0;
  /// The binary encoding needs exactly `count` bytes; the text encoding accepts fewer.
  virtual void get(void* bytes, size_t count) = 0;
  /// `size` includes the terminating NUL.
  virtual void get(char16_t* buffer, size_t size) = 0;
  virtual void get(WString& text) = 0;
  virtual void get(GUID& value) = 0;
  virtual void get(char16_t& value) = 0;
  virtual void get(double& value) = 0;
  virtual void get(float& value) = 0;
  /// An integer too large for its target wraps in the text encoding and raises in the binary one.
  virtual void get(uint64_t& value) = 0;
  virtual void get(uint32_t& value) = 0;
  virtual void get(uint16_t& value) = 0;
  virtual void get(uint8_t& value) = 0;
  virtual void get(int64_t& value) = 0;
  virtual void get(int32_t& value) = 0;
  virtual void get(int16_t& value) = 0;
  virtual void get(int8_t& value) = 0;
  virtual void get(bool& value) = 0;

  /// Gets the next item as a `T`.
  template <class T>
  T next() {
    T value{};
    get(value);
    return value;
  }

  /// Reads one record: `body` gets the items that it knows, and whatever a later version put after them is skipped.
  /// Gives what `body` returns.
  template <class Body>
  auto getRecord(Body&& body) {
    return detail::bracketed([this] { getBeginOfList(); }, body,
                             [this] {
                               skipListContent();
                               getEndOfList();
                             });
  }

  /// Reads a record that putVersionedRecord() wrote: `body` is given the version of the form.
  template <class Body>
  auto getVersionedRecord(Body&& body) {
    return getRecord([&] { return body(next<uint32_t>()); });
  }

  /// Reads a record whose form never grows: its end must follow the items that `body` gets.
  template <class Body>
  auto getFixedRecord(Body&& body) {
    return detail::bracketed([this] { getBeginOfList(); }, body, [this] { getEndOfList(); });
  }
};

/// Offered by the text list reader.
struct IListInStreamReinit : IUnknown {
  static constexpr GUID kIid = "05e3d9e0-5657-449a-ad37-8ce32a0efe03"_guid;

  /// Starts a new list stream on `reader`, which is borrowed.
  virtual void reinit(IReader* reader) = 0;
};

/// Owns an IListOutStream and forwards to it.
class VORN_API ListOutStream {
 public:
  /// Writes the text encoding. The writer is borrowed, and only flush() and close() flush it.
  explicit ListOutStream(IWriter* writer);
  /// Writes the binary encoding. The last release closes the stream, but only close() reports a failure.
  explicit ListOutStream(IFile* file);
  explicit ListOutStream(IListOutStream* stream) noexcept : stream_(stream) {}

  /// The held stream, borrowed; null after close().
  IListOutStream* stream() const noexcept { return stream_.get(); }
  operator IListOutStream*() const noexcept { return stream(); }

  void putBeginOfList() { stream_->putBeginOfList(); }
  void putEndOfList() { stream_->putEndOfList(); }
  void putObject(ListStreamObject* object) { stream_->putObject(object); }
  template <class Body>
  auto putRecord(Body&& body) {
    return stream_->putRecord(std::forward<Body>(body));
  }
  template <class Body>
  auto putVersionedRecord(uint32_t formVersion, Body&& body) {
    return stream_->putVersionedRecord(formVersion, std::forward<Body>(body));
  }

  /// Every form of IListOutStream::put. A bit of a bit vector is put as a bool.
  template <class... Args>
  void put(const Args&... args) {
    stream_->put(args...);
  }

  void flush() { stream_->flush(); }

  /// Closes the held stream and releases it, even when closing fails.
  void close() {
    if (const InterfacePtr<IListOutStream> stream = std::move(stream_)) stream->close();
  }

 private:
  InterfacePtr<IListOutStream> stream_;
};

/// Owns an IListInStream and forwards to it.
class VORN_API ListInStream {
 public:
  /// Reads the text encoding. The reader is borrowed.
  explicit ListInStream(IReader* reader);
  /// Reads the binary encoding.
  explicit ListInStream(IFile* file);
  explicit ListInStream(IListInStream* stream) noexcept : stream_(stream) {}

  /// Starts again on another text, keeping the held stream when it is a text reader.
  void reinit(IReader* reader);
  void reinit(IFile* file);

  /// The held stream, borrowed.
  IListInStream* stream() const noexcept { return stream_.get(); }
  operator IListInStream*() const noexcept { return stream(); }

  bool getComma() { return stream_->getComma(); }
  void getBeginOfList() { stream_->getBeginOfList(); }
  void getEndOfList() { stream_->getEndOfList(); }
  void skipListContent() { stream_->skipListContent(); }
  void skipAndSaveListContent(WString& saved) { stream_->skipAndSaveListContent(saved); }
  void getObject(ListStreamObject* object) { stream_->getObject(object); }
  template <class Body>
  auto getRecord(Body&& body) {
    return stream_->getRecord(std::forward<Body>(body));
  }
  template <class Body>
  auto getVersionedRecord(Body&& body) {
    return stream_->getVersionedRecord(std::forward<Body>(body));
  }
  template <class Body>
  auto getFixedRecord(Body&& body) {
    return stream_->getFixedRecord(std::forward<Body>(body));
  }

  /// Every form of IListInStream::get.
  template <class... Args>
    requires requires(IListInStream* in, Args&&... args) { in->get(std::forward<Args>(args)...); }
  void get(Args&&... args) {
    stream_->get(std::forward<Args>(args)...);
  }

  /// Gets a bool into a bit of a bit vector.
  template <class Bit>
    requires requires(Bit bit) { bit.flip(); }
  void get(Bit bit) {
    bit = next<bool>();
  }

  /// Gets a string and raises ListStreamException unless it equals `expected`. Null accepts any string.
  void get(WString& text, const char16_t* expected);
  void get(WString& text, const WString& expected);

  /// Gets the next item as a `T`.
  template <class T>
  T next() {
    return stream_->next<T>();
  }

 private:
  InterfacePtr<IListInStream> stream_;
};

}  // namespace vorn
