/*
 * Picks the encoding of a list stream by the type of its target or source: text for a writer or
 * reader, binary for a file.
 */
#include <vorn/base/io/list_stream.h>

#include "streams/list_encodings.h"

namespace vorn {

ListOutStream::ListOutStream(IWriter* writer) : stream_(create_text_list_writer(writer)) {}

ListOutStream::ListOutStream(IFile* file) : stream_(create_binary_list_writer(file)) {}

ListInStream::ListInStream(IReader* reader) : stream_(create_text_list_reader(reader)) {}

ListInStream::ListInStream(IFile* file) : stream_(create_binary_list_reader(file)) {}

void ListInStream::reinit(IReader* reader) {
  // A stream that supports it is reused for the new reader; another is replaced.
  if (const auto textReader = query<IListInStreamReinit>(stream_.get())) {
    textReader->reinit(reader);
  } else {
    stream_ = create_text_list_reader(reader);
  }
}

void ListInStream::reinit(IFile* file) { stream_ = create_binary_list_reader(file); }

void ListInStream::get(WString& text, const char16_t* expected) {
  stream_->get(text);
  // On a mismatch text already holds what was read. A null expected accepts anything.
  require_well_formed(!expected || text == expected);
}

void ListInStream::get(WString& text, const WString& expected) {
  stream_->get(text);
  require_well_formed(text == expected);
}

}  // namespace vorn
