/*
 * Gives each common failure a function that throws the matching exception, so that code such as
 * assert_argument can raise it without knowing the exception classes. Where a `place` is taken it
 * is the caller's and is handed on unchanged, since one made here would name this file.
 */
#include <vorn/base/io/failures.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/io_exception.h>
#include <vorn/errors/numeric_exception.h>
#include <vorn/resources/texts.h>

namespace vorn {

void throw_io_exception(IOError error) { throw IOException(error); }

void throw_numeric_exception(NumericError error) { throw NumericException(error); }

void throw_list_stream_exception() { throw ListStreamException(); }

void throw_illegal_argument(std::u16string_view detail, const SourcePlace& place) {
  throw IllegalArgumentException(place, detail);
}

// Takes the key of a text, not the text itself; the loaded text becomes the detail.
void throw_illegal_argument_text(const char* key, const SourcePlace& place) {
  throw IllegalArgumentException(place, load_vorn_wstring(key));
}

// Here the detail is the text of the condition that failed, and the place is put together from
// line and path.
void throw_illegal_argument_assertion(uint32_t line, const char16_t* sourcePath, const char16_t* condition) {
  throw IllegalArgumentException(SourcePlace(sourcePath, line), WString::viewOf(condition));
}

void throw_illegal_state_assertion(uint32_t line, const char16_t* sourcePath, const char16_t* condition) {
  throw IllegalStateException(SourcePlace(sourcePath, line), WString::viewOf(condition));
}

// Carries neither place nor detail.
void throw_illegal_state() { throw IllegalStateException(); }

void throw_illegal_state(std::u16string_view detail, const SourcePlace& place) {
  throw IllegalStateException(place, detail);
}

void throw_unsupported_operation(std::u16string_view detail, const SourcePlace& place) {
  throw UnsupportedOperationException(place, detail);
}

}  // namespace vorn
