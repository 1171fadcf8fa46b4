#pragma once

#include <string>
#include <string_view>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/persistence.h>
#include <vorn/text/search.h>

#include "support/files.h"
#include "support/text_streams.h"

// Stored forms in memory. The function that is passed takes a list stream or a storage, whichever it needs:
//
//     const WString text = write_text([&](ListOutStream& out) { out.put(number); });
//     read_binary(bytes, [&](IInPersistenceStorage* storage) { error.deserialize(storage); });

namespace vorn::test {

/// Storages over a borrowed list stream. They have no binary parts.
class OutListStorage final : public ImplementsOwned<OutListStorage, IOutPersistenceStorage> {
 public:
  explicit OutListStorage(ListOutStream& stream) : stream_(stream) {}

  ListOutStream* listStream() override { return &stream_; }
  InterfacePtr<IFileEx> binaryPartFile() override { throw_unsupported_operation(); }
  void setFlag(bool flag) override { flag_ = flag; }
  bool flag() override { return flag_; }

 private:
  ListOutStream& stream_;
  bool flag_ = false;
};

class InListStorage final : public ImplementsOwned<InListStorage, IInPersistenceStorage> {
 public:
  explicit InListStorage(ListInStream& stream) : stream_(stream) {}

  ListInStream* listStream() override { return &stream_; }
  InterfacePtr<IFileEx> binaryPartFile() override { throw_unsupported_operation(); }
  InterfacePtr<IFile> forwardOnlyBinFile() override { throw_unsupported_operation(); }

 private:
  ListInStream& stream_;
};

template <class Storage, class Stream>
void call_with_stream_or_storage(Stream& stream, auto& function) {
  if constexpr (requires { function(stream); }) {
    function(stream);
  } else {
    Storage storage(stream);
    function(&storage);
  }
}

WString write_text(auto write) {
  TextSink sink;
  ListOutStream out(&sink);
  call_with_stream_or_storage<OutListStorage>(out, write);
  out.close();
  return sink.text;
}

std::string write_binary(auto write) {
  const auto file = make<ModelFile>();
  ListOutStream out(file.get());
  call_with_stream_or_storage<OutListStorage>(out, write);
  out.close();
  return file->bytes;
}

/// Both return what was left unread.
WString read_text(std::u16string_view text, auto read) {
  TextSource source(text);
  ListInStream in(&source);
  call_with_stream_or_storage<InListStorage>(in, read);
  return source.rest();
}

std::string read_binary(std::string_view bytes, auto read) {
  const auto file = make<ModelFile>(bytes);
  ListInStream in(file.get());
  call_with_stream_or_storage<InListStorage>(in, read);
  return read_rest(file.get());
}

/// The text that `object.serialize` writes, be it to a list stream or to a storage.
WString serialized(const auto& object) {
  return write_text([&](auto&& out) -> decltype(object.serialize(out)) { return object.serialize(out); });
}

/// Lets `object.deserialize` read such a text.
void deserialize_from(std::u16string_view text, auto& object) {
  read_text(text, [&](auto&& in) -> decltype(object.deserialize(in)) { return object.deserialize(in); });
}

/// A stored text without the line feeds that its writer puts between lists.
inline WString on_one_line(WString text) {
  replace_all(text, u"\n", u"");
  return text;
}

}  // namespace vorn::test
