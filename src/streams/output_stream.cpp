/*
 * Lets an output stream own the string writer it writes to, and adds printf and a flush on
 * destruction to formatted streams. hold and letGo keep the base's plain pointer and owned_ in
 * step.
 */
#include <cstdarg>

#include <vorn/base/io/failures.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/streams/output_stream.h>
#include <vorn/text/printf.h>

namespace vorn {

StringOutputStream& StringOutputStream::operator=(StringOutputStream&& other) noexcept {
  hold(other.letGo());
  return *this;
}

void StringOutputStream::open(const WString& initial) { open(create_std_string_buffer(initial).get()); }

void StringOutputStream::open(IStringBuffer* buffer) {
  InterfacePtr<IStringWriter> writer = create_string_buffer_writer();
  if (!writer) throw_io_exception(IOError::NoTarget);
  // A null buffer means that the text goes to a fresh one.
  writer->open(buffer ? buffer : create_std_string_buffer().get());
  hold(std::move(writer));
}

InterfacePtr<IStringBuffer> StringOutputStream::close() {
  const InterfacePtr<IStringWriter> writer = letGo();
  // Returns null if the stream wasn't open.
  return writer ? writer->close() : nullptr;
}

void StringOutputStream::hold(InterfacePtr<IStringWriter> writer) noexcept {
  // The base leaves the old writer before the assignment below releases it.
  BaseOutputStream::open(writer.get());
  owned_ = std::move(writer);
}

InterfacePtr<IStringWriter> StringOutputStream::letGo() noexcept {
  BaseOutputStream::close();
  return std::move(owned_);
}

FormattedOutputStream::~FormattedOutputStream() {
  try {
    if (writer()) flush();
  } catch (...) {
    // Whoever needs to know of a failure flushes first.
  }
}

int FormattedOutputStream::printf(const char16_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // va_end has to run on both ways out, so the exception is caught and raised again.
  try {
    const int count = writer_printf(writer(), format, arguments);
    va_end(arguments);
    return count;
  } catch (...) {
    va_end(arguments);
    throw;
  }
}

}  // namespace vorn
