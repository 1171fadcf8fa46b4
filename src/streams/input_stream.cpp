/*
 * Lets an input stream own the string reader it reads from. The base class gets a plain pointer
 * and owned_ keeps the reader alive, so hold and letGo change the two together.
 */
#include <vorn/base/io/failures.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/streams/input_stream.h>

namespace vorn {

StringInputStream& StringInputStream::operator=(StringInputStream&& other) noexcept {
  hold(other.letGo());
  return *this;
}

void StringInputStream::open(const WString& text) { open(create_std_string_buffer(text).get()); }

void StringInputStream::open(IStringBuffer* buffer) {
  InterfacePtr<IStringReader> reader = create_string_buffer_reader();
  if (!reader) throw_io_exception(IOError::NoSource);
  reader->open(buffer);
  // Comes last, so a failure above leaves the stream on its earlier reader.
  hold(std::move(reader));
}

void StringInputStream::close() {
  if (const InterfacePtr<IStringReader> reader = letGo()) reader->close();
}

void StringInputStream::hold(InterfacePtr<IStringReader> reader) noexcept {
  // The base moves to the new reader before the old one is released.
  BaseInputStream::open(reader.get());
  owned_ = std::move(reader);
}

InterfacePtr<IStringReader> StringInputStream::letGo() noexcept {
  BaseInputStream::close();
  return std::move(owned_);
}

}  // namespace vorn
