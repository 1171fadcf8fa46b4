/*
 * Declares the factories behind the text and binary list streams, and the check by which their
 * users raise a list stream exception on malformed input.
 */
#pragma once

#include <vorn/base/io/failures.h>
#include <vorn/base/io/list_stream.h>

namespace vorn {

InterfacePtr<IListOutStream> create_text_list_writer(IWriter* writer);
InterfacePtr<IListInStream> create_text_list_reader(IReader* reader);
InterfacePtr<IListOutStream> create_binary_list_writer(IFile* file);
InterfacePtr<IListInStream> create_binary_list_reader(IFile* file);

inline void require_well_formed(bool condition) {
  if (!condition) throw_list_stream_exception();
}

}  // namespace vorn
